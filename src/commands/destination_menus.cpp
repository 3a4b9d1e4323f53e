// The jump destination in three levels over the galaxy's region table: quadrant, star system, region.
#include "commands/object_menus.h"

#include "commands/menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "data/connect.h"
#include "hud/panel_text.h"
#include "world/region_lists.h"

#include <strings.h>

#include <string>

// Each level sets its pointer before opening the next, which filters the regions by it. The
// comparison is of pointers, not letters, so regions of one quadrant or system must share the same
// name string.
const char* hsd_quadrant = nullptr;
const char* hsd_system = nullptr;

namespace {

// Upper limits for each menu; the walk over the regions stops once a level is full, so later names
// are not listed.
constexpr int QUADRANT_ITEMS = 8;
constexpr int SYSTEM_ITEMS = 20;
constexpr int LOCALE_ITEMS = 24;

// Item n stands for entry n; entry 0 is unused.
const char* quadrant_table[QUADRANT_ITEMS + 1] = {};
// The tables keep pointers to the region table's own strings, without copying them.
const char* system_table[SYSTEM_ITEMS + 1] = {};
const char* locale_table[LOCALE_ITEMS + 1] = {};
int quadrant_count = 0;
int system_count = 0;
int locale_count = 0;

// Quadrants the jump drive is never offered.
constexpr const char* EXCLUDED_QUADRANTS[] = {
    "trenis",      "krynon",   "vorel-v",      "cyrian",        "tau ranis",     "arenis",       "xyon",
    "omega centauri", "alpha cygni", "gammula", "alpha gamma",   "cyron",         "regulus",      "alpha canis",
    "vega eridani", "omega eridani", "alpha majora", "hazard",   "uncharted",
};

// The comparison ignores case but needs the whole name to match.
bool excluded_quadrant(const char* name)
{
    for (const char* e : EXCLUDED_QUADRANTS)
        if (strcasecmp(name, e) == 0) return true;
    return false;
}

// Regions that are planet surfaces are left out at all three levels.
bool offered(const Region& r)
{
    return r.planet_surface == 0;
}

// A name is listed once: the text already holding it (in the title or inside an earlier name) skips it.
bool in_text(const std::string& text, const char* name)
{
    return text.find(name) != std::string::npos;
}

} // namespace

Menu* menu_hsd_quadrant(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = menu_text_or_key("MENU_HSD_QUADRANT") + "|-";
        quadrant_count = 0;
        for (int i = 0; i < region_count && quadrant_count < QUADRANT_ITEMS; ++i) {
            const Region& r = regions[i];
            const char* q = r.quadrant_name;
            // The null test must stand before the two name tests, which read the string.
            if (!offered(r) || !q || excluded_quadrant(q) || in_text(text, q)) continue;
            // The count goes up first, so the first name lands in entry 1 and matches choice 1.
            quadrant_table[++quadrant_count] = q;
            text += "|" + std::string(q) + "@";
        }
        return menu_build(&result, text, menu_hsd_quadrant);
    }
    if (choice < 1 || choice > quadrant_count) return menu;
    // Has to be set before the next menu is built, as its list is filtered by it. Returning `menu`
    // leaves this level open.
    hsd_quadrant = quadrant_table[choice];
    menu_hsd_system(nullptr, 0);
    return menu;
}

Menu* menu_hsd_system(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = menu_text_or_key("MENU_HSD_SYSTEM") + "|-";
        system_count = 0;
        for (int i = 0; i < region_count && system_count < SYSTEM_ITEMS; ++i) {
            const Region& r = regions[i];
            const char* s = r.system_name;
            // A region without a system name cannot be reached through these menus.
            if (!offered(r) || r.quadrant_name != hsd_quadrant || !s || in_text(text, s)) continue;
            system_table[++system_count] = s;
            text += "|" + std::string(s) + "@";
        }
        return menu_build(&result, text, menu_hsd_system);
    }
    if (choice < 1 || choice > system_count) return menu;
    hsd_system = system_table[choice];
    menu_hsd_locale(nullptr, 0);
    return menu;
}

Menu* menu_hsd_locale(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = menu_text_or_key("MENU_HSD_LOCALE") + "|-";
        locale_count = 0;
        for (int i = 0; i < region_count && locale_count < LOCALE_ITEMS; ++i) {
            const Region& r = regions[i];
            // Names are not checked for repeats here, so each matching region gets its own line,
            // up to the limit.
            if (!offered(r) || r.quadrant_name != hsd_quadrant || r.system_name != hsd_system || !r.name) continue;
            // The raw name is kept for the lookup, while the line shows the display form.
            locale_table[++locale_count] = r.name;
            text += "|" + region_display_name(r.name);
        }
        return menu_build(&result, text, menu_hsd_locale);
    }
    if (choice < 1 || choice > locale_count) return menu;
    // Read from the table before the menus close; the order is then issued with the region found
    // under this name.
    const char* name = locale_table[choice];
    menu_close_all();
    // An unknown name is reported by the lookup; the order then runs without a region.
    order_region = find_region(name);
    return order_selected_objects();
}
