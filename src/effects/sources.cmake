# Sources of src/effects/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  effects/effect_definitions.cpp
  effects/electricity_effect.cpp
  effects/effect_list.cpp
  effects/explosion_emitter.cpp
  effects/light_cone_effect.cpp
  effects/palette.cpp
  effects/particle_effect.cpp
  effects/scene_lighting.cpp
  effects/shield_effect.cpp
  effects/shock_wave_effect.cpp
  effects/space_backdrop.cpp
  effects/sparks_effect.cpp
  effects/special_fx_manager.cpp
)
