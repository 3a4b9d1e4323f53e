# Runs the game headless for a minute of game time and checks the fleet dump written at its end: the
# capital ship alone, with the armour and shield maxima of its definition at level 0 (armour 30000,
# shield 20000), its armour whole and its shield, down at the scenario start, charged by the fleet
# record's update over the minute to within the few hits the raiders' first passes took from it.
# Variables: ORVAX, GAME_DIR, DUMP.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(ENV{ORVAX_TEST_FRAMES} 301)
set(ENV{ORVAX_TEST_FRAME_MS} 200)
set(ENV{ORVAX_TEST_FLEET_DUMP} ${DUMP})
# C at the start menu continues the demo career, which starts the game.
set(ENV{ORVAX_TEST_KEYS} 46)
file(REMOVE ${DUMP})
demo_career_game(${DUMP}.game)
run_orvax_game(${DUMP}.game)
file(STRINGS ${DUMP} lines)
list(LENGTH lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected the capital ship alone in ${DUMP}, found: ${lines}")
endif()
set(number "-?[0-9]+")
if(NOT lines MATCHES "^slot 0 state 1 armour 30000/30000 shield (${number})/20000 power ${number} ${number} cloak_fuel ${number} exposure ${number} reactor_fuel ${number} shield_energy ${number}$")
  message(FATAL_ERROR "unexpected line: ${lines}")
endif()
if(CMAKE_MATCH_1 LESS 19000)
  message(FATAL_ERROR "the shield was not charged: ${lines}")
endif()
message(STATUS "${lines}")
