# The box stands alone: built from its own source, so the test does not wait on the rest of the folder.
skiftra_add_test(tst_gradbox SOURCES tst_gradbox.cpp ${CMAKE_SOURCE_DIR}/controls/GradBox.cpp
  ${CMAKE_SOURCE_DIR}/controls/GradBox.h LIBS Qt6::Widgets)
