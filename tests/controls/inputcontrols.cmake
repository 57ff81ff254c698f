skiftra_add_test(tst_numedit SOURCES tst_numedit.cpp LIBS skiftra_controls skiftra_desktop skiftra_format ALSO_C_LOCALE)
skiftra_add_test(tst_numlabel SOURCES tst_numlabel.cpp LIBS skiftra_controls skiftra_format ALSO_C_LOCALE)
skiftra_add_test(tst_dbnumcom SOURCES tst_dbnumcom.cpp LIBS skiftra_controls skiftra_casedb skiftra_desktop)
skiftra_add_test(tst_dbeditdatetimepicker SOURCES tst_dbeditdatetimepicker.cpp
                 LIBS skiftra_controls skiftra_casedb skiftra_desktop)
