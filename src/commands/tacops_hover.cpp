// The tactical screen's hover list: everything within reach of the resting cursor, named in a list
// beside it. The list is a menu that lives for one frame and takes no input.
#include "commands/menus.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "crew/object_info.h"
#include "data/language_texts.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_state_names.h"
#include "hud/panel_text.h"
#include "commands/craft_groups.h"
#include "terrain/planet_defs.h"
#include "terrain/scene_defs.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Names the marks under the cursor in a list that is built, drawn and thrown away in one call.
// TacopsTrackingList asks tacops_tracking_menu for the menu; that one lets TacopsPick flag entries
// of the shared tacops_marks and picks a line builder by each mark's kind. The builders return
// strings whose tabs separate the columns, so the number of tabs has to agree between them.
constexpr int contacts_listed = 25;

std::string upper(std::string text)
{
    // toupper is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string message(const char* key)
{
    // A missing text becomes an empty string, which lets callers join the result without a test.
    const char* text = message_text(key);
    return text ? text : "";
}

// The line of a contact: who and what it is and, for a craft, its state and range.
std::string contact_line(WorldObject* object, bool only)
{
    std::string line = "\033c";
    // The colour is one raw byte after the escape, so just its low 8 bits count.
    line += char(contact_colour(object) & 0xff);
    if (only) line += message("TACOPS_ZOOM_TO") + " ";
    char text[256];
    if (DynamicObject* d = as_dynamic(object)) {
        const char* name = object_name_plain(d);
        std::snprintf(text, sizeof text, "%s\t%s\t%s\t%s\t\t", race_code(d->race), affiliation_code(d->caste),
                      name ? name : "", mission_name(d));
        line += text;
        // Objects with this flag get three empty columns in place of SHE, HUL and INT, which keeps
        // the range in the same column for both.
        if (object_kind_flags(d) & 0x1000000u) {
            line += "\t\t\t";
        } else {
            std::snprintf(text, sizeof text, "\tSHE:%d\tHUL:%d\tINT:%d", int(d->shield), int(d->armor),
                          int(d->condition));
            line += text;
        }
        const ShipRecord* p = player_object;
        // Positions are compared only within one region; elsewhere the range is left out.
        if (p && d->region == p->region) line += format_named_value("\tRNG:", d->position.Minus(p->position).Length());
    } else {
        const char* name = object_name(object);
        // Two tabs skip the race and affiliation columns, so the name lands in the third one as it
        // does for craft.
        line += "\t\t";
        line += name ? name : "";
    }
    return line;
}

std::string zone_line(int index)
{
    const Mzone* zone = tacops_mzone_by_index(index);
    return upper(std::string("\t\tMZONE: ") + (zone ? zone->name : "???"));
}

std::string placement_line(int index)
{
    char text[160];
    const MzoneScene* placement = tacops_selected_zone ? tacops_selected_zone->SceneAt(index) : nullptr;
    if (!placement) {
        std::snprintf(text, sizeof text, "\t\tSCENE: %d", index);
        return upper(text);
    }
    const char* name = placement->scene ? placement->scene->name : "";
    std::string line = std::string("\t\tSCENE: ") + name + "\t";
    // The first label alone gives "[A]", both give "[A/B]"; a second label without the first is
    // not shown.
    if (placement->label_a[0]) {
        line += "[";
        line += race_code(race_by_name(placement->label_a));
        if (placement->label_b[0]) {
            line += "/";
            line += affiliation_code(affiliation_by_name(placement->label_b));
        }
        line += "]";
    }
    return upper(line);
}

std::string waypoint_line(int group, int index)
{
    const char* label = craft_group_label(group);
    char text[160];
    // Indices count from 0 but are shown from 1: index 0 reads "Waypoint 1:".
    std::snprintf(text, sizeof text, "%s\tWaypoint %d:\t%s", label ? label : "", index + 1,
                  waypoint_action_name(group, index));
    return text;
}

} // namespace

// The caller owns the returned menu and must close and delete it; null means that nothing lies
// under the cursor.
Menu* tacops_tracking_menu()
{
    Vector3d low, high;
    int count = 0;
    if (TacopsPick(low, high, count) < 0) return nullptr;
    Menu* menu = menu_new(1);
    if (count > 1) menu->AddItem(MENU_ITEM, message("TACOPS_ZOOM_TO"), 0, 0);
    int contacts = 0;
    for (int i = 0; i < tacops_mark_count; ++i) {
        const TacopsMark& m = tacops_marks[i];
        if (!m.picked) continue;
        switch (m.kind) {
        case 0: {
            ++contacts;
            if (contacts > contacts_listed) {
                // Contact 26 adds this notice once and later contacts add nothing, while
                // waypoints, zones and scenes are still listed.
                if (contacts == contacts_listed + 1) menu->AddItem(MENU_ITEM, message("TACOPS_MORE_NOT_SHOWN"), 0, 0);
                break;
            }
            if (!m.object) break;
            menu->AddItem(MENU_ITEM, contact_line(m.object, count == 1), count == 1 ? 1 : 0, 0);
            break;
        }
        case 1:
        case 2: menu->AddItem(MENU_ITEM, waypoint_line(m.reference, m.sub_index), 0, 0); break;
        case 3: menu->AddItem(MENU_ITEM, zone_line(m.reference), 0, 0); break;
        case 4: menu->AddItem(MENU_ITEM, placement_line(m.reference), 0, 0); break;
        default: break;
        }
    }
    return menu;
}

void TacopsTrackingList()
{
    Menu* menu = tacops_tracking_menu();
    if (!menu) return;
    menu->anchored = 0;
    const std::uint8_t rightwards = menus_open_rightwards;
    // The opening direction is shared by the menus, so it is saved here and put back after the
    // layout. On a screen 640 wide, x = 638 still opens rightwards and 639 does not.
    menus_open_rightwards = tacops_mouse.x < screen_width - 1 ? 1 : 0;
    menu->LayoutColumns(tacops_mouse.x, tacops_mouse.y, screen_height - 1);
    menus_open_rightwards = rightwards;
    menu->Draw();
    menu->Close();
    delete menu;
}
