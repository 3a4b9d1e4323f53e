orvax_test_suite(effects
  effects/space_backdrop_test.cpp
  effects/effect_definitions_test.cpp
  effects/particle_effect_test.cpp
  effects/effect_list_test.cpp
  effects/sparks_effect_test.cpp
  effects/effect_reference_test.cpp
)
