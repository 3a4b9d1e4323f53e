// The HUD drawer: the head-up display of the cockpit views and on foot.
#include "hud/bar_gauges.h"
#include "hud/display_panel.h"
#include "terrain/pte_facade.h"
#include "hud/hud_drawer.h"
#include "hud/hud_gauges.h"

#include "commands/controls.h"
#include "commands/hud_hot_spots.h"
#include "commands/hud_layout.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/craft_readiness.h"
#include "crew/crew_messages.h"
#include "crew/craft_weapons.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/weapon_mounts.h"
#include "effects/palette.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/camera.h"
#include "hud/cockpit.h"
#include "hud/craft_states.h"
#include "hud/crew_pages.h"
#include "hud/g2d.h"
#include "hud/contact_markers.h"
#include "hud/flight_instruments.h"
#include "hud/foot_strip.h"
#include "hud/heading_instruments.h"
#include "hud/hud_panels.h"
#include "hud/radar_panel.h"
#include "hud/screen_projection.h"
#include "hud/target_locks.h"
#include "hud/view_state.h"
#include "hud/info_panel.h"
#include "onfoot/player_person.h"
#include "hud/personnel_screen.h"
#include "hud/weapon_list.h"
#include "onfoot/person_combat.h"
#include "world/awards.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>


// Builds the line in steps: the game date, then the local time in brackets when the region is a
// planet surface. On foot the line is cut at the first appearance of the INFO_LOCAL text and the
// bracket is closed again; if that text is not found, the line stays whole.
std::string hud_date_text(const ShipRecord& player)
{
    char date[128];
    std::string line = game_date_text(date, sizeof date);
    if (player.region && player.region->planet_surface)
        line += std::string(" ( ") + local_planet_time_text(player.region, player.position.x, player.position.y) + " )";
    if (player.on_foot) {
        const std::string::size_type at = line.find(message_text("INFO_LOCAL"));
        if (at != std::string::npos) line = line.substr(0, at) + " ) ";
    }
    return line;
}

