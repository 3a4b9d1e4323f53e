// Placeholders of the menus that are not built yet: each records its call and opens nothing.
#include "pending/menu_services.h"

#include "commands/tacops.h"
#include "pending/pending.h"


Menu* menu_nid_map(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_nid_map", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_nid_wts(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_nid_wts", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_person_class(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_person_class", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_officer(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_officer", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_craft(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_craft", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_diagnostic(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_diagnostic", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_select_class(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_select_class", menu, nullptr, choice);
    return nullptr;
}

void hud_hotspot_hover(HudHotSpot* spot)
{
    ORVAX_PENDING();
    pending_record("hud_hotspot_hover", spot);
}
void hud_hotspot_highlight(HudHotSpot* spot)
{
    ORVAX_PENDING();
    pending_record("hud_hotspot_highlight", spot);
}
void hud_restore_pages(int which)
{
    ORVAX_PENDING();
    pending_record("hud_restore_pages", nullptr, nullptr, which);
}

