# Sources of src/crew/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  crew/craft_energy.cpp
  crew/craft_readiness.cpp
  crew/craft_weapons.cpp
  crew/craft_records.cpp
  crew/crew_classes.cpp
  crew/crew_life.cpp
  crew/crew_member.cpp
  crew/crew_messages.cpp
  crew/commander_save.cpp
  crew/fighter_pilots.cpp
  crew/fleet_command.cpp
  crew/gamer.cpp
  crew/launch_control.cpp
  crew/new_game.cpp
  crew/object_info.cpp
  crew/report_queue.cpp
  crew/roster.cpp
  crew/ship_actions.cpp
  crew/ship_location.cpp
  crew/ship_power.cpp
  crew/ship_rooms.cpp
  crew/ship_stores.cpp
  crew/ship_system.cpp
  crew/shuttle_control.cpp
  crew/strategic_step.cpp
)