namespace {


// The colours a status icon can be tinted with, as ARGB. collect_status_icons chooses among them,
// and the tab buttons use the same two values for selected and unselected.
constexpr std::uint32_t kIconOn = 0xFFFFFF3Fu;
constexpr std::uint32_t kIconGreen = 0xFF3FFF3Fu;
constexpr std::uint32_t kIconOff = 0xFF3F3FFFu;

// Both x values come before both y values. The tables below are filled by position, so an entry
// written as x0, y0, x1, y1 would compile and draw in the wrong place.
struct Rect {
    int x0, x1, y0, y1;
};

// A tab button: its page, the screen rectangle (design units) and the sheet's texels.
struct TabButton {
    int page;
    Rect screen;
    Rect texels;
};

// Listed from top to bottom of the screen, which is not page order: the first button belongs to
// page 2.
const TabButton centre_tabs[] = {
    {2, {201, 220, 351, 361}, {98, 125, 136, 148}},
    {0, {201, 220, 363, 375}, {162, 189, 136, 148}},
    {1, {201, 220, 377, 389}, {130, 157, 136, 148}},
    {3, {201, 220, 391, 403}, {194, 221, 136, 148}},
};
const TabButton left_tabs[] = {
    {0, {197, 216, 418, 430}, {226, 253, 104, 116}},
    {1, {197, 216, 432, 444}, {2, 29, 136, 148}},
    {2, {197, 216, 446, 458}, {66, 93, 136, 148}},
    {3, {197, 216, 460, 472}, {34, 61, 136, 148}},
};
// Entry i must stay the entry for page i, because draw_tab_buttons also indexes this table by page
// to find the texels for the other craft kinds.
const TabButton right_tabs[] = {
    {0, {423, 442, 352, 364}, {162, 189, 168, 180}}, {1, {423, 442, 366, 378}, {226, 253, 136, 148}},
    {2, {423, 442, 380, 392}, {130, 157, 168, 180}}, {3, {423, 442, 394, 406}, {34, 61, 116, 128}},
    {4, {423, 442, 408, 420}, {34, 61, 168, 180}},   {5, {423, 442, 422, 434}, {66, 93, 168, 180}},
    {6, {423, 442, 436, 448}, {98, 125, 117, 128}},  {7, {423, 442, 450, 464}, {98, 125, 168, 180}},
};
// Other craft kinds show pages 0, 1, 2, 6 and 7 of the right panel in these rows.
const int right_other_pages[] = {0, 1, 2, 6, 7};
// Row i belongs to right_other_pages[i], so the two arrays must keep the same length and order.
// The rows close the gaps that the missing pages would leave.
const Rect right_other_rows[] = {
    {423, 442, 366, 378}, {423, 442, 380, 392}, {423, 442, 394, 406}, {423, 442, 408, 420}, {423, 442, 422, 434},
};

// The sheet's texels of the status icons 0..6.
const Rect status_icon_texels[7] = {
    {160, 192, 72, 84}, {128, 160, 72, 84}, {32, 64, 104, 116},  {224, 256, 72, 84},
    {192, 224, 72, 84}, {64, 96, 104, 116}, {96, 128, 104, 116},
};

void draw_tab(SpriteBatcher& sprites, Bitmap* icons, const Rect& screen, const Rect& texels, bool selected)
{
    // The sprite call takes top and bottom before left and right, for the screen and the texels
    // alike, hence the order of the arguments.
    g2d_draw_sprite(sprites, design_y(screen.y0), design_y(screen.y1), design_x(screen.x0), design_x(screen.x1), icons,
                    texels.y0, texels.y1, texels.x0, texels.x1, 3, selected ? 0xFFFFFF3Fu : 0xFF3F3FFFu);
}

void draw_tab_buttons(ShipRecord* player, SpriteBatcher& sprites, Bitmap* icons)
{
    // A page that the craft does not have gets no button: centre page 2 is left out for other
    // craft, and left page 3 needs a command craft. Hidden panels get no buttons at all.
    if (player->centre_panel_shown)
        for (const TabButton& t : centre_tabs)
            if (t.page != 2 || !player->is_other_craft)
                draw_tab(sprites, icons, t.screen, t.texels, player->centre_page == t.page);
    if (player->left_panel_shown)
        for (const TabButton& t : left_tabs)
            if (t.page != 3 || player->is_command_craft)
                draw_tab(sprites, icons, t.screen, t.texels, player->left_page == t.page);
    if (!player->right_panel_shown) return;
    if (player->is_command_craft) {
        for (const TabButton& t : right_tabs)
            draw_tab(sprites, icons, t.screen, t.texels, player->right_page == t.page);
        return;
    }
    // The place comes from the row and the picture from the page: i = 3 draws the button of page 6
    // at 408 to 420, where a command craft has page 4.
    for (int i = 0; i < 5; ++i) {
        const int page = right_other_pages[i];
        draw_tab(sprites, icons, right_other_rows[i], right_tabs[page].texels, player->right_page == page);
    }
}

bool group_visible(const ShipRecord* player, int bit)
{
    // A group is shown when its bit is set in the player's own choice or in the groups revealed
    // for the moment.
    return ((player->hud_groups | hud_groups_revealed) & bit) != 0;
}

bool window_group_visible(const ShipRecord* player)
{
    // Bit 4 works the other way round from the bits given to group_visible: set in hud_groups it
    // hides the window, and a reveal overrides that. With hud_groups 0 the window is shown.
    return (player->hud_groups & 4) == 0 || (hud_groups_revealed & 4) != 0;
}

bool flown_craft(const ShipRecord* player)
{
    // An object without a definition counts as not flown, so callers need no null check of their
    // own.
    return player->definition && (player->definition->flags & 0x20) != 0;
}

// The view-space point of a world point (Part of the camera's conventions: relative to the render origin).
Vector3d to_view(const Vector3d& world, const Transform& camera)
{
    // The world point is first made relative to the render origin, then rotated, and the camera's
    // translation is added last, so that translation is in view axes. Changing the order would
    // shift the sights.
    return camera.RotateVector(world.Minus(render_origin)).Plus(camera.translation);
}

void draw_gun_sights(ShipRecord* player, const Transform& camera, int colour)
{
    if (!(player->is_other_craft || player->is_fighter)) return;
    // This check must come before the mount is addressed, since the group and index go straight
    // into the array below.
    if (!weapon_mount_exists(player, player->mount_group, player->mount_index)) return;
    // The mounts lie in one flat array with four to a group, so group 2, index 1 is entry 9.
    WeaponMount& mount = player->mounts[player->mount_group * 4 + player->mount_index];
    PrimitiveBatcher batcher;
    // The HUD colour is used while weapon_boost_cost answers non-zero, and palette colour 4
    // otherwise.
    batcher.SetColor(Colour::FromPalette(weapon_boost_cost(player) != 0 ? colour : 4));
    for (int k = 0; k < 4; ++k) {
        Vector3d position, point;
        if (!mount_tag_vectors(&mount, position, point, k)) continue;
        // Each pair of tags gives a point and a direction in the craft's own axes. The sight is
        // set 10000 units out along that line, then turned and moved into the world with the
        // craft.
        const Vector3d aim = position.Plus(point.Minus(position).Normalized().Times(10000.0f));
        const Vector3d world = player->orientation.RotateVector(aim).Plus(player->position);
        const Vector3d view = to_view(world, camera);
        // The ratio of the half height to the half width, carried as a number scaled by 65536,
        // brings the sideways offset into the same measure as the depth. At 320 by 240 it is
        // 49152, so x = 100 counts as 75 and needs a depth above 75.
        const double side = std::abs(view.x) * muldiv_saturating(1 << 16, screen_half_height, screen_half_width) /
                            65536.0;
        // Points behind the eye or almost level with it are dropped before the projection; the
        // tiny limit is 2^-21.
        if (view.z > 4.76837158203125e-07 && side < view.z) {
            int sx = screen_width / 2, sy = screen_height / 2;
            if (project_to_screen(view, sx, sy)) draw_gun_sight(batcher, sx, sy, 12);
        }
    }
}

// The instruments of the HUD window (step 7 of the drawer).
void draw_window_instruments(ShipRecord* player, const Transform& camera, int colour)
{
    const bool on_foot = player->on_foot != 0;
    if (!on_foot) {
        if (flown_craft(player) && !player->is_other_craft) {
            if (Bitmap* frame = bitmap_load("hud256.bmp", kBitmapKindBmp, 1555, 1)) {
                const PaletteEntry& e = current_palette[colour & 0xff];
                // Each palette component is tripled, so 63 becomes 189, and masked so that it
                // stays within its own byte. The top byte 0x80 makes the frame half transparent.
                const std::uint32_t tint = 0x80000000u | std::uint32_t(3 * e.r & 0xff) << 16 |
                                           std::uint32_t(3 * e.g & 0xff) << 8 | std::uint32_t(3 * e.b & 0xff);
                const int cx = (hud_window[0] + hud_window[2]) / 2, cy = (hud_window[1] + hud_window[3]) / 2;
                // design_x is used for the height as well as the width, so the frame keeps its
                // shape of 280 by 220 when the screen is not 4:3.
                draw_bitmap(cy - design_x(110), cy + design_x(110), cx - design_x(140), cx + design_x(140), frame, 1,
                            tint);
            }
        }
        // The last argument asks for the compact tape, and the view heading is given instead of
        // the hull's.
        draw_waypoint_markers(screen_width / 2, design_y(123), design_x(100), player->view_heading_angle, 1);
        draw_target_pointer(design_y(148), camera, hud_window[0] + design_x(10), design_y(128),
                            hud_window[2] - design_x(10), design_y(311));
        if (flown_craft(player)) {
            draw_pitch_ladder(design_x(241), design_x(402), design_y(140), design_y(317));
            if (player->is_fighter || player->is_shuttle || player->is_capital_ship)
                draw_altitude_scale(design_x(440), design_y(218), design_y(80), 1);
            draw_speed_scale(design_x(200), design_y(219), design_y(80), 0);
        }
        if (player->weapons_armed) draw_lock_reticles(screen_width / 2, view_centre_y, 40);
        draw_launch_envelope(design_x(190), design_y(140), design_y(12), design_y(6));
    } else {
        // On the ground height and speed are left out. In the air the two scales stand at the far
        // edges of the screen, well outside the place they have in a craft.
        if (!player->on_ground) {
            draw_altitude_scale(design_x(605), design_y(240), design_y(80), 0);
            draw_speed_scale(design_x(35), design_y(240), design_y(80), 1);
        }
        draw_compass_rose(design_x(560), design_y(90), design_x(50), design_y(50), player->view_heading_angle,
                          0x80FFC000u);
    }
    draw_target_info();
    if (on_foot) {
        if (player_turns_by_mouse()) draw_turn_indicator();
        else draw_tdu_countdown();
        // What follows is for craft alone: missile lock, warnings, target range and gun sights.
        return;
    }
    if (launchers_available(player)) draw_missile_lock_panel(design_x(180), 315, 460, 315, 460, 300);
    if (fatal_weapon_warning()) draw_text("FATAL", design_x(180), design_y(255), kTextBottom, 0, colour, false);
    draw_target_range_text(player->hud_target, design_x(460), design_y(135), kTextBottom | kTextRight, design_x(460),
                           design_y(150), kTextBottom | kTextRight, colour);
    // Leaving out the text in one phase of `blink` makes it flash. The region is tested first
    // because its index is read in the next line.
    if (!blink && player->region) {
        if (region_in_patrol_zone(player->region->index, &fleet_records[0])) draw_text("PZ", design_x(460), design_y(255), kTextBottom | kTextRight, 0, 95, false);
    }
    draw_gun_sights(player, camera, colour);
}

void draw_date_line(ShipRecord* player, int colour)
{
    const std::string line = hud_date_text(*player);
    if (player->on_foot)
        draw_text(line.c_str(), screen_width / 2, design_y(415), kTextHCentre, 0, 95, false);
    else
        draw_text(line.c_str(), 1, design_y(330), kTextVCentre, 0, colour, false);
}

void draw_status_icons(SpriteBatcher& sprites, Bitmap* icons)
{
    const std::vector<StatusIcon> list = collect_status_icons();
    // The row is centred, so its left end depends on how many icons are shown and has to be worked
    // out before the first is drawn.
    const int first = status_icons_first_left(static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int left = first + 28 * static_cast<int>(i);
        const Rect& t = status_icon_texels[list[i].icon];
        // The right edge is pulled in by one screen pixel after scaling, which keeps a gap between
        // neighbours at any resolution.
        g2d_draw_sprite(sprites, design_y(326), design_y(338), design_x(left), design_x(left + 28) - 1, icons, t.y0,
                        t.y1, t.x0, t.x1, 3, list[i].colour);
        // Icons 2, 5 and 6 can be pointed at and map to hot spots 47, 48 and 50; 0 stands for an
        // icon without one.
        const int element = list[i].icon == 2 ? 47 : list[i].icon == 5 ? 48 : list[i].icon == 6 ? 50 : 0;
        if (element == 0) continue;
        if (HudHotSpot* entry = hud_hot_spot_by_code(element)) {
            // The hot spot is moved along with its icon, since icons come and go and shift the
            // row. It is stored in layout units, not screen pixels, with a one-unit margin at the
            // left and top.
            entry->x0 = left - 1;
            entry->x1 = left + 28;
            entry->y0 = 325;
            entry->height = 13;
        }
    }
}

// One row of bay squares, right to left from x 572.
void bay_square_row(int y, int count, int first_record)
{
    // At most 15 squares are drawn. They are 8 units wide and 10 apart, so the last one starts at
    // 572 - 140 = 432. The printed number starts at 1, while the record is first_record + k.
    for (int k = 0; k < count && k < 15; ++k) {
        const int x = 572 - 10 * k;
        fill_rect_clipped(design_x(x), design_y(y), design_x(x + 8), design_y(y + 8),
                          Colour::FromPalette(system_state_colour(first_record + k), 192), false);
        char text[8];
        std::snprintf(text, sizeof text, "%d", k + 1);
        draw_text(text, design_x(x + 4), design_y(y + 4) + 1, kTextHCentre | kTextVCentre, 2, 0, false);
    }
}

void draw_bay_squares(ShipRecord* player)
{
    // The rows belong to fleet record 0 alone; for another player object nothing is drawn and the
    // batching state is left as it was.
    if (player != &fleet_records[0]) return;
    const AssetClass* craft_class = player_asset_record();
    // The squares and their numbers are drawn outside the flat batch, so it is closed first and
    // opened again afterwards. draw_hud closes it for good near its end.
    g2d_end_flat();
    // One row starts at record 17 and the other at record 1. With the limit of 15 squares the
    // second ends at record 15, so the two never show the same record. A missing asset record
    // counts as no bays.
    if (player->hud_lists & 2) bay_square_row(276, craft_class ? asset_sc_count(craft_class) : 0, 17);
    if (player->hud_lists & 1) bay_square_row(294, craft_class ? asset_fc_count(craft_class) : 0, 1);
    g2d_begin_flat();
}

} // namespace

