# The autopilot's lamp played with real keys: the demo career in a window (the play harness), C at the
# start menu and Ctrl+A typed with the Control key held around A (the key waits for the launch camera's
# end, as typed keys do). Once the game has taken Ctrl+A the world dump shows the autopilot on, and of
# twelve shots of the screen taken over more than a blink's period (200 ms on, 200 ms off) the A/P lamp,
# the last of the row of status icons, is green on some and dark on others. Ctrl+A again: the autopilot
# is off, and the lamp is dark on four more shots.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
set(dir ${WORK_DIR}/game)
demo_career_game(${dir})
set_game_resolution(${dir} 640x480)

# Ctrl+A is typed once the scenario starts: it waits in the key queue while the launch camera runs.
set(steps "frame 120\nkey c\nlog Entering restart 120\nkey ctrl+a\nlog ^key 430$ 120\ndump engaged.txt\n")
foreach(n RANGE 0 11)
  string(APPEND steps "shot engaged${n}.png\npause 100\n")
endforeach()
string(APPEND steps "key ctrl+a\nlog ^key 430$\ndump released.txt\n")
foreach(n RANGE 0 3)
  string(APPEND steps "shot released${n}.png\npause 60\n")
endforeach()
play_in_window(${dir} "${steps}" 640x480)

foreach(side engaged released)
  file(READ ${dir}/${side}.txt ${side}_dump)
endforeach()
if(NOT engaged_dump MATCHES " autopilot 0x01 " OR NOT released_dump MATCHES " autopilot 0x00 ")
  message(FATAL_ERROR "Ctrl+A typed with real keys did not switch the autopilot on and then off")
endif()

# The lamp: the seventh of the capital ship's seven status icons, x 390..418, y 326..338 of the window.
function(lamp_states prefix last out)
  set(states)
  foreach(n RANGE 0 ${last})
    set(shot ${dir}/${prefix}${n}.png)
    execute_process(COMMAND ${COMPARE} ${CMAKE_CURRENT_LIST_DIR}/reference/autopilot_lamp_on.png ${shot} ${OUTPUT_DIR}
      8 20 389,325,30,14 RESULT_VARIABLE lit OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${COMPARE} ${CMAKE_CURRENT_LIST_DIR}/reference/autopilot_lamp_off.png ${shot}
      ${OUTPUT_DIR} 8 20 389,325,30,14 RESULT_VARIABLE dark OUTPUT_QUIET ERROR_QUIET)
    if(lit EQUAL 0)
      list(APPEND states green)
    elseif(dark EQUAL 0)
      list(APPEND states dark)
    else()
      list(APPEND states neither)
    endif()
  endforeach()
  set(${out} "${states}" PARENT_SCOPE)
endfunction()

lamp_states(engaged 11 engaged)
if(NOT engaged MATCHES "green" OR NOT engaged MATCHES "dark" OR engaged MATCHES "neither")
  message(FATAL_ERROR "under the autopilot the A/P lamp does not blink green: ${engaged}")
endif()
lamp_states(released 3 released)
if(NOT released STREQUAL "dark;dark;dark;dark")
  message(FATAL_ERROR "with the autopilot off the A/P lamp is not steady and dark: ${released}")
endif()
message(STATUS "Ctrl+A typed with real keys lights the blinking A/P lamp, and again puts it out")
