# A hurt raider in the player's region burns: orvax-tool scenario cmdr_R0000 takes the raider lead (script
# id 2057) as the target, puts its condition at 30 and saves; the saved game is restored by C at the start
# menu (the demo career), the raider is put 120 units ahead of the capital ship once the launch is over,
# and the game runs to frame FRAMES. The effects dump must show the fire of a burning craft (its sparks
# read the "model" "burn" section) while the raider is still alive at the end; the screenshot at frame
# SHOT, the burning raider ahead in the cockpit view, is compared with REFERENCE.
# With KILL the raider is shot down instead, with a live raider of its wing flying by: its shield and
# armour are gone and its condition is 10, so that it drifts disabled and burning where the saved game
# puts it, 600 units ahead and 25 up (the cockpit's height); the capital ship is moved to where Tarsis
# Prime lies 125000 units beyond the raider along the raider's heading, and the wing raider 2058 is put
# 900 ahead and 200 aside, so that it goes for the capital ship from the start. Once the launch is over
# the keys are those of a person: F1 (the cockpit view with the HUD, whose reticle scans for the lock),
# Backspace (the main designation on the first missile type), Ctrl+F (the raider becomes the ship's own
# target), Space once the missile has locked on, then F9 three times and '/' (the Locked view of the
# raider). The missile must leave locked on the raider and destroy it, the break-up must throw the
# explosion's sparks, and at frame 376 the wing raider, still alive and after the capital ship, is put
# just beyond the explosion to its right (its heading then crosses the view), so that the screenshot
# shows its engine trail beside the explosion, in front of the ringed planet and the nebula; the
# fighters' engine trails must still be alive when the game ends.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE, OUTPUT_DIR, FRAMES, SHOT; optional
# RESOLUTION (default 640x480), KILL.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
if(NOT DEFINED RESOLUTION)
  set(RESOLUTION 640x480)
endif()
set_game_resolution(${WORK_DIR} ${RESOLUTION})
if(KILL)
  # The raider's heading is 0.917 0.028 0.399, the capital ship's 0.474 0.881 -0.006: the ship lies
  # 125000 units back along the raider's heading from the planet, less the 600 ahead of the ship.
  set(hurt --target-set shield=0 --target-set armor=1 --target-set ratings=10 --target-set condition=10 --set position=-114909,-4029,-49871
      --put 2057 600,0,25 --put 2058 900,200,0)
  set(put 376:2058:626,-13,41)
  string(REPEAT "0," 290 wait_launch)
  string(REPEAT "0," 40 wait_lock)
  set(keys "46,${wait_launch}59,0,0,0,0,0,0,0,0,0,0,14,0,433,0,${wait_lock}57,0,67,0,67,0,67,0,53,0")
else()
  set(hurt --target-set condition=30)
  set(put 300:2057:120,0,0)
  set(keys 46)
endif()
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --target 2057 ${hurt} --save
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvax-tool scenario ${hurt} --save failed (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/hurt.sav)

set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/hurt.sav)
set(ENV{ORVAX_TEST_KEYS} ${keys})
set(ENV{ORVAX_TEST_PUT} ${put})
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} ${FRAMES})
set(ENV{ORVAX_TEST_SCREENSHOT} ${SHOT})
set(ENV{ORVAX_TEST_EFFECTS_DUMP} ${WORK_DIR}/effects.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/end.txt)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/debug.log)
set(ENV{ORVAX_TEST_FRAME_STATS} ${WORK_DIR}/stats.txt)
run_orvax_game(${WORK_DIR})
# Every draw of the fight's frames (planet, break-up, trails, HUD) reached the screen.
check_no_refused_draws(${WORK_DIR}/stats.txt)
foreach(name RESTORE PUT EFFECTS_DUMP WORLD_DUMP DEBUG_LOG FRAME_STATS)
  unset(ENV{ORVAX_TEST_${name}})
endforeach()

file(READ ${WORK_DIR}/effects.txt effects)
file(READ ${WORK_DIR}/end.txt world)
file(READ ${WORK_DIR}/debug.log log)
if(NOT effects MATCHES "\n  Sparks made [1-9]" OR NOT effects MATCHES "\n  section model\\.Sparks\\.burn read [1-9]")
  message(FATAL_ERROR "the hurt raider threw no fire sparks:\n${effects}")
endif()
if(KILL)
  foreach(line "designation 0 state 1 -> 2 " "missile launched from VIGILANT at GAM/RAI Gammulan raider\n"
          "\nGAM/RAI Gammulan raider destroyed by VIGILANT")
    string(FIND "${log}" "${line}" at)
    if(at LESS 0)
      message(FATAL_ERROR "the debug log has no \"${line}\": the missile did not lock, leave or kill")
    endif()
  endforeach()
  if(NOT effects MATCHES "\n  section explosion\\.Sparks\\.[a-z]+ read [1-9]" OR world MATCHES "\n  object 2057 [^\n]* life -128 ")
    message(FATAL_ERROR "the raider did not break up in sparks:\n${effects}")
  endif()
  if(NOT effects MATCHES "\n  Laser made [0-9]+ live [1-9]" OR NOT effects MATCHES "\n  section fighter\\.Laser\\.ENGINE read [1-9]")
    message(FATAL_ERROR "no engine trail is alive:\n${effects}")
  endif()
  if(NOT world MATCHES "\n  object 2058 \"Gammulan raider\" [^\n]* life -128 [^\n]* target \"COMMAND CRAFT\"")
    message(FATAL_ERROR "the wing raider is not alive and after the capital ship at the end:\n${world}")
  endif()
elseif(NOT world MATCHES "\n  object 2057 \"Gammulan raider\" [^\n]* life -128 ")
  message(FATAL_ERROR "the raider lead is not alive at the end:\n${world}")
endif()
compare_picture(${REFERENCE} ${WORK_DIR}/SHOTS/PHOTO000.PNG)
message(STATUS "the hurt raider burns:\n${effects}")
