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

# Compares a screenshot with its reference picture (COMPARE and OUTPUT_DIR of the caller): at most 200
# pixels may differ by more than 8. ORVAX_UPDATE_REFERENCES=1 makes the reference instead.
function(compare_picture reference shot)
  execute_process(COMMAND ${COMPARE} ${reference} ${shot} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the screenshot ${shot} does not match ${reference}")
  endif()
endfunction()
