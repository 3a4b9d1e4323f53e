orvax_test_suite(models
  models/demo_models_test.cpp
  models/mesh_test.cpp
  models/model_device_test.cpp
  models/model_file_test.cpp
  models/model_node_test.cpp
  models/model_tag_test.cpp
)
