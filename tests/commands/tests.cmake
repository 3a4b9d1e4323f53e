orvax_test_suite(commands
  commands/controls_test.cpp
  commands/key_commands_test.cpp
  commands/keyboard_test.cpp
  commands/menus_test.cpp
  commands/recent_objects_test.cpp
  commands/ship_commands_test.cpp
)
