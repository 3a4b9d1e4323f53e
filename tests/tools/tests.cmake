orvax_test_suite(tools
  tools/numeric_commands_test.cpp
  tools/tool_commands_test.cpp
)
