# Sources of src/flight/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  flight/carrier_ai.cpp
  flight/craft_ai.cpp
  flight/craft_movement.cpp
  flight/docking.cpp
  flight/goals.cpp
  flight/autopilot.cpp
  flight/ground_contact.cpp
  flight/manoeuvres.cpp
  flight/object_update.cpp
  flight/launch_craft.cpp
  flight/orders.cpp
  flight/player_control.cpp
  flight/person_movement.cpp
  flight/person_ai.cpp
  flight/player_controls.cpp
  flight/player_flight.cpp
  flight/region_jumps.cpp
  flight/region_transfer.cpp
  flight/resupply.cpp
  flight/sensors.cpp
  flight/steering.cpp
  flight/tactical_flight.cpp
  flight/tactical_orbit_landing.cpp
  flight/tactical_walk.cpp
  flight/terrain_following.cpp
)
