// The camera sequences that fly the player's craft: the loss of the controlled craft or of the capital
// ship, the planetfall (orbit entry, descent, landing) and the climb from a planet back to orbit.
#include "flight/view_sequences.h"

#include "audio/sound.h"
#include "effects/palette.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "flight/autopilot.h"
#include "flight/orders.h"
#include "flight/player_control.h"
#include "flight/region_transit.h"
#include "hud/contact_list.h"
#include "hud/contact_selection.h"
#include "core/vector3d.h"
#include "hud/view_state.h"
#include "effects/explosion_emitter.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <cstdint>

// The phase and its timer drive everything here: the begin functions set them, view_sequence_step
// counts the timer down, and view_sequence_advance picks what follows.
int view_sequence_phase = SEQUENCE_NONE;
int view_sequence_timer = 0;
// Added to the chase distance on each step of a craft loss, independent of the frame time.
float chase_zoom_step = 0.0f;
// Both points lie on the planet's +y side, the start point 25000 farther out than the orbit point.
Vector3d climb_start_point;
Vector3d climb_orbit_point;

namespace {

constexpr std::uint8_t AUTOPILOT_ON = 0x01;
constexpr std::uint8_t COMPUTER_CONTROL = 0x02;
constexpr std::uint8_t MODEL_COCKPIT_EMITTER = 0x10;
constexpr std::uint8_t SLOT_LOST = 3;
constexpr std::uint8_t SLOT_POD_CREW = 2;
// Height above the planet's radius at which orbits are set.
constexpr int ORBIT_ALLOWANCE = 50000;

bool is_fighter_slot(int slot)
{
    return slot >= 1 && slot <= 16;
}
bool is_shuttle_slot(int slot)
{
    return slot >= 17 && slot <= 32;
}
bool is_other_craft_slot(int slot)
{
    return slot >= 33 && slot <= 48;
}

// The planet object of the craft's planet data, null when it has none.
WorldObject* planet_object_of(ShipRecord* craft)
{
    // Callers must expect null here; planetfall and climb both give up on it before they change
    // anything.
    RegionContent* planet = planet_data_of_object(craft);
    return planet ? planet->object : nullptr;
}

void clear_targets(ShipRecord* craft)
{
    // The target and the contact index are cleared together so that neither is left pointing at
    // something the other has dropped.
    object_set_target(craft, nullptr);
    craft->contact_index = -1;
}

// Binary angles wrap at 32 bits: the sums are taken unsigned and read back as the signed angle.
std::int32_t wrap_angle(std::uint32_t a)
{
    return static_cast<std::int32_t>(a);
}
std::int32_t turn_angle(std::int32_t angle, int ms, std::uint32_t per_ms)
{
    // Turning goes downward: from angle 0, a 20 ms frame at 0x30000 per ms gives 0xFFC40000, a
    // small negative angle. That rate is about 16.5 degrees a second.
    return wrap_angle(static_cast<std::uint32_t>(angle) - static_cast<std::uint32_t>(ms) * per_ms);
}

void set_thrust_setting_after_sequence(ShipRecord* craft, int value)
{
    const int slot = craft->fleet_slot;
    // Other craft and the person on foot keep their own thrust setting.
    if (is_other_craft_slot(slot) || slot == FLEET_ON_FOOT) return;
    craft->thrust_setting = value;
}

// The common end of the climb, the launch and the landing: the camera goes back to the craft's own view.
void common_end(ShipRecord* craft)
{
    view_sequence_phase = SEQUENCE_NONE;
    external_view = 0;
    camera_target = nullptr;
    view_sub_mode = CHASE_LOCKED;
    // The camera state above is reset even when there is no craft, so a sequence whose craft has
    // gone still ends.
    if (craft) {
        object_set_target(craft, nullptr);
        craft->selected_target = nullptr;
        craft->target_lock = 0;
        // The fighter view is the default, and the slot tests below replace it for the other kinds
        // of craft.
        view_mode = VIEW_FIGHTER;
        const int slot = craft->fleet_slot;
        if (slot == FLEET_CAPITAL_SHIP) view_mode = VIEW_COMMAND_CRAFT;
        else if (is_shuttle_slot(slot)) view_mode = VIEW_SHUTTLE;
        else if (is_other_craft_slot(slot)) view_mode = VIEW_OTHER_CRAFT;
    }
    radar_contact_count = -1;
    sky_light_level = -1;
    select_contact(0);
}

} // namespace

