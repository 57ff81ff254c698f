# The lot page's dialogs, and the page itself on case files made from the program's template.
skiftra_add_test(tst_lottdialogs SOURCES tst_lottdialogs.cpp LIBS skiftra_editor)
skiftra_add_test(tst_lott SOURCES tst_lott.cpp EditorFixture.h LIBS skiftra_editor ALSO_C_LOCALE)
add_dependencies(tst_lott skiftra_program_files)
# Timings of the lot page on a large case, run by hand on an optimised build (not a test).
add_executable(bench_lott bench_lott.cpp)
target_link_libraries(bench_lott PRIVATE skiftra_editor)
