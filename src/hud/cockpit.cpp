// The cockpit layer: by the view mode the HUD, the personnel screen or the external views' captions;
// the on-foot weapon sight with its zoom and masks; the centre notice, the landing-point marker, the
// target table and the menus' frame gate.
#include "terrain/mission_zones.h"
#include "terrain/terrain_engine.h"
#include "hud/cockpit.h"

#include "audio/sound.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/recent_objects.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/integer_math.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_state_names.h"
#include "dynamics/surface_operations.h"
#include "gfx/bitmaps.h"
#include "gfx/bitmap_font.h"
#include "gfx/gfx_device.h"
#include "hud/camera.h"
#include "hud/contact_list.h"
#include "hud/contact_markers.h"
#include "hud/display_panel.h"
#include "hud/radar_panel.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/panel_text.h"
#include "hud/view_state.h"
#include "onfoot/person_actions.h"
#include "hud/info_panel.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "onfoot/fp_character.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Draws the 2D layer over a frame whose camera is already placed and converted to the
// world-to-view transform. draw_cockpit_view sets the clip window and picks the layer from
// view_mode. On foot, that path first steps the zoom and then draws the vision mask, the zoom mask
// or the plain HUD. weapon_zoom and the player's die_active link this code to the camera, which
// reads the same two values to choose the sight's direction, so a zoom changed here turns the
// camera from the next placement on. The target table and the menu gate are separate entry points
// with their own switches.
int menu_view = 0;
// Left, top, right and bottom in pixels, the last two inclusive; draw_cockpit_view rewrites them
// for the whole screen when it runs.
int hud_window[4] = {};
// Set while zooming in goes on and cleared once neither key nor wheel asks for it, so a held key
// starts its sound once.
std::uint8_t zoom_in_held = 0;
std::uint8_t zoom_out_held = 0;
// Text for the middle of the screen, null for none. The pointer is read again at each draw, so the
// text must outlive its display.
const char* centre_notice = nullptr;
std::uint8_t target_info_shown = 0;

