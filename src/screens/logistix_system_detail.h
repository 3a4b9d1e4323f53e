#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The detail panel of the Logistix craft page for the selected ship system: its replacement part and
// repair components with the numbers needed and at hand, the orders to repair or replace it by the
// ship's engineers, the engineers on the job and the schedule, and the fitting of another upgrade
// variant from the stores. The rules and the panel's content are worked out apart from the drawing,
// so the tools and tests read them without a device.

struct HotZone;

// Flags of draw_system_detail: the second page of components, and a redraw of the component area only.
inline constexpr int DETAIL_SECOND_PAGE = 0x01;
inline constexpr int DETAIL_COMPONENTS_ONLY = 0x10;

// One line of the panel: component 0 is the replacement part.
struct ComponentLine {
    int component = 0;
    int item = 0;
    std::string name;
    int need = 0;
    int stock = 0;
    std::uint32_t colour = 0;
};
struct SystemDetailView {
    bool replace_active = false;
    bool repair_active = false;
    bool cannot_replace = false;  // "<SYSTEM CANNOT BE REPLACED>" in place of the replacement line
    bool no_upgrade_list = false; // the class's upgrade list is empty: the panel ends after the button
    bool has_replacement = false; // `replacement` is shown
    ComponentLine replacement;
    std::vector<ComponentLine> components; // the page's components
    bool paged = false;                    // more than 8 components: the arrows are shown
    bool up_active = false, down_active = false;
    bool only_replaced = false; // "<SYSTEM CAN ONLY BE REPLACED>"
    bool not_on_board = false;  // the selected craft is away: "%s - NOT ON-BOARD" and nothing more
    std::string not_on_board_text;
    bool variants_active = false;
};
// The panel of ship system 0..736 for the current craft selection; `flags` as draw_system_detail's.
SystemDetailView system_detail_view(int system, int flags);
// Every component of the system at once (both pages), for the tools.
SystemDetailView system_detail_all(int system);

// The stock of an item for repairs: the stores, or the dock's market while the Logistix is docked.
int repair_stock(int item);
// The item a replacement of the system fits: component 0, or for 990..993 the fitted variant of the
// ship class's upgrade list; -1 for 999 (cannot be replaced), an empty upgrade list or no definition.
int replacement_item(int system);
bool can_repair(int system);
bool can_replace(int system);
bool has_spare_variant(int system);
std::uint32_t component_colour(int needed, int in_stock);

// The orders, as the callbacks carry them out. A work order of kind 1 (repair) or 2 (replace) on a
// system not in state 0 or 4 takes its parts and begins the work; in state 0 or 4 only the kind changes.
void order_system_work(int system, int kind);
// One engineer more (+1) or fewer (-1) on the system: the base's crew when docked, else the ship's.
// False when nobody is available to add or nobody assigned to take off (nothing changes).
bool change_repair_crew(int system, int change);
// Fits variant `i` of the system's upgrade list: `chosen_upgrade`, order kind 3 and the parts taken.
void choose_variant(int system, int i);

// The schedule panel's values.
struct RepairScheduleView {
    std::string commenced;  // "-----" when not started
    std::string completion; // "-----" unless scheduled
    int condition = 0;
    int progress = 0;
    int assigned = 0;
    int available = 0;
    bool add_active = false;
    bool remove_active = false;
    std::string state_text;
    std::uint32_t state_colour = 0;
};
RepairScheduleView repair_schedule_view(int system);

// The variants of the system's upgrade list: name (with "*" for the fitted one), held, fitted.
struct VariantChoice {
    int index = 0;
    int item = 0;
    std::string text;
    bool held = false;
    bool fitted = false;
};
std::vector<VariantChoice> variant_choices(int system);

// The selected system: the first index of the selection's range + `selected_system_row`; -1 for none.
int selected_system();

void draw_system_detail(int system, int flags);
void draw_repair_schedule(int system, bool values_only);
void draw_variant_choices(int system);
std::int32_t component_page_clicked(HotZone* zone);
std::int32_t work_order_clicked(HotZone* zone);
std::int32_t repair_crew_clicked(HotZone* zone);
std::int32_t variant_choice_clicked(HotZone* zone);
std::int32_t variant_chosen(HotZone* zone);
