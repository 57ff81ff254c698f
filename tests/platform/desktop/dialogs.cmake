skiftra_add_test(tst_dialogs SOURCES tst_dialogs.cpp LIBS skiftra_desktop)
skiftra_add_test(tst_application SOURCES tst_application.cpp LIBS skiftra_desktop)