namespace {


// Palette 0 text on a box of the HUD colour.
int boxed(int colour)
{
    // The box colour goes in the upper 16 bits and the low half stays 0 for the text: colour 15
    // gives 0xF0000.
    return colour << 16;
}

void crew_message_strip()
{
    draw_crew_messages(0, screen_width - 1, 0, design_y(12));
}

// View modes run in groups of six: front, rear, left, right, up, down. The front views give null
// and so no caption. Mode 20 breaks the pattern: it is absent here and has no turn in the camera
// either, while 30 serves as a left view.
const char* caption_key(int mode)
{
    switch (mode) {
    case 1: case 7: case 13: case 19: case 25:
        return "COCKPIT_REAR_VIEW";
    case 2: case 8: case 14: case 26: case 30:
        return "COCKPIT_LEFT_VIEW";
    case 3: case 9: case 15: case 21: case 27:
        return "COCKPIT_RIGHT_VIEW";
    case 4: case 10: case 16: case 22: case 28:
        return "COCKPIT_UP_VIEW";
    case 5: case 11: case 17: case 23: case 29:
        return "COCKPIT_DOWN_VIEW";
    default:
        return nullptr;
    }
}

// The spectator mode gives null here because draw_captions tests for it first and uses a fixed
// text.
const char* chase_caption_key(int sub_mode)
{
    switch (sub_mode) {
    case CHASE_LOCKED: return "COCKPIT_VIEW_LOCKED";
    case CHASE_FLOATING: return "COCKPIT_VIEW_FLOATING";
    case CHASE_STATIC: return "COCKPIT_VIEW_STATIC";
    case CHASE_TACTICAL: return "COCKPIT_VIEW_TACTICAL";
    case CHASE_REVERSE_TACTICAL: return "COCKPIT_VIEW_ITACTICAL";
    default: return nullptr;
    }
}

// Null for anything that is neither dynamic nor a shot, which also keeps the caller from reading a
// velocity from such an object.
const ObjectDefinition* definition_of(const WorldObject* object)
{
    if (object->IsDynamic()) return static_cast<const DynamicObject*>(object)->definition;
    if (object->IsShot()) return static_cast<const MovingObject*>(object)->head_definition;
    return nullptr;
}

// The caption lines of the external views: the view's caption, the followed object's region and its
// heading, speed and altitude.
void draw_captions()
{
    std::string caption;
    if (const char* key = caption_key(view_mode)) {
        caption = std::string(message_text(key)) + ": " + object_name(player_object);
    } else if (view_mode == VIEW_EXTERNAL) {
        if (view_sub_mode == CHASE_SPECTATOR) caption = "SPECTATOR VIEW";
        else if (const char* key = chase_caption_key(view_sub_mode)) caption = message_text(key);
        if (camera_target) {
            caption += std::string(" ") + message_text("COCKPIT_VIEW_OF") + " " + object_name(camera_target);
            if (camera_target->IsDynamic()) {
                WorldObject* goal = navigation_goal(static_cast<DynamicObject*>(camera_target));
                if (goal && goal != camera_target)
                    caption += std::string("(") + message_text("COCKPIT_VIEW_TARGET") + " " + object_name(goal) + ")";
            }
        }
    }
    // The three lines stand 12 design rows apart from 444; on a short screen the last line's cell would
    // pass the bottom edge, so the block is lifted until it ends on the screen.
    const int lift = std::max(0, design_y(468) + hud_font_descriptors[0].height - screen_height);
    // This line can stand alone: without a camera target the region and heading lines below are
    // left out. For the lift, if design row 468 falls on pixel row 468 of a 480-row screen and the
    // font is 16 high, the block moves up 4 rows.
    if (!caption.empty()) draw_text(caption.c_str(), 1, design_y(444) - lift, 0, 0, 15, false);
    WorldObject* target = camera_target;
    if (!target) return;

    char line[512];
    const Vector3d& at = target->position;
    std::snprintf(line, sizeof line, "%s:%s/%s/%s/%s", message_text("REGION"), region_name(target->region),
                  pte_region_name_at(at.x, at.y, at.z, '/', current_planet), pte_mzone_name_at(at.x, at.y, at.z, current_planet),
                  pte_scene_name_at(at.x, at.y, at.z, current_planet));
    draw_text(line, 1, design_y(456) - lift, 0, 0, 15, false);

    std::string heading(256, '\0');
    // Cuts the string back to the printed length. Without this the appended parts would follow the
    // zero padding, and c_str() would end before them.
    heading.resize(std::snprintf(heading.data(), heading.size(), "%s: %03d", message_text("HEADING"),
                                 object_heading_degrees(target)));
    const ObjectDefinition* definition = definition_of(target);
    // The speed needs a definition with this flag; the null test must come first, since static
    // objects have no definition here.
    if (definition && (definition->flags & 0x20) != 0) {
        const double speed = static_cast<const MovingObject*>(target)->velocity.Length();
        std::snprintf(line, sizeof line, " SPEED: %f MPS ", speed);
        heading += line;
    }
    if (target->region && target->region->planet_surface) {
        heading += std::string(" ") + message_text("ALTITUDE") + ": ";
        if (target->IsDynamic()) {
            std::string readout;
            format_altitude(static_cast<DynamicObject*>(target), &readout, 1, 0, 0);
            heading += readout;
        } else {
            // Metres to feet, cut toward zero: a height of 304.8 shows as 1000 MSL. Dynamic
            // objects take the format_altitude branch instead.
            std::snprintf(line, sizeof line, "%d MSL", static_cast<int>(target->position.z / 0.3048));
            heading += line;
        }
    }
    draw_text(heading.c_str(), 1, design_y(468) - lift, 0, 0, 15, false);
}

// The on-foot front view: the weapon sight's zoom, then its mask or the HUD.
void weapon_sight(Region* region, const Transform& camera)
{
    ShipRecord* player = player_object;
    if (!player || !player->fp_character) {
        draw_hud(camera, region);
        return;
    }
    // The zoom is stepped before the choice below, so the mask fits the zoom just reached. The
    // zoom-out key is passed before the zoom-in key.
    weapon_zoom_step(player, fp_current_weapon(player->fp_character), game_config.MouseWheel(), key_down(0x47),
                     key_down(0x4F));
    // The vision enhancer takes precedence over the zoom mask; its own mask shows the zoom factor
    // too. Neither mask branch draws the HUD.
    if (player->die_active) {
        draw_vision_mask();
        crew_message_strip();
    } else if (weapon_zoom != 1.0f) {
        draw_zoom_mask();
        crew_message_strip();
    } else {
        crew_message_strip();
        draw_hud(camera, region);
    }
}

// The landing point while the player lands under the autopilot: the point the landing steps steer to,
// set when the craft took the LAND state.
void landing_marker(int colour)
{
    ShipRecord* player = player_object;
    if (!player || player->action != ACTION_LAND || (player->autopilot_state & 1) == 0) return;
    // World to view space: the render origin must be subtracted first, because the translation in
    // camera_transform is relative to it.
    const Vector3d view =
        camera_transform.RotateVector(player->landing_point.Minus(render_origin)).Plus(camera_transform.translation);
    draw_contact_marker(nullptr, player->position, view, colour, MARKER_CALS);
}

// The four quarters of a mask bitmap over a square of the screen's width centred on the screen.
void draw_mask_quarters(Bitmap* mask, std::uint32_t colour)
{
    // The bitmap holds one quarter, the upper left. Giving the outer edge first and the centre
    // second makes the other three calls mirror it. The square takes its size from the width so
    // that the mask stays round: on 1024 x 768 it spans rows -128 to 896, past the top and bottom
    // edges.
    const int cx = screen_width / 2, cy = screen_height / 2, half = screen_width / 2;
    draw_bitmap(cy - half, cy, 0, cx, mask, 2, colour);
    draw_bitmap(cy - half, cy, screen_width, cx, mask, 2, colour);
    draw_bitmap(cy + half, cy, 0, cx, mask, 2, colour);
    draw_bitmap(cy + half, cy, screen_width, cx, mask, 2, colour);
}

} // namespace

