orvax_test_suite(tools
  tools/definition_commands_test.cpp
  tools/dump_definition_files_test.cpp
  tools/numeric_commands_test.cpp
  tools/tool_commands_test.cpp
  tools/config_commands_test.cpp
  tools/region_commands_test.cpp
)
