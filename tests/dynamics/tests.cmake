orvax_test_suite(dynamics
  dynamics/dynamic_object_test.cpp
)
