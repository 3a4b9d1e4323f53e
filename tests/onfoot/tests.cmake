orvax_test_suite(onfoot
  onfoot/fp_character_test.cpp
)
