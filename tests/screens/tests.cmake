orvax_test_suite(screens
  screens/computer_helpers_test.cpp
  screens/personal_gear_test.cpp
  screens/record_accessors_test.cpp
  screens/toolkit_test.cpp
  screens/location_test.cpp
)

# The toolkit's test screen after typing and a hover, drawn on the GL device.
add_test(NAME screen_toolkit_picture
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_toolkit.png
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/toolkit.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/toolkit_picture.cmake)
set_tests_properties(screen_toolkit_picture PROPERTIES TIMEOUT 300)

# The quit confirmation with the cursor on "no", and the screen-switch pop-up's first row unrolled with
# the cursor on its first entry, both over locbak.bmp.
foreach(shot quit switch-popup)
  if(shot STREQUAL "quit")
    set(args "--input;M430:270;--shot;3")
  else()
    set(args "--career;KSTRIDER.3D;--input;M500:60;--shot;200")
  endif()
  add_test(NAME screen_${shot}_picture
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_${shot}.png
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${shot}.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
      -DSCREEN=${shot} "-DARGS=${args}" -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/shell_picture.cmake)
  set_tests_properties(screen_${shot}_picture PROPERTIES TIMEOUT 300)
endforeach()
