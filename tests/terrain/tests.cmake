orvax_test_suite(terrain
  terrain/terrain_definitions_test.cpp
  terrain/terrain_ground_test.cpp
  terrain/terrain_lifecycle_test.cpp
)
