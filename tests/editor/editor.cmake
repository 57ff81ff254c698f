# The main window and the case-file life cycle.
foreach(test tst_casefile tst_mainwindow)
  skiftra_add_test(${test} SOURCES ${test}.cpp EditorFixture.h LIBS skiftra_editor)
  add_dependencies(${test} skiftra_program_files recordargs)
  target_compile_definitions(${test} PRIVATE SKIFTRA_RECORDARGS="$<TARGET_FILE:recordargs>")
endforeach()

# The calculator's hand-back, with a calculator stand-in on a real X server.
add_executable(skiftra_calculator_standin standin/calculator.cpp)
target_link_libraries(skiftra_calculator_standin PRIVATE PkgConfig::XCB)
skiftra_add_test(tst_calculator SOURCES tst_calculator.cpp EditorFixture.h LIBS skiftra_editor LABELS x11)
target_compile_definitions(tst_calculator PRIVATE
  SKIFTRA_CALCULATOR_STANDIN="$<TARGET_FILE:skiftra_calculator_standin>")
add_dependencies(tst_calculator skiftra_calculator_standin skiftra_program_files)
# libxkbcommon-x11 reads a counted string past its end while Qt's xcb platform starts.
set_property(TEST tst_calculator APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
# A window that works on a case in a process of its own and dies at a chosen step of a file
# operation, as a process killed there dies.
add_executable(skiftra_casecrash casecrash.cpp)
target_link_libraries(skiftra_casecrash PRIVATE skiftra_editor)
add_dependencies(tst_casefile skiftra_casecrash)
target_compile_definitions(tst_casefile PRIVATE SKIFTRA_CASECRASH="$<TARGET_FILE:skiftra_casecrash>")

# Timing of the conversion of a large older case, run by hand on an optimised build (not a test).
add_executable(bench_convert bench_convert.cpp)
target_link_libraries(bench_convert PRIVATE skiftra_editor)
target_compile_definitions(bench_convert PRIVATE SKIFTRA_PROGRAM_DIR="${SKIFTRA_PROGRAM_DIR}")
add_dependencies(bench_convert skiftra_program_files)
