# Played in a window with real keys: the switch keys of the computer screens act when tapped (pressed and
# let go at once, shorter than a pass of the screen) on the way to a new career's first launch, after the
# name was typed on the character creation form. C on a fresh game directory opens the career screen, a
# click on the first profile row opens the form, twelve letters are typed for the name and OK leads to
# the Miscon, where the scenario is still to be chosen. Fourteen taps then go from screen to screen; after
# each one the screen's title shows where the tap led: the Navitron, the Commlink, the Logistix, the
# Miscon, the Tactical computer, the Navitron, the configuration screen. There every switch key goes back
# to the screen it returns to, which is the last screen left that leaves itself as the return: opened from
# the Navitron, which leaves none, F1 goes back to the Tactical computer before it; opened from the
# Logistix, F2 and Esc go back to the Logistix; F8 there, the configuration screen's own key, does nothing.
# (A button is held until a pass of the screen has seen it.)
# Every key typed since the career screen opened stays in the window's key queue unless the screens read
# it: the name and the first taps would fill it, and the taps after them be lost.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR, REFERENCE_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
# The window is the 640x480 screen itself: a point of the window is the point of the screen.
set_game_resolution(${WORK_DIR} 640x480)

set(taps F3:navitron F7:commlink F1:logistix F5:miscon F2:tactical F3:navitron F8:config F1:tactical F1:logistix
  F8:config F2:logistix F8:config F8:config Escape:logistix)
set(steps "${play_to_career_form}")
foreach(letter n e w c o m m a n d e r)
  string(APPEND steps "key ${letter}\n")
endforeach()
string(APPEND steps "
mouse 420 395
down 1
frame
up 1
frame
frame
frame
shot miscon.png
mouse 320 470
")
set(index 0)
foreach(tap IN LISTS taps)
  math(EXPR index "${index} + 1")
  string(REPLACE ":" ";" tap "${tap}")
  list(GET tap 0 key)
  string(APPEND steps "tap ${key}\nframe\nframe\nframe\nshot tap${index}.png\n")
endforeach()
play_in_window(${WORK_DIR} "${steps}")

# The title of each screen: the top of the 640x480 screen, which lies centred in the X screen of the shots.
compare_screen_part(${REFERENCE_DIR}/play_first_career_miscon.png ${WORK_DIR}/miscon.png 0 0 640 60 matched)
if(NOT matched)
  message(FATAL_ERROR "OK on the form did not lead to the Miscon: ${WORK_DIR}/miscon.png")
endif()
set(index 0)
foreach(tap IN LISTS taps)
  math(EXPR index "${index} + 1")
  string(REPLACE ":" ";" tap "${tap}")
  list(GET tap 0 key)
  list(GET tap 1 screen)
  compare_screen_part(${REFERENCE_DIR}/play_first_career_${screen}.png ${WORK_DIR}/tap${index}.png 0 0 640 60
    matched)
  if(NOT matched)
    message(FATAL_ERROR "tap ${index} (${key}) did not lead to the ${screen} screen: ${WORK_DIR}/tap${index}.png")
  endif()
endforeach()
message(STATUS "every tap on the way to the first launch acted")
