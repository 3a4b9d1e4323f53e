# The missile lock of the instant action as a player gets it by keys: I at the start menu, a click on the
# IA01 row and one on ACCEPT, the launch camera, Backspace (the designation on the interceptor's
# Analogs). Fifteen seconds later K takes the nearest raider, Ctrl+F makes it the interceptor's own target
# and Ctrl+A sends the craft after it. The autopilot's pursuit turns the interceptor until the raider
# stands on its nose: the designation's sweep, which covers only the middle of the view, finds it (TRACK)
# and, within the Analog's reach of 6000, the designation locks (LOCK), with no other key pressed. Space,
# pressed once LOCK has come, launches an Analog from the interceptor's tube at the raider.
# Variables: ORVAX, GAME_DIR, WORK_DIR, FRAMES.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
set(log ${WORK_DIR}/debug.log)
# 50 ms a frame: the launch camera's 5.5 s are 110 frames; 300 frames of waiting are 15 s.
set(ENV{ORVAX_TEST_KEYS} "23,W10,L100:85,W10,L90:440,W140,14,W3,W300,37,W2,433,W2,430,W2,W260,57,W5,0")
set(ENV{ORVAX_TEST_FRAMES} ${FRAMES})
set(ENV{ORVAX_TEST_FRAME_MS} 50)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
run_orvax_game(${WORK_DIR})
file(READ ${log} log_text)
if(NOT log_text MATCHES "designation 0 target GAM/RAI Gammulan raider")
  message(FATAL_ERROR "the designation was not on a raider:\n${log_text}")
endif()
if(NOT log_text MATCHES "designation 0 state 0 -> 1 [^\n]*\n([^\n]*\n)*designation 0 state 1 -> 2 dist ([0-9]+)")
  message(FATAL_ERROR "under the autopilot's pursuit the designation did not track and lock the raider:\n${log_text}")
endif()
set(lock_distance ${CMAKE_MATCH_2})
if(lock_distance GREATER_EQUAL 6000)
  message(FATAL_ERROR "the designation locked at ${lock_distance}, beyond the Analog's reach")
endif()
string(FIND "${log_text}" "designation 0 state 1 -> 2 " locked_at)
string(FIND "${log_text}" "TER/MIL Analog missile launched from FC-1 at GAM/RAI Gammulan raider" launched_at)
if(launched_at EQUAL -1 OR launched_at LESS locked_at)
  message(FATAL_ERROR "Space at LOCK did not launch an Analog at the raider:\n${log_text}")
endif()
message(STATUS "under the autopilot's pursuit the Analog locked the raider at ${lock_distance} and left at Space")