// The highest zoom of a weapon item; 0 means it has no zoom of its own, which weapon_zoom_step
// tests for.
float weapon_zoom_limit(int item)
{
    switch (item) {
    case 5: case 6: case 9: case 23:
        return 4.0f;
    case 7: case 8:
        return 5.0f;
    case 12:
        return 8.0f;
    case 13: case 14:
        return 6.0f;
    default:
        return 0.0f;
    }
}

// Moves weapon_zoom by an amount proportional to the frame time, so its speed does not depend on
// the frame rate. Keys give 0.003 per millisecond, so going from 1 to 4 takes one second; the
// wheel adds to that. The two directions are tested separately, so both can act in one frame.
void weapon_zoom_step(ShipRecord* player, int item, int wheel, bool out_key, bool in_key)
{
    float limit = weapon_zoom_limit(item);
    // A weapon without zoom drops back to exactly 1.0, which ends the zoom mask. With the vision
    // enhancer on, it may zoom up to 8 instead.
    if (limit == 0.0f) {
        if (!player->die_active) {
            weapon_zoom = 1.0f;
            return;
        }
        limit = 8.0f;
    }
    const double ms = frame_ms;
    if (out_key || wheel <= -120) {
        // The held flag limits the sound to one per press, and the guard, shared by both
        // directions, spaces the sounds out. Both are set even at the end of the range, where no
        // sound plays.
        if (zoom_sound_guard == 0 && !zoom_out_held) {
            zoom_out_held = 1;
            zoom_sound_guard = 1000;
            if (weapon_zoom > 1.0f) sound_play("WEAPON_ZOOM_OUT.WAV", nullptr, player, 0.0f, 1.0f, 0.0f);
        }
        // The wheel is negative here and so enlarges the step: at 16 ms and -120 the zoom falls by
        // 0.048 + 0.192 = 0.24. The floor of exactly 1.0 matters because other code compares
        // weapon_zoom with 1.0f for equality.
        weapon_zoom = static_cast<float>(std::max(1.0, weapon_zoom - (ms * 0.003 - ms * wheel * 0.0001)));
    } else {
        zoom_out_held = 0;
    }
    if (in_key || wheel >= 120) {
        if (zoom_sound_guard == 0 && !zoom_in_held) {
            zoom_in_held = 1;
            zoom_sound_guard = 1000;
            if (weapon_zoom < limit) sound_play("WEAPON_ZOOM_IN.WAV", nullptr, player, 0.0f, 1.0f, 0.0f);
        }
        // The same step upward, held at the weapon's limit; at 16 ms a key alone adds 0.048.
        weapon_zoom =
            static_cast<float>(std::min(static_cast<double>(limit), weapon_zoom + ms * 0.003 + ms * wheel * 0.0001));
    } else {
        zoom_in_held = 0;
    }
}

