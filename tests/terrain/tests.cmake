orvax_test_suite(terrain
  terrain/day_clock_test.cpp
  terrain/render_modes_test.cpp
  terrain/terrain_definitions_test.cpp
  terrain/terrain_ground_test.cpp
  terrain/terrain_lifecycle_test.cpp
  terrain/vertex_programs_test.cpp
)
