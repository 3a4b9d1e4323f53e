/*
 * Builds small menus and applies the chosen item to the player's craft or the message settings.
 * Each handler runs in two phases: called with a null menu it builds one and registers itself as
 * the handler, and later it is called with that menu and a choice counted from 1. A choice out of
 * range returns the same menu, except in menu_commlink, where it closes the chain. An accepted
 * choice normally ends in done(). Without a player craft the change to the craft is skipped, but
 * the menus still close.
 */
#include "commands/settings_menus.h"

#include "commands/craft_orders.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/ship_commands.h"
#include "core/display_state.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/language_texts.h"
#include "world/fleet_records.h"

#include <string>

namespace {

// The message's text, or the key itself when the language files lack it.
std::string menu_text(const char* key)
{
    const char* text = message_text(key);
    return text && *text ? text : key;
}

// The chosen item acted: the whole chain closes.
Menu* done()
{
    menu_close_all();
    return nullptr;
}

} // namespace

Menu* menu_mission(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text("MENU_MISSION"), menu_mission);
    ShipRecord* p = player_object;
    // Choice 1 needs a craft to hold the panel page, while choice 2 only pushes a key and works
    // without one.
    if (choice < 1 || choice > 2) return menu;
    if (choice == 1 && p) {
        p->display_panel_on = 1;
        p->display_page = 6;
    } else if (choice == 2) {
        push_key(646);
    }
    return done();
}

Menu* menu_iod_set(Menu* menu, int choice)
{
    static int result = 0;
    ShipRecord* p = player_object;
    if (!menu) {
        std::string text = menu_text("MENU_IOD_SET");
        // The marks go at the very end of the text, so they fall on its last item. A capital ship
        // gets '~' in either state of the option; '*' follows only while iod_option is set.
        if (p && p->is_capital_ship) {
            text += '~';
            if (p->iod_option) text += '*';
        } else if (p && p->is_other_craft && p->iod_option) {
            text += '*';
        }
        return menu_build(&result, text, menu_iod_set);
    }
    if (choice < 1 || choice > 12) return menu;
    if (p) {
        // Choices 1 to 11 store levels 0 to 10; choice 12 flips the option and leaves the level
        // alone.
        if (choice <= 11) {
            p->iod_setting = static_cast<std::uint8_t>(choice - 1);
        } else if (p->is_capital_ship) {
            p->iod_option = p->iod_option ? 0 : 1;
            // On a capital ship, switching the option on also clears hover_state; switching it off
            // does not bring the old value back.
            if (p->iod_option) p->hover_state = 0;
        } else if (p->is_other_craft) {
            p->iod_option = p->iod_option ? 0 : 1;
        }
    }
    return done();
}

Menu* menu_pta_set(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text("MENU_PTA_SET"), menu_pta_set);
    if (choice < 1 || choice > 11) return menu;
    if (ShipRecord* p = player_object) {
        // Read before the setting is overwritten. A stored level counts only while PTA is enabled:
        // with 5 stored but PTA disabled, before is 0, so choosing level 3 enables it, arms the
        // weapons and speaks. Going from 3 to 6 while enabled only stores the 6.
        const int before = p->pta_enabled ? p->pta_setting : 0;
        const int level = choice - 1;
        p->pta_setting = static_cast<std::uint8_t>(level);
        if (level != 0 && before == 0) {
            p->pta_enabled = 1;
            weapons_arm(p);
            ship_voice(8, "JXV87PTO");
        } else if (level == 0) {
            p->pta_enabled = 0;
        }
    }
    return done();
}

