orvax_test_suite(screens
  screens/toolkit_test.cpp
  screens/location_test.cpp
)
