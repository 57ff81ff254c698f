skiftra_add_test(tst_sql SOURCES tst_sql.cpp LIBS skiftra_sql)
