# The radio group's keyboard: one tab stop, the arrow keys inside.
skiftra_add_test(tst_dbradiogroup SOURCES tst_dbradiogroup.cpp LIBS skiftra_dbctrls skiftra_casedb skiftra_desktop)
