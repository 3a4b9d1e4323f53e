// The target view of the display panel and the tactical screen: the object in its own viewport, its data
// and stores.
#include "hud/target_view.h"

#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/anomalies.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "commands/object_queries.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/towing.h"
#include "effects/special_fx_manager.h"
#include "flight/cargo_transfer.h"
#include "gfx/gfx_device.h"
#include "gfx/viewport.h"
#include "hud/bar_gauges.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/object_drawing.h"
#include "hud/panel_text.h"
#include "hud/sphere_grid.h"
#include "hud/world_pass.h"
#include "models/mesh.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// Draws one object into a rectangle of the HUD and lays its data over it. draw_target_view points
// the 2D projection globals at the rectangle, has the model rendered through a second device
// viewport, draws either the data or the manifest on top, and then puts the projection globals
// back. The order of the calls is the order of the layers, so later texts cover earlier noise and
// tint. The missile pointer below is shared state: while it is set the view is tinted, and a
// missile whose home is the player replaces the ratings and gauges with its own figures. Drawing
// also writes to the object, since shield and armour are clamped in place.
DynamicObject* player_missile = nullptr;

namespace {

// The viewport slot of the secondary views.
constexpr int kTargetViewportSlot = 1;
// Far planes of a region feature seen as a globe.
constexpr float kFeatureFar = 600000.0f;

// Layout lengths are given for a 640 by 480 screen and stretched to the real one: at 1280 pixels
// wide, 14 becomes 28.
int scale_x(int v)
{
    return muldiv_float(static_cast<float>(v), static_cast<float>(screen_width), 640.0f);
}
int scale_y(int v)
{
    return muldiv_float(static_cast<float>(v), static_cast<float>(screen_height), 480.0f);
}

// A design length as a divisor: at least one pixel, so that a small screen divides by nothing worse.
int divisor_x(int v)
{
    return std::max(1, scale_x(v));
}
int divisor_y(int v)
{
    return std::max(1, scale_y(v));
}

constexpr int kBoxed = 0x30000; // text colour 0 on a box of colour 3

bool names_equal_ignoring_case(const char* a, const char* b)
{
    // The terminator is compared like any other character, so a shorter string differs at its end
    // and neither is read past it. The casts matter because tolower is undefined for negative char
    // values.
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// The palette colour the object's contact has on the radar, or the HUD colour when it is not listed.
int name_colour(const WorldObject* object)
{
    if (contact_list)
        for (int i = 0; i < contact_count; ++i)
            if (contact_list[i].object == object) return contact_list[i].colour;
    return hud_colour();
}

// The model (or the globe of a far feature) through the target viewport.
void render_object(int x0, int x1, int y0, int y1, const Transform& camera, WorldObject* object, bool far)
{
    // Without a device nothing is drawn, but the texts and gauges of the caller still are.
    if (!gfx_device) return;
    GfxDevice& device = *gfx_device;
    // One record for the process; the planes change per call.
    static Viewport target_viewport;
    target_viewport.x = x0;
    target_viewport.y = y0;
    // Both end pixels belong to the view, hence the one added: x0 = 10 and x1 = 109 make a width
    // of 100.
    target_viewport.width = x1 - x0 + 1;
    target_viewport.height = y1 - y0 + 1;
    target_viewport.orthographic = 0;
    target_viewport.field_of_view = 60.0f;
    if (far) {
        target_viewport.far_distance = kFeatureFar;
        target_viewport.near_distance = kFeatureFar / 65536.0f;
    } else {
        // Seen from twice its radius, an object spans one to three radii of depth, which these
        // planes enclose. A radius of 50 gives planes at 10 and 200 around a span of 50 to 150.
        target_viewport.far_distance = 4.0f * object->radius;
        target_viewport.near_distance = 2.0f * object->radius / 10.0f;
    }
    device.SetViewport(kTargetViewportSlot, target_viewport);
    if (SpecialFxManager* fx = SpecialFxManager::Instance()) fx->Update();
    device.SelectViewport(kTargetViewportSlot);

    // The global life state stands at the drawn object's value for the length of the draw, then
    // goes back, so that the rest of the frame does not see it.
    const std::int32_t saved_life_state = current_life_state;
    current_life_state = object->life_state;
    device.PushWVM();
    // The camera transform already places the object relative to the viewer, so the device's own
    // matrix must add nothing.
    device.LoadIdentityWVM();
    if (object->IsDynamic()) {
        // The glow passes belong to the main view: the model draws without them here.
        device.PushState(kStateFogEnable, 0);
        device.PushState(kStateZEnable, 0);
        const std::uint8_t saved_glow = glow_enabled;
        glow_enabled = 0;
        draw_object_model(object->region, object, camera, true, true, false);
        glow_enabled = saved_glow;
        // The states come off in the reverse order of the pushes above; a push or return added
        // between them has to keep the pairs matched.
        device.PopState(kStateZEnable);
        device.PopState(kStateFogEnable);
    } else if (far) {
        draw_sphere_grid(camera, static_cast<std::uint32_t>(region_feature_colour(object)));
    } else {
        draw_object_model(object->region, object, camera, true, true, false);
    }
    device.PopWVM();
    current_life_state = saved_life_state;
    // Slot 0 is selected again so that later drawing does not land in the target rectangle.
    device.SelectViewport(0);
}

// The time left in a jump, centred on a box.
void draw_jump_eta(int x0, int x1, int y0, int y1, const DynamicObject* object, bool stores_form)
{
    // The noise leaves a twelfth of the view free on each side: a view from 0 to 120 gets noise
    // from 10 to 110. The stores form gets the noise without the text.
    const int inset_x = (x1 - x0) / 12, inset_y = (y1 - y0) / 12;
    draw_static_noise(x0 + inset_x, y0 + inset_y, x1 - inset_x, y1 - inset_y);
    if (stores_form) return;
    // The anomaly is read without a test, so the caller must call this only for an object that has
    // one. A duration of 90000 with the timer at 25000 leaves 65000 ms, shown as 0:01:05.
    const Anomaly* a = object->anomaly;
    const std::string text = target_eta_text(a->duration_ms - a->timer_ms, hud_pulse != 0);
    draw_text(text.c_str(), (x0 + x1) / 2, (y0 + y1) / 2, kTextBox | kPlaceCentred, 0, kBoxed, false);
}

// Burn time, speed and range of the player's own missile.
void draw_missile_data(int x0, int x1, int y0)
{
    const int cx = (x0 + x1) / 2, colour = hud_colour();
    char line[96];
    std::snprintf(line, sizeof line, "%s: %2d", message_text("HUD_MC_BURN"), player_missile->lifetime_ms / 1000);
    draw_text(line, cx, y0 + scale_y(14), kTextHCentre, 0, colour, false);
    std::snprintf(line, sizeof line, "%s: %5f", message_text("HUD_MC_SPEED"), player_missile->velocity.Length() * 0.001);
    draw_text(line, cx, y0 + scale_y(26), kTextHCentre, 0, colour, false);
    // The range runs from the missile to its goal point, not from the player's ship.
    const double range = goal_point(player_missile, false).Minus(player_missile->position).Length();
    draw_text(format_named_value(message_text("HUD_MC_RANGE"), range).c_str(), cx, y0 + scale_y(38), kTextHCentre, 0,
              colour, false);
}

// Ratings, gauges, distress and state of a dynamic object.
void draw_object_data(int x0, int x1, int y0, int y1, DynamicObject* d)
{
    const int cx = (x0 + x1) / 2;
    // Without a definition the mask is 0 and the rating line shows four groups of dashes.
    const int mask = d->definition ? d->definition->ConditionMask() : 0;
    const std::string ratings = target_rating_text(mask, d->ratings);
    // The line turns from the HUD colour to colour 4 once the condition falls below 10.
    draw_text(ratings.c_str(), cx, y0 + scale_y(12), kTextHCentre, 0, d->condition >= 10 ? hud_colour() : 4, false);

    const int low = y1 - scale_y(14), high = y0 + scale_y(14);
    if (d->emd_flags & 0x80) draw_text(" EMD ", x0 + scale_x(18), low, kTextBox | kTextBottom, 2, kBoxed, false);

    const bool undamageable = (object_kind_flags(d) & 0x1000000u) != 0;
    // A maximum of 0 or 1 means no gauge. The test also keeps the clamp's bounds in order and the
    // percentage's divisor above zero.
    if (!undamageable && d->shield_max > 1) {
        // The clamped value is stored in the object itself, so drawing can change it: a shield of
        // 130 with a maximum of 100 becomes 100 for everyone who reads it.
        d->shield = std::clamp(d->shield, 0, d->shield_max);
        draw_text("S", x0 + scale_x(2), y0 + scale_y(12), kTextBottom, 0, 15, false);
        draw_vertical_gauge(x0 + scale_x(6), low, x0 + scale_x(9), high, muldiv_saturating(d->shield, 100, d->shield_max),
                            d->shield, 1, 0);
    }
    // Both words use the same corner, so only one can show, and SOS goes before DISABLED.
    if (d->abandoned & 1)
        draw_text(" SOS ", x1 - scale_x(18), low, kTextBox | kTextRight | kTextBottom, 2, kBoxed, false);
    else if (d->disabled_flags & 1)
        draw_text(" DISABLED ", x1 - scale_x(18), low, kTextBox | kTextRight | kTextBottom, 2, kBoxed, false);
    if (!undamageable && d->armor_max > 1) {
        d->armor = std::clamp(d->armor, 0, d->armor_max);
        draw_text("A", x1 - scale_x(2), y0 + scale_y(12), kTextRight | kTextBottom, 0, 15, false);
        draw_vertical_gauge(x1 - scale_x(6), low, x1 - scale_x(9), high, muldiv_saturating(d->armor, 100, d->armor_max),
                            d->armor, 0, 0);
    }
    if (const char* word = target_state_word(d))
        draw_text(word, cx, low, kTextBox | kTextHCentre | kTextBottom, 2, kBoxed, false);
}

void draw_names(int x0, int x1, int y0, WorldObject* object)
{
    const int cx = (x0 + x1) / 2, colour = name_colour(object);
    if (object->IsDynamic()) {
        const int index = object->definition_index;
        // An index outside the name table simply leaves out the kind line.
        if (index >= 0 && static_cast<std::size_t>(index) < object_definitions.names.size()) {
            const std::string& kind_name = object_definitions.names[static_cast<std::size_t>(index)].display_name;
            // An object that is merely called after its kind would show the same words twice, so
            // the kind line is dropped, whatever the case of the letters.
            if (!names_equal_ignoring_case(object_name_plain(object), kind_name.c_str()))
                draw_text(kind_name.c_str(), cx, y0 + scale_y(24), kTextHCentre, 0, colour, false);
        }
    }
    draw_text(object_name(object), cx, y0, kTextHCentre, 0, colour, false);
}

// The tow-capture aim over the view of the object the player tows.
void draw_capture_aim(int x0, int x1, int y0, int y1, ShipRecord* p, DynamicObject* object)
{
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const Vector3d d = object->position.Minus(tow_point(p));
    const double r = d.Length();
    // On the tow point itself the direction has no length; a zero vector avoids the division and
    // leaves the aim in the centre.
    const Vector3d u = r > 0.0 ? Vector3d(d.x / r, d.y / r, d.z / r) : Vector3d();
    const auto& m = p->orientation.rotation;
    // The direction is measured along the player's side and up axes, columns 1 and 2 of the
    // orientation. Dead ahead gives 0 and 0, the centre; fully to the side gives 1, half a view
    // width away. Up is subtracted below because screen y grows downwards.
    const double across = u.x * m[0][1] + u.y * m[1][1] + u.z * m[2][1];
    const double up = u.x * m[0][2] + u.y * m[1][2] + u.z * m[2][2];
    const int w = x1 - x0, h = y1 - y0;
    const int ax = cx + static_cast<int>(across * w / 2), ay = cy - static_cast<int>(up * h / 2);
    // The fixed brackets are sized from the view: 120 by 120 pixels on a 640 by 480 screen gives
    // bracket_x = 30 and bracket_y = 20.
    const int bracket_y = h / divisor_y(6), bracket_x = w / divisor_x(4);
    int hy = bracket_y, hx = bracket_x;

    if (object->towed_by == p) {
        draw_text(message_text("HUD_CAPTURE"), cx, y1 - 1, kTextHCentre | kTextBottom, 0, 11, false);
    } else if (!hud_pulse) {
        draw_text(format_named_value(message_text("HUD_CAPTURE_RNG"), r).c_str(), cx, y1 - 1, kTextHCentre | kTextBottom,
                  0, 11, false);
        // The aim grows with the range, by at most half of bracket_x, so it closes onto the
        // bracket size as the player nears. With hx = 30 and r = 80000, min(20, 30) / 2 adds 10,
        // making 40 by 30.
        const int g = static_cast<int>(std::min(r / 4000.0, static_cast<double>(hx)) / 2.0);
        hx += g;
        hy += g;
        // The box means that the object can be taken in tow: nobody tows it, it is towable and its
        // tow chain has no loop. Otherwise a cross is drawn, each stroke three lines side by side.
        if (!object->towed_by && object_is_towable(object) && !tow_chain_is_cyclic(object)) {
            draw_box(ax - hx, ay - hy, ax + hx, ay + hy, 11, true);
        } else {
            for (int k = -1; k <= 1; ++k) {
                draw_line(ax - hy + k, ay - hy, ax + hy + k, ay + hy, 79, true);
                draw_line(ax - hy + k, ay + hy, ax + hy + k, ay - hy, 79, true);
            }
        }
    }

    const int arm = scale_x(3);
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const int x = cx + sx * bracket_x, y = cy + sy * bracket_y;
            // Both arms run from the corner towards the centre, which is why the sign is
            // subtracted.
            draw_line(x, y, x - sx * arm, y, 3, false);
            draw_line(x, y, x, y - sy * arm, 3, false);
        }
}

// The stores form: the object's cargo, a page of it at a time.
void draw_manifest(int x0, int x1, int y0, int y1, DynamicObject* d, std::int8_t* subpage)
{
    const ObjectDefinition* definition = d->definition;
    // Cargo is listed for definitions of kind 4 and for objects friendly to the player; a missing
    // definition does not rule out the second.
    const bool open = (definition && definition->kind == 4) || (player_object && object_is_friendly(player_object, d));
    if (!open) {
        draw_text("NO STORES INFO", (x0 + x1) / 2, y0 + 1, kTextHCentre, 1, 4, false);
        return;
    }
    // x divides the columns: counts end there, right-aligned, and names begin there.
    int font = 0, x = x0 + scale_x(36);
    if (screen_width < 1024) {
        font = 2;
        x = x0 + scale_x(32);
    }
    int y = y0 + scale_y(4);
    const int line = scale_y(12);
    // A window lower than a title and one row still lists one row a page (and never divides by zero).
    const int rows = std::max(1, (y1 - y0 - scale_y(16)) / divisor_y(12));

    // The cargo buffer is shared with the cargo transfer code, so drawing this list overwrites
    // what was in it. It is emptied first so that no old count can show up here.
    clear_cargo_buffer();
    cargo_to_buffer(d);
    // This has to come before the kinds are counted, or the page total would include entries that
    // are no longer listed.
    if (d->script_id == 0 || object_is_person(d)) clear_cargo_buffer_range(445, 461);
    int kinds = 0;
    for (std::int16_t count : cargo_transfer_buffer)
        if (count != 0) ++kinds;
    // Rounded up: 17 kinds at 8 rows make 3 pages, and no cargo makes 0.
    const int pages = (kinds + rows - 1) / rows;

    int page = subpage ? *subpage : 0;
    if (page < 0) page = 0;
    // The upper limit comes last on purpose of the empty case: with 0 pages the page becomes -1
    // and the heading reads 0/0. The stored -1 is raised to 0 again on the next call.
    if (page > pages - 1) page = pages - 1;
    if (subpage) *subpage = static_cast<std::int8_t>(page);

    char text[64];
    std::snprintf(text, sizeof text, "%s", message_text("HUD_CARGO_MANIFEST"));
    draw_text(text, x, y, 0, font, 15, false);
    std::snprintf(text, sizeof text, "%d/%d", page + 1, pages);
    draw_text(text, x1 - 1, y, kTextRight, font, 15, false);
    y += line;

    // Pages skip kinds that are present, not item numbers: page 2 at 8 rows passes over the first
    // 16 non-zero counts. The max covers the -1 of an empty hold.
    int skip = std::max(page, 0) * rows, shown = 0;
    for (int item = 0; item < COMMODITY_COUNT && shown < rows; ++item) {
        const int count = cargo_transfer_buffer[item];
        if (count == 0) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        std::snprintf(text, sizeof text, "%d: ", count);
        draw_text(text, x, y, kTextRight, font, 15, false);
        const ItemDefinition* kind = item_at(item);
        draw_text(kind ? kind->item_name.c_str() : "", x, y, 0, font, 15, false);
        y += line;
        ++shown;
    }
}

} // namespace

