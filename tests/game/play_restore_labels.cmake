# Played in a window with a real pointer: the restore screen keeps its labels. R at the start menu opens it
# (a button is held until a pass of the screen has seen it);
# a click on the demo career's profile row lists its save slots (slot 0 holds a copy of the profile's own
# saved game, which is laid out as a slot named AUTOSAVE), a click on that slot selects it, and the pointer
# leaves the rows. The top of both columns then shows the profile row highlighted with the commander's
# name and date, and the slot highlighted with its name, as the reference picture does.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR, REFERENCE.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
demo_career_game(${WORK_DIR})
set_game_resolution(${WORK_DIR} 800x600)
file(COPY_FILE ${WORK_DIR}/save/player0.sgd ${WORK_DIR}/save/player0.sg0)
# The 640x480 screen lies centred in the 800x600 window: a point of it is 80, 60 further in the window.
play_in_window(${WORK_DIR} "
log ^init.. completed
frame
key r
log ^Initializing frontend with 26
frame
frame
frame
mouse 240 152
down 1
frame
up 1
frame
mouse 480 152
down 1
frame
up 1
frame
mouse 790 300
frame
frame
shot rows.png
")
# The shot is of the 1024x768 X screen, in whose centre the window, and so the 640x480 screen, lies.
compare_screen_part(${REFERENCE} ${WORK_DIR}/rows.png 20 75 690 60 matched)
if(NOT matched)
  message(FATAL_ERROR "the restore screen's rows lost their names or highlights: ${WORK_DIR}/rows.png")
endif()
