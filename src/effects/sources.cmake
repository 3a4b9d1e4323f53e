# Sources of src/effects/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  effects/debris_clusters.cpp
  effects/effect_definitions.cpp
  effects/effect_list.cpp
  effects/electricity_effect.cpp
  effects/emitter_creators.cpp
  effects/explosion_emitter.cpp
  effects/explosion_kinds.cpp
  effects/laser_effect.cpp
  effects/lens_flares.cpp
  effects/light_cone_effect.cpp
  effects/palette.cpp
  effects/particle_effect.cpp
  effects/scene_lighting.cpp
  effects/shield_effect.cpp
  effects/shock_wave_effect.cpp
  effects/skybox.cpp
  effects/smoke_effect.cpp
  effects/space_backdrop.cpp
  effects/sparks_effect.cpp
  effects/special_fx_manager.cpp
  effects/beams.cpp
  effects/cloak_hyperjump.cpp
  effects/hyperspace_tunnel.cpp
  effects/spiral_effect.cpp
  effects/trail_effects.cpp
)
