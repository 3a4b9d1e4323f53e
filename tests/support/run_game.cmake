# The game run headless by the test scripts: offscreen video, no audio, one window, no intro, in the
# given working directory. Switches after the directory replace "-w1 -n" (for example -w1 alone, so the
# logo videos play). A non-zero exit status fails the test.
function(run_orvax_game working_dir)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{SDL_AUDIODRIVER} dummy)
  choose_headless_render_device()
  set(switches -w1 -n)
  if(ARGN)
    set(switches ${ARGN})
  endif()
  execute_process(COMMAND ${ORVAX} ${switches} WORKING_DIRECTORY ${working_dir} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the game in ${working_dir} ended with status ${status}")
  endif()
endfunction()

# The render device of the next headless run (ORVAX_TEST_RENDER): a run that looks at no picture draws
# through the recording device, since rasterising frames in software is most of such a run's time; a run
# that asks for a screenshot has OpenGL rasterise only the frames just before it ("shot": every draw is
# still handed to the device, so the frame statistics' refused draws count every frame, their pixels
# only those rasterised; a picture that needs what earlier frames drew into a texture that is not drawn
# again needs gl); one that asks for the frame statistics alone keeps OpenGL throughout. A caller
# that needs another sets HEADLESS_RENDER (gl, shot or recording). A script that starts the game itself
# calls this before it.
function(choose_headless_render_device)
  if(DEFINED HEADLESS_RENDER)
    set(ENV{ORVAX_TEST_RENDER} ${HEADLESS_RENDER})
  elseif(DEFINED ENV{ORVAX_TEST_SCREENSHOT})
    set(ENV{ORVAX_TEST_RENDER} shot)
  elseif(DEFINED ENV{ORVAX_TEST_FRAME_STATS})
    set(ENV{ORVAX_TEST_RENDER} gl)
  else()
    set(ENV{ORVAX_TEST_RENDER} recording)
  endif()
endfunction()

# The frame statistics a run wrote (ORVAX_TEST_FRAME_STATS=STATS) show that the render device drew every
# draw it was handed: a refused one (a vertex format that does not fit its buffer...) is a hole in the
# picture.
function(check_no_refused_draws stats)
  if(NOT EXISTS ${stats})
    message(FATAL_ERROR "the game wrote no frame statistics to ${stats}")
  endif()
  file(READ ${stats} line)
  if(NOT line MATCHES "^frames [0-9]+ draws [1-9][0-9]* .* refused_draws 0\n?$")
    message(FATAL_ERROR "the render device refused draws: ${line}")
  endif()
endfunction()

# Compares a screenshot with its reference picture (COMPARE and OUTPUT_DIR of the caller): at most 200
# pixels may differ by more than 8. ORVAX_UPDATE_REFERENCES=1 makes the reference instead.
function(compare_picture reference shot)
  execute_process(COMMAND ${COMPARE} ${reference} ${shot} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the screenshot ${shot} does not match ${reference}")
  endif()
endfunction()

# Compares a part of a screenshot of the 640x480 screen with its reference picture (COMPARE and OUTPUT_DIR
# of the caller): the part at x, y of that screen, width by height, where the screen lies centred in the
# window whose size the PNG header gives; at most 20 pixels may differ by more than 8. Returns whether they
# match in `matched`.
function(compare_screen_part reference shot x y width height matched)
  file(READ ${shot} size OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${size}" 0 8 window_width)
  string(SUBSTRING "${size}" 8 8 window_height)
  math(EXPR left "(0x${window_width} - 640) / 2 + ${x}")
  math(EXPR top "(0x${window_height} - 480) / 2 + ${y}")
  execute_process(COMMAND ${COMPARE} ${reference} ${shot} ${OUTPUT_DIR} 8 20 ${left},${top},${width},${height}
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    set(${matched} TRUE PARENT_SCOPE)
  else()
    set(${matched} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The runs that start the demo scenario type C (46) at the start menu and continue the demo career,
# tests/support/demo_career.txt saved as profile 0 by orvax-tool (TOOL, by default the one the game's
# build made). prepare_demo_career saves it into a directory the run already copied; demo_career_game
# first copies GAME_DIR there, so the game directory itself stays as the build laid it out.
set(demo_career_script ${CMAKE_CURRENT_LIST_DIR}/demo_career.txt)
function(prepare_demo_career dir)
  set(tool ${TOOL})
  if(NOT tool)
    get_filename_component(app_dir ${ORVAX} DIRECTORY)
    set(tool ${app_dir}/../../tools/orvax-tool)
  endif()
  execute_process(COMMAND ${tool} commander-script ${demo_career_script} WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the demo career could not be saved in ${dir} (status ${status})")
  endif()
endfunction()
# The demo career's game on TarsisPrime's landing field, as orvax-tool scenario --save writes it, moved to
# DIR/surface.sav for ORVAX_TEST_RESTORE (the game deletes save/player.sav when it starts).
function(save_surface_game dir)
  execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --region TarsisPrime --save WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "no saved game on TarsisPrime's surface was made (status ${status})")
  endif()
  file(RENAME ${dir}/save/player.sav ${dir}/surface.sav)
endfunction()

# Reads the world dumps DIR/SIDE.txt of the games named SIDE... into variables of those names; a game that
# wrote none fails the run.
function(read_side_dumps dir)
  foreach(side IN LISTS ARGN)
    if(NOT EXISTS ${dir}/${side}.txt)
      message(FATAL_ERROR "the ${side} game wrote no world dump")
    endif()
    file(READ ${dir}/${side}.txt text)
    set(${side} "${text}" PARENT_SCOPE)
  endforeach()
endfunction()

function(demo_career_game dir)
  file(REMOVE_RECURSE ${dir})
  file(COPY ${GAME_DIR}/ DESTINATION ${dir})
  prepare_demo_career(${dir})
endfunction()
# Sets the Resolution of qxconfig.ini in the game directory `dir` (TOOL: orvax-tool).
function(set_game_resolution dir resolution)
  execute_process(COMMAND ${TOOL} ini-set qxconfig.ini config Resolution ${resolution} WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot set the resolution in qxconfig.ini")
  endif()
endfunction()

# The sound layer's loopback capture of a run (ORVAX_TEST_AUDIO_CAPTURE) is a 44100 Hz stereo WAV of at least
# MIN_FRAMES frames with sound on both sides; TOOL is orvax-tool.
function(check_audio_capture capture min_frames)
  execute_process(COMMAND ${TOOL} wav-info ${capture} OUTPUT_VARIABLE info RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT info MATCHES "^channels 2 rate 44100 bits 16 frames ([0-9]+) left ([0-9.]+) right ([0-9.]+)")
    message(FATAL_ERROR "the capture is not a 44100 Hz stereo WAV: ${info}")
  endif()
  if(CMAKE_MATCH_1 LESS ${min_frames} OR CMAKE_MATCH_2 LESS 0.001 OR CMAKE_MATCH_3 LESS 0.001)
    message(FATAL_ERROR "the capture is short or silent: ${info}")
  endif()
  message(STATUS "${info}")
endfunction()

# check_capital_ship_whole(WORLD WHAT): stops the script unless the world dump WORLD shows the demo capital
# ship's hull and armour whole and none of its systems hit; WHAT says what the ship came through.
function(check_capital_ship_whole world what)
  if(NOT world MATCHES "\n  ship hull armor 30000 of 30000 condition 100 ship_systems_hit 0\n")
    string(REGEX MATCH "\n  ship hull [^\n]*" hull "${world}")
    message(FATAL_ERROR "the capital ship came out of ${what} hurt:${hull}")
  endif()
endfunction()
# The keys (ORVAX_TEST_KEYS) that make a new career at the start menu: C, the career screen's first profile
# row and YES, the form (the name ADA, the carrier class through its arrow's pop-up, the ship VALOR, OK), then
# the Miscon's demo scenario and ACCEPT; the launch follows.
string(REPEAT "0," 30 new_career_wait_rows)
set(new_career_keys
  "46,${new_career_wait_rows}L160:92,W3,L160:441,W4,TADA,0,L282:210,W2,L330:216,W2,L160:268,0,TVALOR,W3,L420:395,W11,L170:85,W13,L90:440")
