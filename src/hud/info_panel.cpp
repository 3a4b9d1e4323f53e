// The information panel: its frame, the jump route with its route cache, the waypoint list, the
// location page and the probe page. The map page lives in hud/map_page.cpp.
#include "hud/info_panel.h"

#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_calendar.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/craft_weapons.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/routes.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "flight/orders.h"
#include "hud/camera.h"
#include "hud/contact_markers.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/map_page.h"
#include "hud/panel_text.h"
#include "hud/screen_batchers.h"
#include "hud/screen_projection.h"
#include "hud/weather.h"
#include "terrain/mission_zones.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/waypoints.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

// Draws the information panel and keeps the route cache behind its jump-route page.
// draw_info_panel sets the clip window, shades the rectangle, checks power and hands a shrunk
// rectangle to the page that info_page selects. The jump-route page refills the cache when it
// finds it stale; hud_route_sync and route_contains_current_region merely read it, so without a
// cached route the first does nothing and the second answers false. The globals here and the
// copies in the capital ship's record are set and cleared together, because the staleness test
// compares the two origins.
DynamicObject* hud_route_owner = nullptr;
int hud_route_origin = -1;
int hud_route_destination = -1;

namespace {

constexpr int kPlaceTop = 0;
constexpr int kPlaceRight = 4;
constexpr int kPlaceHCentre = 8;
constexpr int kPlaceBottomCentre = 10;

// Design units are 640 across: on a screen 1280 pixels wide, w(60) gives 120.
int w(int n)
{
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_width), 640.0f);
}
// Design units are 480 down, scaled independently of the width: on a screen 960 pixels high, a
// 12-unit text row becomes 24 pixels.
int h(int n)
{
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_height), 480.0f);
}

ShipRecord& capital_ship()
{
    // This is a reference into the fleet table, so writes reach the record itself and its address
    // can be compared in route_contains_current_region.
    return fleet_records[FLEET_CAPITAL_SHIP];
}

const char* text_or_empty(const char* text)
{
    // A null passed to %s or to a std::string constructor is undefined behaviour, so texts that
    // may be null go through here first.
    return text ? text : "";
}

std::string upper(std::string text)
{
    // toupper is undefined for negative values other than EOF, hence the cast of a possibly signed
    // char before the call.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The steps of the cached route (0 without one).
int cached_step_count()
{
    return hud_cached_route ? route_count_steps(hud_cached_route) : 0;
}

// The index of the first cached step that leaves the region, -1 when none does.
int first_step_from(const Region* region)
{
    if (!region) return -1;
    const int count = cached_step_count();
    // The lowest index wins if two steps leave the same region. A region that is merely the last
    // step's to_region does not match, so standing at the destination gives -1.
    for (int i = 0; i < count; ++i)
        if (hud_cached_route->steps[i].from_region == region->index) return i;
    return -1;
}

// The name of the last weather condition whose level is at most the value; null when none is.
const char* weather_name_at(int value)
{
    const char* name = nullptr;
    // The scan runs on after a match, so the later entry wins. In a table with levels 0, 3 and 7,
    // a value of 5 yields the entry at 3, which is the nearest one below as long as the levels
    // ascend.
    for (const WeatherCondition& c : weather_conditions)
        if (c.level <= value) name = c.name;
    return name;
}

} // namespace

void hud_route_clear()
{
    // One reference is the cache's; another holder of the same route keeps its own.
    if (hud_cached_route) route_release(hud_cached_route);
    // Nulling the pointer right after the release keeps a second call from giving back the same
    // reference twice.
    hud_cached_route = nullptr;
    hud_route_owner = nullptr;
    hud_route_origin = -1;
    hud_route_destination = -1;
    // The record's copies go with the cache. The shown step in info_list_index[1] is left alone
    // here; the route page resets it when it rebuilds.
    capital_ship().route_origin = -1;
    capital_ship().route_step_count = 0;
}

void hud_route_reset()
{
    hud_route_clear();
}

void hud_route_sync()
{
    if (!hud_cached_route) return;
    ShipRecord& ship = capital_ship();
    const int step = first_step_from(ship.region);
    // When no step leaves the current region the shown step stays as it was. The page reads this
    // byte back as signed, so indexes up to 127 return unchanged.
    if (step >= 0) ship.info_list_index[1] = static_cast<std::uint8_t>(step);
}

bool route_contains_current_region(const ShipRecord* record)
{
    // The test is by address: another craft's record gives false even when it is in a region on
    // the route.
    if (record != &capital_ship()) return false;
    return first_step_from(record->region) >= 0;
}

