orvax_test_suite(core
  core/byte_reader_test.cpp
)
