# Keys typed in a headless game: C at the start menu (the demo career), nothing while the scenario loads
# and the launch camera runs (the launch ends in the cockpit's front view), then T, T, '/' and Backspace
# with a frame between them. '/' takes the contact nearest the nose, the drifting hulk a few degrees off
# the capital ship's course; Backspace puts the main designation on the first missile type, and the radar
# panel hands the designation the target, whose reticle then scans for it, finds it and locks on.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(log ${WORK_DIR}/debug.log)
set(dump ${WORK_DIR}/world.txt)
string(REPEAT "0," 290 wait_launch)
set(ENV{ORVAX_TEST_KEYS} "46,${wait_launch}20,0,20,0,53,0,14,0")
set(ENV{ORVAX_TEST_FRAMES} 420)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
demo_career_game(${WORK_DIR}/game)
run_orvax_game(${WORK_DIR}/game)
file(READ ${log} trace)
# '/' takes the hulk ahead and the main designation follows the target.
string(FIND "${trace}" "designation 0 target MUL/HAZ Drifting hulk\n" designated)
if(designated LESS 0)
  message(FATAL_ERROR "the main designation never took the drifting hulk:\n${trace}")
endif()
# The scanning reticle passes over the hulk (state 1, seen) and, the weapons armed and the hulk within
# the missile's range, the designation locks on (state 2), in that order and without falling back.
string(SUBSTRING "${trace}" ${designated} -1 after)
string(REGEX MATCHALL "designation 0 state [0-2] -> [0-2]" steps "${after}")
if(NOT steps STREQUAL "designation 0 state 0 -> 1;designation 0 state 1 -> 2")
  message(FATAL_ERROR "the main designation did not go 0 -> 1 -> 2 on the hulk (${steps}):\n${trace}")
endif()
file(READ ${dump} world)
if(NOT world MATCHES "\n  target 2060 hold 0 camera 2060\n")
  message(FATAL_ERROR "'/' did not take the drifting hulk ahead:\n${world}")
endif()
# Weapon slot 0 (the missiles the new game loads), locked on the hulk; the weapon list holds the
# missile type.
string(REGEX MATCH "\n  designations [^ ]*" designation "${world}")
if(NOT designation STREQUAL "\n  designations 0:2:2060")
  message(FATAL_ERROR "designation 0 is not locked with the missiles on the hulk:\n${world}")
endif()
if(NOT world MATCHES "\n  weapons 269@0\\*5 ")
  message(FATAL_ERROR "the missiles of slots 0..4 are not on the weapon list:\n${world}")
endif()
message(STATUS "the target 2060${designation}")
