# Draws the demo planet from space with orvax-tool render-planet in a copy of the built game directory and compares
# the picture with its reference (ORVAX_UPDATE_REFERENCES=1 makes the reference instead).
# Variables: TOOL, COMPARE, GAME_DIR, OUT, REFERENCE, OUTPUT_DIR, TEXTURE, LOD, RADII, MINUTE.
set(ENV{SDL_VIDEODRIVER} offscreen)
# A copy of the built game directory beside the picture: nothing the run writes lands in the one every
# test copies.
get_filename_component(game_copy ${OUT} DIRECTORY)
get_filename_component(game_copy_name ${OUT} NAME_WE)
set(game_copy ${game_copy}/${game_copy_name}_game)
file(REMOVE_RECURSE ${game_copy})
file(COPY ${GAME_DIR}/ DESTINATION ${game_copy})
execute_process(COMMAND ${TOOL} render-planet ${TEXTURE} ${OUT} --lod ${LOD} --radii ${RADII} --minute ${MINUTE}
  WORKING_DIRECTORY ${game_copy} RESULT_VARIABLE status
  OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "render-planet ended with status ${status}")
endif()
message(STATUS "${printed}")
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${OUT} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture does not match ${REFERENCE}")
endif()
