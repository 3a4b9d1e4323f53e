# Runs the configuration screen with orvax-tool screen in a copy of the built game directory: the rows
# as loaded, a stored step reaching qxconfig.ini, leaving without a store keeping the file's bytes, and
# what the options from the game apply afterwards.
# Variables: TOOL, GAME_DIR, WORK_DIR.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})

# Points of the screen: the step arrows of a row (back, forward) and the page buttons.
set(sound_fx_volume_back L210:121)
set(music_volume_forward L222:139)
set(resolution_forward L222:193)
set(gamma_back L210:265)
set(gamma_forward L222:265)
set(store L260:440)
set(leave L440:440)

# Runs the screen (config or options) with a fresh qxconfig.ini; `printed` gets what it printed.
function(run_screen screen input)
  file(REMOVE ${WORK_DIR}/qxconfig.ini)
  execute_process(COMMAND ${TOOL} screen ${screen} ${ARGN} --input ${input} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "screen ${screen} ${ARGN} --input ${input} ended with status ${status}: ${err}")
  endif()
  set(printed "${out}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)

function(expect_no_line line)
  string(FIND "${printed}" "${line}\n" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "did not expect the line '${line}' in:\n${printed}")
  endif()
endfunction()

function(expect_setting key value)
  execute_process(COMMAND ${TOOL} ini-get qxconfig.ini config ${key} - WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT got STREQUAL value)
    message(FATAL_ERROR "qxconfig.ini holds ${key}=${got}, expected ${value}")
  endif()
endfunction()

# The rows as loaded, and a step back from 10 stored.
run_screen(config "W2,${sound_fx_volume_back},W3,${store},W3,${leave}")
expect_line("row SoundFXVolume \"10\"")
expect_line("row Controller \"MOUSE\"")
expect_line("choices Resolution 800x600,1024x768,1152x864,1280x720,1280x960,1280x1024,1600x1200")
expect_line("final SoundFXVolume \"9\"")
expect_setting(SoundFXVolume 9)

# A value matching no choice shows the row's first choice and is stored as it; a controller index
# outside the row's choices likewise.
run_screen(config "W2,${store},W3,${leave}" --config TextureFiltering=SHARP --config Controller=7)
expect_line("row TextureFiltering \"BILINEAR\"")
expect_line("row Controller \"KEYBOARD\"")
expect_setting(TextureFiltering BILINEAR)
expect_setting(Controller 0)

# Leaving without a store: the file written on entry is the file left.
run_screen(options "W2,${music_volume_forward},W3,${leave}")
file(SHA256 ${WORK_DIR}/qxconfig.ini before)
execute_process(COMMAND ${TOOL} screen config --input "W2,${sound_fx_volume_back},W3,${leave}"
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_QUIET)
file(SHA256 ${WORK_DIR}/qxconfig.ini after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "leaving the screen without a store changed qxconfig.ini")
endif()

# The options from the game: only what changed is applied, the shader quality always.
run_screen(options "W2,${leave}")
expect_no_line("sound-restart")
expect_no_line("gamma 1.0")
expect_line("quality 1")
expect_no_line("resize 800x600")
run_screen(options "W2,${music_volume_forward},W3,${store},W3,${leave}")
expect_line("sound-restart")
run_screen(options "W2,${gamma_forward},W2,${gamma_forward},W2,${gamma_forward},W3,${store},W3,${leave}")
expect_line("gamma 2.2")
expect_no_line("sound-restart")
run_screen(options "W2,${gamma_back},W2,${gamma_back},W2,${gamma_back},W3,${store},W3,${leave}" --config Gamma=2.2)
expect_line("gamma 1.0")
run_screen(options "W2,${leave}" --config LightingQuality=HIGH)
expect_line("quality 2")
run_screen(options "W2,${resolution_forward},W3,${store},W3,${leave}")
expect_line("resize 1024x768")
