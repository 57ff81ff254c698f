# The build-time tool that writes the case template, the address book and the sample case.
skiftra_add_test(tst_makedb SOURCES tst_makedb.cpp ${CMAKE_SOURCE_DIR}/casedb/Schema.cpp
                 LIBS Qt6::Core PkgConfig::SQLITE3)
target_compile_definitions(tst_makedb PRIVATE MAKEDB_PATH="$<TARGET_FILE:makedb>")
add_dependencies(tst_makedb makedb)
