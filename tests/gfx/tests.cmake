orvax_test_suite(gfx
  gfx/adapter_modes_test.cpp
  gfx/bitmap_readers_test.cpp
  gfx/gfx_device_test.cpp
  gfx/gfx_reference_test.cpp
  gfx/render_states_test.cpp
  gfx/viewport_test.cpp
)