// The compass heading in whole degrees, 0 to 359, from the object's forward axis. The pitch comes
// first, as the arcsine of the axis's vertical part; dividing the horizontal parts by its cosine
// leaves the sine and cosine of the heading alone.
int object_heading_degrees(const WorldObject* object)
{
    const float(&r)[3][3] = object->orientation.rotation;
    const double r0 = r[0][0], r1 = r[1][0], r2 = r[2][0];
    const auto fixed = [](double v, double one) {
        // Clamped before the cast because a sine of 1 scales to 2147483648, one past the int
        // range.
        return static_cast<std::int32_t>(std::clamp(std::trunc(v * one), -2147483647.0, 2147483647.0));
    };
    const std::int32_t a = asin_fixed(fixed(r2, 2147483648.0));
    std::int32_t c = 0, s_unused = 0;
    sin_cos_binary_angle(c, s_unused, static_cast<std::uint32_t>(a) << 16);
    // Pointing straight up or down there is no heading, and the divisions below would be by zero;
    // 0 is returned.
    if (c == 0) return 0;
    const double cosine = c / 1073741824.0;
    // The limit keeps the doubled value in the next step within 32 bits.
    const std::int32_t s = std::clamp(fixed(r1 / cosine, 1073741824.0), -0x3fffffff, 0x3fffffff);
    std::int32_t t = asin_fixed(s * 2);
    // The arcsine covers just the forward half circle, so a negative cosine mirrors the angle. For
    // 135 degrees it yields 0x2000 (45 degrees), and 0x8000 - 0x2000 = 0x6000 is 135.
    if (r0 / cosine < 0.0) t = 0x8000 - t;
    t += 91; // half a degree
    // A full turn is 65536 units, and the mask wraps a heading that rounds up past it: 359.6
    // degrees is 65463 units, 65554 with the half degree, 18 after the mask, and so 0 rather than
    // 360.
    return static_cast<int>((static_cast<std::uint32_t>(t & 0xffff) * 360u) >> 16);
}

void draw_cockpit_view(Region* region, const Transform& camera)
{
    const int colour = hud_colour();
    hud_window[0] = hud_window[1] = 0;
    hud_window[2] = screen_width - 1;
    hud_window[3] = screen_height - 1;
    // The window is set before anything is drawn, so the whole layer is clipped to this frame's
    // screen size.
    set_clip_window(hud_window[0], hud_window[1], hud_window[2], hud_window[3]);

    switch (view_mode) {
    case VIEW_COMMAND_CRAFT:
        // The personnel screen replaces the HUD in this one view; in the others its flag has no
        // effect here.
        if (personnel_screen_open) draw_personnel_screen();
        else draw_hud(camera, region);
        break;
    case VIEW_FIGHTER:
    case VIEW_SHUTTLE:
    case VIEW_OTHER_CRAFT:
        draw_hud(camera, region);
        break;
    case VIEW_ON_FOOT:
        weapon_sight(region, camera);
        break;
    // Turned cockpit views and the external views end up here, with captions in place of the HUD.
    default:
        draw_captions();
        crew_message_strip();
        break;
    }
    // Leaving the on-foot front view drops the zoom, so a return to it starts unzoomed.
    if (view_mode != VIEW_ON_FOOT) weapon_zoom = 1.0f;

    if (centre_notice)
        draw_text(centre_notice, screen_width / 2, screen_height / 2, kTextHCentre | kTextVCentre | kTextBox, 0,
                  boxed(colour), false);
    landing_marker(colour);
}

