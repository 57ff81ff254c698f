# Templates as LibreOffice saves them, read by the template reader.
skiftra_add_test(tst_templatesoffice SOURCES tst_templatesoffice.cpp LIBS skiftra_documents LABELS office TIMEOUT 600)
