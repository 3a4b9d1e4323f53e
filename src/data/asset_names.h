#pragma once
#include <string_view>

// The fixed name lists that the asset classes use: crew types, officer posts, pilot names, power
// consumers, places aboard the capital ship and the system lists of each craft kind. Lookups ignore
// letter case.

constexpr int crew_type_count = 8;
constexpr int officer_post_count = 8;
constexpr int pilot_name_count = 8;
constexpr int power_consumer_count = 19;
constexpr int ship_location_count = 59;
constexpr int capital_system_count = 65;
constexpr int gv_system_count = 14;
constexpr int shuttle_system_count = 12;
constexpr int fighter_system_count = 16;

// Name of entry i, or an empty text outside the list (and for the places 33..48, which have none).
std::string_view crew_type_name(int i);
std::string_view officer_post_name(int i);
std::string_view pilot_name(int i);
std::string_view power_consumer_name(int i);
std::string_view ship_location_name(int i);

// Index of a name in its list, -1 when absent.
int crew_type_by_name(std::string_view name);
int officer_post_by_name(std::string_view name);
int pilot_name_by_name(std::string_view name);
int power_consumer_by_name(std::string_view name);

// 0..58, or -1.
int ship_location_id_by_name(std::string_view name);

// Index within the first system list holding the name: the capital ship's, then the ground vehicles',
// the shuttles' and the fighters'; -1 when none has it.
int system_id_by_name(std::string_view name);
