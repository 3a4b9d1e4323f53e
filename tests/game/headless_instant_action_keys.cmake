# The instant-action list driven by keys alone: Enter takes the selected row (IA01, drawn in white) and
# flies the interceptor from EARTHZ.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)

set(log ${WORK_DIR}/debug.log)
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
set(ENV{ORVAX_TEST_KEYS} "23,W10,28*1,0")
set(ENV{ORVAX_TEST_FRAMES} 40)
run_orvax_game(${WORK_DIR})
file(READ ${log} log_text)
if(NOT log_text MATCHES "Entering restart\\(\\)")
  message(FATAL_ERROR "Enter on the instant-action list did not start the game:\n${log_text}")
endif()
file(READ ${dump} world)
if(NOT world MATCHES "\nregion 7 EARTHZ\n(  [^\n]*\n)*  object [0-9]+ \"FC\" model ICMK2\\.3D ")
  message(FATAL_ERROR "the interceptor does not fly in EARTHZ after Enter:\n${world}")
endif()

message(STATUS "Enter accepts the instant-action row")
