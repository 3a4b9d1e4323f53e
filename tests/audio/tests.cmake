orvax_test_suite(audio
  audio/sound_system_test.cpp
  audio/sound_channels_test.cpp
  audio/sound_content_test.cpp
)
