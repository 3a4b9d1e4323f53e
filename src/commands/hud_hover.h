#pragma once
// The HUD's answer to a cursor resting on a hot spot: the highlight, the pop-out of a hidden group, the
// preview of a panel page, the lit gauge, the slot hints and the status pop-ups of a craft or a probe.

struct HudHotSpot;
struct Menu;
struct ShipRecord;

// Each frame the cursor rests on a hot spot and no menu is open: the highlight, then the hints and the
// pop-ups.
void hud_hotspot_hover(HudHotSpot* spot);
// Each frame the cursor rests on a hot spot, with or without an open menu: the highlight, the group's
// pop-out and the page previews.
void hud_hotspot_highlight(HudHotSpot* spot);
// Puts back the pages that a preview replaced: bit 1 the information page, bit 2 the radar mode, bit 4
// the display page. A value put back is forgotten.
void hud_restore_pages(int which);

// The status pop-up of a fleet record (as info_menu), laid out at (x, y); null when a pop-up already
// exists this frame or the record is not in use.
Menu* craft_status_popup(ShipRecord* record, int x, int y);
// The status pop-up of a probe slot of the capital ship, laid out at the menu anchor.
Menu* probe_status_popup(int slot);
