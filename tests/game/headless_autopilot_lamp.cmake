# The autopilot's lamp, as a player sees it after a save: the demo career continued with C, Ctrl+A (the
# autopilot on), and the commander file written at frame 300 as the save-game screen writes it. A fresh
# copy continues that file with C and takes four screenshots with Ctrl+G on four frames running, 100 ms
# each, so that they span the lamp's blink (200 ms on, 200 ms off). The last lamp of the status row reads
# "A/P": it is green on some of the shots (the autopilot came back on with the save) and dark on the
# others. Then Ctrl+A switches the autopilot off, and four more shots show the lamp steady and dark.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(saver ${WORK_DIR}/saver)
set(continued ${WORK_DIR}/continued)
foreach(dir ${saver} ${continued})
  demo_career_game(${dir})
  set_game_resolution(${dir} 640x480)
endforeach()

set(ENV{ORVAX_TEST_FRAME_MS} 100)
set(ENV{ORVAX_TEST_KEYS} "46,W80,430")
set(ENV{ORVAX_TEST_SAVE_AT} 150:${WORK_DIR}/saved.sgd)
set(ENV{ORVAX_TEST_FRAMES} 151)
run_orvax_game(${saver})
unset(ENV{ORVAX_TEST_SAVE_AT})
if(NOT EXISTS ${WORK_DIR}/saved.sgd)
  message(FATAL_ERROR "the saver wrote no commander file")
endif()

# The continued game: the shots of Ctrl+G (434) are drawn in full, every frame rasterised.
file(COPY_FILE ${WORK_DIR}/saved.sgd ${continued}/save/player0.sgd)
file(REMOVE_RECURSE ${continued}/SHOTS)
file(MAKE_DIRECTORY ${continued}/SHOTS)
set(ENV{ORVAX_TEST_KEYS} "46,W40,434,434,434,434,W3,430,W3,434,434,434,434,W3")
set(ENV{ORVAX_TEST_FRAMES} 80)
set(HEADLESS_RENDER gl)
run_orvax_game(${continued})
unset(HEADLESS_RENDER)
foreach(name ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_FRAMES)
  unset(ENV{${name}})
endforeach()

# The lamp: the seventh of the capital ship's seven status icons, design x 390..418, y 326..338.
function(lamp_states first last out)
  set(states)
  foreach(n RANGE ${first} ${last})
    set(shot ${continued}/SHOTS/PHOTO00${n}.PNG)
    if(NOT EXISTS ${shot})
      message(FATAL_ERROR "the continued game took no shot ${shot}")
    endif()
    compare_screen_part(${CMAKE_CURRENT_LIST_DIR}/reference/autopilot_lamp_on.png ${shot} 389 325 30 14 lit)
    compare_screen_part(${CMAKE_CURRENT_LIST_DIR}/reference/autopilot_lamp_off.png ${shot} 389 325 30 14 dark)
    if(lit)
      list(APPEND states green)
    elseif(dark)
      list(APPEND states dark)
    else()
      list(APPEND states neither)
    endif()
  endforeach()
  set(${out} "${states}" PARENT_SCOPE)
endfunction()

lamp_states(0 3 engaged)
if(NOT engaged MATCHES "green" OR NOT engaged MATCHES "dark" OR engaged MATCHES "neither")
  message(FATAL_ERROR "under the autopilot the A/P lamp does not blink green in the continued game: ${engaged}")
endif()
lamp_states(4 7 released)
if(NOT released STREQUAL "dark;dark;dark;dark")
  message(FATAL_ERROR "with the autopilot off the A/P lamp is not steady and dark: ${released}")
endif()
message(STATUS "the A/P lamp blinks under the autopilot restored with the save, and stays dark once it is off")
