#include "hud/foot_strip.h"

#include <algorithm>

FootWeaponPanel foot_weapon_panel;

namespace {

constexpr FootWeaponItem gun(const char* icon, const char* name, bool fire_mode = false)
{
    return FootWeaponItem{icon, name, 128, 64, fire_mode, true, false};
}
constexpr FootWeaponItem grenade(const char* name)
{
    return FootWeaponItem{"grenadeico.tga", name, 48, 48, false, false, true};
}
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

const FootWeaponItem& foot_weapon_item(int item)
{
    if (item < 0 || item > 36) return empty_item;
    return items[item];
}

void foot_panel_take(FootWeaponPanel& panel, int item, int magazine_rounds, int magazines, int fire_mode)
{
    const FootWeaponItem& entry = foot_weapon_item(item);
    if (!entry.icon) return;
    if (panel.hide_ms > 500) panel.show_ms = 250;
    panel.hide_ms = 0;
    panel.shown = &entry;
    panel.magazine_rounds = magazine_rounds;
    panel.magazines = magazines;
    panel.fire_mode = fire_mode + 1;
}

void foot_panel_advance(FootWeaponPanel& panel, int frame_ms)
{
    panel.hide_ms += frame_ms;
    panel.show_ms = std::max(0, panel.show_ms - frame_ms);
}

Digits display_digits(int value)
{
    const int v = std::clamp(value, 0, 999);
    return Digits{v / 100, v / 10 % 10, v % 10};
}
