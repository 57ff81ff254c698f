skiftra_add_test(tst_dialogs SOURCES tst_dialogs.cpp LIBS skiftra_desktop)
skiftra_add_test(tst_application SOURCES tst_application.cpp LIBS skiftra_desktop)
# Qt's texts in Swedish: the file dialogs and the names of keys.
skiftra_add_test(tst_translation SOURCES tst_translation.cpp LIBS skiftra_desktop)
add_dependencies(tst_translation skiftra_program_files)