// The status bit remembers that the emitter is attached, so repeated calls do not attach a second
// one. stop_cockpit_emitter relies on the same bit to remove it once.
void start_cockpit_emitter(DynamicObject* object)
{
    if (!object || (object->model_status & MODEL_COCKPIT_EMITTER)) return;
    object->model_status |= MODEL_COCKPIT_EMITTER;
    attach_cockpit_emitter(object);
}

void stop_cockpit_emitter(DynamicObject* object)
{
    if (!object || !(object->model_status & MODEL_COCKPIT_EMITTER)) return;
    object->model_status &= static_cast<std::uint8_t>(~MODEL_COCKPIT_EMITTER);
    remove_cockpit_emitter(object);
}

void begin_loss_view_sequence()
{
    ShipRecord* craft = player_object;
    // A craft already marked lost has had its sequence started, so a second call does not restart
    // the timer.
    if (!craft || craft->slot_state == SLOT_LOST) return;
    // A fighter whose crew bailed out keeps its pod state: the record now follows the pod, which flies
    // home with the pilots. Marking it lost would book the fighter and its crew lost at the end.
    if (craft->slot_state == SLOT_POD_CREW) {
        // The pod state is not replaced by SLOT_LOST, so the running phase has to serve as the
        // guard against a restart.
        if (view_sequence_phase == SEQUENCE_CRAFT_LOSS) return;
    } else {
        craft->slot_state = SLOT_LOST;
    }
    set_chase_view(3, 1, 2.0f);
    // Halving and zoom step follow set_chase_view because both work from chase_distance. A
    // distance of 100 becomes 50, and the camera then draws back 12.5 per step.
    chase_distance *= 0.5f;
    view_sequence_phase = SEQUENCE_CRAFT_LOSS;
    view_sequence_timer = 8000;
    chase_zoom_step = chase_distance * 0.25f;
}

// A second entry point with the same effect, including the guards against a restart.
void begin_loss_view_sequence_2()
{
    begin_loss_view_sequence();
}

void begin_ship_loss_view_sequence()
{
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    if (ship.slot_state == SLOT_LOST) return;
    // The player is moved to the capital ship before the chase view is set, so the loss is shown
    // from there even if another craft was being flown.
    switch_to_fleet_slot(FLEET_CAPITAL_SHIP);
    set_chase_view(7, 1, 2.0f);
    ship.slot_state = SLOT_LOST;
    view_sequence_phase = SEQUENCE_SHIP_LOSS;
    view_sequence_timer = 8000;
}

// The camera stops following once less than 5000 ms remain, so a shorter time gives the static
// view from the first step.
void begin_launch_view_sequence(int view, int ms)
{
    if (!player_object) return;
    set_chase_view(view, 1, 2.0f);
    view_sequence_phase = SEQUENCE_LAUNCH;
    view_sequence_timer = ms;
}

