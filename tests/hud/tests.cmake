orvax_test_suite(hud
  hud/g2d_test.cpp
  hud/screen_batchers_test.cpp
  hud/test_card_test.cpp
)
