orvax_test_suite(hud
  hud/camera_test.cpp
  hud/g2d_test.cpp
  hud/scene_draw_test.cpp
  hud/screen_batchers_test.cpp
  hud/test_card_test.cpp
  hud/view_modes_test.cpp
)
