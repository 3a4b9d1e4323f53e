# Sources of src/terrain/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  terrain/definition_reader.cpp
  terrain/flock_kinds.cpp
  terrain/planet_defs.cpp
  terrain/pte_glue.cpp
  terrain/scene_defs.cpp
  terrain/terrain_definitions.cpp
  terrain/terrain_cells.cpp
  terrain/terrain_craters.cpp
  terrain/terrain_engine.cpp
  terrain/terrain_planet.cpp
  terrain/terrain_viewer.cpp
  terrain/terrain_window.cpp
  terrain/tree_kinds.cpp
)
