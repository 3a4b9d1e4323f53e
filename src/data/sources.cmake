# Sources of src/data/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  data/alliance.cpp
  data/anomalies.cpp
  data/asset_classes.cpp
  data/asset_names.cpp
  data/base_defs.cpp
  data/class_database.cpp
  data/connect.cpp
  data/crew_reports.cpp
  data/definition_files.cpp
  data/definition_reader.cpp
  data/entity_defs.cpp
  data/gear_defs.cpp
  data/item_defs.cpp
  data/language_texts.cpp
  data/load_failure.cpp
  data/loadout_defs.cpp
  data/nav_chart.cpp
  data/nav_data.cpp
  data/nav_names.cpp
  data/object_definitions.cpp
  data/resource_access.cpp
  data/routes.cpp
  data/string_intern.cpp
  data/system_defs.cpp
  data/weapon_defs.cpp
)
