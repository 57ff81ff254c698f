# Ctrl+P in the main window on a real X server: the document dialog hands the merged sample case to
# stand-in word processors, and LibreOffice reads the document.
skiftra_add_test(tst_printdialog SOURCES tst_printdialog.cpp EditorFixture.h LIBS skiftra_editor
  LABELS x11 office TIMEOUT 600)
add_dependencies(tst_printdialog skiftra_program_files recordargs)
target_compile_definitions(tst_printdialog PRIVATE SKIFTRA_RECORDARGS="$<TARGET_FILE:recordargs>")
# libxkbcommon-x11 reads a counted string past its end while Qt's xcb platform starts.
set_property(TEST tst_printdialog APPEND PROPERTY ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0")
