# Played in a window with a real pointer: free look on foot. C continues the demo career, Alt+E (pressed
# during the launch camera) sets the commander out beside the capital ship. With the pointer at the
# centre the middle button goes down and the pointer 150 pixels right: the view turns right by the
# offset (150 of 800 pixels: 6143 of the 65536 steps of a turn) and the pointer stays where it was put.
# The button let go, the body turns by the pointer's offset and a third more (8190 steps), the head's
# own turn goes (the view looks along the body) and the pointer is back at the centre.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
demo_career_game(${WORK_DIR})
set_game_resolution(${WORK_DIR} 800x600)
play_in_window(${WORK_DIR} "
log ^init.. completed
frame
key c
key alt+e
log ^key 218$ 120
frame
frame
mouse 400 300
frame
dump before.txt
down 2
frame
move 150 0
dump held.txt
pointer held_pointer.txt
up 2
dump after.txt
pointer after_pointer.txt
")
dump_view_heading(${WORK_DIR}/before.txt before)
dump_view_heading(${WORK_DIR}/held.txt held)
dump_view_heading(${WORK_DIR}/after.txt after)
file(STRINGS ${WORK_DIR}/held_pointer.txt held_pointer)
file(STRINGS ${WORK_DIR}/after_pointer.txt after_pointer)
# A turn to the right raises the heading; the differences modulo a turn. Held, the body is first put level
# to its heading (it drifts weightless beside the ship), which moves the view's heading by a little.
math(EXPR held_turn "(${held} - ${before} + 65536) % 65536")
math(EXPR after_turn "(${after} - ${before} + 65536) % 65536")
message(STATUS "view heading ${before}, held ${held} (turned ${held_turn}, pointer ${held_pointer}), "
  "let go ${after} (turned ${after_turn}, pointer ${after_pointer})")
if(held_turn LESS 5943 OR held_turn GREATER 6343)
  message(FATAL_ERROR "held, the view did not follow the pointer's offset: turned ${held_turn} of 6143")
endif()
if(NOT held_pointer MATCHES "^550 300")
  message(FATAL_ERROR "held, the pointer did not stay where it was put: ${held_pointer}")
endif()
if(after_turn LESS 8090 OR after_turn GREATER 8290)
  message(FATAL_ERROR "let go, the view is not the body's turned by the offset: turned ${after_turn} of 8190")
endif()
if(NOT after_pointer MATCHES "^400 300")
  message(FATAL_ERROR "let go, the pointer is not back at the centre: ${after_pointer}")
endif()
