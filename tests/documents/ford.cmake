# The merge engine on real case files.
skiftra_add_test(tst_ford SOURCES tst_ford.cpp LIBS skiftra_documents skiftra_desktop)
