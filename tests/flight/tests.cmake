orvax_test_suite(flight
  flight/orders_test.cpp
)