void hud_menus_frame()
{
    // A hidden HUD counts as view 30, so hiding or showing it is a view change like the others.
    const int effective = hud_hidden ? 30 : menu_view;
    // The frame in which the view changes just records it; the menus run from the next call with
    // the same view.
    if (effective != menu_view_last) {
        menu_view_last = effective;
        return;
    }
    ShipRecord* player = player_object;
    // The menus also rest while the player beams up, before a root menu exists and during self
    // care.
    if (player && player->action == ACTION_BEAM_UP) return;
    if (!root_menu) return;
    if (player && player->self_care_stage != 0) return;
    menus_frame();
}

void draw_zoom_mask()
{
    ShipRecord* player = player_object;
    const int colour = hud_colour();
    if (player) draw_tagged_markers(player->region, camera_transform);
    const int cx = screen_width / 2, cy = screen_height / 2;
    // The outer circle's radius is 29 % of the screen width, 290 on a width of 1000. The cross
    // lines run from that circle to a gap around the centre.
    const int r = muldiv_saturating(screen_width, 29, 100);
    draw_circle(cx, cy, r, colour, 255);
    draw_circle(cx, cy, r / 2, colour, 255);
    // The vertical gaps are scaled by the width as well.
    draw_line(cx, cy - r, cx, cy - design_x(8), colour, false);
    draw_line(cx, cy + design_x(8), cx, cy + r, colour, false);
    draw_line(cx + r, cy, cx + design_x(8), cy, colour, false);
    draw_line(cx - r, cy, cx - design_x(8), cy, colour, false);

    char text[96];
    std::snprintf(text, sizeof text, " X%3.2f ", weapon_zoom);
    draw_text(text, cx - r + 4, cy - design_y(2), kTextBottom | kTextBox, 0, boxed(colour), false);
    std::string rounds = " ";
    if (player && player->fp_character) {
        const int item = fp_current_weapon(player->fp_character);
        const int mode = fp_current_fire_mode(player);
        // Items 5 to 9 show their fire mode in front of the rounds, counted from 1: mode 0 with 30
        // and 90 rounds reads " 1:30/90 ".
        if (item >= 5 && item <= 9) {
            std::snprintf(text, sizeof text, "%d:", mode + 1);
            rounds += text;
        }
        std::snprintf(text, sizeof text, "%d/%d ", fp_ammo_slot(player, item, mode),
                      fp_rounds_available(player, item, mode));
        rounds += text;
    }
    draw_text(rounds.c_str(), cx - r + 4, cy + design_y(2), kTextBox, 0, boxed(colour), false);

    // The mask goes over the reticle and texts already drawn. If the bitmap does not load, those
    // remain without it.
    if (Bitmap* mask = bitmap_load("mask01.tga", kBitmapKindTga, 8888, 1)) draw_mask_quarters(mask, 0xFF000000u);
}

void draw_vision_mask()
{
    ShipRecord* player = player_object;
    const int colour = hud_colour();
    const int cy = screen_height / 2;
    const int a = screen_width / 12, b = screen_width - a;
    // Three panels share the width between the margins, with 4 pixels set aside for two gaps. On a
    // width of 1200 the margins are at 100 and 1100 and ph is 332, which puts the panels at
    // 100..430, 432..768 and 770..1100. ph also serves as their height, centred on the screen.
    const int ph = (b - a - 4) / 3;
    const int y0 = (screen_height - ph) / 2, y1 = (screen_height + ph) / 2;
    // Without a player the mode is 0. Modes other than 2 and 3 share the TVM caption, and mode 1
    // alone adds the three panels.
    const int mode = player ? player->vision_mode : 0;
    const char* mask_name = mode == 3 ? "mask04.tga" : "mask03.tga";
    const char* caption = mode == 2 ? " EVM " : mode == 3 ? " IVM " : " TVM ";
    if (Bitmap* mask = bitmap_load(mask_name, kBitmapKindTga, 8888, 1)) {
        if (gfx_device) gfx_device->SetTextureStageState(0, 3, 0);
        draw_mask_quarters(mask, mode == 3 ? 0x0080F000u : 0xFF000000u);
    }
    if (mode == 1 && player) {
        // The shown flags are set on each draw in this mode, before the panels themselves are
        // drawn.
        player->centre_panel_shown = player->left_panel_shown = player->right_panel_shown = 1;
        {
            // The inner block ends the batcher's life before the next panel is drawn.
            SpriteBatcher batcher;
            draw_radar_panel(batcher, a + ph, b - ph, y0, y1, camera_transform);
        }
        draw_info_panel(a, a + ph - 2, y0, y1, camera_transform);
        draw_display_panel(b - ph + 2, b, y0, y1);
    } else if (player) {
        // The other modes mark the tagged objects over the scene instead of showing panels.
        draw_tagged_markers(player->region, camera_transform);
    }
    char text[64];
    draw_text(caption, a, cy - design_y(120), kTextBox, 0, boxed(colour), false);
    std::snprintf(text, sizeof text, " X%3.2f ", weapon_zoom);
    draw_text(text, a, cy + design_y(120), kTextBottom | kTextBox, 0, boxed(colour), false);
}

