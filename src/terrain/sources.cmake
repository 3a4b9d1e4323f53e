# Sources of src/terrain/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  terrain/climate_weather.cpp
  terrain/day_clock.cpp
  terrain/definition_reader.cpp
  terrain/flock_kinds.cpp
  terrain/planet_defs.cpp
  terrain/mission_zones.cpp
  terrain/pte_facade.cpp
  terrain/pte_glue.cpp
  terrain/surface_objects.cpp
  terrain/test_ground.cpp
  terrain/render_modes.cpp
  terrain/scene_defs.cpp
  terrain/terrain_definitions.cpp
  terrain/terrain_cells.cpp
  terrain/terrain_craters.cpp
  terrain/terrain_engine.cpp
  terrain/terrain_planet.cpp
  terrain/terrain_viewer.cpp
  terrain/terrain_window.cpp
  terrain/texture_helpers.cpp
  terrain/tree_kinds.cpp
  terrain/vertex_programs.cpp
)
