# The tactical screen worked by the mouse in a game (640x480): a click on the stacked contacts of the view
# from above zooms to their box; a click on a contact standing alone (TarsisPrime, whose mark the world
# dump of an earlier run placed at 391,263) follows it at twice its radius box and opens its object menu;
# Esc closes the menu; then a left drag pans (the follow ends), a right drag of 80 pixels turns the yaw by
# that share of a turn, and a drag with both buttons 40 pixels down zooms out by 40/480 of the zoom range.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
demo_career_game(${WORK_DIR})
set_game_resolution(${WORK_DIR} 640x480)
# C, the launch's 290 frames, Alt+S; Esc once the menu is open.
string(REPEAT "0," 290 wait_launch)
set(ENV{ORVAX_TEST_KEYS} "46,${wait_launch}231,W45,1")
set(ENV{ORVAX_TEST_MOUSE} "300:320,240,0;302:320,240,1;304:320,240,0;328:391,263,0;330:391,263,1;332:391,263,0;\
345:200,160,0;347:200,160,1;350:240,180,1;353:240,180,0;356:160,160,0;358:160,160,2;361:240,160,2;364:240,160,0;\
367:300,400,0;369:300,400,3;372:300,440,3;375:300,440,0")
set(ENV{ORVAX_TEST_FRAMES} 385)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/debug.log)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/world.txt)
run_orvax_game(${WORK_DIR})
file(READ ${WORK_DIR}/debug.log log)
if(NOT log MATCHES "tacops: object menu of TarsisPrime\nmenu open \"ORDERS FOR TARSISPRIME\" items [0-9]+\n")
  message(FATAL_ERROR "the click on the contact opened no object menu:\n${log}")
endif()
file(READ ${WORK_DIR}/world.txt world)
string(REGEX MATCH "\ntacops [^\n]*" line "${world}")
# 80000 (twice the planet's radius box) plus 40 of 480 pixels of the 2^32 zoom range; 80 of 639 pixels
# of a turn, 0x10000 * 80 / 639 = 8204, shifted into the yaw.
if(NOT line MATCHES "^\ntacops region TARSISZ mode 0 zoom 357993952.0 camera (-?[0-9]+) (-?[0-9]+) 0 angles 537657344 -1073741824 0 follow - ")
  message(FATAL_ERROR "the drags did not pan, turn and zoom the view:${line}")
endif()
if(CMAKE_MATCH_1 EQUAL 0 AND CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "the left drag did not move the camera off the planet:${line}")
endif()
unset(ENV{ORVAX_TEST_DEBUG_LOG})
unset(ENV{ORVAX_TEST_WORLD_DUMP})
message(STATUS "the click opened the object menu and the drags moved the view${line}")
