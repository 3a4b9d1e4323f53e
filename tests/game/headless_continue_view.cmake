# A continued career opens on the camera its game was saved with, following the object it followed. The
# first run makes a new career at the start menu (the career screen's first profile, the form, the
# Miscon's demo scenario and ACCEPT), waits out the launch camera and presses F9 until the outside view is
# on its Tactical view of the capital ship; the run's end closes the window, which saves the career. The
# second run types C: the game opens on the outside view's Locked view (a save puts the outside view back
# on its Locked view), of the capital ship, and stays on it. A game closed in the cockpit's front view
# (F1) continues there.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)
set(ENV{ORVAX_TEST_FRAME_MS} 20)

# The camera line of a world dump: the player's craft, the object the camera follows, the view mode and
# the outside view's sub-mode.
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

# The first game: F9 four times once the launch camera is over, which ends on the Tactical view.
set(ENV{ORVAX_TEST_KEYS}
  "${new_career_keys},W300,67,W5,67,W5,67,W5,67,W30")
set(ENV{ORVAX_TEST_FRAMES} 470)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/first.log)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/first.txt)
run_orvax_game(${dir})
file(READ ${WORK_DIR}/first.log log)
if(NOT log MATCHES "Player profile 0 saved")
  message(FATAL_ERROR "the new career was not saved:\n${log}")
endif()
dump_view(${WORK_DIR}/first.txt closed)
if(NOT closed MATCHES "^player (\"[^\"]+\") camera (\"[^\"]+\") view 31 5$" OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "the first game did not end on the Tactical view of the capital ship: ${closed}")
endif()
set(ship ${CMAKE_MATCH_1})

# The second game: C; its world at the start and 40 frames on.
set(ENV{ORVAX_TEST_KEYS} "46,W40")
set(ENV{ORVAX_TEST_FRAMES} 50)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/second.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/second_start.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/second_end.txt)
run_orvax_game(${dir})
file(READ ${WORK_DIR}/second.log log)
if(NOT log MATCHES "Loaded [^\n]*player.sav")
  message(FATAL_ERROR "C did not continue the saved game:\n${log}")
endif()
foreach(side start end)
  dump_view(${WORK_DIR}/second_${side}.txt continued)
  if(NOT continued STREQUAL "player ${ship} camera ${ship} view 31 1")
    message(FATAL_ERROR "the continued game (${side}) is not on the Locked view of ${ship}: ${continued}")
  endif()
endforeach()

# The third game: C and F1, the cockpit's front view; closed there, the fourth game's C opens on it.
set(ENV{ORVAX_TEST_KEYS} "46,W20,59,W20")
set(ENV{ORVAX_TEST_FRAMES} 50)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/third.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/third_start.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/third_end.txt)
run_orvax_game(${dir})
set(ENV{ORVAX_TEST_KEYS} "46,W20")
set(ENV{ORVAX_TEST_FRAMES} 30)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/fourth.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/fourth_start.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/fourth_end.txt)
run_orvax_game(${dir})
foreach(name ORVAX_TEST_KEYS ORVAX_TEST_FRAMES ORVAX_TEST_FRAME_MS ORVAX_TEST_DEBUG_LOG ORVAX_TEST_START_DUMP
        ORVAX_TEST_WORLD_DUMP)
  unset(ENV{${name}})
endforeach()
foreach(side third_end fourth_start fourth_end)
  dump_view(${WORK_DIR}/${side}.txt cockpit)
  # (The outside view's sub-mode means nothing in the cockpit.)
  if(NOT cockpit MATCHES "^player ${ship} camera - view 0 [0-9]+$")
    message(FATAL_ERROR "the game closed in the cockpit is not on its front view (${side}): ${cockpit}")
  endif()
endforeach()
message(STATUS "the career closed on the Tactical view of ${ship} continued on its Locked view, and closed in the "
  "cockpit in the cockpit")
