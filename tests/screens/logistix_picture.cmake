# Runs the Logistix with orvax-tool screen in a copy of the built game directory on the demo carrier, with the
# scripted INPUT for PASSES passes (SITUATION 1: flying fighter 0), and compares the picture with its reference
# (ORVAX_UPDATE_REFERENCES=1 makes the reference instead).
# Variables: TOOL, COMPARE, GAME_DIR, INPUT, PASSES, SITUATION, OUT, REFERENCE, OUTPUT_DIR.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(sets --set player_craft_class=${SITUATION} --set player_craft_index=0)
# SETS: further fields of the record, F=V each, separated by '|'.
if(DEFINED SETS)
  string(REPLACE "|" ";" extra "${SETS}")
  foreach(field IN LISTS extra)
    list(APPEND sets --set "${field}")
  endforeach()
endif()
# A copy of the built game directory beside the picture: nothing the run writes lands in the one every
# test copies.
get_filename_component(game_copy ${OUT} DIRECTORY)
get_filename_component(game_copy_name ${OUT} NAME_WE)
set(game_copy ${game_copy}/${game_copy_name}_game)
file(REMOVE_RECURSE ${game_copy})
file(COPY ${GAME_DIR}/ DESTINATION ${game_copy})
execute_process(COMMAND ${TOOL} screen logistix --career KSTRIDER.3D ${sets} --input "${INPUT}" --passes ${PASSES} --png ${OUT}
  WORKING_DIRECTORY ${game_copy} RESULT_VARIABLE status
  OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "screen ended with status ${status}")
endif()
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${OUT} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture does not match ${REFERENCE}")
endif()
