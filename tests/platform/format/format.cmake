skiftra_add_test(tst_format SOURCES tst_format.cpp LIBS skiftra_format)
skiftra_add_test(tst_dates SOURCES tst_dates.cpp LIBS skiftra_format)
