# Sources of src/world/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  world/events.cpp
  world/fleet_records.cpp
  world/object_removed.cpp
  world/placement.cpp
  world/region_lists.cpp
  world/world_random.cpp
)
