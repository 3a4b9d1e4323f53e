// The on-foot strip at the bottom of the HUD: the weapon panel, gear, armour, kit counts and the bottom bar.
#include "hud/bar_gauges.h"
#include "hud/foot_strip.h"

#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/text_utils.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/hud_panels.h"
#include "hud/panel_text.h"
#include "hud/screen_batchers.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Draws the strip at the bottom of the HUD for a person on foot and keeps the weapon panel's slide
// from frame to frame. Each frame draw_foot_strip takes the weapon in hand into foot_weapon_panel,
// draws the panel and only then advances the slide. Gear, armour, kit counts and the bottom bar
// follow, read afresh from the player's record and the commander's crew entry. Positions are
// design units scaled by X and Y, while the slide offset hide_ms is used partly as raw pixels.
FootWeaponPanel foot_weapon_panel;

namespace {

// A gun shows rounds and magazines beside its icon; fire_mode adds the mode digit and shifts the
// icon right to make room for it.
constexpr FootWeaponItem gun(const char* icon, const char* name, bool fire_mode = false)
{
    return FootWeaponItem{icon, name, 128, 64, fire_mode, true, false};
}
constexpr FootWeaponItem grenade(const char* name)
{
    return FootWeaponItem{"grenadeico.tga", name, 48, 48, false, false, true};
}
// The null icon keeps such an item out of the panel, yet its name still appears in the bottom
// bar's line.
constexpr FootWeaponItem none(const char* name)
{
    return FootWeaponItem{nullptr, name, 128, 64, false, false, false};
}

// Items 0 .. 36.
constexpr FootWeaponItem items[37] = {
    FootWeaponItem{"wristlaserico.tga", "WRISTLASER", 128, 64, false, false, false},
    gun("scat1ico.tga", "SCAT1"),
    gun("scat2ico.tga", "SCAT2"),
    gun("m310ico.tga", "M310"),
    gun("sp911ico.tga", "SP911"),
    gun("zs10ico.tga", "ZS10", true),
    gun("zs12ico.tga", "ZS12", true),
    gun("fg45ico.tga", "FG45"),
    gun("tl22ico.tga", "TL22", true),
    gun("xn32ico.tga", "XN32", true),
    gun("gpmgico.tga", "GPMG"),
    gun("px42ico.tga", "PX42"),
    gun("bmp9ico.tga", "BMP9"),
    gun("dtr4aico.tga", "DTR4A"),
    gun("pl12ico.tga", "PL12"),
    gun("hd4sgico.tga", "HD4SG"),
    gun("rt41ico.tga", "RT41"),
    gun("hk900ico.tga", "HK900"),
    gun("lr12ico.tga", "LR12"),
    gun("hornetico.tga", "HORNET"),
    gun("klmpico.tga", "KLMP"),
    gun("gle22ico.tga", "GLE22", true),
    gun("a9magico.tga", "A9MAG"),
    gun("sabreico.tga", "SABRE", true),
    grenade("FGRENADE"),
    grenade("SGRENADE"),
    grenade("PGRENADE"),
    grenade("BGRENADE"),
    FootWeaponItem{"apmico.tga", "APM", 48, 48, false, false, true},
    none(""),
    none(""),
    none("DIE"),
    none("TDU"),
    none("WDU"),
    none("PSU"),
    none("PRL"),
    none("PSS"),
};
constexpr FootWeaponItem empty_item = none("");

} // namespace

// The reference is to static storage in either case, so FootWeaponPanel::shown may keep the
// address between frames.
const FootWeaponItem& foot_weapon_item(int item)
{
    if (item < 0 || item > 36) return empty_item;
    return items[item];
}

// Called every frame, so a held weapon sets hide_ms back to 0 each time. An item without an icon
// returns before touching anything, and the last weapon's panel goes on sliding out.
void foot_panel_take(FootWeaponPanel& panel, int item, int magazine_rounds, int magazines, int fire_mode)
{
    const FootWeaponItem& entry = foot_weapon_item(item);
    if (!entry.icon) return;
    // This test has to read hide_ms before it is cleared. A panel away for 600 ms rises from 250
    // rows below; one away for 300 ms returns at once to its place.
    if (panel.hide_ms > 500) panel.show_ms = 250;
    panel.hide_ms = 0;
    panel.shown = &entry;
    panel.magazine_rounds = magazine_rounds;
    panel.magazines = magazines;
    panel.fire_mode = fire_mode + 1;
}

void foot_panel_advance(FootWeaponPanel& panel, int frame_ms)
{
    // Far past the screen's edge the panel stops moving, so the offset never overflows.
    panel.hide_ms = std::min(panel.hide_ms + std::max(frame_ms, 0), kFootPanelHideLimit);
    // The rise stops at 0, the resting place, so a long frame cannot lift the panel above it.
    panel.show_ms = std::max(0, panel.show_ms - frame_ms);
}

