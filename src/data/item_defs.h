#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// "ITEMS.INI": the 462 item kinds of stores and cargo, numbered by their line in the file, and the
// fixed ITM_ names by which the gear files name items.

constexpr int item_definition_count = 462;

struct ItemDefinition {
    std::string item_name; // 20 characters
    std::string category;  // 9 characters
    int price = 0;
    std::uint8_t cargo_bay = 0;      // the storage code
    std::string item_type;           // 2 characters
    std::string sys_component;       // 10 characters
    std::int16_t component_disp = 0; // the space one unit takes in a hold
    std::uint8_t index_number = 0;   // the sale class: the file's digit minus one
    std::int16_t default_invent = 0; // the stores count at a new game
    std::int16_t maximum_invent = 0;
};

// ITEMS.INI from the main resource set; nothing when the table is already loaded. 0, or 1 with its
// error-log line ("unable to access ITEMS.INI", "File ITEMS.INI authenticity verification failed").
int items_load();
int items_load_bytes(std::span<const std::uint8_t> file);
// Reads item lines until a line starting with '$' or 462 items; ';' lines are comments.
void items_parse(std::string_view body);
void items_free();

bool items_loaded();
// How many item lines the file gave (the rest of the table is empty).
int item_line_count();
// Item record i, or null outside 0..461 or before loading.
const ItemDefinition* item_at(int i);
int item_price(const ItemDefinition* item);
std::int16_t item_component_disp(const ItemDefinition* item);
// The same by item kind (0 for an unknown kind).
int item_price(int item);
std::int16_t item_component_disp(int item);
int item_cargo_bay(int item);
std::int16_t item_initial_stock(int item);
std::string_view item_type_code(int item);

// The item number of an ITM_ name (ignoring case); -1 for "-1"; 0 for any other text.
int item_id_by_name(std::string_view name);