void draw_target_info()
{
    if (!target_info_shown) return;
    ShipRecord* player = player_object;
    WorldObject* selected = player ? player->hud_target : nullptr;
    struct Row {
        WorldObject* object;
        bool recent;
        std::string column[7];
    };
    std::vector<Row> rows;
    // The selected target leads the table. If it is among the recent objects as well it gets a
    // second row there, and that one carries the markers.
    if (selected) rows.push_back({selected, false, {}});
    for (WorldObject* o : recent_objects)
        if (o) rows.push_back({o, true, {}});

    // A first pass fills in the texts and finds the widest of each column, so that the second pass
    // can line the columns up.
    int widths[7] = {};
    for (Row& row : rows) {
        WorldObject* o = row.object;
        row.column[0] = object_name(o);
        if (o->IsDynamic()) {
            DynamicObject* d = static_cast<DynamicObject*>(o);
            row.column[1] = mission_name(d);
            row.column[2] = ai_state_name(d);
            row.column[3] = nav_state_name(d);
            row.column[4] = std::to_string(d->health);
            if (d->target) row.column[5] = std::string("[") + object_name(d->target) + "]";
        }
        // Without a player there is no point to measure from, and the range shows as 0.
        const double range = player ? o->position.Minus(player->position).Length() : 0.0;
        row.column[6] = format_named_value("\tRNG:", range);
        // Measured in font 2, the font the rows are drawn in; the two must agree or the columns
        // would not fit their texts.
        for (int i = 0; i < 7; ++i)
            widths[i] = std::max(widths[i], text_width(2, row.column[i].c_str()) + 4);
    }
    // The first row takes 14 pixels and the others 10, matching the row step at the end of the
    // loop: three rows give 14 + 20 = 34.
    const int height = rows.empty() ? 0 : 14 + 10 * (static_cast<int>(rows.size()) - 1);
    int width = 0;
    for (int w : widths) width += w + 4;
    const int x = 4, y = design_y(15);
    fill_rect(x, x + width, y, y + height, Colour::FromPalette(20, 180));
    draw_box(x, y, x + width, y + height, 95, false);
    fill_rect(x, x + width, y, y + height, Colour::FromPalette(20, 100));

    int row_y = y;
    for (const Row& row : rows) {
        // Objects that are not dynamic have no contact colour and use palette colour 15.
        const int c = row.object->IsDynamic() ? contact_colour(static_cast<DynamicObject*>(row.object)) : 15;
        int column_x = x + 10;
        for (int i = 0; i < 7; ++i) {
            if (!row.column[i].empty()) draw_text(row.column[i].c_str(), column_x, row_y, 0, 2, c, false);
            column_x += widths[i] + 4;
        }
        // Markers on both sides point out the selected target's row among the recent objects; the
        // leading row needs none.
        if (row.recent && row.object == selected) {
            draw_marker_right(10, row_y + 6, 0, screen_width, 14, design_x(3), false);
            draw_marker_left(x + width - 6, row_y + 6, 0, screen_width, 14, design_x(3), false);
        }
        // row_y equals y just for the first row, which gets the taller step.
        row_y += row_y == y ? 14 : 10;
    }
}