Menu* menu_commlink(Menu* menu, int choice)
{
    // The menu keeps this address in m->result and outlives the call, so the variable must be
    // static.
    static int result = 0;
    if (!menu) {
        Menu* m = menu_new(1);
        m->anchor_x = menu_anchor.x;
        m->anchor_y = menu_anchor.y;
        m->result = &result;
        const std::string text = menu_text("MENU_COMMLINK");
        bool titled = false;
        int number = 0;
        // Splits the text at '|': a "-" becomes a separator, the first other field the title and
        // each later one a numbered item. "T|-|A|B" gives title T, a separator, A as 1 and B as 2.
        for (std::size_t from = 0;;) {
            const std::size_t end = text.find('|', from);
            const std::string field = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (field == "-")
                m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
            else if (!titled) {
                m->AddItem(MENU_TITLE, field, 0, 0);
                titled = true;
            } else
                m->AddItem(MENU_ITEM, field, ++number, 0);
            if (end == std::string::npos) break;
            from = end + 1;
        }
        // The history lines as they were said (no markers), each numbered after the settings so that a
        // click chooses its own line.
        for (char* line : message_history)
            if (line && *line) m->AddItem(MENU_ITEM, line, ++number, 1);
        m->LayoutColumns(menu_anchor.x, menu_anchor.y, screen_height - 1);
        m->Centre(0, 1);
        m->handler = menu_commlink;
        menu_note_open(m);
        return m;
    }
    // The cases rely on the text listing delay, lines and icons as its first three items.
    // Returning this menu instead of done() keeps the chain open for the submenu; a history line
    // falls to the default and closes it.
    switch (choice) {
    case 1: menu_com_delay(nullptr, 0); return menu;
    case 2: menu_com_lines(nullptr, 0); return menu;
    case 3: menu_com_icons(nullptr, 0); return menu;
    default: return done();
    }
}

Menu* menu_com_delay(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text("MENU_COM_DELAY"), menu_com_delay);
    if (choice < 1 || choice > 10) return menu;
    commlink_delay = choice - 1;
    return done();
}

Menu* menu_com_lines(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text("MENU_COM_LINES"), menu_com_lines);
    if (choice < 1 || choice > 7) return menu;
    // Choices 1 to 7 store 2 to 8 lines, so fewer than two cannot be chosen here.
    commlink_lines = choice + 1;
    return done();
}

Menu* menu_com_icons(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text("MENU_COM_ICONS"), menu_com_icons);
    if (choice < 1 || choice > 8) return menu;
    commlink_icons = choice;
    return done();
}

Menu* menu_shield_set(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        const ShipRecord* p = player_object;
        const bool unpowered = p && p->is_capital_ship && ship_system_status(8) == 0;
        return menu_build(&result, unpowered ? std::string("No Shield Power Allocated") : menu_text("MENU_SHIELD_SET"),
                     menu_shield_set);
    }
    if (choice < 1 || choice > 5) return menu;
    // Choices 1 to 5 give 0, 25, 50, 75 and 100, which mode 0 takes as a percentage of
    // max_throttle.
    player_set_throttle(0, (choice - 1) * 25);
    return done();
}

Menu* menu_cloak(Menu* menu, int choice)
{
    static int result = 0;
    static bool locked = false; // the menu as it was built
    ShipRecord* p = player_object;
    if (!menu) {
        locked = p && p->jump_anomaly;
        return menu_build(&result, locked ? "Cloaking System Locked during HyperJump|-|Ok" : "Cloaking System|-|On|Off",
                     menu_cloak);
    }
    // The choice is read against the text that was shown, not the present jump state: if the jump
    // ends while the locked menu is open, item 1 is still Ok and leaves the cloak alone.
    if (choice < 1 || choice > (locked ? 1 : 2)) return menu;
    if (!locked && p) {
        if (choice == 1)
            cloak_toggle(p);
        else
            cloak_off(p);
    }
    return done();
}

Menu* menu_reactor(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, "Reactor State|-|On|Off", menu_reactor);
    if (choice < 1 || choice > 2) return menu;
    // reactor_start makes its own checks of craft and fuel and refuses silently, so the menu
    // closes either way.
    if (ShipRecord* p = player_object) {
        if (choice == 1)
            reactor_start(p);
        else
            reactor_stop(p);
    }
    return done();
}

Menu* menu_engine(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, "Engine State|-|On|Off", menu_engine);
    if (choice < 1 || choice > 2) return menu;
    // engines_start needs a running reactor, so On changes nothing while the reactor is off.
    if (ShipRecord* p = player_object) {
        if (choice == 1)
            engines_start(p);
        else
            engines_stop(p);
    }
    return done();
}
