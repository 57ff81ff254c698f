skiftra_add_test(tst_formsex SOURCES tst_formsex.cpp LIBS skiftra_foundation)
