# The property-value dialog, the asset and debt pages and the summary and calculation pages, on case
# files made from the program's template.
skiftra_add_test(tst_propertyvalue SOURCES tst_propertyvalue.cpp EditorFixture.h LIBS skiftra_editor ALSO_C_LOCALE)
add_dependencies(tst_propertyvalue skiftra_program_files)
skiftra_add_test(tst_assetpages SOURCES tst_assetpages.cpp ListWindow.h EditorFixture.h LIBS skiftra_editor
                 ALSO_C_LOCALE)
add_dependencies(tst_assetpages skiftra_program_files)
skiftra_add_test(tst_resultpages SOURCES tst_resultpages.cpp ListWindow.h EditorFixture.h LIBS skiftra_editor ALSO_C_LOCALE)
add_dependencies(tst_resultpages skiftra_program_files)
# Timings of the assets page on a large case, run by hand on an optimised build (not a test).
add_executable(bench_listpages bench_listpages.cpp)
target_link_libraries(bench_listpages PRIVATE skiftra_editor)
