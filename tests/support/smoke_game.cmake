# The game itself, headless: C at the start menu continues the demo career, whose game runs until the
# frame limit and ends through the normal quit path (status 0).
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/run_game.cmake)
set(ENV{ORVAX_TEST_FRAMES} 30)
set(ENV{ORVAX_TEST_KEYS} 46)
demo_career_game(${WORK_DIR})
run_orvax_game(${WORK_DIR})
