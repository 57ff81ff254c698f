skiftra_add_test(tst_format SOURCES tst_format.cpp LIBS skiftra_format)
