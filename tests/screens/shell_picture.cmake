# Runs one of the shell's runners of orvax-tool screen in the built game directory, takes the picture at
# the pass ARGS names (--shot) and compares it with its reference (ORVAX_UPDATE_REFERENCES=1 makes the
# reference instead).
# Variables: TOOL, COMPARE, GAME_DIR, OUT, REFERENCE, OUTPUT_DIR, SCREEN, ARGS (a list).
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} screen ${SCREEN} ${ARGS} --passes 220 --png ${OUT}
  WORKING_DIRECTORY ${GAME_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "screen ${SCREEN} ended with status ${status} and no picture:\n${printed}")
endif()
message(STATUS "${printed}")
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${OUT} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture does not match ${REFERENCE}")
endif()
