# A case file on a disk that fills up.
skiftra_add_test(tst_diskfull_casedb SOURCES tst_diskfull.cpp LIBS skiftra_casedb)
