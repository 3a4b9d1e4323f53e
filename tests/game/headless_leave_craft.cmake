# The demo start, then the flight key that leaves the craft (code 218, Alt+E) once the launch is over:
# the world dump of the game's end shows the commander on foot as the player (fleet slot 66), weightless
# in space.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_KEYS} 46,W60,218)
set(ENV{ORVAX_TEST_FRAMES} 66)
set(ENV{ORVAX_TEST_FRAME_MS} 200)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
demo_career_game(${WORK_DIR}/game)
run_orvax_game(${WORK_DIR}/game)
file(READ ${dump} world)
if(NOT world MATCHES "\nplayer slot 66 ")
  message(FATAL_ERROR "the commander did not leave the craft:\n${world}")
endif()
if(NOT world MATCHES "\nplayer slot 66 [^\n]*\n  on_foot weightless 1 on_ground 0 pos ")
  message(FATAL_ERROR "the commander is not weightless on foot:\n${world}")
endif()
message(STATUS "the commander stepped out on foot")
