orvax_test_suite(screens
  screens/computer_helpers_test.cpp
  screens/personal_gear_test.cpp
  screens/record_accessors_test.cpp
  screens/toolkit_test.cpp
  screens/location_test.cpp
  screens/config_screen_test.cpp
  screens/profile_save_test.cpp
)

# The toolkit's test screen after typing and a hover, drawn on the GL device.
add_test(NAME screen_toolkit_picture
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_toolkit.png
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/toolkit.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/toolkit_picture.cmake)
set_tests_properties(screen_toolkit_picture PROPERTIES TIMEOUT 300)
