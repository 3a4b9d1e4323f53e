orvax_test_suite(gfx
  gfx/adapter_modes_test.cpp
  gfx/animated_textures_test.cpp
  gfx/bitmap_readers_test.cpp
  gfx/bitmap_file_readers_test.cpp
  gfx/bitmaps_test.cpp
  gfx/demo_hud_art_test.cpp
  gfx/fonts_test.cpp
  gfx/demo_textures_test.cpp
  gfx/gfx_device_test.cpp
  gfx/gfx_draw_reference_test.cpp
  gfx/gfx_draw_test.cpp
  gfx/gfx_reference_test.cpp
  gfx/graphics_init_test.cpp
  gfx/render_states_test.cpp
  gfx/shader_manager_test.cpp
  gfx/shader_reference_test.cpp
  gfx/texture_atlas_test.cpp
  gfx/texture_cache_test.cpp
  gfx/texture_copy_test.cpp
  gfx/viewport_test.cpp
)

# A screenshot asked for in a headless game is written as a PNG of the frame.
add_test(NAME headless_screenshot
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_screenshot -P ${CMAKE_CURRENT_SOURCE_DIR}/gfx/headless_screenshot.cmake)
set_tests_properties(headless_screenshot PROPERTIES TIMEOUT 600)