void cancel_destination()
{
    // The navigation point is cleared before the destination test, so it goes even when no
    // destination was set.
    if (gamer) gamer->clear_nav_point();
    ShipRecord* p = player_object;
    if (!p || p->destination_region < 0) return;
    // Clearing the steering target also clears the route step: compare both with the step as it was.
    if (WorldObject* step = p->route_step) {
        // A target that is not the route step was chosen independently of the route, and it
        // survives the cancel.
        if (object_target(p) == step) object_set_target(p, nullptr);
        if (p->hud_target == step) p->hud_target = nullptr;
    }
    p->info_page = 0;
    // Clears the two lowest bits and keeps the rest: 0x07 becomes 0x04.
    p->autopilot_flags = static_cast<std::uint8_t>(p->autopilot_flags & ~3u);
    p->route_step = nullptr;
    // A negative region means no destination. If the player flies the capital ship, the route page
    // then falls back to the waypoint list; the cached route is not released here.
    p->destination_region = -1;
}

void hud_refresh_designation_list()
{
    if (player_object && player_object->is_command_craft) hud_route_clear();
}

void draw_waypoint_list(int x0, int x1, int y0, int y1)
{
    ShipRecord* player = player_object;
    if (!player) return;
    WaypointList* list = waypoint_list_of_object(player);
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    if (!list) {
        // The two message lines sit one pixel above and one below the middle, placed by their
        // bottom and top edges.
        draw_text(message_text("HUD_NO_WAY1"), cx, cy - 1, kPlaceBottomCentre, 1, 4, false);
        draw_text(message_text("HUD_NO_WAY2"), cx, cy + 1, kPlaceHCentre, 1, 4, false);
        return;
    }
    // The list the page shows is the one the craft follows (a crew group's for a person in one).
    const int index = waypoint_list_index(list);
    // Centres a block of ten rows vertically; y then walks down row by row and ends below the
    // list, where the ETA goes.
    const int lh = h(12);
    int y = (y0 + y1 - 10 * lh) / 2;
    const int x = x0 + 2;
    int eta = 0;
    // The boxed row is the one after current, so a list whose current is -1 marks its first row.
    const int next = list->current + 1;
    const double speed = player->velocity.Length();
    for (int i = 0; i < WAYPOINTS_PER_LIST; ++i) {
        const int action = list->actions[i];
        const int colour = action == WAYPOINT_EMPTY ? 96 : 10;
        char text[96];
        std::snprintf(text, sizeof text, "%d: %s", i + 1, text_or_empty(waypoint_action_name(index, i)));
        if (i == next) draw_box(x0, y, x1, y + lh, 10, true);
        draw_text(text, x, y, kPlaceTop, 0, colour, false);
        if (action != WAYPOINT_EMPTY) {
            Region* region = waypoint_region(index, i);
            std::string value;
            // A distance is worked out when the waypoint shares the player's region; a waypoint
            // elsewhere shows its region's name, and one without a region shows nothing.
            if (region == player->region) {
                const Vector3d p = waypoint_position(index, player, i);
                const Vector3d offset = p.Minus(player->position);
                const double d = offset.Length();
                value = format_named_value("R:", d);
                if (i == next) {
                    // current may be -1 here, and the guard keeps that from indexing kinds before
                    // its start.
                    const int kind = list->current >= 0 && list->kinds[list->current] == WAYPOINT_TARGET ? MARKER_DISC
                                                                                                     : MARKER_SQUARE;
                    // The offset already starts at the player, so rotating it is enough to get the
                    // view-space point; passing the absolute position would misplace the marker.
                    draw_contact_marker(nullptr, player->position, camera_transform.RotateVector(offset), hud_colour(),
                                        kind, 0, 0, i);
                    // Below this speed no estimate is made, which also rules out a division by
                    // zero. A distance of 18000 at speed 5000 gives 3600 seconds; anything above
                    // 7200 is dropped to 0, which hides the ETA line.
                    if (speed > 1000.0) {
                        eta = truncate_to_int(1000.0L * d / speed);
                        if (eta > 7200) eta = 0;
                    }
                }
            } else if (region) {
                value = region->planet_surface ? std::string(text_or_empty(region_name(region)))
                                               : " (" + region_display_name(region->name) + ") ";
            }
            if (!value.empty()) draw_text(value.c_str(), x1 - 2, y, kPlaceRight, 0, colour, false);
        }
        y += lh;
    }
    if (eta > 0) {
        // 3725 seconds split into 1, 2 and 5 and print as 1:02:05.
        const int hours = eta / 3600, minutes = eta / 60 % 60, seconds = eta % 60;
        // During the last four seconds the text is skipped while hud_pulse is 1, so it blinks.
        if (!(hud_pulse == 1 && hours == 0 && minutes == 0 && seconds <= 4)) {
            char text[48];
            std::snprintf(text, sizeof text, "ETA: %d:%02d:%02d", hours, minutes, seconds);
            draw_text(text, x1 - 2, y, kPlaceRight, 0, 10, false);
        }
    }
}

