# The merge engine on real case files.
skiftra_add_test(tst_ford SOURCES tst_ford.cpp LIBS skiftra_documents skiftra_desktop ALSO_C_LOCALE)
add_dependencies(tst_ford skiftra_program_files)
# The documents that golden folders merge, read back through LibreOffice.
skiftra_add_test(tst_mergegolden SOURCES tst_mergegolden.cpp LIBS skiftra_documents skiftra_desktop
                 LABELS office TIMEOUT 900 ALSO_C_LOCALE)
add_dependencies(tst_mergegolden skiftra_program_files)
# The benchmark is a program, not a test: build it in a Release folder and run it by hand.
add_executable(bench_merge bench_merge.cpp)
target_link_libraries(bench_merge PRIVATE skiftra_documents skiftra_desktop)
target_compile_definitions(bench_merge PRIVATE SKIFTRA_PROGRAM_DIR="${SKIFTRA_PROGRAM_DIR}")
add_dependencies(bench_merge skiftra_program_files)
# The merge component's walk over groups, bands and fields.
skiftra_add_test(tst_wpsupermerge SOURCES tst_wpsupermerge.cpp LIBS skiftra_documents ALSO_C_LOCALE)