std::string target_eta_text(std::int32_t ms_left, bool pulse)
{
    // Whole seconds, with the fraction dropped: 3725000 ms is 3725 s, shown as 1:02:05.
    const std::int32_t t = std::max(ms_left, 0) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, pulse ? "  ETA: %d %02d %02d  " : "  ETA: %d:%02d:%02d  ", t / 3600, t / 60 % 60,
                  t % 60);
    return text;
}

std::string target_rating_text(int mask, const std::uint8_t ratings[4])
{
    char field[8];
    if (mask & 0x10) {
        std::snprintf(field, sizeof field, "%03d ", ratings[3]);
        return field;
    }
    // The fourth rating first, then the first three.
    const int order[4] = {3, 0, 1, 2};
    // Each bit belongs to the entry of `order` at the same place. Mask 0xD with ratings {10, 20,
    // 30, 40} gives "040 010 --- 030".
    const int bits[4] = {8, 4, 2, 1};
    std::string out;
    for (int k = 0; k < 4; ++k) {
        const bool last = k == 3;
        if (mask & bits[k])
            std::snprintf(field, sizeof field, last ? "%03d" : "%03d ", ratings[order[k]]);
        else
            std::snprintf(field, sizeof field, "%s", last ? "---" : "--- ");
        out += field;
    }
    return out;
}

