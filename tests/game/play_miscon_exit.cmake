# Played in a window with a real pointer: EXIT on a new career's Miscon before a scenario is chosen. C on
# a fresh game directory opens the career screen, a click on the first profile row the character creation
# form, a name is typed and OK leads to the Miscon, where the list of screens is locked until the choice:
# the pointer on EXIT opens nothing. A real click on EXIT asks QUIT THE GAME, and the list of screens does
# not open over the question under the pointer that clicked: one click, one pop-up. The question lifts the
# lock, so the pointer that leaves EXIT and comes back opens the list over it; leaving it closes the list,
# and NO goes back to the Miscon. Each picture is the whole 640x480 screen.
# (A button is held until a pass of the screen has seen it. The click on EXIT is a hand's, 120 ms: the
# screens read the buttons' state once a pass, and a click let go within one pass goes unseen.)
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR, REFERENCE_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
# The window is the 640x480 screen itself: a point of the window is the point of the screen.
set_game_resolution(${WORK_DIR} 640x480)
play_in_window(${WORK_DIR} "${play_to_career_form}key a
key d
key a
mouse 420 395
down 1
frame
up 1
frame
frame
frame
mouse 596 35
frame
frame
shot 1_locked.png
click 1 120
frame
frame
frame
pause 500
frame
shot 2_question.png
mouse 520 300
frame
mouse 596 35
frame
frame
pause 500
frame
shot 3_list.png
mouse 520 300
frame
frame
shot 4_list_closed.png
mouse 442 273
down 1
frame
up 1
frame
frame
frame
shot 5_no.png
")
# The list is unrolled in 3_list alone; after NO the Miscon is as it was before the click.
foreach(pair 1_locked:miscon 2_question:question 3_list:list 4_list_closed:question 5_no:miscon)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 shot)
  list(GET pair 1 reference)
  compare_screen_part(${REFERENCE_DIR}/play_miscon_exit_${reference}.png ${WORK_DIR}/${shot}.png 0 0 640 480 matched)
  if(NOT matched)
    message(FATAL_ERROR "${WORK_DIR}/${shot}.png does not show what play_miscon_exit_${reference}.png shows")
  endif()
endforeach()
message(STATUS "one click on EXIT, one pop-up")
