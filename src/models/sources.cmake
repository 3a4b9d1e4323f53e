# Sources of src/models/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  models/mesh.cpp
  models/model_node.cpp
)
