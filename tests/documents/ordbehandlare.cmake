# The word-processor hand-off, with a stand-in program that records its arguments.
add_executable(recordargs standin/recordargs.cpp)
skiftra_add_test(tst_ordbehandlare SOURCES tst_ordbehandlare.cpp LIBS skiftra_documents skiftra_desktop)
add_dependencies(tst_ordbehandlare recordargs)