const char* target_state_word(DynamicObject* d)
{
    // The tests run by priority and the first match wins, so a towed object with a route reads
    // TOWED, not NAV. An object afloat gets its word here and never reaches the mission tests.
    if (object_is_afloat(d)) {
        if (d->nav_mode == NAV_LISTING) return " LISTING ";
        if (d->nav_mode == NAV_SINKING) return " SINKING ";
        return " FLOATING ";
    }
    if (d->nav_mode == NAV_SUNK) return " SINKING ";
    if (d->nav_mode == NAV_BEACHED || d->nav_mode == NAV_ON_SEABED) return " BEACHED ";
    if (d->towed_by) return " TOWED ";
    if (d->anomaly) return " HJ ";
    if (d->orbit_body) return " ORBIT ";
    if (d->route_step) return " NAV ";
    if (d->mission == MISSION_DOCK) return " RTB ";
    if (d->mission == MISSION_LEAVE) return " FLEE ";
    // A strike without a target, like an escort without an escorted object, falls through to the
    // patrol and roaming tests.
    if (d->mission == MISSION_STRIKE && d->target) return " ATTACK ";
    if (d->mission == MISSION_ESCORT && d->escorted) return " ESCORT ";
    if (object_on_patrol_mission(d)) return " PATROL ";
    if (object_on_roaming_mission(d)) return " SAD ";
    return nullptr;
}