int hud_colour()
{
    static const int table[8] = {11, 96, 99, 10, 84, 88, 91, 15};
    // The mask keeps the index within the eight entries whatever the stored choice is: 9 gives the
    // same colour as 1. Without a player the answer is 10.
    return player_object ? table[player_object->hud_colour_choice & 7] : 10;
}

int status_icons_first_left(int n)
{
    // Half of n icons of 28 units lie left of the middle at 320, and an odd count moves the start
    // by another half icon. Five icons start at 320 - 56 - 14 = 250 and end at 390; no icons give
    // 320.
    return 320 - 28 * (n / 2) - (n % 2 != 0 ? 14 : 0);
}

// Decides which icons are shown and in what state; the order of the pushes is their order from
// left to right. Icons 3 and 4 are present for any player, the others depend on the craft. Icon
// numbers index status_icon_texels, so they must stay within 0 to 6.
std::vector<StatusIcon> collect_status_icons()
{
    std::vector<StatusIcon> list;
    ShipRecord* player = player_object;
    if (!player) return list;
    const bool capital = player->is_capital_ship != 0;
    if (capital) {
        list.push_back({1, kIconGreen});
        std::uint32_t alert = kIconGreen;
        // The alert level shows only in one phase of the fast blink and green in the other, so
        // level 1 looks steady while the higher levels flash between green and their own colour.
        if (blink_fast && gamer) alert = gamer->alert_level == 1 ? kIconGreen : gamer->alert_level == 2 ? 0xFFFFFF00u
                                                                                                      : kIconOff;
        list.push_back({0, alert});
    }
    // While the EMD is active the icon alternates between on and off with `blink`; otherwise it
    // stays off.
    if (fire_control_ok(player)) list.push_back({2, player->emd_active && !blink ? kIconOn : kIconOff});
    list.push_back({3, sos_indicator() ? kIconOn : kIconOff});
    list.push_back({4, target_is_friendly_shown() ? kIconOn : kIconOff});
    if (capital || player->is_shuttle) list.push_back({5, player->towed ? kIconOn : kIconOff});
    if (flown_craft(player))
        list.push_back({6, autopilot_blink() ? (player->autopilot_state & 2 ? kIconOn : kIconGreen) : kIconOff});
    return list;
}

