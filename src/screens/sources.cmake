# Sources of src/screens/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  screens/game_options.cpp
  screens/save_slot_tag.cpp
  screens/computer_helpers.cpp
  screens/personal_gear.cpp
  screens/character_form.cpp
  screens/loadout_views.cpp
  screens/new_career.cpp
  screens/record_accessors.cpp
  screens/screen_image.cpp
  screens/hot_zones.cpp
  screens/screen_loop.cpp
  screens/frontend_text.cpp
  screens/frontend_sounds.cpp
  screens/screen_chrome.cpp
  screens/current_location.cpp
  screens/craft_selection.cpp
  screens/craft_buttons.cpp
  screens/logistix_screen.cpp
  screens/power_page.cpp
  screens/config_screen.cpp
  screens/options_screen.cpp
  screens/screen_popups.cpp
  screens/frontend_dispatch.cpp
)
