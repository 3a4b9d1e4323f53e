# Sources of src/audio/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  audio/sound_channels.cpp
  audio/sound_system.cpp
)
