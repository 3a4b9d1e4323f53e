// The stand-in of the pop-up menus (pending/menu_services.h).
#include "pending/menu_services.h"

#include "commands/menus.h"
#include "core/display_state.h"
#include "pending/pending.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The menus the stand-in made and has not deleted: only those are closed by it.
std::vector<const Menu*>& live_menus()
{
    static std::vector<const Menu*> menus;
    return menus;
}

bool is_live(const Menu* menu)
{
    const auto& live = live_menus();
    return std::find(live.begin(), live.end(), menu) != live.end();
}

} // namespace

Menu::Menu(int flag_word) : flags(flag_word)
{
    live_menus().push_back(this);
}

Menu::~Menu()
{
    delete child;
    auto& live = live_menus();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Menu::Centre(int keep_x, int keep_y)
{
    anchored = 0;
    if (!keep_x) x = screen_width / 2;
    if (!keep_y) y = screen_height / 2;
}

Menu* menu_from_text(void*, Menu* menu, const char* text, int x, int y, int, int)
{
    ORVAX_PENDING();
    if (!menu || !text) return menu;
    menu->text = text;
    menu->x = x;
    menu->y = y;
    const long separators = std::count(menu->text.begin(), menu->text.end(), '|');
    menu->item_count = static_cast<int>(separators);
    pending_record("menu_from_text", menu, nullptr, menu->item_count, text);
    return menu;
}

void menu_stand_in_close_all()
{
    if (root_menu && is_live(root_menu)) {
        delete root_menu;
        root_menu = nullptr;
    }
}

Menu* menu_deepest()
{
    Menu* m = root_menu && is_live(root_menu) ? root_menu : nullptr;
    while (m && m->child) m = m->child;
    return m;
}
