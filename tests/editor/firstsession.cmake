# A new user's first session in the real main window under a real X server, on copies of the
# sample case.
skiftra_add_test(tst_firstsession SOURCES tst_firstsession.cpp EditorFixture.h LIBS skiftra_editor LABELS x11)
add_dependencies(tst_firstsession skiftra_program_files)
set_property(TEST tst_firstsession APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
add_dependencies(tst_firstsession recordargs)
target_compile_definitions(tst_firstsession PRIVATE SKIFTRA_RECORDARGS="$<TARGET_FILE:recordargs>")
