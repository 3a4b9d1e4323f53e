orvax_test_suite(screens
  screens/computer_helpers_test.cpp
  screens/personal_gear_test.cpp
  screens/record_accessors_test.cpp
)
