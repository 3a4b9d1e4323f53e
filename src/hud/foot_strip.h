#pragma once
#include <string>

class SpriteBatcher;

// The on-foot strip's weapon panel: the weapon items' icons, names and digit groups, and the panel
// state kept between frames, which slides the panel out when the weapon is put away and back in when
// one is drawn again.

struct FootWeaponItem {
    const char* icon = nullptr; // null: no panel
    const char* name = "";
    int width = 128, height = 64; // of the icon
    bool fire_mode = false, ammo = false, grenade = false;
};
// The item in hand, -1 for none; any item outside -1..36 has an empty name and no panel.
const FootWeaponItem& foot_weapon_item(int item);

struct FootWeaponPanel {
    const FootWeaponItem* shown = nullptr; // the weapon last shown, null before the first
    int magazine_rounds = 0;
    int magazines = 0;
    int fire_mode = 0; // fire mode + 1
    int hide_ms = 0;   // the panel slides left by this many pixels
    int show_ms = 0;   // the panel is lower by this many design rows
};
extern FootWeaponPanel foot_weapon_panel;

// Takes the weapon in hand into the panel: a weapon with a panel replaces what is shown, rising from 250
// rows below when the panel had been away for more than 500 ms; without one the last weapon stays
// and slides out.
void foot_panel_take(FootWeaponPanel& panel, int item, int magazine_rounds, int magazines, int fire_mode);
// The panel's slide-out offset stops growing here, far off the screen.
constexpr int kFootPanelHideLimit = 1 << 20;
// After the panel is drawn: it slides further out and rises by the frame time.
void foot_panel_advance(FootWeaponPanel& panel, int frame_ms);

// The digits a field shows of a value, held within 0..999: hundreds, tens and units.
struct Digits {
    int hundreds, tens, units;
};
Digits display_digits(int value);

// The strip, drawn on foot while the gauge group is shown: the weapon panel (taking the weapon in hand and
// advancing the slide by the frame time), the jetpack or backpack with the fuel gauges, the armour, the
// kit counts and the bottom bar with the region, the name line and the person's status text.
void draw_foot_strip(SpriteBatcher& sprites);
