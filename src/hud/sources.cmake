# Sources of src/hud/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  hud/camera.cpp
  hud/cockpit.cpp
  hud/hud_drawer.cpp
  hud/hud_gauges.cpp
  hud/hud_panels.cpp
  hud/object_drawing.cpp
  hud/contact_list.cpp
  hud/contact_markers.cpp
  hud/contact_selection.cpp
  hud/frame_clear.cpp
  hud/foot_strip.cpp
  hud/g2d.cpp
  hud/panel_text.cpp
  hud/person_panel.cpp
  hud/personnel_screen.cpp
  hud/radar_panel.cpp
  hud/screen_batchers.cpp
  hud/scene_draw.cpp
  hud/screen_capture.cpp
  hud/screen_projection.cpp
  hud/target_locks.cpp
  hud/view_modes.cpp
  hud/view_overlays.cpp
  hud/weapon_list.cpp
  hud/world_pass.cpp
)
