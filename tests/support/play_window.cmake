# The play runs: the game in a window of an X server of its own, driven by real X input through the play
# harness tests/support/play_window.sh (its steps are described there). Variables of the caller: ORVAX.
set(play_window_script ${CMAKE_CURRENT_LIST_DIR}/play_window.sh)

# play_in_window(DIR STEPS [SCREEN]): plays the game of the game directory DIR with STEPS, one step a line;
# a run that fails stops the script, with the harness's message, DIR/failed.png and the debug log's tail.
function(play_in_window dir steps)
  file(WRITE ${dir}/steps.txt "${steps}")
  set(screen 1024x768)
  if(ARGN)
    list(GET ARGN 0 screen)
  endif()
  execute_process(COMMAND bash ${play_window_script} ${ORVAX} ${dir} ${dir}/steps.txt ${screen}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the play run in ${dir} failed (status ${status})")
  endif()
endfunction()

# The view heading of the on-foot player in the world dump FILE (a 16-bit angle) into `out`.
function(dump_view_heading file out)
  file(READ ${file} text)
  if(NOT text MATCHES "\n  die [0-9]+ mode [0-9]+ day_clock -?[0-9]+ view heading ([0-9]+) pitch")
    message(FATAL_ERROR "${file} shows no player on foot:\n${text}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
# The steps from the start menu to a new career's form in a 640x480 window: C on a game directory with no
# career opens the career screen, and a click on its first profile row opens the form.
set(play_to_career_form "
log ^init.. completed
frame
key c
log ^Initializing frontend with 27
frame
frame
mouse 160 92
down 1
frame
up 1
frame
")