Digits display_digits(int value)
{
    // Clamping keeps each digit within 0..9: 47 gives 0, 4, 7, while 1234 shows as 999 and a
    // negative value as 000.
    const int v = std::clamp(value, 0, 999);
    return Digits{v / 100, v / 10 % 10, v % 10};
}

namespace {

int X(int v)
{
    return design_x(v);
}
int Y(int v)
{
    return design_y(v);
}

// The value must be a single digit, 0..9, because it is added to the character '0'.
void digit(int x, int y, int width, int height, int stroke, int value)
{
    draw_segment_char(x, y, width, height, stroke, '0' + value);
}

// Tens and units of a value at x and x + gap.
void two_digits(int x, int gap, int y, int width, int height, int stroke, int value)
{
    const Digits d = display_digits(value);
    digit(x, y, width, height, stroke, d.tens);
    digit(x + gap, y, width, height, stroke, d.units);
}

// The icon is asked for by name on each draw, and one that cannot be loaded is skipped. The texel
// bounds are inclusive, hence width - 1 and height - 1.
void draw_icon(SpriteBatcher& sprites, const char* name, int width, int height, int x0, int x1, int y0, int y1)
{
    Bitmap* icon = bitmap_load(name, kBitmapKindTga, 8888, 1);
    if (!icon) return;
    g2d_draw_sprite(sprites, y0, y1, x0, x1, icon, 0, height - 1, 0, width - 1, 3, 0xFFFFFFFFu);
}

// Icon widths scale with Y like the heights, so the picture keeps its shape on a wide screen. At
// 640 x 480 a 64-row icon rests at rows 414 to 480; with show at 250 it lies at 664 to 730, wholly
// below the screen.
void draw_weapon_panel(SpriteBatcher& sprites, const FootWeaponPanel& panel)
{
    const FootWeaponItem* item = panel.shown;
    if (!item || !item->icon) return;
    const int hide = panel.hide_ms, show = panel.show_ms;
    const int e = item->fire_mode ? X(16) : 0;
    draw_icon(sprites, item->icon, item->width, item->height, e - hide, e + Y(item->width - hide),
              screen_height - Y(item->height - show) - 2, screen_height + Y(show));
    // fire_mode was stored one higher by foot_panel_take, so mode 0 reads 1. The digits move left
    // by a third of hide, more slowly than the icon.
    if (item->fire_mode) digit(X(4) - hide / 3, Y(show + 440), X(8), Y(8), 1, display_digits(panel.fire_mode).units);
    if (item->ammo) {
        const int x = e + Y(item->width - hide / 3), y = Y(show + 430);
        two_digits(x, X(20), y, X(12), Y(12), 2, panel.magazine_rounds);
        two_digits(x + X(6), X(12), y + Y(30), X(8), Y(7), 1, panel.magazines);
    }
    if (item->grenade) {
        const int x = e + Y(item->width + 12 - hide / 3), y = Y(show + 425) + Y(10);
        two_digits(x, X(20), y, X(12), Y(12), 2, panel.magazine_rounds);
    }
    sprites.Flush();
}

// Item kinds of the commander's kit that the strip shows.
constexpr int kJetpack = 296;
// The kit constants index CrewMember::kit, whose entries are read as counts. A backpack shows only
// when there is no jetpack, as both use the same place.
constexpr int kBackpack = 294;
constexpr int kArmourRepairUnit = 96;

void draw_gear(SpriteBatcher& sprites, const DynamicObject& person, const CrewMember* crew)
{
    if (!crew) return;
    int ya = screen_height - Y(50) - 2, yb = screen_height - 2;
    const int xa = Y(296), xb = Y(296) + Y(48);
    if (crew->kit[kJetpack] > 0) {
        draw_icon(sprites, "jetpackico.tga", 48, 48, xa + X(2), xb + X(2), ya, yb);
        // 60000 ms is a full tank, so 45000 ms gives 75. The 64-bit product cannot overflow, and
        // the clamp holds the gauges to 0..100.
        const int fuel = std::clamp(static_cast<int>(100LL * person.jetpack_fuel_ms / 60000), 0, 100);
        draw_vertical_gauge(xa - X(6), yb - Y(2), xa, ya, fuel, fuel, 1, 1);
        draw_vertical_gauge(xb + X(6), yb - Y(2), xb, ya, fuel, fuel, 1, 1);
    } else if (crew->kit[kBackpack] > 0) {
        ya -= 2;
        yb -= 2;
        draw_icon(sprites, "backpackico.tga", 48, 48, xa + X(2), xb + X(2), ya, yb);
    }
}

void draw_armour_and_kits(SpriteBatcher& sprites, const DynamicObject& person, const CrewMember* crew)
{
    draw_icon(sprites, "armorico.tga", 48, 48, X(410), X(458), screen_height - Y(50) - 2, screen_height - 2);
    sprites.Flush();
    const int x0 = X(459), y0 = screen_height - Y(52);
    const Digits armour = display_digits(person.armor);
    // Only the hundreds are left out when zero: armour 75 shows two digits and armour 5 shows 05.
    if (armour.hundreds > 0) digit(x0 - X(105), y0 + Y(10), X(12), Y(12), 2, armour.hundreds);
    digit(x0 - X(85), y0 + Y(10), X(12), Y(12), 2, armour.tens);
    digit(x0 - X(65), y0 + Y(10), X(12), Y(12), 2, armour.units);

    // Without a crew entry each count is 0, so the rows are still drawn, with zeros.
    const auto count = [&](int item) { return crew ? static_cast<int>(crew->kit[item]) : 0; };
    // One row is a letter, a two-digit count and, when uses is set, a three-digit number of uses
    // left.
    const auto row = [&](int y, char letter, int c, bool uses, int left) {
        draw_segment_char(x0, y, X(9), Y(6), 1, letter);
        two_digits(x0 + X(15), X(8), y, X(6), Y(6), 1, c);
        if (!uses) return;
        const Digits d = display_digits(left);
        digit(x0 + X(34), y, X(6), Y(6), 1, d.hundreds);
        digit(x0 + X(42), y, X(6), Y(6), 1, d.tens);
        digit(x0 + X(50), y, X(6), Y(6), 1, d.units);
    };
    // A repair unit is good for four uses and a medpak for two: three units with two uses spent
    // leave 10. A negative remainder shows as 000.
    const int t = count(kArmourRepairUnit), m = count(ITEM_MEDPAK);
    row(y0, 'T', t, true, t * 4 - person.armor_unit_uses);
    row(y0 + Y(16), 'M', m, true, m * 2 - person.medpak_uses);
    row(y0 + Y(32), 'N', count(ITEM_NUTRIPAK), false, 0);
}

void draw_bottom_bar(const ShipRecord& player, int item)
{
    // Pending text is flushed before the bar is filled, which settles the order between the two.
    if (gfx_device) gfx_device->FlushText();
    fill_rect_clipped(0, Y(415) - 10, screen_width - 1, Y(415) + 8, Colour::FromPalette(14, 64), false);

    std::string region = sos_indicator() ? "SOS " : "";
    if (player.region) region += region_display_name(player.region->name);
    draw_text(region.c_str(), X(637), Y(415), kTextRight | kTextVCentre, 0, 95, false);

    char line[160];
    // The score is the commander's experience.
    std::snprintf(line, sizeof line, "%s %s ( %d ) %s", rank_abbreviation(), gamer ? gamer->Name() : "",
                  gamer ? gamer->experience : 0, foot_weapon_item(item).name);
    // The line ends before the date centred beside it: a longer one is cut short and ends in a full stop.
    const std::string date = hud_date_text(player);
    // The line starts at X(3) and must stop 6 pixels short of the date's left edge. At 640 wide
    // with a 100-pixel date the room is 320 - 50 - 6 - 3 = 261 pixels.
    const int room = screen_width / 2 - text_width(0, date.c_str()) / 2 - 6 - X(3);
    const std::string shown =
        text_cut_with_stop(line, room, [](const std::string& s) { return text_width(0, s.c_str()); });
    draw_text(shown.c_str(), X(3), Y(415), kTextVCentre, 0, 95, false);

    if (player.status_text && player.status_text[0]) {
        if (player.status_text_boxed) {
            std::snprintf(line, sizeof line, " %s ", player.status_text);
            // The colour word holds entry 0 for the text and entry 95 in bits 16 to 23 as the
            // second colour; text entry 0 also means draw_text adds no shadow.
            draw_text(line, X(480), Y(415), kPlaceCentred | kTextBox, 0, 95 << 16, false);
        } else {
            draw_text(player.status_text, X(480), Y(415), kPlaceCentred, 0, 95, false);
        }
    }
}

} // namespace

void draw_foot_strip(SpriteBatcher& sprites)
{
    ShipRecord* player = player_object;
    if (!player) return;
    // Without an fp_character the item stays -1: the weapon panel is neither drawn nor advanced,
    // and the bar's line has an empty weapon name.
    int item = -1;
    if (FpCharacter* gear = player->fp_character) {
        item = fp_current_weapon(gear);
        const int mode = fp_current_fire_mode(gear);
        foot_panel_take(foot_weapon_panel, item, fp_ammo_slot(gear, item, mode), fp_rounds_available(gear, item, mode),
                        mode);
        // The panel is drawn between take and advance, so a weapon in hand is drawn with hide_ms
        // at exactly 0.
        draw_weapon_panel(sprites, foot_weapon_panel);
        foot_panel_advance(foot_weapon_panel, frame_ms);
    }
    const CrewMember* crew = gamer ? gamer->crew_member(0) : nullptr;
    draw_gear(sprites, *player, crew);
    draw_armour_and_kits(sprites, *player, crew);
    draw_bottom_bar(*player, item);
}
