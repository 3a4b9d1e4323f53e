# Sources of src/commands/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  commands/controls.cpp
  commands/entry_mode.cpp
  commands/key_commands_on_foot.cpp
  commands/key_commands.cpp
  commands/key_long_commands.cpp
  commands/hud_hot_spots.cpp
  commands/hud_layout.cpp
  commands/menu_registry.cpp
  commands/order_executor.cpp
  commands/order_request.cpp
  commands/priority_menus.cpp
  commands/target_menus.cpp
  commands/settings_menus.cpp
  commands/tacops_frame.cpp
  commands/tacops_marks.cpp
  commands/tacops_state.cpp
  commands/tacops_view.cpp
  commands/keyboard.cpp
  commands/menus.cpp
  commands/object_queries.cpp
  commands/recent_objects.cpp
  commands/ship_commands.cpp
)
