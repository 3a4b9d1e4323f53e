# Sources of src/world/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  world/events.cpp
  world/fleet_records.cpp
  world/group.cpp
  world/group_file.cpp
  world/mission_files.cpp
  world/object_removed.cpp
  world/placement.cpp
  world/probes.cpp
  world/player_craft.cpp
  world/region_lists.cpp
  world/region_load.cpp
  world/saved_game.cpp
  world/scenario.cpp
  world/script_actions.cpp
  world/script_code.cpp
  world/script_interpreter.cpp
  world/script_triggers.cpp
  world/wing_generation.cpp
  world/waypoints.cpp
  world/world_dump.cpp
  world/world_random.cpp
  world/awards.cpp
  world/mission_chain.cpp
  world/script_commander_actions.cpp
  world/visitors.cpp
)
