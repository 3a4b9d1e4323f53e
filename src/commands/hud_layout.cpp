// The six HUD hot-spot layouts: the capital ship, fighter, shuttle and other-craft cockpits, the person on
// foot and the fleet-command view of the tactical screen.
#include "commands/hud_layout.h"

#include "world/fleet_records.h"

#include <vector>

namespace {

using Table = std::vector<HudHotSpot>;

// Condition bits the rows carry.
constexpr std::uint32_t kInfoPanel = 0x8, kRadarPanel = 0x10, kDisplayPanel = 0x20, kCheat = 0x40;
// Each condition is a bit of its own, so a row can combine several with OR. The low bits name the
// HUD groups that the hover code pops out.
constexpr std::uint32_t kShieldMax = 0x200, kCloak = 0x800, kFireControl = 0x1000, kGuns = 0x2000;
constexpr std::uint32_t kPta = 0x4000, kMissiles = 0x8000, kFlown = 0x2000000, kMines = 0x4000000;
constexpr std::uint32_t kCargo = 0x8000000;
constexpr std::uint32_t kFighterBays = 0x200000, kShuttleBays = 0x400000, kVehicleBays = 0x800000;
// Combines bits 0x1, 0x80 and 0x400. The right-column bit is already in it, so adding
// HOT_SPOT_RIGHT_COLUMN again changes nothing.
constexpr std::uint32_t kFleet = 0x481; // right column, commander career, capital ship in use

void row(Table& t, int type, int code, int x0, int y0, int x1, int height, std::uint32_t conditions,
         const char* tooltip)
{
    // The values follow the member order of HudHotSpot. x1 is a right edge while the vertical size
    // is a height, so the bottom is y0 + height. Tooltips are string literals or null, so the text
    // outlives the tables.
    t.push_back(HudHotSpot{type, code, x0, y0, x1, height, conditions, tooltip});
}

// The gauge labels of the left column (x 1..55, 12 high) and the buttons of the right one (x 584..639).
void gauge(Table& t, int code, int y0, const char* tooltip, std::uint32_t conditions = 0)
{
    // The column bit is added here, so callers pass only the extra conditions of their gauge.
    row(t, HOT_SPOT_BUTTON, code, 1, y0, 55, 12, HOT_SPOT_LEFT_COLUMN | conditions, tooltip);
}
void button(Table& t, int code, int y0, const char* tooltip, std::uint32_t conditions = 0)
{
    row(t, HOT_SPOT_BUTTON, code, 584, y0, 639, 12, HOT_SPOT_RIGHT_COLUMN | conditions, tooltip);
}
// The centre row under the view; the HUD moves these onto its status icons each frame.
void centre(Table& t, int code, int x0, int x1, const char* tooltip, std::uint32_t conditions = 0)
{
    // All of these share y 326 and differ only in x, which is just the starting place.
    row(t, HOT_SPOT_BUTTON, code, x0, 326, x1, 11, HOT_SPOT_CENTRE_ROW | conditions, tooltip);
}
void disruptor(Table& t, std::uint32_t conditions = 0)
{
    centre(t, 47, 348, 370, " Electromagnetic Disruptor ", conditions);
}
void tractor(Table& t)
{
    centre(t, 48, 376, 399, " Tractor Beam ");
}
void autopilot(Table& t, std::uint32_t conditions = 0)
{
    centre(t, 50, 403, 426, " AutoPilot ", conditions);
}
void commlink(Table& t)
{
    // A strip across the full width at the top of the screen, with no condition bits.
    row(t, HOT_SPOT_BUTTON, 150, 0, 0, 639, 12, 0, " Commlink ");
}

// Page buttons beside the three bottom panels, typed 14..29 by code.
int page_type(int code)
{
    // Codes 158..161 give types 14..17, 162..165 give 18..21 and 166..173 give 22..29. The hover
    // code chooses the page from the type, so code 168 must stay type 24, the one that needs a
    // dynamic target.
    return code <= 161 ? 14 + code - 158 : code <= 165 ? 18 + code - 162 : 22 + code - 166;
}
// Passing false leaves out code 158, the space targets; the other buttons keep their places.
void radar_pages(Table& t, bool space)
{
    struct Page {
        int code, y;
        const char* tooltip;
    };
    static const Page pages[] = {{158, 352, " Space Targets "},
                                 {159, 364, " Air Targets "},
                                 {160, 378, " Ground Targets "},
                                 {161, 392, " Support Unit Locator "}};
    for (const Page& p : pages)
        if (space || p.code != 158) row(t, page_type(p.code), p.code, 201, p.y, 219, 11, kRadarPanel, p.tooltip);
}
void nav_page(Table& t, int code, std::uint32_t conditions = 0)
{
    // Indexed by code - 162, so the code must lie in 162..165. The heights are not in code order:
    // 165 sits at y 447, above 164 at y 461.
    static const int ys[] = {419, 433, 461, 447}; // 162..165
    static const char* const tips[] = {" Region Map ", " Waypoint Tracking System ", " Probe Link System ",
                                       " Navigation Information Relay "};
    row(t, page_type(code), code, 197, ys[code - 162], 215, 11, kInfoPanel | conditions, tips[code - 162]);
}
const char* const display_tips[8] = {" System Status Relay ",  " Video Link ",          " Stores Manifest Display ",
                                     " Power System Status ",  " Crew Status Display ", " Support Ship Status ",
                                     " ACM Status ",           " Radar Target Mask "};
// Row heights from top to bottom. In the full set row i belongs to code 166 + i, matching the
// tooltips above.
const int display_ys[8] = {354, 367, 381, 396, 410, 423, 436, 451};
// The five display pages of the smaller craft, in the rows from y 367.
void small_display_pages(Table& t)
{
    // The position comes from the loop and the tooltip from the code. Code 172 is the fourth
    // entry, so it stands at y 410 but keeps tooltip 6, " ACM Status ".
    const int codes[5] = {166, 167, 168, 172, 173};
    for (int i = 0; i < 5; ++i)
        row(t, page_type(codes[i]), codes[i], 423, display_ys[i + 1], 441, 11, kDisplayPanel,
            display_tips[codes[i] - 166]);
}
void panels(Table& t)
{
    // The gaps between the three panels, x 197..220 and 419..442, hold the page buttons. All three
    // end at y 479.
    row(t, HOT_SPOT_INFO_PANEL, 100, 0, 344, 197, 135, 0, " Navigation Interface Display ");
    row(t, HOT_SPOT_RADAR_PANEL, 101, 220, 344, 419, 135, 0, " Tactical Radar Scanner ");
    row(t, HOT_SPOT_DISPLAY_PANEL, 102, 442, 344, 639, 135, 0, " Visual Data Display ");
}
// Ten weapon (or mine) slots from x 62, 12 apart.
void slot_row(Table& t, int type, int first_code, int y, int height = 9)
{
    // The last slot starts at 62 + 108 = 170 and ends at 177. The tooltip is null because the
    // hover code builds the hint from the loadout.
    for (int k = 0; k < 10; ++k) row(t, type, first_code + k, 62 + 12 * k, y, 62 + 12 * k + 7, height, 0, nullptr);
}
// Bay squares from x 572 leftwards, 10 apart.
void bay_row(Table& t, int type, int first_code, int count, int y, int width, int height, std::uint32_t conditions)
{
    // Codes rise as x falls: the sixteenth square starts at 572 - 150 = 422. The hint depends on
    // the craft in the bay, so the rows carry no tooltip.
    for (int k = 0; k < count; ++k)
        row(t, type, first_code + k, 572 - 10 * k, y, 572 - 10 * k + width, height, conditions, nullptr);
}
void end(Table& t)
{
    // Readers walk a table until they meet this type and have no other length to go by, so it must
    // be the last row of every layout.
    row(t, HOT_SPOT_END, 0, 0, 0, 0, 0, 0, nullptr);
}

Table command_layout()
{
    Table t;
    gauge(t, 39, 112, " Nuclear Reactor Output Level ");
    gauge(t, 40, 130, " Solar Reactor Output Level ");
    gauge(t, 41, 148, " Shield Level ");
    gauge(t, 42, 166, " Armor Level ");
    gauge(t, 43, 184, " Hull Level ");
    gauge(t, 103, 202, " Cloaking System Radiation Level ", kCloak);
    gauge(t, 44, 220, " HyperDrive System Recharge timer ");
    gauge(t, 45, 238, " Main Gun Charge Level ", kGuns);
    gauge(t, 46, 256, " PTA Charge Level ", kPta);
    gauge(t, 155, 274, " Mine Control ", kMines);
    gauge(t, 154, 292, " Missile Control ", kMissiles);
    gauge(t, 157, 310, " Hyperion Subspace Device ");
    // One large area from y 170 to 311 that overlaps most of the gauges above it. Hovering it
    // brings out the left column without filling the rectangle.
    row(t, HOT_SPOT_BUTTON, 34, 1, 170, 30, 141, HOT_SPOT_LEFT_COLUMN, nullptr);
    button(t, 51, 310, " Craft Status/Control ");
    button(t, 35, 292, " Fighter Control ", kFighterBays);
    button(t, 36, 274, " Shuttle Control ", kShuttleBays);
    button(t, 174, 256, " Diagnostics Menu ", kCheat);
    disruptor(t, kFireControl);
    tractor(t);
    autopilot(t);
    // Three rows of ten give codes 110..119, 120..129 and, for mines, 130..139. The hover code
    // reads these as loadout slots 0..29 in that order.
    slot_row(t, HOT_SPOT_WEAPON_SLOT, 110, 290);
    slot_row(t, HOT_SPOT_WEAPON_SLOT, 120, 299);
    slot_row(t, HOT_SPOT_MINE_SLOT, 130, 277);
    // Codes 52..67 and 68..83 line up with fleet records 1..16 and 17..32. This layout has no
    // vehicle squares.
    bay_row(t, HOT_SPOT_FIGHTER_SLOT, 52, 16, 295, 8, 8, 0);
    bay_row(t, HOT_SPOT_SHUTTLE_SLOT, 68, 16, 276, 8, 8, 0);
    commlink(t);
    radar_pages(t, true);
    // The only cockpit with all four navigation pages; the smaller craft leave out 164.
    for (int code : {162, 163, 165, 164}) nav_page(t, code);
    for (int i = 0; i < 8; ++i)
        row(t, page_type(166 + i), 166 + i, 423, display_ys[i], 441, 11, kDisplayPanel, display_tips[i]);
    panels(t);
    end(t);
    return t;
}

Table fighter_layout()
{
    Table t;
    // The shield gauge depends on kShieldMax here, while the other layouts that have one show it
    // without a condition.
    gauge(t, 41, 220, " Shield Level ", kShieldMax);
    gauge(t, 42, 238, " Hull Armor Level ");
    gauge(t, 44, 256, " HyperDrive System Recharge timer ");
    gauge(t, 45, 274, " Main Gun Charge Level ");
    gauge(t, 154, 292, " Weapons Control ");
    gauge(t, 157, 310, " Hyperion Subspace Device ");
    button(t, 109, 310, " Craft Orders/Status ");
    button(t, 174, 292, " Diagnostics Menu ", kCheat);
    commlink(t);
    radar_pages(t, true);
    for (int code : {162, 163, 165}) nav_page(t, code);
    small_display_pages(t);
    disruptor(t);
    autopilot(t);
    panels(t);
    // One row of ten weapon slots; codes from 120 up do not occur in this layout.
    slot_row(t, HOT_SPOT_WEAPON_SLOT, 110, 295);
    end(t);
    return t;
}

Table shuttle_layout()
{
    // No weapon slots and no gun gauge. Crew, drone and craft controls take their place in the
    // right column.
    Table t;
    gauge(t, 41, 256, " Shield Level ");
    gauge(t, 42, 274, " Hull Armor Level ");
    gauge(t, 44, 292, " HyperDrive System Recharge timer ");
    gauge(t, 157, 310, " Hyperion Subspace Device ");
    button(t, 109, 310, " Craft Orders/Status ");
    button(t, 105, 292, " Other Craft Control ");
    button(t, 107, 274, " Drone Control ");
    button(t, 106, 256, " Crew Control ");
    button(t, 108, 238, " Cargo Control ", kCargo);
    button(t, 174, 220, " Diagnostics Menu ", kCheat);
    radar_pages(t, true);
    for (int code : {162, 163, 165}) nav_page(t, code);
    small_display_pages(t);
    disruptor(t);
    autopilot(t);
    tractor(t);
    panels(t);
    commlink(t);
    end(t);
    return t;
}

Table vehicle_layout()
{
    Table t;
    gauge(t, 41, 238, " Shield Level ");
    gauge(t, 42, 256, " Hull Armor Level ");
    gauge(t, 45, 274, " Main Gun Charge Level ");
    gauge(t, 154, 292, " Weapons Control ", kMissiles);
    // Rows with kFlown depend on that bit as well as on their own, as with the cargo button, which
    // needs both.
    gauge(t, 157, 310, " Hyperion Subspace Device ", kFlown);
    button(t, 109, 310, " Craft Orders/Status ", kFlown);
    button(t, 106, 292, " Crew Control ", kFlown);
    button(t, 108, 274, " Cargo Control ", kFlown | kCargo);
    button(t, 174, 256, " Diagnostics Menu ", kCheat);
    commlink(t);
    // False drops the space-target page, so the radar list starts with air targets.
    radar_pages(t, false);
    nav_page(t, 162);
    nav_page(t, 163, kFlown);
    nav_page(t, 165);
    small_display_pages(t);
    panels(t);
    disruptor(t);
    autopilot(t, kFlown);
    slot_row(t, HOT_SPOT_WEAPON_SLOT, 110, 295);
    end(t);
    return t;
}

Table on_foot_layout()
{
    // hud_layout_for_craft returns null for a person on foot, so this table is reached only by
    // asking hud_layout for its kind.
    Table t;
    button(t, 174, 310, " Diagnostics Menu ", kCheat);
    end(t);
    return t;
}

Table fleet_view_layout()
{
    Table t;
    // Only the nine buttons of the left column carry this bit; the toggle under them does not, so
    // it remains available to bring them back.
    constexpr std::uint32_t kOpen = 0x10000;
    row(t, HOT_SPOT_BUTTON, 1, 1, 466, 60, 12, 0, " Menu Toggle ");
    static const char* const column[9] = {" Toggle Tracking Video Camera ", " Toggle Grid Display ",
                                          " Toggle Display Updates ",       " Access Perscan  Computer ",
                                          " Access Commlink Computer ",     " Access Navitron Computer ",
                                          " Access Logistix Computer ",     " Access Tactical Computer ",
                                          " Leave Tacops "};
    // The buttons stack upwards from the toggle, 14 apart: code 2 is at y 452 and code 10, the
    // ninth, at y 340.
    for (int i = 0; i < 9; ++i)
        row(t, HOT_SPOT_BUTTON, 2 + i, 1, 452 - 14 * i, 60, 12, HOT_SPOT_LEFT_COLUMN | kOpen, column[i]);
    struct Button {
        int code;
        const char* tooltip;
    };
    // The button pages along the bottom bar, each page from x 64 with buttons 52 wide and 2 apart.
    const auto page = [&t](std::uint32_t condition, std::initializer_list<Button> buttons) {
        // x starts again for each page, so the pages lie on top of one another and only their
        // condition bits tell them apart. A tenth button starts at 64 + 9 * 54 = 550.
        int x = 64;
        for (const Button& b : buttons) {
            row(t, HOT_SPOT_BUTTON, b.code, x, 466, x + 52, 12, condition, b.tooltip);
            x += 54;
        }
    };
    page(0x20000, {{11, " Set Waypoints "}, {12, " Use Transporter "}, {13, " Target/Deploy OTS Weapons "}});
    // Codes are listed in display order, which is not numeric here: 19 stands before 18. Each of
    // these three pages begins with its own close code, 14, 15 or 16.
    page(0x40000, {{14, " Close "},
                   {17, " Select Craft "},
                   {19, " Crew in Craft "},
                   {18, " Select Craft Profile "},
                   {20, " Select Waypoint Number "},
                   {21, " Add Waypoint "},
                   {22, " Delete Waypoint "},
                   {23, " Set Waypoint Position "},
                   {24, " Set Waypoint Target "},
                   {25, " Select Waypoint Action "}});
    page(0x80000, {{15, " Close "},
                   {29, " Set Transporter Position "},
                   {30, " Crew in Transporter "},
                   {31, " Loaded Cargo / Max Cargo "},
                   {32, " Deploy Personnel "},
                   {33, " Evacuate Personnel "}});
    page(0x100000,
         {{16, " Close "}, {26, " Selected OTS Weapon Type "}, {27, " Set Detonation Point "}, {28, " Launch OTS Weapon "}});
    commlink(t);
    row(t, HOT_SPOT_BUTTON, 174, 584, 242, 639, 18, HOT_SPOT_RIGHT_COLUMN | kCheat, " Diagnostics Menu ");
    struct Right {
        int code;
        std::uint32_t conditions;
        const char* tooltip;
    };
    // Kept in order from top to bottom, since the position comes from the index. The craft and
    // probe buttons need kFleet, most of them with a further bit for what the ship carries.
    static const Right right[9] = {{156, 0, " Tacops Options "},
                                   {153, 0, " Zoom To "},
                                   {152, 0, " Priority Item Control "},
                                   {151, kFleet, " Fleet C&C "},
                                   {51, kFleet, " Command Craft Control "},
                                   {35, kFleet | kFighterBays, " Fighter Craft Control "},
                                   {36, kFleet | kShuttleBays, " Shuttle Craft Control "},
                                   {37, kFleet | kVehicleBays, " Other Craft Control "},
                                   {38, kFleet | 0x1000000, " Probe Control "}};
    for (int i = 0; i < 9; ++i)
        row(t, HOT_SPOT_BUTTON, right[i].code, 584, 256 + 14 * i, 639, 12, HOT_SPOT_RIGHT_COLUMN | right[i].conditions,
            right[i].tooltip);
    // The four rows of squares stand level with their buttons: fighters at y 328 beside the button
    // at 326, then 342, 356 and 370 beside 340, 354 and 368. Codes 84..99 reach the vehicle
    // records and 140..149 the probe slots.
    bay_row(t, HOT_SPOT_FIGHTER_SLOT, 52, 16, 328, 9, 9, kFleet);
    bay_row(t, HOT_SPOT_SHUTTLE_SLOT, 68, 16, 342, 9, 9, kFleet);
    bay_row(t, HOT_SPOT_VEHICLE_SLOT, 84, 16, 356, 9, 9, kFleet);
    bay_row(t, HOT_SPOT_PROBE_SLOT, 140, 10, 370, 9, 9, kFleet);
    row(t, HOT_SPOT_BUTTON, 157, 500, 439, 639, 11, 0, " Hyperion Subspace Device ");
    end(t);
    return t;
}

Table& layout(int kind)
{
    // Built on the first call and kept for the whole run. The order must match the HUD_LAYOUT_
    // numbers used as index. The rows are shared and writable, so a position changed by the HUD
    // stays changed, and as no rows are added later, pointers into a table remain valid.
    static Table tables[HUD_LAYOUT_COUNT] = {command_layout(),  fighter_layout(),  shuttle_layout(),
                                             vehicle_layout(),  on_foot_layout(),  fleet_view_layout()};
    return tables[kind];
}

} // namespace