// Puts the craft on a fixed orbit around its planet and starts the chain of orbit entry, descent
// and landing, which view_sequence_advance carries on.
void begin_planetfall(const Vector3d& planet)
{
    ShipRecord* craft = player_object;
    if (!craft) return;
    WorldObject* centre = planet_object_of(craft);
    if (!centre) return; // no planet to enter: nothing starts
    // The direction from the planet to the craft, so the saved point lies on the orbit sphere on
    // the side the craft comes from.
    const Vector3d d = craft->position.Minus(planet).Normalized();
    // Two fields with nearly the same name: orbit_center is the planet object, and orbit_centre,
    // set below, is the point passed in.
    craft->orbit_center = centre;
    craft->orbit_radius = static_cast<std::int32_t>(centre->radius + ORBIT_ALLOWANCE);
    craft->saved_position = planet.Plus(d.Times(static_cast<double>(craft->orbit_radius)));
    craft->orbit_centre = planet;

    external_view = 1;
    view_sub_mode = CHASE_LOCKED;
    camera_target = craft;
    chase_heading = 0;
    // As a signed binary angle this is -56.25 degrees, the elevation the orbit entry camera ends
    // on.
    chase_elevation = wrap_angle(0xD8000000u);
    chase_roll = 0;
    craft->weapon_in_hand = 0;

    craft->orbit_attitude[0] = 0x7FFF;
    craft->orbit_attitude[1] = 0;
    craft->sequence_running = 1;
    clear_targets(craft);
    craft->automation |= AUTOPILOT_ON;
    view_mode = VIEW_EXTERNAL;

    craft->nav_mode = NAV_FIXED_ORBIT;
    craft->action = ACTION_ORBIT;
    // The orbit speed scales with the planet, at a twentieth of its radius.
    craft->thrust = craft->ordered_speed = centre->radius * 0.05f;

    view_sequence_phase = SEQUENCE_ORBIT_ENTRY;
    craft->hover_state = 0;
    // The camera formulas for this phase in view_sequence_step are built on a start of 6000;
    // another value here would shift where the move begins.
    view_sequence_timer = 6000;
    // The trails come back in view_sequence_advance when the descent ends.
    detach_trail_effects(craft);
    start_cockpit_emitter(craft);
}

// Moves the craft into its planet's region and hands the controls back. Without a planet object
// the move is left out, but the controls are still reset.
void enter_planet_from_orbit()
{
    ShipRecord* craft = player_object;
    if (!craft) return;
    pte_mark_dirty();
    if (WorldObject* planet = planet_object_of(craft)) enter_planet(craft, planet, 0, waypoint_list_of_object(craft));
    craft->automation &= static_cast<std::uint8_t>(~(AUTOPILOT_ON | COMPUTER_CONTROL));
    if (craft->definition) craft->ordered_speed = craft->definition->approach_speed;
    // A negative value means that no height is held; follow_terrain tests for it.
    craft->hold_altitude = -1.0f;
}

void climb_to_space()
{
    ShipRecord* craft = player_object;
    if (!craft) return;
    Region* old_region = craft->region;
    WorldObject* planet = planet_object_of(craft);
    // These tests stand before the first change, so a climb that cannot happen leaves the craft as
    // it was.
    if (!planet || !old_region || !old_region->related) return; // nowhere to climb to
    const Vector3d c = planet->position;
    const double r = planet->radius;
    craft->orbit_center = planet;
    craft->orbit_radius = static_cast<std::int32_t>(planet->radius + ORBIT_ALLOWANCE);
    climb_start_point = c.Plus(Vector3d(0.0, r + 75000.0, 0.0));
    // When the climb ends, view_sequence_advance puts the craft exactly on this point.
    craft->saved_position = climb_start_point;
    climb_orbit_point = c.Plus(Vector3d(0.0, r + ORBIT_ALLOWANCE, 0.0));

    pte_mark_dirty();
    transfer_object_to_region(craft, climb_orbit_point, climb_start_point, old_region, old_region->related);

    // A tenth of the way between the points is 2500 along y. For a craft of radius 10 the camera
    // then stands at -40, 2500, -80 from the orbit point, ahead of the craft and below it.
    Vector3d offset = climb_start_point.Minus(climb_orbit_point).Times(0.1);
    offset.z -= craft->radius * 8.0;
    offset.x -= craft->radius * 4.0;
    chase_point = climb_orbit_point.Plus(offset);
    external_view = 1;
    view_sub_mode = CHASE_STATIC;
    camera_target = craft;
    craft->weapon_in_hand = 0;
    craft->automation |= AUTOPILOT_ON;
    view_mode = VIEW_EXTERNAL;

    craft->thrust = craft->ordered_speed = 500.0f;
    // The craft flies straight away from the planet. At this speed 7 seconds cover 3500 of the
    // 25000 between the points, and the end of the sequence makes up the rest.
    craft->velocity = climb_start_point.Minus(climb_orbit_point).Normalized().Times(500.0);

    craft->sequence_running = 1;
    craft->sequence_point = climb_start_point;
    clear_targets(craft);
    craft->action = ACTION_WAYFOLLOW;
    view_sequence_phase = SEQUENCE_CLIMB;
    view_sequence_timer = 7000;
}

