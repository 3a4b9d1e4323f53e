# Runs the Tradcom with orvax-tool screen in a copy of the built game directory, for the demo carrier's
# commander docked at GALCOMHQ (its market selected as the docking does it), with the scripted INPUT for
# PASSES passes; compares the picture with its reference (ORVAX_UPDATE_REFERENCES=1 makes the reference
# instead).
# Variables: TOOL, COMPARE, GAME_DIR, WORK_DIR, OUT, REFERENCE, OUTPUT_DIR, INPUT, PASSES.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} screen tradcom --career KSTRIDER.3D --set dock_location=GALCOMHQ --set caste=0
    --set finances=250000 --input ${INPUT} --passes ${PASSES} --png ${OUT}
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "screen tradcom ended with status ${status} and no picture:\n${printed}")
endif()
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${OUT} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture does not match ${REFERENCE}")
endif()
