skiftra_add_test(tst_inifile SOURCES tst_inifile.cpp LIBS skiftra_ini)