void answer_return_to_space(int yes)
{
    if (!yes || !gamer || !player_object) return;
    const int career = gamer->career;
    // The climb is open to three career values only; with any other the answer has no effect.
    if (career != 0 && career != 2 && career != 9) return;
    if (!player_object->region || !player_object->region->planet_surface) return;
    climb_to_space();
}

// Ends the current phase. Orbit entry leads to descent and descent to landing, each with a new
// timer, while the other phases end the sequence.
void view_sequence_advance()
{
    view_sequence_timer = 0;
    ShipRecord* craft = player_object;
    switch (view_sequence_phase) {
    case SEQUENCE_CLIMB:
        if (craft) {
            // The position is held in two places, and both must be set or the model would stand
            // apart from the craft.
            craft->position = craft->orientation.translation = craft->saved_position;
            craft->automation &= static_cast<std::uint8_t>(~(AUTOPILOT_ON | COMPUTER_CONTROL));
            if (craft->definition) craft->ordered_speed = static_cast<float>(craft->definition->max_speed);
            craft->sequence_running = 0;
        }
        common_end(craft);
        break;
    case SEQUENCE_LAUNCH:
    case SEQUENCE_LANDING:
        if (craft) {
            stop_cockpit_emitter(craft);
            craft->automation = 0;
            set_thrust_setting_after_sequence(craft, craft->fleet_slot == FLEET_CAPITAL_SHIP ? 10 : 100);
            craft->sequence_running = 0;
        }
        common_end(craft);
        break;
    case SEQUENCE_CRAFT_LOSS:
        view_sequence_phase = SEQUENCE_NONE;
        if (craft && craft->slot_state != SLOT_POD_CREW) {
            // Fighter slots count from 1 and the fighter list from 0, so slot 1 loses fighter 0. A
            // slot state of 0 means the loss is not booked again.
            if (is_fighter_slot(craft->fleet_slot) && craft->slot_state != 0 && gamer)
                gamer->lose_fighter(craft->fleet_slot - 1);
            craft->slot_state = 0;
        } else if (craft) {
            // The record now follows the pod, which its own orders fly home: the player is given
            // back the capital ship rather than left at the controls of a pod nobody flies.
            switch_to_fleet_slot(FLEET_CAPITAL_SHIP);
        }
        init_message_queue();
        break;
    case SEQUENCE_SHIP_LOSS:
        view_sequence_phase = SEQUENCE_NONE;
        fleet_records[FLEET_CAPITAL_SHIP].slot_state = 0;
        // The craft, stores and people aboard go with the ship.
        if (gamer) gamer->lose_ship();
        init_message_queue();
        break;
    case SEQUENCE_ORBIT_ENTRY:
        if (!craft) {
            view_sequence_phase = SEQUENCE_NONE;
            break;
        }
        craft->nav_mode = NAV_FOLLOW;
        craft->action = ACTION_WAYFOLLOW;
        // This call clears both control bits, so they are set after it; the craft has to fly
        // itself through the descent.
        enter_planet_from_orbit();
        craft->automation |= AUTOPILOT_ON | COMPUTER_CONTROL;
        view_sequence_phase = SEQUENCE_DESCENT;
        view_sequence_timer = 4000;
        set_thrust_setting_after_sequence(craft, 250);
        craft->hover_state = 0;
        // A fighter gets the sound here because its descent ends with the pilot's voice; other
        // craft get it at that later point.
        if (is_fighter_slot(craft->fleet_slot)) sound_queue_delayed("JXV6.WAV", 4000);
        break;
    case SEQUENCE_DESCENT:
        if (!craft) {
            view_sequence_phase = SEQUENCE_NONE;
            break;
        }
        if (is_fighter_slot(craft->fleet_slot)) {
            pilot_voice_message(craft->fleet_slot, message_text("PILOT_PLANETFALL"));
            draw_crew_messages(0, 0, 0, 0);
        } else {
            sound_queue_delayed("JXV6.WAV", 4000);
        }
        attach_trail_effects(craft);
        view_sequence_phase = SEQUENCE_LANDING;
        view_sequence_timer = 1500;
        break;
    default: break;
    }
}

