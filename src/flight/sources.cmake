# Sources of src/flight/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  flight/carrier_ai.cpp
  flight/craft_ai.cpp
  flight/craft_movement.cpp
  flight/manoeuvres.cpp
  flight/object_update.cpp
  flight/orders.cpp
  flight/person_ai.cpp
  flight/player_controls.cpp
  flight/player_flight.cpp
  flight/resupply.cpp
  flight/sensors.cpp
  flight/steering.cpp
  flight/tactical_flight.cpp
)
