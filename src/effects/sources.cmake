# Sources of src/effects/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  effects/effect_definitions.cpp
  effects/effect_list.cpp
  effects/emitter_creators.cpp
  effects/explosion_emitter.cpp
  effects/explosion_kinds.cpp
  effects/palette.cpp
  effects/particle_effect.cpp
  effects/scene_lighting.cpp
  effects/space_backdrop.cpp
  effects/sparks_effect.cpp
  effects/special_fx_manager.cpp
)