void view_sequence_step()
{
    // Without a camera there is nothing to show, so each call ends one phase at once. When no
    // sequence runs, this merely clears the timer.
    if (!camera_target) {
        view_sequence_advance();
        return;
    }
    const int ms = frame_ms;
    // The camera formulas use the timer as it stood before this frame's time is taken off below.
    const int timer = view_sequence_timer;
    switch (view_sequence_phase) {
    case SEQUENCE_LAUNCH:
        if (timer < 5000) {
            chase_heading = chase_elevation = chase_roll = 0;
            view_sub_mode = CHASE_STATIC;
        }
        break;
    case SEQUENCE_CRAFT_LOSS:
        if (timer < 6000) {
            chase_heading = turn_angle(chase_heading, ms, 0x30000u);
            chase_elevation = turn_angle(chase_elevation, ms, 0x10000u);
        }
        chase_distance += chase_zoom_step;
        break;
    case SEQUENCE_SHIP_LOSS:
        chase_heading = turn_angle(chase_heading, ms, 0x30000u);
        chase_elevation = turn_angle(chase_elevation, ms, 0x10000u);
        break;
    case SEQUENCE_ORBIT_ENTRY:
        if (ShipRecord* craft = player_object) {
            const double centre_radius = craft->orbit_center ? craft->orbit_center->radius : 0.0;
            // From 6000 down to 0 the orbit shrinks from 290000 to 50000 above the planet's
            // radius.
            craft->orbit_radius = static_cast<std::int32_t>(timer * 40.0 + ORBIT_ALLOWANCE + centre_radius);
        }
        // The camera closes in from 3.4 to 0.4 over the phase.
        chase_distance = static_cast<float>(timer * 0.0005 + 0.4);
        // The heading runs from 0x51000000 to 0x41000000, the value at which the descent picks it
        // up without a jump.
        chase_heading = wrap_angle(static_cast<std::uint32_t>(muldiv_saturating(0x10000000, timer, 6000)) + 0x41000000u);
        // Starts at five sixths of the full elevation, about -46.9 degrees, and reaches -56.25
        // when the timer runs out.
        chase_elevation = muldiv_saturating(wrap_angle(0xD8000000u), 36000 - timer, 36000);
        break;
    case SEQUENCE_DESCENT:
        // The first second of the descent keeps the camera still; after that the distance grows
        // from 0.4 to 1.6.
        if (timer < 3000) {
            chase_heading =
                wrap_angle(0x41000000u - static_cast<std::uint32_t>(muldiv_saturating(0x10000000, 3000 - timer, 6000)));
            // The sum passes the 32 bit limit and ends at 0x190320FF, so the camera swings from a
            // negative elevation through 0 to a positive one.
            chase_elevation = wrap_angle(static_cast<std::uint32_t>(muldiv_saturating(0x41000000, 3000 - timer, 3000)) +
                                         0xD80320FFu);
            chase_distance = static_cast<float>((3000 - timer) * 0.0004 + 0.4);
        }
        break;
    default: break;
    }
    // A phase that overruns gives nothing to the next one: with 10 ms left and a 40 ms frame, the
    // new phase still starts with its full time.
    if (view_sequence_timer > 0) {
        view_sequence_timer -= ms;
        if (view_sequence_timer < 1) view_sequence_advance();
    }
}
