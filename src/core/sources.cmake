# Sources of src/core/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  core/angles.cpp
  core/debug_log.cpp
  core/error_log.cpp
  core/fast_sqrt.cpp
  core/fatal_error.cpp
  core/game_calendar.cpp
  core/game_random.cpp
  core/integer_math.cpp
  core/jxmain.cpp
  core/matrix.cpp
  core/process_start.cpp
  core/start_switches.cpp
  core/test_hooks.cpp
  core/text_utils.cpp
  core/transform.cpp
  core/vector.cpp
  core/vector3d.cpp
  core/window_proc.cpp
  core/working_dir.cpp
  core/md5.cpp
  core/file_digest.cpp
  core/resource_set.cpp
  core/resource_setup.cpp
)
