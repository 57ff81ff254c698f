skiftra_add_test(tst_dataset SOURCES tst_dataset.cpp LIBS skiftra_data)
