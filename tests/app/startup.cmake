# The program started as a user starts it, on a real X server.
skiftra_add_test(tst_startup SOURCES tst_startup.cpp LIBS skiftra_desktop PkgConfig::SQLITE3 PkgConfig::XCB
  LABELS x11 TIMEOUT 300)
add_dependencies(tst_startup Skiftra makedb)
set_property(TEST tst_startup APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")

# The probe behind scripts/bench-start: times the start and reads the peak memory (not a test).
add_executable(skiftra_bench_probe bench/probe.cpp)
target_link_libraries(skiftra_bench_probe PRIVATE skiftra_desktop PkgConfig::XCB Qt6::Gui)
