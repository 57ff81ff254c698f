# The case database: division calculation, schema, helpers and the data module.
skiftra_add_test(tst_summa SOURCES tst_summa.cpp LIBS skiftra_casedb ALSO_C_LOCALE)
skiftra_add_test(tst_globaldb SOURCES tst_globaldb.cpp LIBS skiftra_casedb)
skiftra_add_test(tst_datamodule SOURCES tst_datamodule.cpp LIBS skiftra_casedb ALSO_C_LOCALE)
# Timings of a large case, run by hand on an optimised build (not a test).
add_executable(bench_casedb bench_casedb.cpp)
target_link_libraries(bench_casedb PRIVATE skiftra_casedb PkgConfig::SQLITE3)
