# The case database: division calculation, schema, helpers and the data module.
skiftra_add_test(tst_summa SOURCES tst_summa.cpp LIBS skiftra_casedb)
skiftra_add_test(tst_globaldb SOURCES tst_globaldb.cpp LIBS skiftra_casedb)
skiftra_add_test(tst_datamodule SOURCES tst_datamodule.cpp LIBS skiftra_casedb)
