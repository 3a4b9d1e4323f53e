orvax_test_suite(onfoot
  onfoot/fp_character_test.cpp
  onfoot/stances_test.cpp
  onfoot/equipment_test.cpp
  onfoot/leave_craft_test.cpp
  onfoot/player_person_test.cpp
  onfoot/person_combat_test.cpp
)
