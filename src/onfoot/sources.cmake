# Sources of src/onfoot/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  onfoot/fp_character.cpp
  onfoot/fp_animation.cpp
  onfoot/fp_handling.cpp
  onfoot/stances.cpp
  onfoot/equipment.cpp
  onfoot/leave_craft.cpp
  onfoot/player_keys.cpp
  onfoot/player_person.cpp
  onfoot/jetpack.cpp
  onfoot/self_care.cpp
  onfoot/gestures.cpp
  onfoot/person_combat.cpp
  onfoot/person_fire.cpp
)
