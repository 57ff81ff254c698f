skiftra_add_test(tst_nativewindows SOURCES tst_nativewindows.cpp LIBS skiftra_desktop LABELS x11)
# libxkbcommon-x11 reads a counted string with strndup past its end while Qt's xcb platform
# starts; strict string checks would stop every X11 test there.
set_property(TEST tst_nativewindows APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
skiftra_add_test(tst_nowindowsystem SOURCES tst_nowindowsystem.cpp LIBS skiftra_desktop)
