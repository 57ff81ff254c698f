# The merge engine on real case files.
skiftra_add_test(tst_ford SOURCES tst_ford.cpp LIBS skiftra_documents skiftra_desktop)
add_dependencies(tst_ford skiftra_program_files)
# The documents that golden folders merge, read back through LibreOffice.
skiftra_add_test(tst_mergegolden SOURCES tst_mergegolden.cpp LIBS skiftra_documents skiftra_desktop
                 LABELS office TIMEOUT 900)
add_dependencies(tst_mergegolden skiftra_program_files)
