orvax_test_suite(crew
  crew/crew_classes_test.cpp
  crew/gamer_test.cpp
  crew/ptr_list_test.cpp
  crew/roster_test.cpp
  crew/ship_location_test.cpp
)
