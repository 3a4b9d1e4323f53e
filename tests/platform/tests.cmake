orvax_test_suite(platform
  platform/paths_test.cpp
  platform/file_write_test.cpp
  platform/dxt_test.cpp
  platform/input_translate_test.cpp
)
