# Keys typed in a headless game: C at the start menu (the demo career), nothing while the scenario loads
# and the launch camera runs (the launch ends in the cockpit's front view), then T, T, '/' and Backspace
# with a frame between them. '/' takes the contact nearest the nose, the patrol or the station's guard
# ahead of the capital ship; Backspace puts the main designation on the first missile type, and the radar
# panel hands the designation the target, whose reticle then scans for it.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(log ${WORK_DIR}/debug.log)
set(dump ${WORK_DIR}/world.txt)
string(REPEAT "0," 290 wait_launch)
set(ENV{ORVAX_TEST_KEYS} "46,${wait_launch}20,0,20,0,53,0,14,0")
set(ENV{ORVAX_TEST_FRAMES} 330)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
demo_career_game(${WORK_DIR}/game)
run_orvax_game(${WORK_DIR}/game)
file(READ ${log} trace)
# '/' takes the contact nearest the nose, the Tarsis patrol or its guard beside it, and the main
# designation follows the target.
string(REGEX MATCH "designation 0 target TER/MIL (Station guard|Tarsis Patrol)" designated "${trace}")
if(NOT designated)
  message(FATAL_ERROR "the main designation never took the patrol or its guard:\n${trace}")
endif()
file(READ ${dump} world)
string(REGEX MATCH "\n  target (2049|2050) hold 0 camera (2049|2050)" target_line "${world}")
set(target_id ${CMAKE_MATCH_1})
if(NOT target_line OR NOT CMAKE_MATCH_2 STREQUAL target_id)
  message(FATAL_ERROR "'/' did not take the patrol or its guard ahead:\n${world}")
endif()
# Weapon slot 0 (the missiles the new game loads), scanning for the leader; the weapon list holds
# the missile type.
string(REGEX MATCH "\n  designations [^ ]*" designation "${world}")
if(NOT designation STREQUAL "\n  designations 0:0:${target_id}")
  message(FATAL_ERROR "designation 0 is not on the missiles and the target:\n${world}")
endif()
if(NOT world MATCHES "\n  weapons 269@0\\*5 ")
  message(FATAL_ERROR "the missiles of slots 0..4 are not on the weapon list:\n${world}")
endif()
message(STATUS "the target${target_line}${designation}")
