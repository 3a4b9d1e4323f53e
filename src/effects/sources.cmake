# Sources of src/effects/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  effects/effect_definitions.cpp
  effects/debris_clusters.cpp
  effects/effect_list.cpp
  effects/explosion_emitter.cpp
  effects/lens_flares.cpp
  effects/palette.cpp
  effects/particle_effect.cpp
  effects/scene_lighting.cpp
  effects/skybox.cpp
  effects/space_backdrop.cpp
  effects/sparks_effect.cpp
  effects/special_fx_manager.cpp
)
