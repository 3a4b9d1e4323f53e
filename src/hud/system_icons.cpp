// The system icons of the HUD's systems page and the highlight of the system hit last.
#include "hud/system_icons.h"

#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/craft_readiness.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <climits>

// Colours, places and draws system icons, and animates the one for the system hit last. The group
// function reduces several capital ship systems to one colour, while the three craft functions
// each pass their own record block to a shared template. Both routes end in draw_system_icon,
// which reports to the observer and draws from icon_sheet. Blinking comes from the shared
// hud_pulse, and the highlight timer lives in the player's record.
Bitmap* icon_sheet = nullptr;
IconObserver icon_observer = nullptr;

namespace {

constexpr std::uint32_t kIconPulse = 0xff7f0000u;
constexpr std::uint32_t kIconRepair = 0xff3f3fffu;

bool class_has(const AssetClass* c, int system)
{
    // A missing class record counts as having the system, so the icon then shows a condition and
    // not the not fitted colour.
    return !c || c->HasSystem(system);
}

bool is_last_hit(int system)
{
    return player_object && player_object->last_hit_system == system;
}

// A system of the player's craft block: the block's systems, the craft's index in its kind and the
// number of systems a block holds.
template <class Record, int Count>
void draw_craft_icon(int x, int y, int w, int h, int frame, int system, Record (&records)[Count], int first_slot,
                     bool fighter)
{
    ShipRecord* player = player_object;
    std::uint32_t colour = kIconNotFitted;
    // The fleet slot becomes an index into this kind's records: slot 19 with first slot 17 gives
    // 2. Without a player it is -1. The range checks below must pass before records or systems is
    // indexed; otherwise the icon keeps the not fitted colour.
    const int k = player ? player->fleet_slot - first_slot : -1;
    if (player && k >= 0 && k < Count && system >= 0 && system < Record::system_count &&
        class_has(craft_asset_class(player), system))
        colour = system_icon_colour(system_condition(&records[k].systems[system]), fighter);
    draw_system_icon(x, y, w, h, colour, frame, is_last_hit(system));
}

} // namespace

std::uint32_t system_icon_colour(int condition, bool fighter)
{
    if (condition >= 90) return 0xff7f0000u;
    // A condition of 26 is still steady yellow, while 25 already pulses.
    if (condition > 25) return 0xffffff00u;
    if (hud_pulse) return kIconPulse;
    // A group's failing systems all but vanish between pulses; a fighter's stay bright red.
    return fighter ? 0xffff0000u : 0x0fff0000u;
}

void draw_system_icon(int x, int y, int w, int h, std::uint32_t colour, int frame, bool highlighted)
{
    if (icon_observer) icon_observer(frame, x, y, w, h, colour);
    ShipRecord* player = player_object;
    if (highlighted && player && player->hit_highlight_ms > 0) {
        player->hit_highlight_ms = std::max(player->hit_highlight_ms - frame_ms, 0);
        const int t = player->hit_highlight_ms;
        if (t > 0) {
            const ClipWindow& c = clip_window;
            // The offset from the window's centre and the extra size shrink in proportion to t.
            // With a clip window from 0 to 640, x 100, w 32 and t 250, dx is 102 and w2 is 336, so
            // the icon starts at 50; at t 500 it fills the window.
            const int dx = muldiv_saturating((c.x0 + c.x1) / 2 - x - w / 2, t, 500);
            const int dy = muldiv_saturating((c.y0 + c.y1) / 2 - y - h / 2, t, 500);
            const int w2 = muldiv_saturating(c.x1 - c.x0 - w, t, 500) + w;
            const int h2 = muldiv_saturating(c.y1 - c.y0 - h, t, 500) + h;
            x = x + w / 2 + dx - w2 / 2;
            y = y + h / 2 + dy - h2 / 2;
            w = w2;
            h = h2;
        }
    }
    draw_bitmap_frame(x, y, x + w, y + h, colour, frame, 32, 32, 8, 21, icon_sheet);
}

void draw_system_group_icon(int x, int y, int w, int h, int frame, const int* systems, int count)
{
    const AssetClass* ship_class = player_asset_record();
    int lowest = INT_MAX;
    bool hit = false;
    for (int i = 0; gamer && i < count; ++i) {
        const int n = systems[i];
        if (n < 0 || n >= CAPITAL_SYSTEM_COUNT || !class_has(ship_class, n)) continue;
        const ShipSystem* s = &gamer->systems[n];
        // The first fitted system under repair decides the icon at once: conditions gathered so
        // far are dropped, and the highlight follows this system alone.
        if (record_state_code(s) == SYSTEM_UNDER_REPAIR) {
            draw_system_icon(x, y, w, h, hud_pulse ? kIconPulse : kIconRepair, frame, is_last_hit(n));
            return;
        }
        lowest = std::min(lowest, system_condition(s));
        hit = hit || is_last_hit(n);
    }
    // INT_MAX survives when there is no gamer, the list is empty or none of its systems is fitted.
    const std::uint32_t colour = lowest == INT_MAX ? kIconNotFitted : system_icon_colour(lowest, false);
    draw_system_icon(x, y, w, h, colour, frame, hit);
}

void draw_fighter_system_icon(int x, int y, int w, int h, int frame, int system)
{
    if (gamer) draw_craft_icon(x, y, w, h, frame, system, gamer->fighters, 1, true);
}

void draw_shuttle_system_icon(int x, int y, int w, int h, int frame, int system)
{
    if (gamer) draw_craft_icon(x, y, w, h, frame, system, gamer->shuttles, 17, false);
}

void draw_oc_system_icon(int x, int y, int w, int h, int frame, int system)
{
    if (gamer) draw_craft_icon(x, y, w, h, frame, system, gamer->other_craft, 33, false);
}
