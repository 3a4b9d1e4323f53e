# A hurt raider in the player's region burns: orvax-tool scenario cmdr_R0000 takes the raider lead (script
# id 2057) as the target, puts its condition at 30 and saves; the saved game is restored by C at the start
# menu (the demo career), the raider is put 120 units ahead of the capital ship once the launch is over,
# and the game runs to frame FRAMES. The effects dump must show the fire of a burning craft (its sparks
# read the "model" "burn" section) while the raider is still alive at the end; the screenshot at frame
# SHOT, the burning raider ahead in the cockpit view, is compared with REFERENCE.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE, OUTPUT_DIR, FRAMES, SHOT; optional
# RESOLUTION (default 640x480).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
if(NOT DEFINED RESOLUTION)
  set(RESOLUTION 640x480)
endif()
set_game_resolution(${WORK_DIR} ${RESOLUTION})
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --target 2057 --target-set condition=30 --save
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvax-tool scenario --target-set condition=30 --save failed (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/hurt.sav)

set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/hurt.sav)
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_PUT} 300:2057:120,0,0)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} ${FRAMES})
set(ENV{ORVAX_TEST_SCREENSHOT} ${SHOT})
set(ENV{ORVAX_TEST_EFFECTS_DUMP} ${WORK_DIR}/effects.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/end.txt)
run_orvax_game(${WORK_DIR})
foreach(name RESTORE PUT EFFECTS_DUMP WORLD_DUMP)
  unset(ENV{ORVAX_TEST_${name}})
endforeach()

file(READ ${WORK_DIR}/effects.txt effects)
if(NOT effects MATCHES "\n  Sparks made [1-9]" OR NOT effects MATCHES "\n  section model\\.Sparks\\.burn read [1-9]")
  message(FATAL_ERROR "the hurt raider threw no fire sparks:\n${effects}")
endif()
file(READ ${WORK_DIR}/end.txt world)
if(NOT world MATCHES "\n  object 2057 \"Gammulan raider\" [^\n]* life -128 ")
  message(FATAL_ERROR "the raider lead is not alive at the end:\n${world}")
endif()
compare_picture(${REFERENCE} ${WORK_DIR}/SHOTS/PHOTO000.PNG)
message(STATUS "the hurt raider burns:\n${effects}")
