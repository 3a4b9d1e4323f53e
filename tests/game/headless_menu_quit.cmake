# Runs the game headless and presses Q at the start menu: the process ends with status 0 at once,
# without a game.
# Variables: ORVAX, GAME_DIR, LOG.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(ENV{ORVAX_TEST_FRAMES} 100)
set(ENV{ORVAX_TEST_KEYS} 16)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${LOG})
file(REMOVE ${LOG})
run_orvax_game(${GAME_DIR})
file(STRINGS ${LOG} games REGEX "^Leaving game_update")
if(games)
  message(FATAL_ERROR "Q at the start menu started a game: ${games}")
endif()
file(STRINGS ${LOG} shutdown REGEX "^-- Game shutting down --")
if(NOT shutdown)
  message(FATAL_ERROR "the game did not shut down in order")
endif()
