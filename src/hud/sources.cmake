# Sources of src/hud/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  hud/frame_clear.cpp
  hud/screen_capture.cpp
)
