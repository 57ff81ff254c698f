# Documents written on a disk that fills up.
skiftra_add_test(tst_diskfull_rtf SOURCES tst_diskfull.cpp LIBS skiftra_rtf Qt6::Gui)
