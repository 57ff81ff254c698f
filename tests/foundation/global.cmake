skiftra_add_test(tst_global SOURCES tst_global.cpp StandIn.h LIBS skiftra_foundation)
target_compile_definitions(tst_global PRIVATE SKIFTRA_STANDIN="$<TARGET_FILE:skiftra_standin>")
add_dependencies(tst_global skiftra_standin)

skiftra_add_test(tst_helpviewer SOURCES tst_helpviewer.cpp StandIn.h LIBS skiftra_foundation LABELS x11)
target_compile_definitions(tst_helpviewer PRIVATE SKIFTRA_STANDIN="$<TARGET_FILE:skiftra_standin>")
add_dependencies(tst_helpviewer skiftra_standin)
# libxkbcommon-x11 reads a counted string with strndup past its end while Qt's xcb platform
# starts; strict string checks would stop every X11 test there.
set_property(TEST tst_helpviewer APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