HudHotSpot* hud_layout(int kind)
{
    // An unknown kind gives null, not an empty table, so callers must test the result before
    // walking it.
    if (kind < 0 || kind >= HUD_LAYOUT_COUNT) return nullptr;
    return layout(kind).data();
}

int hud_layout_rows(const HudHotSpot* table)
{
    // The end row is not counted, and a null table has 0 rows.
    int n = 0;
    if (table)
        while (table[n].type != HOT_SPOT_END) ++n;
    return n;
}

HudHotSpot* hud_layout_for_craft()
{
    const ShipRecord* player = player_object;
    // On foot and without a player there is no layout. The capital ship, fighter and shuttle flags
    // are tried in that order, and a craft with none of them is treated as a vehicle.
    if (!player || player->on_foot) return nullptr;
    if (player->is_capital_ship) return hud_layout(HUD_LAYOUT_COMMAND);
    if (player->is_fighter) return hud_layout(HUD_LAYOUT_FIGHTER);
    if (player->is_shuttle) return hud_layout(HUD_LAYOUT_SHUTTLE);
    return hud_layout(HUD_LAYOUT_VEHICLE);
}

HudHotSpot* hud_hot_spot_by_code(int code)
{
    // Looks only in the layout of the craft the player is in, so codes that exist just in the
    // fleet view are not found. The first row with the code wins, and the result points into the
    // shared table, so writing through it moves the real hot spot.
    HudHotSpot* spot = hud_layout_for_craft();
    if (!spot) return nullptr;
    for (; spot->type != HOT_SPOT_END; ++spot)
        if (spot->code == code) return spot;
    return nullptr;
}
