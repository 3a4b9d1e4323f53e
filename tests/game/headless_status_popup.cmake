# The status pop-up of Craft Status/Control while the HUD is switched off and on again under the
# cursor: the cockpit skips the menus for a frame at each switch, so the pop-up of that frame is still
# open when X (any key) closes the chain. The click on the button afterwards opens COMMAND CRAFT, which
# stays open: a click on its third row chooses the ship's orders (the debug log, in that order). The
# run is at 1024x768, the mouse in window pixels.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(log ${WORK_DIR}/debug.log)
string(REPEAT "0," 290 wait_launch)
demo_career_game(${WORK_DIR}/game)
set_game_resolution(${WORK_DIR}/game 1024x768)
set(ENV{ORVAX_TEST_KEYS} "46,${wait_launch}W10,59,59,45,W10,0")
set(spot 976,506)
set(row 832,464)
set(ENV{ORVAX_TEST_MOUSE} "295:${spot},0;320:${spot},1;322:${spot},0;327:${row},0;330:${row},1;332:${row},0")
set(ENV{ORVAX_TEST_FRAMES} 345)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
run_orvax_game(${WORK_DIR}/game)
file(READ ${log} trace)
# X closes the chain that the frame's status pop-up is: the trace says so right before the key, so that a
# run whose frames drift (the pop-up already gone, or not yet built) fails here.
foreach(line "key 59" "key 59" " status pop-up\nkey 45\n" "hotspot 51" "menu open \"COMMAND CRAFT\"" "menu choose 3"
             "menu open \"COMMAND CRAFT ORDERS\"")
  string(FIND "${trace}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the debug log does not hold \"${line}\" in its place:\n${trace}")
  endif()
  string(LENGTH "${line}" length)
  math(EXPR found "${found} + ${length}")
  string(SUBSTRING "${trace}" ${found} -1 trace)
endforeach()
