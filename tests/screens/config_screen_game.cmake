# The configuration screen in the headless game, opened with O at the start menu: its options page and
# its controls page match their reference pictures, and a step stored there reaches qxconfig.ini.
# ORVAX_UPDATE_REFERENCES=1 in the environment makes the references instead.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE_DIR, OUTPUT_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE ${WORK_DIR}/qxconfig.ini)
set_game_resolution(${WORK_DIR} 640x480)
unset(ENV{ORVAX_TEST_FRAME_MS})
unset(ENV{ORVAX_TEST_MOUSE})
unset(ENV{ORVAX_TEST_PUT})

# A run with the keys, the screenshot at frame `shot` kept as `picture`, then Q.
function(run_with keys shot picture)
  file(REMOVE_RECURSE ${WORK_DIR}/SHOTS)
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAMES} 200)
  if(shot)
    set(ENV{ORVAX_TEST_SCREENSHOT} ${shot})
  else()
    unset(ENV{ORVAX_TEST_SCREENSHOT})
  endif()
  run_orvax_game(${WORK_DIR})
  if(shot)
    if(NOT EXISTS ${WORK_DIR}/SHOTS/PHOTO000.PNG)
      message(FATAL_ERROR "no screenshot with the keys ${keys}")
    endif()
    file(COPY_FILE ${WORK_DIR}/SHOTS/PHOTO000.PNG ${OUTPUT_DIR}/${picture})
    compare_picture(${REFERENCE_DIR}/${picture} ${OUTPUT_DIR}/${picture})
  endif()
endfunction()

file(MAKE_DIRECTORY ${OUTPUT_DIR})
# O, the screen's first frames; then the controls page.
run_with("24,W8,W4" 8 config-options.png)
run_with("24,W8,L90:440,M600:300,W4" 13 config-controls.png)

# From the default 10: a step back on SOUND FX VOLUME, store, leave, Q.
run_with("24,W8,L210:121,W3,L260:440,W3,L440:440,W5,16" 0 "")
execute_process(COMMAND ${TOOL} ini-get qxconfig.ini config SoundFXVolume - WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_VARIABLE volume OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT volume STREQUAL "9")
  message(FATAL_ERROR "qxconfig.ini holds SoundFXVolume=${volume} after the stored step, expected 9")
endif()

# From flight: the demo career continued with C, the options key (Alt+O) once the launch is done. The
# screen shows its title with CONTROLS, OPTIONS, STORE, RELOAD and EXIT as from the start menu; one click
# on SOUND FX VOLUME's back arrow steps once, STORE writes it, and EXIT goes back to flight, where Alt+L
# opens the Logistix.
set(flight_dir ${WORK_DIR}_flight)
demo_career_game(${flight_dir})
set_game_resolution(${flight_dir} 640x480)
execute_process(COMMAND ${TOOL} ini-get qxconfig.ini config SoundFXVolume 10 WORKING_DIRECTORY ${flight_dir}
  OUTPUT_VARIABLE volume_before OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPEAT "0," 290 wait)
set(ENV{ORVAX_TEST_KEYS} "46,${wait}224,W40,H210:121*5,W5,L260:440,W5,L440:440,W30,238,W30")
set(ENV{ORVAX_TEST_FRAMES} 440)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${flight_dir}/debug.log)
set(ENV{ORVAX_TEST_SCREENSHOT} 325)
file(REMOVE_RECURSE ${flight_dir}/SHOTS)
run_orvax_game(${flight_dir})
unset(ENV{ORVAX_TEST_FRAME_MS})
unset(ENV{ORVAX_TEST_DEBUG_LOG})
unset(ENV{ORVAX_TEST_SCREENSHOT})
if(NOT EXISTS ${flight_dir}/SHOTS/PHOTO000.PNG)
  message(FATAL_ERROR "no screenshot of the configuration screen opened in flight")
endif()
file(COPY_FILE ${flight_dir}/SHOTS/PHOTO000.PNG ${OUTPUT_DIR}/config-in-flight.png)
compare_picture(${REFERENCE_DIR}/config-in-flight.png ${OUTPUT_DIR}/config-in-flight.png)
execute_process(COMMAND ${TOOL} ini-get qxconfig.ini config SoundFXVolume - WORKING_DIRECTORY ${flight_dir}
  OUTPUT_VARIABLE volume OUTPUT_STRIP_TRAILING_WHITESPACE)
math(EXPR expected "${volume_before} - 1")
if(NOT volume STREQUAL "${expected}")
  message(FATAL_ERROR "qxconfig.ini holds SoundFXVolume=${volume} after one click on the back arrow in flight, "
    "expected ${expected} (from ${volume_before})")
endif()
file(STRINGS ${flight_dir}/debug.log logistix REGEX "^Initializing frontend with 18")
if(NOT logistix)
  message(FATAL_ERROR "after the configuration screen's EXIT, Alt+L did not open the Logistix: flight did not resume")
endif()
