# Sources of src/audio/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  audio/sound_channels.cpp
  audio/sound_system.cpp
  audio/stream/stream.cpp
  audio/stream/file_stream.cpp
  audio/stream/window_stream.cpp
  audio/mpeg/mpeg_synthesis.cpp
)
