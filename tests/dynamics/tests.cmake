orvax_test_suite(dynamics
  dynamics/dynamic_object_test.cpp
  dynamics/model_tags_test.cpp
  dynamics/object_init_test.cpp
  dynamics/orders_test.cpp
  dynamics/object_release_test.cpp
  dynamics/motion_helpers_test.cpp
  dynamics/damage_test.cpp
  dynamics/object_decline_test.cpp
  dynamics/destruction_test.cpp
  dynamics/region_update_test.cpp
  dynamics/model_geometry_test.cpp
  dynamics/riders_test.cpp
  dynamics/collision_avoidance_test.cpp
  dynamics/speed_control_test.cpp
  dynamics/docking_test.cpp
  dynamics/collisions_test.cpp
  dynamics/collision_responses_test.cpp
  dynamics/launch_test.cpp
  dynamics/missile_flight_test.cpp
  dynamics/engagement_test.cpp
  dynamics/weapon_mount_aim_test.cpp
  dynamics/person_weapon_test.cpp
  dynamics/capture_test.cpp
  dynamics/surface_operations_test.cpp
)

# Releasing an object frees all that its initialisation and life allocated: these run again with the
# leak detector on.
add_test(NAME dynamics_objects_leave_nothing_allocated
  COMMAND orvax_tests_dynamics --gtest_filter=ObjectInit.*:ObjectRelease.*:ModelTags.*:ModelGeometry.*:Riders.*:CollisionAvoidance.*:Collisions.*:CollisionResponses.*)
set_tests_properties(dynamics_objects_leave_nothing_allocated PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