void draw_jump_route_panel(int x0, int x1, int y0, int y1)
{
    ShipRecord& ship = capital_ship();
    const int origin = ship.region ? ship.region->index : -1;
    // The two origins are both fixed when the route is built, so a jump along the route does not
    // make them differ. What forces a new search is a missing cache, another player object,
    // another destination, or a current region that no cached step leaves.
    if (ship.destination_region >= 0 &&
        (!hud_cached_route || hud_route_owner != player_object || ship.route_origin != hud_route_origin ||
         hud_route_destination != ship.destination_region || !route_contains_current_region(&ship))) {
        // The old reference must be released before the pointer is overwritten below, or it would
        // be lost.
        hud_route_clear();
        ship.info_list_index[1] = 0;
        Region* destination = region_at(ship.destination_region);
        // If either region is missing or no route is found, the cache stays empty and the search
        // is tried again at the next draw of this page.
        Route* route = ship.region && destination ? route_find(ship.region, destination) : nullptr;
        if (route) {
            hud_cached_route = route;
            hud_route_owner = player_object;
            hud_route_origin = origin;
            hud_route_destination = ship.destination_region;
            ship.route_origin = static_cast<std::int16_t>(origin);
            ship.route_step_count = static_cast<std::uint8_t>(route_count_steps(route));
        }
    }
    const int count = cached_step_count();
    // Covers a missing destination, a failed search and a route without steps, so the step
    // indexing below has at least one element.
    if (!hud_cached_route || ship.destination_region < 0 || count == 0) {
        draw_waypoint_list(x0, x1, y0, y1);
        return;
    }
    // The shown step is a signed byte, so that stepping back from the first wraps to the last.
    int shown = static_cast<std::int8_t>(ship.info_list_index[1]);
    // With four steps, 4 wraps to 0, and a stored 255 reads as -1 and wraps to 3. The result is
    // written back so that the next step up or down starts from the one on show.
    if (shown > count - 1) shown = 0;
    if (shown < 0) shown = count - 1;
    ship.info_list_index[1] = static_cast<std::uint8_t>(shown);

    const char* label = "HUD_W_UPCOMING";
    // With the current step at 2, shown step 1 is labelled prior, 2 next and 3 upcoming.
    const int current = first_step_from(ship.region);
    if (current >= 0 && current == shown) label = "HUD_W_NEXT";
    else if (current > shown) label = "HUD_W_PRIOR";

    const int x = (x0 + x1) / 2;
    int y = y0 + h(8);
    const int lh = h(12);
    // y is captured by reference, so the order of the calls is the order of the rows.
    const auto line = [&](const std::string& text, int colour) {
        draw_text(text.c_str(), x, y, kPlaceHCentre, 1, colour, false);
        y += lh;
    };
    // region_at may find nothing; the system name then becomes an empty row, and the layout keeps
    // its three lines.
    const auto region_lines = [&](const Region* region) {
        line(text_or_empty(region ? region->system_name : nullptr), 7);
        line(region_display_name(region ? region->name : nullptr), 7);
        line("---/---", 7);
    };
    char text[128];
    std::snprintf(text, sizeof text, "%s %d %s %d", message_text("HUD_W_WAYPOINT"), shown + 1, message_text("HUD_W_OF"),
                  count);
    line(text, 15);
    std::snprintf(text, sizeof text, "%s %s:", message_text(label), message_text("HUD_W_JUMP"));
    line(text, 15);
    region_lines(region_at(hud_cached_route->steps[shown].to_region));
    line(message_text("HUD_W_DEST"), 15);
    region_lines(region_at(hud_cached_route->steps[count - 1].to_region));
}

