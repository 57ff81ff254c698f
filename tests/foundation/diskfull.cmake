# Writes that fail part-way: a file size limit and a read-only folder.
skiftra_add_test(tst_diskfull_foundation SOURCES tst_diskfull.cpp LIBS skiftra_foundation)
