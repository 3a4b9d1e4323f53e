# The game on the demo planet's surface: a saved game of the demo scenario started on TarsisPrime's
# landing field (orvax-tool scenario --region TarsisPrime --save) is restored by C at the start menu (the
# demo career). The screenshot at frame SHOT shows the terrain around the field; every surface frame must
# have run the pass's steps in their order (ORVAX_TEST_SURFACE_PASSES).
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE, OUTPUT_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
set_game_resolution(${WORK_DIR} 640x480)
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --region TarsisPrime --save WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0 OR NOT dump MATCHES "terrain planet=tarsisprime ")
  message(FATAL_ERROR "no saved game on TarsisPrime's surface was made (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/surface.sav)

set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/surface.sav)
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} 40)
set(ENV{ORVAX_TEST_SCREENSHOT} 36)
set(ENV{ORVAX_TEST_SURFACE_PASSES} ${WORK_DIR}/passes.txt)
run_orvax_game(${WORK_DIR})
unset(ENV{ORVAX_TEST_RESTORE})
unset(ENV{ORVAX_TEST_SURFACE_PASSES})

# The ground seen from above the water: the steps in this order, each as often as the view step found
# the planet.
file(READ ${WORK_DIR}/passes.txt passes)
string(REGEX MATCH "^pte_update_view 1 ([0-9]+)\n" first "${passes}")
if(NOT first)
  message(FATAL_ERROR "the surface pass never found the planet:\n${passes}")
endif()
set(n ${CMAKE_MATCH_1})
set(expected "pte_update_view 1 ${n}\n")
foreach(step "RefreshTerrain 1" DrawSkyDome DrawBackdrop draw_region_objects DrawFullScreenGlow "SetCommonStates 3"
        DrawWater "DrawTerrain 1" "DrawTerrain 2" DrawDetail DrawClouds DrawTrees DrawFlocks DrawGrass draw_trails
        draw_weather DrawQueuedQuads)
  string(APPEND expected "${step} ${n}\n")
endforeach()
if(NOT passes STREQUAL expected)
  message(FATAL_ERROR "the surface pass ran\n${passes}\nnot\n${expected}")
endif()

set(shot ${WORK_DIR}/SHOTS/PHOTO000.PNG)
if(NOT EXISTS ${shot})
  message(FATAL_ERROR "no screenshot at ${shot}")
endif()
compare_picture(${REFERENCE} ${shot})
