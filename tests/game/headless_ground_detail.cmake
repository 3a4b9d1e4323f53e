# The ground-detail options of qxconfig.ini in the running game: the demo career restored on TarsisPrime's
# landing field (orvax-tool scenario --region TarsisPrime --save), the commander stepping out (Alt+E),
# 60 frames each with both options on (the defaults), PteGroundDetailMesh off and PteGroundDetailTexture
# off. The frame statistics count the draws handed to the render device: each option off draws fewer
# (the transition tiles around the viewer, the detail texture under his feet), both off fewer still.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
set_game_resolution(${WORK_DIR} 640x480)
save_surface_game(${WORK_DIR})

set(HEADLESS_RENDER recording)
# The draws of a run with the two options as given (TRUE or FALSE).
function(draws_with mesh texture out)
  foreach(pair "PteGroundDetailMesh;${mesh}" "PteGroundDetailTexture;${texture}")
    list(GET pair 0 key)
    list(GET pair 1 value)
    execute_process(COMMAND ${TOOL} ini-set qxconfig.ini config ${key} ${value} WORKING_DIRECTORY ${WORK_DIR}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot set ${key} in qxconfig.ini")
    endif()
  endforeach()
  set(stats ${WORK_DIR}/stats_${mesh}_${texture}.txt)
  set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/surface.sav)
  set(ENV{ORVAX_TEST_KEYS} "46,W20,218")
  set(ENV{ORVAX_TEST_FRAME_MS} 20)
  set(ENV{ORVAX_TEST_FRAMES} 80)
  set(ENV{ORVAX_TEST_FRAME_STATS} ${stats})
  run_orvax_game(${WORK_DIR})
  foreach(name ORVAX_TEST_RESTORE ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_FRAMES ORVAX_TEST_FRAME_STATS)
    unset(ENV{${name}})
  endforeach()
  check_no_refused_draws(${stats})
  file(READ ${stats} line)
  string(REGEX MATCH "draws ([0-9]+)" found "${line}")
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

draws_with(TRUE TRUE both)
draws_with(FALSE TRUE no_mesh)
draws_with(TRUE FALSE no_texture)
draws_with(FALSE FALSE neither)
message(STATUS "draws: both ${both}, mesh off ${no_mesh}, texture off ${no_texture}, neither ${neither}")
if(NOT no_mesh LESS both OR NOT no_texture LESS both)
  message(FATAL_ERROR "an option off still draws as much: both on ${both}, PteGroundDetailMesh off ${no_mesh}, "
                      "PteGroundDetailTexture off ${no_texture}")
endif()
math(EXPR expected "${no_mesh} + ${no_texture} - ${both}")
if(NOT neither EQUAL expected)
  message(FATAL_ERROR "both off draw ${neither}, not the ${expected} the two options leave out apart")
endif()
