# Played in a window with real keys: a career closed by the window's close on the Tactical view of its
# ship continues with C on the Locked view of that ship. A new career is made at the start menu headless
# (the career screen's first profile, the form, the Miscon's demo scenario and ACCEPT) and saved when its
# first game ends in the cockpit. In the window C continues it, F9 shows the outside view on its Floating view
# and three more step it through Reverse Tactical and Locked to its Tactical view of the capital ship, and the harness closes the window (SIGTERM). In a second
# window C opens on the outside view's Locked view (a save puts the outside view back on it) of the same
# ship; F1 then shows the cockpit's front view.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)

set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_KEYS}
  "${new_career_keys},W300")
set(ENV{ORVAX_TEST_FRAMES} 470)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/career.log)
run_orvax_game(${dir})
foreach(name ORVAX_TEST_KEYS ORVAX_TEST_FRAMES ORVAX_TEST_FRAME_MS ORVAX_TEST_DEBUG_LOG)
  unset(ENV{${name}})
endforeach()
file(READ ${WORK_DIR}/career.log log)
if(NOT log MATCHES "Player profile 0 saved")
  message(FATAL_ERROR "the new career was not saved:\n${log}")
endif()

# The view line of a world dump: the player's craft, the object the camera follows, the view mode and the
# outside view's sub-mode.
function(dump_view file out)
  file(READ ${file} text)
  if(NOT text MATCHES "\nplayer slot [0-9]+ (\"[^\"]*\") [^\n]*\n  target [^\n]* camera ([^\n]*)\n")
    message(FATAL_ERROR "${file} shows no player:\n${text}")
  endif()
  set(view "player ${CMAKE_MATCH_1} camera ${CMAKE_MATCH_2}")
  if(NOT text MATCHES "\ninput [^\n]* view ([0-9]+) ([0-9]+)\n")
    message(FATAL_ERROR "${file} shows no view")
  endif()
  set(${out} "${view} view ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

play_in_window(${dir} "
frame 120
key c
log ^Loaded .*player.sav 120
frame
frame
key F9
frame
frame
key F9
frame
frame
key F9
frame
frame
key F9
frame
frame
dump closed.txt
" 640x480)
file(RENAME ${dir}/debug.log ${WORK_DIR}/closed.log)
dump_view(${dir}/closed.txt closed)
if(NOT closed MATCHES "^player (\"[^\"]+\") camera (\"[^\"]+\") view 31 5$" OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "F9 four times did not show the Tactical view of the capital ship: ${closed}")
endif()
set(ship ${CMAKE_MATCH_1})

play_in_window(${dir} "
frame 120
key c
log ^Loaded .*player.sav 120
frame
frame
dump continued.txt
shot continued.png
key F1
frame
frame
dump cockpit.txt
" 640x480)
dump_view(${dir}/continued.txt continued)
if(NOT continued STREQUAL "player ${ship} camera ${ship} view 31 1")
  message(FATAL_ERROR "C did not open on the Locked view of ${ship}: ${continued}")
endif()
dump_view(${dir}/cockpit.txt cockpit)
if(NOT cockpit MATCHES "^player ${ship} camera - view 0 [0-9]+$")
  message(FATAL_ERROR "F1 did not show the cockpit: ${cockpit}")
endif()
message(STATUS "closed on the Tactical view of ${ship}, the career continued on its Locked view")
