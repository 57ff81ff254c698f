# The navigation tree, the row commands, the Edit menu and the main window's keyboard, on case files
# made from the program's template.
skiftra_add_test(tst_navigation SOURCES tst_navigation.cpp EditorFixture.h LIBS skiftra_editor)
add_dependencies(tst_navigation skiftra_program_files)
# The row keys and the row submenu's rule in a shown window on a real X server.
skiftra_add_test(tst_rowkeys SOURCES tst_rowkeys.cpp EditorFixture.h LIBS skiftra_editor LABELS x11)
add_dependencies(tst_rowkeys skiftra_program_files)
set_property(TEST tst_rowkeys APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
