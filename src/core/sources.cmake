# Sources of src/core/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  core/debug_log.cpp
  core/fatal_error.cpp
)
