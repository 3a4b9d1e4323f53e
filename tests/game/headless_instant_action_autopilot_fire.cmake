# Who fires the interceptor's guns when nobody presses Enter: the autopilot. As in the instant action won
# by hand (headless_instant_action_kill) Backspace designates the interceptor's missiles once the launch
# camera is over, and fifteen seconds later K takes the nearest raider, Ctrl+F makes it the craft's own
# target and Ctrl+A sends it after it; then Space is pressed every 31 frames and Enter never. Flying after
# its own target with its weapons ready (a fighter's are from the start), the autopilot engages it: the
# interceptor's rounds fly (the world dumps show shots whose launcher is the interceptor) and the raider
# takes hits from FC-1. Space launches the interceptor's two Analog missiles from its tube, one a press
# (without a target while the designation only tracks the raider out of their reach); then its launchers
# are spent, the designation has no weapon left (the read-out says NO WEAPONS) and further presses
# launch nothing, while the guns fire on. A second run switches the autopilot off again
# (Ctrl+A) some 13 s after it was switched on, about when the first volley leaves: from then on, with the
# raiders still there, no round of the interceptor flies.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
set(log ${WORK_DIR}/debug.log)
set(dump ${WORK_DIR}/world.txt)
# 50 ms a frame: the launch camera's 5.5 s are 110 frames; 300 frames of waiting are 15 s. A world dump
# every 10 frames from 30 s on.
string(REPEAT "57,W30," 20 missiles)
set(dumps "")
foreach(frame RANGE 600 ${FRAMES} 10)
  list(APPEND dumps "${frame}:${WORK_DIR}/at${frame}.txt")
endforeach()
string(REPLACE ";" "\\;" dumps "${dumps}")
set(ENV{ORVAX_TEST_KEYS} "23,W10,L100:85,W10,L90:440,W140,14,W3,W300,37,W2,433,W2,430,W2,${missiles}0")
set(ENV{ORVAX_TEST_FRAMES} ${FRAMES})
set(ENV{ORVAX_TEST_FRAME_MS} 50)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} "${dumps}")
run_orvax_game(${WORK_DIR})
file(READ ${log} log_text)
if(log_text MATCHES "\nkey 28\n")
  message(FATAL_ERROR "Enter reached the key commands:\n${log_text}")
endif()
string(REGEX MATCHALL "[^\n]* unit hit on GAM/RAI Gammulan raider by FC-1\n" hits "${log_text}")
list(LENGTH hits hit_count)
if(hit_count EQUAL 0)
  message(FATAL_ERROR "no raider was hit by the interceptor under the autopilot:\n${log_text}")
endif()
set(fired 0)
foreach(frame RANGE 600 ${FRAMES} 10)
  file(READ ${WORK_DIR}/at${frame}.txt world)
  if(world MATCHES "\n    shot [^\n]* launcher \"FC\"\n")
    set(fired 1)
  endif()
endforeach()
if(NOT fired)
  message(FATAL_ERROR "no world dump shows a round of the interceptor's guns in flight")
endif()
string(REGEX MATCHALL "[^\n]*launched from FC-1[^\n]*\n" launched "${log_text}")
list(LENGTH launched launched_count)
string(REGEX MATCHALL "TER/MIL Analog missile launched from FC-1[^\n]*\n" analogs "${log_text}")
list(LENGTH analogs analog_count)
if(NOT launched_count EQUAL 2 OR NOT analog_count EQUAL 2)
  message(FATAL_ERROR "Space did not launch the interceptor's two Analogs, one a press:\n${launched}")
endif()
file(READ ${dump} world)
if(NOT world MATCHES "\nplayer slot 1 \"FC\"[^\n]*\n[^\n]*\n  designations -1:")
  message(FATAL_ERROR "the designation still has a weapon with both missiles gone:\n${world}")
endif()
message(STATUS "${hit_count} hits of the autopilot's volleys; both missiles launched by Space")

# The autopilot off again: the frames count as above, Ctrl+A at about frame 745.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
set(ENV{ORVAX_TEST_KEYS} "23,W10,L100:85,W10,L90:440,W140,14,W3,W300,37,W2,433,W2,430,W265,430,W2,0")
run_orvax_game(${WORK_DIR})
file(READ ${dump} world)
if(NOT world MATCHES " autopilot 0x00 ")
  message(FATAL_ERROR "the autopilot is still on:\n${world}")
endif()
# Rounds keep their launcher for 3 s (60 frames): from frame 840 on none of the interceptor's is in flight.
foreach(frame RANGE 840 ${FRAMES} 10)
  file(READ ${WORK_DIR}/at${frame}.txt world)
  if(world MATCHES "\n    shot [^\n]* launcher \"FC\"\n")
    message(FATAL_ERROR "the interceptor's guns fired at frame ${frame} with the autopilot off:\n${world}")
  endif()
  if(NOT world MATCHES "\n  object 205[012] \"Gammulan raider\" [^\n]* life -128 ")
    message(FATAL_ERROR "no raider is left at frame ${frame}:\n${world}")
  endif()
endforeach()
message(STATUS "the guns quiet with the autopilot off")
