orvax_test_suite(hud
  hud/screen_batchers_test.cpp
)
