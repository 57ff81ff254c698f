skiftra_add_test(tst_format SOURCES tst_format.cpp LIBS skiftra_format ALSO_C_LOCALE)
skiftra_add_test(tst_dates SOURCES tst_dates.cpp LIBS skiftra_format ALSO_C_LOCALE)
