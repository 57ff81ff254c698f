# The persons page and the case-details frames, on case files made from the program's template.
skiftra_add_test(tst_casepages SOURCES tst_casepages.cpp LIBS skiftra_editor)
add_dependencies(tst_casepages skiftra_program_files)
# The time log, the address book and the notes window.
foreach(test tst_timelog tst_addressbook)
  skiftra_add_test(${test} SOURCES ${test}.cpp EditorFixture.h LIBS skiftra_editor)
  add_dependencies(${test} skiftra_program_files)
endforeach()
