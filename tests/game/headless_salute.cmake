# The demo start, the key that leaves the craft (code 218, Alt+E), then the Salute key (';', scan code 39)
# held for two frames. The commander steps out into space in a stance (Fly: weightless, off the ground),
# and a gesture asked for by its key needs him standing with no weapon drawn: the world dump shows him
# flying, with no gesture started.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_KEYS} 46,W60,218,W5,39*2)
set(ENV{ORVAX_TEST_FRAMES} 70)
set(ENV{ORVAX_TEST_FRAME_MS} 200)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
demo_career_game(${WORK_DIR}/game)
run_orvax_game(${WORK_DIR}/game)
file(READ ${dump} world)
if(NOT world MATCHES "\n  object 0 \"Commander Reyes\"[^\n]* posture 7 gait 0 ")
  message(FATAL_ERROR "the commander stepped out without the flying stance:\n${world}")
endif()
if(NOT world MATCHES "\nplayer slot 66 [^\n]*\n  on_foot [^\n]*\n  self_care kind 0 ms 0 gesture 0 ms 0 animation -\n")
  message(FATAL_ERROR "the commander saluted while flying:\n${world}")
endif()
message(STATUS "the flying commander does not salute")
