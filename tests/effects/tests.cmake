orvax_test_suite(effects
  effects/space_backdrop_test.cpp
)
