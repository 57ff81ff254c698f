# The persons page and the case-details frames, on case files made from the program's template.
skiftra_add_test(tst_casepages SOURCES tst_casepages.cpp LIBS skiftra_editor)
add_dependencies(tst_casepages skiftra_program_files)
# The time log, the address book and the notes window.
skiftra_add_test(tst_timelog SOURCES tst_timelog.cpp EditorFixture.h LIBS skiftra_editor ALSO_C_LOCALE)
skiftra_add_test(tst_addressbook SOURCES tst_addressbook.cpp EditorFixture.h LIBS skiftra_editor)
add_dependencies(tst_timelog skiftra_program_files)
add_dependencies(tst_addressbook skiftra_program_files)
