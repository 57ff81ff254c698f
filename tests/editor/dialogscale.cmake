# Every dialog and secondary window at the large dialog size, compared with the normal one, on a
# real X server whose screen holds the largest of them.
skiftra_add_test(tst_dialogscale SOURCES tst_dialogscale.cpp EditorFixture.h LIBS skiftra_editor LABELS x11)
add_dependencies(tst_dialogscale skiftra_program_files)
