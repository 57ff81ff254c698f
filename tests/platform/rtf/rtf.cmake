skiftra_add_test(tst_rtfroundtrip SOURCES tst_rtfroundtrip.cpp LIBS skiftra_rtf Qt6::Gui)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tst_rtfmodel.cpp)
  skiftra_add_test(tst_rtfmodel SOURCES tst_rtfmodel.cpp LIBS skiftra_rtf)
endif()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tst_rtfoffice.cpp)
  skiftra_add_test(tst_rtfoffice SOURCES tst_rtfoffice.cpp LIBS skiftra_rtf Qt6::Gui LABELS office TIMEOUT 600)
endif()

# The benchmark is a program, not a test: build it in a Release folder and run it by hand.
add_executable(bench_rtf bench_rtf.cpp)
target_link_libraries(bench_rtf PRIVATE skiftra_rtf)