void draw_target_view(int x0, int x1, int y0, int y1, const Transform& camera, WorldObject* object, int stores_form,
                      bool far, std::int8_t* subpage)
{
    // This return stands before the globals are changed; a return added further down would have to
    // restore them.
    if (!object) return;
    ShipRecord* p = player_object;
    DynamicObject* d = as_dynamic(object);

    // The 2D projection helpers work in the view's rectangle meanwhile.
    const int saved_cx = screen_centre_x, saved_cy = screen_centre_y;
    const int saved_hw = screen_half_width, saved_hh = screen_half_height;
    screen_centre_x = (x0 + x1) / 2;
    screen_centre_y = (y0 + y1) / 2;
    // Measured from the centre to just past the last pixel: x0 = 0 and x1 = 99 give a centre of 49
    // and a half width of 51.
    screen_half_width = x1 - screen_centre_x + 1;
    screen_half_height = y1 - screen_centre_y + 1;
    set_clip_window(x0 - 1, y0 - 1, x1, y1);

    render_object(x0, x1, y0, y1, camera, object, far);
    if (d && d->anomaly) draw_jump_eta(x0, x1, y0, y1, d, stores_form != 0);

    if ((p && p->target_view_overlay) || player_missile)
        fill_bevel_box(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 10, 0x7fff0000u);

    if (stores_form) {
        if (d) draw_manifest(x0, x1, y0, y1, d, subpage);
    } else {
        if (player_missile && p && player_missile->home == p)
            draw_missile_data(x0, x1, y0);
        else if (d)
            draw_object_data(x0, x1, y0, y1, d);
        draw_names(x0, x1, y0, object);
        // While the player has something in tow the goal is not written, as the capture texts use
        // the same bottom line.
        if (p && !p->towed && d)
            if (WorldObject* goal = navigation_goal(d); goal && goal != object) {
                const std::string text = std::string("(") + object_name(goal) + ")";
                draw_text(text.c_str(), (x0 + x1) / 2, y1 - 1, kTextHCentre | kTextBottom, 0, hud_colour(), false);
            }
        if (p && ((p->emd_flags & 0x80) || (p->system_toggles & 0x20))) draw_static_noise(x0, y0, x1, y1);
        // Drawn after the static noise so that the aim stays on top of it.
        if (p && d && p->towed == object) draw_capture_aim(x0, x1, y0, y1, p, d);
    }

    screen_centre_x = saved_cx;
    screen_centre_y = saved_cy;
    screen_half_width = saved_hw;
    screen_half_height = saved_hh;
}