void draw_location_panel(int x0, int, int y0, int y1)
{
    ShipRecord* player = player_object;
    if (!player) return;
    Region* region = player->region;
    const bool surface = region && region->planet_surface;
    // lx is the seam between the columns: labels end there and values begin there.
    const int lx = x0 + w(60), lh = h(12), gap = lh / 4;
    int y = (y0 + y1 - (surface ? 11 : 6) * lh) / 2;
    const auto line = [&](const char* label, const std::string& value) {
        if (label) draw_text(label, lx, y, kPlaceRight, 0, 10, false);
        draw_text(value.c_str(), lx, y, kPlaceTop, 0, 10, false);
        y += lh;
    };
    const bool narrow = screen_width < 800;
    const Vector3d& at = player->position;
    // A missing region counts as not on a surface, which is why the other branch may use region
    // without a test.
    if (!surface) {
        line(message_text("HUD_L_QUAD"), text_or_empty(region ? region->quadrant_name : nullptr));
        line(message_text("HUD_L_SECTOR"), text_or_empty(region ? region->system_name : nullptr));
        line(nullptr, text_or_empty(region ? region->location_name : nullptr));
        line(message_text("HUD_L_REGION"), region_display_name(region ? region->name : nullptr));
    } else {
        const PlanetDef* planet = terrain_engine ? terrain_engine->current_planet : nullptr;
        line("PLANET: ", region_display_name(region->name));
        line(message_text("HUD_L_REGION"), pte_region_name_at(at.x, at.y, at.z, '/', planet));
        line("MZONE: ", pte_mzone_name_at(at.x, at.y, at.z, planet));
        line("SCENE: ", pte_scene_name_at(at.x, at.y, at.z, planet));
        if (terrain_engine_running() && terrain_engine) {
            // Half the planet's width in the units of viewer_x_km, so positions count from the
            // middle of the map: a planet_size of 10 gives 1024.
            const int half = static_cast<int>(terrain_engine->planet_size * 256 * 800 * 0.0005);
            const int ns = viewer_z_km() - half, ew = viewer_x_km() - half;
            char text[32];
            // Positive values are south or east. Zero and negative ones lose their sign and read
            // north or west, so -12 prints as 12 N.
            std::snprintf(text, sizeof text, ns > 0 ? "%d S" : "%d N", ns > 0 ? ns : -ns);
            line(narrow ? "POS: " : "POSITION: ", text);
            std::snprintf(text, sizeof text, ew > 0 ? "%d E" : "%d W", ew > 0 ? ew : -ew);
            line(nullptr, text);
        } else {
            y += lh;
        }
    }
    y += lh;

    y += gap;
    char stamp[64];
    const std::string date_time = game_date_text(stamp, sizeof stamp);
    // The first ten characters are the date and the rest is the time, less one leading blank. A
    // shorter stamp leaves the time empty.
    std::string date = date_time.substr(0, 10), time = date_time.size() > 10 ? date_time.substr(10) : "";
    if (!time.empty() && time[0] == ' ') time.erase(0, 1);
    if (surface) time += " -" + local_planet_time_text(region, at.x, at.y);
    line(message_text("HUD_L_DATE"), date);
    line(message_text("HUD_L_TIME"), time);
    y += gap;
    if (!surface) return;

    // No forecast is kept: it is the chosen condition's level, due now. Before the first planet's
    // weather (level -1) the weather line stays empty and the forecast gives its fallback.
    const int level = terrain_engine ? terrain_engine->weather_level : -1;
    const char* now = level >= 0 ? weather_name_at(level) : nullptr;
    line(narrow ? "WTHER: " : "WEATHER: ", now ? upper(now) : std::string());
    // An index outside the table falls back to entry 0, so the lookup below stays within bounds.
    const int chosen = weather_condition_index >= 0 && weather_condition_index < WEATHER_CONDITION_COUNT
                           ? weather_condition_index
                           : 0;
    // The name is looked up by level, as for the current weather, so of several conditions with
    // one level the last gives its name.
    const char* forecast = level >= 0 ? weather_name_at(weather_conditions[chosen].level) : nullptr;
    std::string text = "OVERCAST 99m";
    if (forecast) text = upper(forecast) + " 0m";
    line(narrow ? "FCAST: " : "FORECAST: ", text);
}

