orvax_test_suite(models
  models/model_node_test.cpp
)
