# The settings dialog, alone and opened from the main window; its help button starts the help
# viewer's stand-in.
skiftra_add_test(tst_settingsdialog SOURCES tst_settingsdialog.cpp EditorFixture.h WhenModal.h LIBS skiftra_editor
                 ALSO_C_LOCALE)
target_compile_definitions(tst_settingsdialog PRIVATE SKIFTRA_STANDIN="$<TARGET_FILE:skiftra_standin>")
add_dependencies(tst_settingsdialog skiftra_program_files skiftra_standin)
# The About window, with the program's version information linked in as the program has it.
skiftra_add_test(tst_about SOURCES tst_about.cpp EditorFixture.h WhenModal.h LIBS skiftra_version skiftra_editor)
target_compile_definitions(tst_about PRIVATE SKIFTRA_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(tst_about skiftra_program_files)
