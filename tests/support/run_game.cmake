# The game run headless by the test scripts: offscreen video, no audio, one window, no intro, in the
# given working directory. A non-zero exit status fails the test.
function(run_orvax_game working_dir)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{SDL_AUDIODRIVER} dummy)
  execute_process(COMMAND ${ORVAX} -w1 -n WORKING_DIRECTORY ${working_dir} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the game in ${working_dir} ended with status ${status}")
  endif()
endfunction()
