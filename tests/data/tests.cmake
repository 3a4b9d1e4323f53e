orvax_test_suite(data
  data/asset_classes_test.cpp
  data/definition_reader_test.cpp
  data/demo_definitions_test.cpp
  data/entity_defs_test.cpp
  data/gear_files_test.cpp
  data/line_files_test.cpp
)
