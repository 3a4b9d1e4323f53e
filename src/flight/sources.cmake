# Sources of src/flight/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  flight/craft_movement.cpp
  flight/manoeuvres.cpp
  flight/object_update.cpp
  flight/orders.cpp
  flight/player_controls.cpp
  flight/player_flight.cpp
  flight/resupply.cpp
  flight/steering.cpp
  flight/tactical_flight.cpp
)
