# Sources of src/audio/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  audio/sound_channels.cpp
  audio/sound_system.cpp
  audio/stream/stream.cpp
  audio/stream/file_stream.cpp
  audio/stream/window_stream.cpp
  audio/mpeg/mpeg_synthesis.cpp
  audio/mpeg/layer12_tables.cpp
  audio/mpeg/mpeg_frames.cpp
  audio/mpeg/mpeg_layer12.cpp
  audio/mpeg/layer3_tables.cpp
  audio/mpeg/mpeg_layer3.cpp
  audio/music/music_stream.cpp
  audio/music/music_player.cpp
  audio/cutscene.cpp
)
# The decoder's tables, generated from the JSON copies of the standard's tables.
include(${CMAKE_CURRENT_SOURCE_DIR}/audio/mpeg/generate_tables.cmake)
list(APPEND ORVAX_GAME_SOURCES ${ORVAX_MPEG_TABLES_CPP})
