# The demo career headless (C at the start menu): once the launch is done, each computer screen in turn is
# opened from flight by its key and left as a player leaves it, by the mouse alone: the pointer onto the
# EXIT button drawn in the screen's top-right corner (its pop-up of screens unrolls under it), then a click
# on the pop-up's first entry, FLIGHT. The debug log must show each screen entered and flight resumed
# after it, in order; a screen still open when the next key comes swallows that key, so a screen that is
# not left breaks the chain.
# The first screen is pictured before the pointer goes to EXIT: the button's rectangle (x 572..620, y 20..50
# of the 640x480 screen) must show the drawn button of reference/exit_button.png, so that the run does not
# pass through a corner with nothing drawn in it.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR; SCREENS: KEY:ID pairs separated by '|'
# (the flight key that opens the screen and the screen id the dispatcher logs).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
demo_career_game(${WORK_DIR})

string(REPEAT "0," 290 keys)
set(keys "46,${keys}")
set(frames 300)
string(REPLACE "|" ";" screens "${SCREENS}")
set(ids)
foreach(screen IN LISTS screens)
  string(REPLACE ":" ";" parts "${screen}")
  list(GET parts 0 key)
  list(GET parts 1 id)
  list(APPEND ids ${id})
  # The key, the screen's slides and reveals, the pointer resting on EXIT while the pop-up unrolls, the click
  # on FLIGHT, and a few frames of flight before the next key.
  string(APPEND keys "${key},W40,M596:35,W20,L540:70,W30,")
  math(EXPR frames "${frames} + 95")
endforeach()
math(EXPR frames "${frames} + 20")
string(APPEND keys "0")

set(ENV{ORVAX_TEST_KEYS} "${keys}")
set(ENV{ORVAX_TEST_FRAMES} ${frames})
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/debug.log)
unset(ENV{ORVAX_TEST_MOUSE})
# The first screen's key is entry 292 (read the frame after); its screenshot comes 30 frames later.
set(ENV{ORVAX_TEST_SCREENSHOT} 322)
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS)
run_orvax_game(${WORK_DIR})
unset(ENV{ORVAX_TEST_SCREENSHOT})
compare_screen_part(${CMAKE_CURRENT_LIST_DIR}/reference/exit_button.png ${WORK_DIR}/SHOTS/PHOTO000.PNG 572 20 49 31
  matched)
if(NOT matched)
  message(FATAL_ERROR "the first screen's EXIT button is not drawn as reference/exit_button.png shows")
endif()

file(STRINGS ${WORK_DIR}/debug.log lines REGEX "^(Initializing frontend with|Active Screen is) ")
# The entries after the start's own: "Initializing frontend with ID" and then "Active Screen is 20" for each.
set(events)
foreach(line IN LISTS lines)
  if(line MATCHES "^Initializing frontend with ([0-9]+)")
    list(APPEND events "open ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Active Screen is ([0-9]+)")
    list(APPEND events "back ${CMAKE_MATCH_1}")
  endif()
endforeach()
set(expected)
foreach(id IN LISTS ids)
  list(APPEND expected "open ${id}" "back 20")
endforeach()
list(LENGTH expected wanted)
list(LENGTH events got)
if(got LESS wanted)
  message(FATAL_ERROR "the screens were not all opened and left: expected the tail ${expected}, the log has ${events}")
endif()
math(EXPR first "${got} - ${wanted}")
list(SUBLIST events ${first} ${wanted} tail)
if(NOT tail STREQUAL expected)
  message(FATAL_ERROR "the screens were not all opened and left by their EXIT: expected ${expected}, the log ends ${tail}")
endif()
