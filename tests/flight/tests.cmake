orvax_test_suite(flight
  flight/object_update_test.cpp
  flight/orders_test.cpp
  flight/resupply_test.cpp
)
