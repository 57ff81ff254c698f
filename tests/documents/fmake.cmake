# The document dialog over real template folders, with stand-in word processors.
skiftra_add_test(tst_fmake SOURCES tst_fmake.cpp MergeFixture.h LIBS skiftra_documents skiftra_desktop)
add_dependencies(tst_fmake skiftra_program_files recordargs)
