# C at the start menu continues the demo career: after a few frames the commander's profile keys stand in the
# configuration file, where the front end reads them.
# Variables: ORVAX, TOOL, GAME_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_FRAMES} 20)
set(ENV{ORVAX_TEST_FRAME_MS} 200)
demo_career_game(${CMAKE_CURRENT_BINARY_DIR}/headless_profile_keys.game)
run_orvax_game(${CMAKE_CURRENT_BINARY_DIR}/headless_profile_keys.game)
foreach(pair "Age;0;55" "Rank;-;COMMANDER" "Status;-;ACTIVE")
  list(GET pair 0 key)
  list(GET pair 1 default)
  list(GET pair 2 expected)
  execute_process(COMMAND ${TOOL} ini-get qxconfig.ini player ${key} ${default} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/headless_profile_keys.game
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT value STREQUAL expected)
    message(FATAL_ERROR "player ${key} is \"${value}\" (status ${status}), expected \"${expected}\"")
  endif()
endforeach()
message(STATUS "the profile keys were written")
