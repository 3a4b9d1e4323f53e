orvax_test_suite(crew
  crew/gamer_test.cpp
  crew/ptr_list_test.cpp
  crew/ship_location_test.cpp
)
