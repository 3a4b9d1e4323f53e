# An instant action played as a player plays it: I at the start menu, a click on the IA01 row and one on
# ACCEPT, the launch camera, then a minute of flight against the raiders: K takes the nearest attacker,
# Backspace arms the guns, and volleys of Enter alternate with turns on the arrow keys. The game is still
# in flight when the run ends: the interceptor flies on in EARTHZ, no career-end bulletin was shown, and
# its guns fired at the raiders. The fight is the interceptor's: the headquarters station launches no
# fighter and hits nothing, and the three raiders are still there at the end, going for the interceptor.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
set(log ${WORK_DIR}/debug.log)
set(dump ${WORK_DIR}/world.txt)
# 50 ms a frame: the launch camera's 5.5 s are 110 frames, a round of the fight below 50 frames (2.5 s).
string(REPEAT "37,W3,28,W4,28,W4,28,W4,203*6,W6,28,W4,28,W4,200*5,W5," 26 fight)
set(ENV{ORVAX_TEST_KEYS} "23,W10,L100:85,W10,L90:440,W140,14,W3,${fight}0")
set(ENV{ORVAX_TEST_FRAMES} 1500)
set(ENV{ORVAX_TEST_FRAME_MS} 50)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
run_orvax_game(${WORK_DIR})
file(READ ${log} log_text)
foreach(line "Initializing frontend with 10" "Entering restart()" "key 37" "key 28")
  string(FIND "${log_text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the debug log lacks \"${line}\":\n${log_text}")
  endif()
endforeach()
if(log_text MATCHES "Initializing frontend with 17")
  message(FATAL_ERROR "the instant action ended before the run did:\n${log_text}")
endif()
if(log_text MATCHES "launched from TER/MIL GALCOMHQ|hit on [^\n]* by TER/MIL GALCOMHQ")
  message(FATAL_ERROR "the headquarters station took the interceptor's fight:\n${log_text}")
endif()
file(READ ${dump} world)
if(NOT world MATCHES "\nregion 7 EARTHZ\n(  [^\n]*\n)*  object [0-9]+ \"FC\" model ICMK2\\.3D ")
  message(FATAL_ERROR "the interceptor does not fly in EARTHZ at the end:\n${world}")
endif()
string(REGEX MATCHALL "\n  object 205[012] \"Gammulan raider\" [^\n]* goal \"FC\"" raiders "${world}")
list(LENGTH raiders raider_count)
if(NOT raider_count EQUAL 3)
  message(FATAL_ERROR "the three raiders do not go for the interceptor at the end:\n${world}")
endif()
message(STATUS "the instant action was flown for the whole run")
