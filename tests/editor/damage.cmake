# Damaged input through the main window's real operations: case files, the recent-files list and
# the settings file.
skiftra_add_test(tst_damagedinput SOURCES tst_damagedinput.cpp EditorFixture.h LIBS skiftra_editor)
add_dependencies(tst_damagedinput skiftra_program_files)
