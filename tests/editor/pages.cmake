# The persons page and the case-details frames, on case files made from the program's template.
skiftra_add_test(tst_casepages SOURCES tst_casepages.cpp LIBS skiftra_editor)
add_dependencies(tst_casepages skiftra_program_files)
