# Runs one of the shell's runners of orvax-tool screen in the built game directory, takes the picture at
# the pass ARGS names (--shot) and compares it with its reference (ORVAX_UPDATE_REFERENCES=1 makes the
# reference instead).
# Variables: TOOL, COMPARE, GAME_DIR, OUT, REFERENCE, OUTPUT_DIR, SCREEN, ARGS (a list; a --passes there
# replaces the default 220); optional SIZE (the game window's size, --size WxH) and WORK_DIR (the copy of
# the game directory to run in; by default beside OUT, so that nothing a screen writes, a log or a
# profile, lands in the built game directory that every test copies).
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE ${OUT})
if(NOT DEFINED WORK_DIR)
  get_filename_component(out_dir ${OUT} DIRECTORY)
  get_filename_component(out_name ${OUT} NAME_WE)
  set(WORK_DIR ${out_dir}/${out_name}_game)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
set(run_dir ${WORK_DIR})
set(size_args)
if(DEFINED SIZE)
  set(size_args --size ${SIZE})
endif()
execute_process(COMMAND ${TOOL} screen ${SCREEN} --passes 220 ${size_args} ${ARGS} --png ${OUT}
  WORKING_DIRECTORY ${run_dir} RESULT_VARIABLE status OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "screen ${SCREEN} ended with status ${status} and no picture:\n${printed}")
endif()
message(STATUS "${printed}")
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${OUT} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture does not match ${REFERENCE}")
endif()
