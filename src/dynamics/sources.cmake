# Sources of src/dynamics/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  dynamics/collision_avoidance.cpp
  dynamics/collision_responses.cpp
  dynamics/collisions.cpp
  dynamics/dynamic_object.cpp
  dynamics/model_geometry.cpp
  dynamics/motion_helpers.cpp
  dynamics/object_state_names.cpp
  dynamics/model_tags.cpp
  dynamics/object_init.cpp
  dynamics/object_release.cpp
  dynamics/orders.cpp
  dynamics/riders.cpp
  dynamics/speed_control.cpp
  dynamics/towing.cpp
  dynamics/condition.cpp
  dynamics/damage.cpp
  dynamics/destruction.cpp
  dynamics/region_update.cpp
  dynamics/launch.cpp
  dynamics/missile_flight.cpp
  dynamics/strike.cpp
  dynamics/engagement.cpp
  dynamics/weapon_mounts.cpp
  dynamics/person_weapon.cpp
)
