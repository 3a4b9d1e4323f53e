orvax_test_suite(audio
  audio/sound_system_test.cpp
  audio/sound_channels_test.cpp
  audio/sound_content_test.cpp
  audio/stream_test.cpp
  audio/mpeg_synthesis_test.cpp
  audio/mpeg_tables_test.cpp
  audio/mpeg_frames_test.cpp
  audio/mpeg_reference_test.cpp
  audio/mpeg_layer3_test.cpp
  audio/mpeg_layer3_reference_test.cpp
  audio/music_test.cpp
)
# The stream tests run the model of the fuzz target stream_ops.
target_include_directories(orvax_tests_audio PRIVATE ${PROJECT_SOURCE_DIR})
