# The editing keys of a data-aware edit as X11 delivers them.
skiftra_add_test(tst_dbeditkeys SOURCES tst_dbeditkeys.cpp LIBS skiftra_dbctrls skiftra_casedb skiftra_desktop)
