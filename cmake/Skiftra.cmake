# skiftra_add_library(NAME [DEPS lib...])
# One static library for the folder it is called from: every .cpp and .h in that folder.
# New files are picked up at the next build without editing this list.
function(skiftra_add_library name)
  cmake_parse_arguments(L "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources OR L_EXTRA_SOURCES)
    add_library(${name} STATIC ${sources} ${headers} ${L_EXTRA_SOURCES})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# skiftra_add_test(NAME SOURCES file... [LIBS lib...] [LABELS label...] [ALSO_C_LOCALE])
# A Qt Test executable registered with ctest. Tests run headless on the offscreen platform;
# the label x11 gives them a real X server instead (scripts/run-tests starts Xvfb), the label
# office marks tests that start LibreOffice.
# Every test runs where users run: a Swedish desktop, with the C library's sv_SE.UTF-8 locale
# (scripts/install-deps generates it). ALSO_C_LOCALE registers the same program a second time,
# as NAME_C, under the C library's "C" locale, for the units whose texts must not depend on it.
function(skiftra_add_test name)
  cmake_parse_arguments(T "ALSO_C_LOCALE" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    SKIFTRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SKIFTRA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SKIFTRA_PROGRAM_DIR="${SKIFTRA_PROGRAM_DIR}"
    SKIFTRA_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(names ${name})
  add_test(NAME ${name} COMMAND ${name})
  if(T_ALSO_C_LOCALE)
    list(APPEND names ${name}_C)
    add_test(NAME ${name}_C COMMAND ${name})
  endif()
  if("x11" IN_LIST T_LABELS)
    set(qpa xcb)
    # One X server serves every x11 test; tests that look at stacking order and focus must not
    # see each other's windows, so they take turns.
    set_tests_properties(${names} PROPERTIES RESOURCE_LOCK xserver)
  else()
    set(qpa offscreen)
  endif()
  # A test function that hangs is named by QtTest's watchdog before ctest's timeout ends the
  # program unnamed; a crash ends the program at once with its signal, for QtTest's stack dump can
  # go round in its own crash handler until the timeout (the sanitizers print the stack instead).
  math(EXPR watchdog "(${T_TIMEOUT} - 30) * 1000")
  foreach(test ${names})
    if(test STREQUAL name)
      set(locale sv_SE.UTF-8)
    else()
      set(locale C.UTF-8)
    endif()
    # Each test program has a runtime folder of its own, so the in-use locks of case files, named
    # after a file's inode, never meet those of a test running beside it: an inode freed by one
    # test can go at once to a file of another.
    set(runtime "${CMAKE_BINARY_DIR}/test-runtime/${test}")
    file(MAKE_DIRECTORY "${runtime}")
    file(CHMOD "${runtime}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${test} PROPERTIES
      LABELS "${T_LABELS}"
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=${qpa};LANG=${locale};LC_ALL=${locale};XDG_RUNTIME_DIR=${runtime};QTEST_FUNCTION_TIMEOUT=${watchdog};QTEST_DISABLE_STACK_DUMP=1")
  endforeach()
endfunction()

# Adds each listed subfolder that has a CMakeLists.txt of its own.
function(skiftra_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A test folder's CMakeLists.txt calls this: it takes in every *.cmake list of the folder, so
# that each unit registers its tests in a list of its own.
macro(skiftra_include_test_lists)
  file(GLOB _skiftra_test_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_skiftra_list ${_skiftra_test_lists})
    include(${_skiftra_list})
  endforeach()
endmacro()
