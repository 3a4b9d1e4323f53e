# Sources of src/gfx/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  gfx/adapter_modes.cpp
  gfx/animated_textures.cpp
  gfx/archive_textures.cpp
  gfx/bitmap_file_readers.cpp
  gfx/bitmap_readers.cpp
  gfx/bitmaps.cpp
  gfx/gfx_buffers.cpp
  gfx/gfx_created_textures.cpp
  gfx/gfx_device.cpp
  gfx/gfx_device_base.cpp
  gfx/gfx_device_frame.cpp
  gfx/gfx_draw.cpp
  gfx/gfx_fonts.cpp
  gfx/gfx_render_states.cpp
  gfx/gfx_viewports.cpp
  gfx/glow_passes.cpp
  gfx/glow_queues.cpp
  gfx/null_message_sink.cpp
  gfx/screenshot.cpp
  gfx/shader_manager.cpp
  gfx/shader_program.cpp
  gfx/sky_cube.cpp
  gfx/texture_atlas.cpp
  gfx/texture_cache.cpp
  gfx/texture_copy.cpp
)
