# The navigation tree, the row commands, the Edit menu and the main window's keyboard, on case files
# made from the program's template.
skiftra_add_test(tst_navigation SOURCES tst_navigation.cpp EditorFixture.h LIBS skiftra_editor)
add_dependencies(tst_navigation skiftra_program_files)
