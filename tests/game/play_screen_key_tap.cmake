# Played in a window with real keys: a key tapped shorter than a pass of a computer screen acts as a
# longer press does. C continues the demo career; Alt+L, pressed during the launch camera, opens the
# Logistix once it is over; Esc, pressed and let go at once there, goes back to flight.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
demo_career_game(${WORK_DIR})
set_game_resolution(${WORK_DIR} 800x600)
play_in_window(${WORK_DIR} "
log ^init.. completed
frame
key c
key alt+l
log Initializing frontend with 18 120
frame
tap Escape
log Active Screen is 20 20
")