void draw_probe_page(int x0, int x1, int y0, int)
{
    ShipRecord& ship = capital_ship();
    // The shown slot is a signed byte: stepping back from 0 wraps to 9.
    int slot = static_cast<std::int8_t>(ship.info_list_index[3]);
    if (slot > 9) slot = 0;
    if (slot < 0) slot = 9;
    ship.info_list_index[3] = static_cast<std::uint8_t>(slot);
    char title[96];
    draw_text(probe_label(title, sizeof title, slot), (x0 + x1) / 2, y0 + 1, kPlaceHCentre, 0, 15, false);

    const ProbeSlot& probe_slot = ship.probe_slots[slot];
    // Null for a slot without a probe. Rows that need the object then show dashes, while program
    // and jumps are read from the slot itself.
    DynamicObject* probe = probe_slot.probe;
    const int lh = h(12), x = x0 + 1;
    int y = y0 + 1 + lh;
    const auto line = [&](const char* key, const std::string& value) {
        const std::string text = std::string(message_text(key)) + ": " + value;
        draw_text(text.c_str(), x, y, kPlaceTop, 0, 15, false);
        y += lh;
    };
    line("HUD_P_STATUS", text_or_empty(probe_state_text(slot)));
    line("HUD_P_REGION", probe && probe->region ? region_display_name(probe->region->name) : "---");
    line("HUD_P_PLANET2", probe && probe->orbit_body ? message_text("HUD_P_PLANET1") : "---");
    std::string date = "---", time = "---";
    if (probe) {
        const std::string stamp = text_or_empty(minutes_to_date_time_text(probe_slot.launched_at));
        const std::size_t blank = stamp.find(' ');
        // Without a blank, find returns npos: substr then takes the whole stamp as the date, and
        // the time must be set empty, because npos + 1 would wrap to 0 and repeat the stamp.
        date = stamp.substr(0, blank);
        time = blank == std::string::npos ? std::string() : stamp.substr(blank + 1);
    }
    line("HUD_P_DATE", date);
    line("HUD_P_TIME", time);
    // The slot's reporting switch is its program: 0 reports (normal), 1 keeps quiet (silent).
    line("HUD_P_PROGRAM", probe_slot.busy == 0   ? message_text("HUD_P_NORMAL")
                          : probe_slot.busy == 1 ? message_text("HUD_P_SILENT")
                                                 : "---");
    WorldObject* goal = probe ? navigation_goal(probe) : nullptr;
    // A probe whose goal is itself has no target to name, so it shows dashes too.
    line("HUD_P_TARGET", goal && goal != static_cast<WorldObject*>(probe) ? object_name(goal) : "---");
    char jumps[32];
    std::snprintf(jumps, sizeof jumps, "%d/%d", probe_slot.jump_count, probe_kind_rating(&probe_slot));
    line("HUD_P_JUMPS", jumps);
}

void draw_info_panel(int x0, int x1, int y0, int y1, const Transform& camera)
{
    ShipRecord* player = player_object;
    ClipRect saved;
    // The window is saved before it is changed, and each return below must restore it, or later
    // drawing would stay clipped to this panel.
    save_clip_window(saved);
    set_clip_window(x0, y0, x1, y1);
    if (!player || !player->info_panel_on) {
        restore_clip_window(saved);
        return;
    }
    fill_rect(x0, x1, y0, y1, player->selection_class == 1 ? 0x80181864u : 0x40181864u);
    // The shade fills the full rectangle; pages and static get one that is two pixels smaller on
    // each side.
    x0 += 2;
    x1 -= 2;
    y0 += 2;
    y1 -= 2;
    // Without power the page switch is not reached, so info_page and the shown indexes keep their
    // values until power returns.
    if (!hud_panel_powered(player, 6, 5)) {
        draw_text(message_text("MALFUNCTION"), (x0 + x1) / 2, (y0 + y1) / 2, kPlaceCentred, 1, 4, false);
        restore_clip_window(saved);
        return;
    }
    if (player->is_command_craft) {
        switch (player->info_page) {
        case 1: draw_jump_route_panel(x0, x1, y0, y1); break;
        case 2: draw_location_panel(x0, x1, y0, y1); break;
        case 3: draw_probe_page(x0, x1, y0, y1); break;
        default:
            // Any value outside 1 to 3 is reset, so stepping beyond the last page comes round to
            // the map.
            player->info_page = 0;
            draw_map_page(x0, x1, y0, y1, camera);
            break;
        }
    } else {
        switch (player->info_page) {
        case 1: draw_waypoint_list(x0, x1, y0, y1); break;
        case 2: draw_location_panel(x0, x1, y0, y1); break;
        // This kind of craft has no probe page: the value is reset, and the map is drawn from the
        // next call on.
        case 3: player->info_page = 0; break;
        default:
            player->info_page = 0;
            draw_map_page(x0, x1, y0, y1, camera);
            break;
        }
    }
    // The static comes after the page so that it covers its content, and before the restore so
    // that it stays inside the panel.
    if ((player->emd_flags & 0x80) || (player->system_toggles & 0x20)) draw_static_noise(x0, y0, x1, y1);
    restore_clip_window(saved);
}
