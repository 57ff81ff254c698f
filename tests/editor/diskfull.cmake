# The main window's case-file operations on a disk that fills up.
skiftra_add_test(tst_diskfull_editor SOURCES tst_diskfull.cpp EditorFixture.h LIBS skiftra_editor)
add_dependencies(tst_diskfull_editor skiftra_program_files)
