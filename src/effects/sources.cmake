# Sources of src/effects/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  effects/explosion_emitter.cpp
  effects/palette.cpp
  effects/scene_lighting.cpp
  effects/space_backdrop.cpp
  effects/special_fx_manager.cpp
)
