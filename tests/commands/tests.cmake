orvax_test_suite(commands
  commands/keyboard_test.cpp
)
