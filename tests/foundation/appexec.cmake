# The stand-in companion program that the launcher and help tests start under the companions' names.
add_executable(skiftra_standin standin/standin.cpp)
target_link_libraries(skiftra_standin PRIVATE PkgConfig::XCB)

skiftra_add_test(tst_appexec SOURCES tst_appexec.cpp StandIn.h LIBS skiftra_foundation LABELS x11)
target_compile_definitions(tst_appexec PRIVATE SKIFTRA_STANDIN="$<TARGET_FILE:skiftra_standin>")
add_dependencies(tst_appexec skiftra_standin)
# libxkbcommon-x11 reads a counted string with strndup past its end while Qt's xcb platform
# starts; strict string checks would stop every X11 test there.
set_property(TEST tst_appexec APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
