orvax_test_suite(tools
  tools/definition_commands_test.cpp
  tools/dump_definition_files_test.cpp
  tools/gear_command_test.cpp
  tools/numeric_commands_test.cpp
  tools/tool_commands_test.cpp
  tools/demo_display_test.cpp
  tools/commander_script_test.cpp
  tools/config_commands_test.cpp
  tools/controls_command_test.cpp
  tools/view_command_test.cpp
  tools/menu_command_test.cpp
  tools/frame_command_test.cpp
  tools/weather_command_test.cpp
  tools/fx_command_test.cpp
  tools/region_commands_test.cpp
  tools/scenario_command_test.cpp
  tools/scenario_hover_test.cpp
  tools/scenario_tacops_test.cpp
  tools/save_dump_command_test.cpp
  tools/sim_command_test.cpp
  tools/mission_commands_test.cpp
  tools/model_commands_test.cpp
  tools/geom_command_test.cpp
  tools/effect_commands_test.cpp
  tools/weather_effect_commands_test.cpp
  tools/emitter_command_test.cpp
  tools/terrain_command_test.cpp
  tools/scenery_command_test.cpp
  tools/screen_calc_command_test.cpp
  tools/stream_command_test.cpp
  tools/mpeg_decode_command_test.cpp
  tools/music_cutscene_commands_test.cpp
  tools/screen_command_test.cpp
  tools/frontend_command_test.cpp
)

# The demo planet from orbit at level 1, with its rings and rim glow.
add_test(NAME render_planet_orbit
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/render_planet_orbit.png
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/tools/reference/planet_orbit.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DTEXTURE=temperate -DLOD=1 -DRADII=140,230 -DMINUTE=360
    -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/render_planet.cmake)
set_tests_properties(render_planet_orbit PROPERTIES TIMEOUT 300)
