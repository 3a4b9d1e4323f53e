orvax_test_suite(world
  world/events_test.cpp
  world/fleet_records_test.cpp
  world/object_removed_test.cpp
  world/region_lists_test.cpp
  world/world_random_test.cpp
)
