# Sources of src/game/, the program's top, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  game/game_main.cpp
  game/game_update.cpp
  game/graphics_kernel.cpp
  game/process_start.cpp
  game/start_menu.cpp
  game/test_hooks.cpp
  game/scripted_input.cpp
  game/window_proc.cpp
)
