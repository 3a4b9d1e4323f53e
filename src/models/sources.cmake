# Sources of src/models/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  models/breakup.cpp
  models/instance_list.cpp
  models/keyframe_animation.cpp
  models/mesh.cpp
  models/mesh_animation.cpp
  models/mesh_buffers.cpp
  models/mesh_cache.cpp
  models/mesh_draw.cpp
  models/model_draw.cpp
  models/model_file.cpp
  models/model_node.cpp
  models/model_optimize.cpp
  models/bolt_arc.cpp
  models/tag_effects.cpp
  models/model_preload.cpp
  models/model_tag.cpp
  models/normal_table.cpp
  models/skinned_mesh_renderer.cpp
  models/timed_effects.cpp
)