// Draws back to front: the panels, the markers on foot, the window instruments, gauges, icons and
// buttons, and last the portrait and messages. Several steps rely on the clip window and the flat
// batch left by the step before, so they cannot be reordered freely.
void draw_hud(const Transform& camera, Region* region)
{
    if (hud_hidden) return;
    ShipRecord* player = player_object;
    if (!player) return;
    const int colour = hud_colour();
    SpriteBatcher sprites;
    Bitmap* icons = icons_bitmap(1);
    const bool on_foot = player->on_foot != 0;
    // Clears the two low autopilot bits whenever the HUD is drawn on foot, so this drawing call
    // also changes the player's state.
    if (on_foot) player->autopilot_state &= ~3;
    if (gfx_device) {
        gfx_device->SetState(kStateAlphaBlend, 1);
        gfx_device->SetState(kStateSrcBlend, 5);
        gfx_device->SetState(kStateDestBlend, 6);
        // With depth testing and writing off, HUD parts cover the scene and each other purely in
        // the order they are drawn.
        gfx_device->SetState(kStateZEnable, 0);
        gfx_device->SetState(kStateZWrite, 0);
    }
    if (!on_foot) {
        // Left, top, right, bottom in screen pixels, worked out again in each call so that a new
        // resolution takes effect. On foot the array is left as it is, although the clipping below
        // still reads it.
        hud_window[0] = design_x(190);
        hud_window[1] = design_y(110);
        hud_window[2] = design_x(450);
        hud_window[3] = design_y(325);
    }
    reset_clip_window();
    // A naval mount clears the view: panels, window, date line, status icons and button column are
    // all left out, while the gauge column, bay squares and charge bar may still appear.
    const bool naval = naval_oc_has_mount(player);

    if (!on_foot && !naval) {
        g2d_end_flat();
        // Draws the frame of the panel that has the focus in a brighter shade. The numbers passed
        // below, 0 centre, 1 left and 2 right, must match focused_panel.
        const auto frame_colour = [&](int panel, void (*frame)(int, int, int)) {
            if (player->focused_panel == panel) frame(255, 169, 42);
            else frame(160, 106, 26);
        };
        if (player->centre_panel_shown) {
            draw_radar_panel(sprites, design_x(220), design_x(419), design_y(344), design_y(477), camera);
            frame_colour(0, draw_panel_frame_centre);
        }
        if (player->left_panel_shown) {
            draw_info_panel(design_x(2), design_x(197), design_y(344), design_y(477), camera);
            frame_colour(1, draw_panel_frame_left);
        }
        if (player->right_panel_shown) {
            draw_display_panel(design_x(442), design_x(637), design_y(344), design_y(477));
            frame_colour(2, draw_panel_frame_right);
        }
        // The panels are drawn with the flat batch closed and the tabs with it open. The tabs come
        // last and so lie over the panel frames.
        g2d_begin_flat();
        draw_tab_buttons(player, sprites, icons);
        g2d_end_flat();
    }

    reset_clip_window();
    if (on_foot && !(player->die_active && player->vision_mode == 1)) draw_tagged_markers(region, camera);

    const bool window_visible = window_group_visible(player);
    if (!naval) {
        // Called for its effect, with the answer dropped, and whether or not the window is shown.
        // Mouse flight suspends it except in the fleet command view.
        if (!(mouse_flight && view_mode != VIEW_FLEET_COMMAND)) menu_dispatch_code();
        // Keeps the instruments inside the window; the reset after them lets the gauges and the
        // date line, which lie outside it, be seen.
        set_clip_window(hud_window[0], hud_window[1], hud_window[2], hud_window[3]);
        if (window_visible) draw_window_instruments(player, camera, colour);
        reset_clip_window();
    }

    if (group_visible(player, 2)) {
        draw_gauge_column();
        if (on_foot) draw_foot_strip(sprites);
        if (!naval) {
            draw_date_line(player, colour);
            // The two slot rows have fixed heights of their own, so one keeps its place when the
            // other is absent.
            if (launchers_alt_available(player)) draw_mine_slots(50, 268, 36);
            if (launchers_available(player)) draw_launcher_slots(50, 290, 36);
        }
    }

    if (window_visible && !on_foot && !naval) draw_status_icons(sprites, icons);

    if (group_visible(player, 1)) {
        if ((player->is_capital_ship || player->is_fighter || player->is_shuttle || flown_craft(player)) && !naval)
            draw_button_column();
        draw_bay_squares(player);
    }

    if (naval && player->mount_group == 0) {
        // Turns a charge of 0 to 30000 into percent. Multiplying first keeps the precision: 15000
        // gives 50, where dividing first would give 0.
        const int charge = player->weapon_charge * 100 / 30000;
        draw_bar_gauge(screen_width / 2, screen_height / 2, screen_width / 2 + 40, 304, charge, charge, 1, 0, 0,
                       nullptr, 0);
    }

    // Sends out the text gathered so far before the portrait and the crew messages are drawn, so
    // that these come on top of it.
    if (gfx_device) gfx_device->FlushText();
    g2d_end_flat();
    reset_clip_window();
    if (on_foot) draw_crew_portrait(0, 1, 0, design_x(460), design_y(377), 64, 12, 0, 14);
    draw_crew_messages(0, screen_width - 1, 0, design_y(12));
    if (!on_foot) draw_mouse_steering();
}
