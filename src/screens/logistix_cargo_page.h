#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Page 2 of the Logistix, the cargo page: what the capital ship (or the commander's own craft) carries,
// by item category, with the free space of its bays; aboard the capital ship items move between the
// stores and the cargo pod (the commander record's transfer list, at most 500 units of item size). Page
// 99, the weapon-loading page, loads and unloads the ten weapon slots of the commander's fighter or
// other craft. The rules are worked out apart from the drawing, so the tools and tests read them without
// a device.

struct HotZone;

inline constexpr int ITEM_CATEGORIES = 8;
inline constexpr int ITEM_LIST_ROWS = 21;
inline constexpr int CARGO_POD_SPACE = 500;
inline constexpr int FIRST_SPECIAL_ITEM = 435;
inline constexpr int SPECIAL_ITEM_COUNT = 10;

// Category k holds the items from start k to start k + 1 - 1.
extern const std::int16_t item_category_starts[ITEM_CATEGORIES + 1];
// The names of the special items, by item - 435.
extern const char* const special_item_names[SPECIAL_ITEM_COUNT];

extern std::int16_t item_category;
extern std::int16_t item_first;
extern std::int32_t selected_item;
extern std::int32_t transfer_quantity;
extern std::uint8_t weapon_loading_mode;

// How many of an item the commander has where he is (the stores, his fighter's store slots, his
// shuttle's hold and drone, his other craft's hold and pod slots); 0 elsewhere.
int cargo_item_count(int item);
// The free space of bay row 0..3 where the commander is.
int cargo_bay_free_space(int row);

// The bay rows shown: label, capacity and free space; the cargo pod's row apart.
struct CargoBayRow {
    int row = 0;
    const char* label = "";
    int capacity = 0;
    int free = 0;
};
std::vector<CargoBayRow> cargo_bay_rows();
// The gauge's percentage of a row: free x 100 / capacity within 0..100 (an over-full bay reads 0).
int cargo_gauge_percent(int free, int capacity);

// The items of the list as the page shows them.
struct ItemRange {
    int first = 0;
    int last = -1; // inclusive; below `first` for none
};
// The current category's range, or on the weapon-loading page the weapons the commander's craft takes.
ItemRange item_list_range();
struct ItemListRow {
    int item = 0;
    std::string name;
    int count = 0;
    std::uint32_t colour = 0;
    bool button = false;
};
struct ItemListView {
    std::vector<ItemListRow> rows;
    bool up_active = false;
    bool down_active = false;
};
// The page from `item_first` (moved up to the range's first item first).
ItemListView item_list_view();
// The name the list shows for an item (special names in category 6).
std::string cargo_item_name(int item);

// Moves `item_first` a page up (-1) or down (1) within the range; false when it stays.
bool scroll_item_list(int direction);
// The category picked in the selector: false, nothing changed, for the current one.
bool apply_item_category(int category);
// Selects an item as the list's click does: `selected_item`, and `transfer_quantity` the pod's count
// (the craft's count on the weapon-loading page).
void select_cargo_item(int item);

// A click of the transfer panel for the selected item: -1 one back to the stores, 1 one into the pod,
// 0 the whole stores count. The count moved (negative: back to the stores).
int pod_transfer(int value);
// The pod's buttons: discard its contents, or put its load back into the stores (what does not fit stays).
void discard_cargo_pod();
void commit_cargo_pod();
// One weapon of the selected item into (+1) or out of (-1) the craft's slots; false when nothing changed.
bool load_weapon_slot(int value);
// The ten slots of the commander's fighter or other craft, null in any other situation.
std::int16_t* weapon_slots();

// The pages themselves, cargo_page and weapon_loading_page, are declared in screens/logistix_screen.h.
void draw_cargo_bay_labels();
void draw_cargo_bay_gauges();
void item_category_reset(HotZone* zone);
void draw_item_list();
void draw_transfer_quantity();
std::int32_t item_category_menu(HotZone* zone);
std::int32_t item_list_scroll_clicked(HotZone* zone);
std::int32_t item_clicked(HotZone* zone);
std::int32_t pod_transfer_clicked(HotZone* zone);
std::int32_t cargo_pod_action(HotZone* zone);
std::int32_t pod_slot_clicked(HotZone* zone);
