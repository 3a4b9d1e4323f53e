# Sources of src/flight/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  flight/object_update.cpp
  flight/orders.cpp
  flight/resupply.cpp
)
