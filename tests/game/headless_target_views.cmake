# The outside views of the player's target, by keys in the demo career once the launch is done (C, then
# 290 frames). F10 after '/' (the drifting hulk ahead, nothing designated): the outside view (mode 31)
# follows the hulk, in the floating sub-mode (2) that the launch's outside view left. F7 after a missile
# is away: V eight times shows the radar filter page, where 7 puts the missiles on the radar; '/',
# Backspace and Ctrl+F give the missile its target, Space launches it, and F7 makes it the target and the
# object of the tactical outside view (5).
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPEAT "0," 290 wait_launch)
string(REPEAT "47,0," 8 filter_page)

# KEYS played in a fresh copy of the demo career, the world dumped at the end of frame FRAME into FILE.
function(play keys frame file)
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAMES} ${frame})
  set(ENV{ORVAX_TEST_FRAME_MS} 20)
  set(ENV{ORVAX_TEST_WORLD_DUMP_AT} ${frame}:${file})
  demo_career_game(${WORK_DIR}/game)
  run_orvax_game(${WORK_DIR}/game)
  foreach(name ORVAX_TEST_KEYS ORVAX_TEST_FRAMES ORVAX_TEST_FRAME_MS ORVAX_TEST_WORLD_DUMP_AT)
    unset(ENV{${name}})
  endforeach()
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no world dump at frame ${frame}")
  endif()
endfunction()

play("46,${wait_launch}53,0,68,W5" 305 ${WORK_DIR}/f10.txt)
file(READ ${WORK_DIR}/f10.txt world)
if(NOT world MATCHES "\n  target 2060 hold 0 camera 2060\n" OR NOT world MATCHES "\ninput [^\n]* view 31 2\n")
  message(FATAL_ERROR "F10 does not follow the target in the tactical outside view:\n${world}")
endif()

set(missile "\"TER/EAR Analog missile\"")
play("46,${wait_launch}${filter_page}8,0,53,0,14,0,433,W120,57,W3,65,W10" 460 ${WORK_DIR}/f7.txt)
file(READ ${WORK_DIR}/f7.txt world)
if(NOT world MATCHES "\n  target ${missile} hold 0 camera ${missile}\n" OR NOT world MATCHES "\ninput [^\n]* view 31 5\n")
  message(FATAL_ERROR "F7 does not follow the missile the ship launched:\n${world}")
endif()
message(STATUS "F10 follows the hulk, F7 the missile")
