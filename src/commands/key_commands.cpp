// The key commands of the flight screen.
#include "commands/key_commands.h"

#include "audio/sound.h"
#include "commands/controls.h"
#include "commands/craft_orders.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/recent_objects.h"
#include "commands/ship_commands.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/start_switches.h"
#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "flight/player_eject.h"
#include "flight/craft_movement.h"
#include "flight/docking.h"
#include "flight/goals.h"
#include "flight/manoeuvres.h"
#include "flight/orders.h"
#include "flight/player_controls.h"
#include "flight/player_flight.h"
#include "flight/region_transit.h"
#include "hud/contact_list.h"
#include "hud/contact_selection.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "hud/weapon_list.h"
#include "dynamics/hit_effects.h"
#include "hud/info_panel.h"
#include "core/vector3d.h"
#include "crew/crew_messages.h"
#include "hud/personnel_screen.h"
#include "hud/weather.h"
#include "onfoot/person_actions.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "dynamics/region_update.h"
#include "platform/clock.h"
#include "screens/options_screen.h"
#include "screens/profiles.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/mission_chain.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/saved_game.h"
#include "world/waypoints.h"

#include <cmath>
#include <string>

// The Alt state seen by the last alt_tap call. alt_tap compares the key with it, so one press or
// one release is acted on once, however many frames the key is held.
std::uint8_t alt_tap_state = 0;
// Cleared when Alt goes down and set by the key loop as soon as it reads a code other than 0.
// Mouse flight switches on the release of Alt only if this is still 0.
std::uint8_t alt_tap_used = 0;
// The time left in which another Tab steps through the priority list. priority_cycle sets it to
// 4000 on each press, and a press that finds it at 0 or below leaves the target alone.
int priority_cycle_ms = 0;
int label_detail = 0;
int nav_pick = 0;
std::int32_t speed_preset = 0;
std::uint8_t stick_yaw_option = 0;
float command_delays[10] = {};
std::uint8_t key_command_display_toggle = 0;
std::uint8_t alternative_control_mode = 0;

// Percent of the craft's top speed for each digit key, indexed 0..9 from key codes 2..11. Index 0
// gives 1 percent, index 8 full speed and index 9 a stop.
const int thrust_preset_table[10] = {1, 5, 10, 20, 35, 50, 67, 75, 100, 0};

// The key, mouse and joystick handlers pick targets and weapons through these pointers instead of
// calling the functions directly, so the four choices can be replaced. The initial values must
// match those in key_target_choices_reset.
KeyTargetChoices key_target_choices = {select_contact, select_contact_ahead, select_nearest_craft, cycle_weapon};

void key_target_choices_reset()
{
    key_target_choices = {select_contact, select_contact_ahead, select_nearest_craft, cycle_weapon};
}

namespace {

constexpr int SCAN_ALT = 56;
constexpr int CONTROLLER_MOUSE = 2;
constexpr int OFFICER_POST_1 = 1;
constexpr std::uint8_t FIRE_CONTROL_FLAG = 0x80;
constexpr int FLEET_DESIGNATIONS = 9;

// What the loop does after a code.
enum class Next { read, stop };

bool on_surface(const ShipRecord* p)
{
    // A craft without a region counts as not on a surface, so the callers need no null test of
    // their own.
    return p->region && p->region->planet_surface != 0;
}

bool capital(const ShipRecord* p)
{
    return p->is_command_craft != 0;
}

bool ground_vehicle(const ShipRecord* p)
{
    return p->is_other_craft != 0;
}

DynamicObject* dynamic_target(const ShipRecord* p)
{
    // Null without a target, so the callers test the result before they use it.
    return p->hud_target ? as_dynamic(p->hud_target) : nullptr;
}

// A message of the ship's computer, colour 15, with one voice file or none.
void notice(const char* text, int ms, int kind, const char* voice = nullptr)
{
    const char* voices[] = {voice, nullptr};
    // The voice list ends with a null pointer. Without a voice the function passes null in place
    // of the list, not a list with an empty first entry.
    ship_command_outputs.crew_message(0, text, voice ? voices : nullptr, ms, 15, kind);
}

// Officer n says the text of key K with the voice K.WAV.
void voice(int speaker, const char* key, int ms = 500, int kind = 4)
{
    ship_voice(speaker, key, ms, kind);
}

// A yes/no question; the answer goes to the orders and questions handler.
void ask(const char* text, int kind)
{
    const char* voices[] = {"BEEP12.WAV", nullptr};
    // The kind number tells the questions apart when the answer comes: 13 is the return to space,
    // 12 planetfall, 8 the ejection, and 1 or 18 quitting. A new question needs a kind of its own.
    ship_command_outputs.crew_message(0, text, voices, 0, 271, kind);
}

void beep(const char* wav, ShipRecord* p)
{
    ship_command_outputs.sound_play(wav, nullptr, p, 0.0f, 1.0f, 0.0f);
}

void arm_and_cycle(ShipRecord* p, int previous)
{
    // Cycling with the weapons disarmed arms them first, so the wheel, the joystick button and the
    // key also serve to arm. The previous argument is 1 for the wheel's other direction and 0
    // elsewhere.
    if (!p->weapons_armed) weapons_arm(p);
    key_target_choices.cycle_weapon(previous);
}

void nearest_attacker()
{
    // A chain of fallbacks: each select_nearest_craft call runs only if the one before it found
    // nothing, so the order of 34, 2 and 64 is the order of preference.
    if (!key_target_choices.select_nearest_craft(34) && !key_target_choices.select_nearest_craft(2))
        key_target_choices.select_nearest_craft(64);
}

bool officer_at_station(int post)
{
    CrewMember* officer = crew_member_by_index(post);
    // The post may have no crew member at all. One who is aboard but away from the station does
    // not count either.
    return officer && officer->is_aboard() && officer->location() == LOCATION_ON_STATION;
}

bool in_page_range(int page)
{
    return page >= 0 && page < 8;
}

// Step 2: a release of Alt with no key read while it was held switches mouse flight.
void alt_tap()
{
    const std::uint8_t held = key_down(SCAN_ALT) ? 1 : 0;
    // Only a change of the key matters. Pressing Alt clears the used mark, the key loop may set it
    // in the frames between, and the release then finds out whether the press was a bare tap. This
    // has to run before mouse_controls, which may put mouse_flight back to 0.
    if (held == alt_tap_state) return;
    alt_tap_state = held;
    if (held)
        alt_tap_used = 0;
    else if (!alt_tap_used)
        mouse_flight = mouse_flight ? 0 : 1;
}

// Step 3: the mouse, in mouse control with mouse flight on.
void mouse_controls(ShipRecord* p)
{
    // With another controller mouse flight is forced off every frame, which also undoes a switch
    // that alt_tap has just made.
    if (controller_setting != CONTROLLER_MOUSE) {
        mouse_flight = 0;
        return;
    }
    // The fleet command view ignores the mouse here but leaves mouse_flight as it is, so mouse
    // flight is back when that view closes.
    if (!mouse_flight || view_mode == VIEW_FLEET_COMMAND) return;
    const int wheel = game_config.MouseWheel();
    if (wheel > 0)
        arm_and_cycle(p, 0);
    else if (wheel < 0)
        arm_and_cycle(p, 1);
    // While an entry is open the two fire buttons do nothing here. The wheel and the third button
    // keep their meaning.
    if (entry_mode == 0) {
        if (mouse_buttons & 1) fire_guns_request = 1;
        if (mouse_buttons & 2) fire_launchers_request = 1;
    }
    if (mouse_buttons & 4) nearest_attacker();
}

// Step 4: one command of the joystick bindings.
void joystick_command(ShipRecord* p, int id)
{
    switch (id) {
    case 16:
        // The delay keeps a held button from switching the hat again in every frame: the command
        // is ignored until the 0.25 set below has run out.
        if (command_delays[HAT_MODE_DELAY] > 0.0f) break;
        command_delays[HAT_MODE_DELAY] = 0.25f;
        hat_view_button();
        break;
    case 17: fire_guns_request = 1; break;
    case 18: fire_launchers_request = 1; break;
    case 19: key_target_choices.select_contact(1); break;
    case 20: key_target_choices.select_contact(2); break;
    case 21:
        if (ground_vehicle(p))
            key_target_choices.select_contact_ahead();
        else
            key_target_choices.select_nearest_craft(64);
        break;
    case 22: nearest_attacker(); break;
    case 23:
        // Three attempts in order of preference, 35, 3 and 1; the first that finds a craft ends
        // the chain.
        if (!key_target_choices.select_nearest_craft(35) && !key_target_choices.select_nearest_craft(3))
            key_target_choices.select_nearest_craft(1);
        break;
    case 24: key_target_choices.select_contact_ahead(); break;
    case 25: arm_and_cycle(p, 0); break;
    default: break;
    }
}

// Code 110 on a planet surface: the question of the return to space.
void return_to_space(ShipRecord* p)
{
    // These refusals are silent. Only the altitude test further down tells the player why nothing
    // happens.
    if (object_is_immobile(p) || ground_vehicle(p) || is_under_tow(p)) return;
    if (capital(p) && ship_system_status(3) < 5) return;
    // Without a gamer the career counts as 0, which is one of the three values (0, 2 and 9) that
    // may leave the surface.
    const int transit = gamer ? gamer->career : 0;
    if (transit != 0 && transit != 2 && transit != 9) return;
    // The craft must have reached its ceiling; exactly at the ceiling is enough. Cheat mode skips
    // the altitude test but not the refusals above it.
    if (!cheat_mode && p->position.z < craft_ceiling(p)) {
        notice(message_text("TRANSIT_RTS_TOO_LOW"), 1000, 4, "BEEP01.WAV");
        return;
    }
    ask(message_text("MAINLOOP_RETURN_TO_SPACE?"), 13);
}

// Step 5.5: Shift+9.
Next hyperspace_or_planetfall(ShipRecord* p)
{
    // The surface test comes first, so on a planet the key can only lead to the return to space.
    // In space a base feature as target turns it into the planetfall question, unless the craft
    // has an anomaly link; otherwise it is the hyperspace key.
    if (on_surface(p)) {
        return_to_space(p);
        return Next::read;
    }
    if (p->hud_target && !p->anomaly_link && object_is_base_feature(p->hud_target)) {
        ask("Establish PlanetFall Y/N?", 12);
        return Next::stop;
    }
    hyperspace_key();
    return Next::read;
}

// Tab: the next entry of the priority list while the window of the last Tab runs.
void priority_cycle(ShipRecord* p)
{
    // The first Tab only opens the window and keeps the target. Later ones look behind the current
    // target's entry, then from the start, skipping empty entries. With A, empty, B in the list,
    // target A gives B and target B gives A. A target not in the list leaves current at -1, so the
    // search begins at entry 0; an empty list changes nothing.
    if (priority_cycle_ms > 0) {
        int current = -1;
        for (int i = 0; i < PRIORITY_LIST_SIZE; ++i)
            if (p->hud_target && priority_list[i] == p->hud_target) current = i;
        WorldObject* chosen = nullptr;
        for (int i = current + 1; i < PRIORITY_LIST_SIZE && !chosen; ++i) chosen = priority_list[i];
        for (int i = 0; i < PRIORITY_LIST_SIZE && !chosen; ++i) chosen = priority_list[i];
        if (chosen) p->hud_target = chosen;
    }
    priority_cycle_ms = 4000;
}

// F: lift-off.
void lift_off(ShipRecord* p)
{
    if (ground_vehicle(p)) return;
    const bool immobile = object_is_immobile(p);
    // On the ground, hover state 1 is first raised to 2, the only state that passes the next test.
    // So one press is enough from state 1, while any other state but 2 ends here.
    if (p->on_ground && p->hover_state == 1 && !immobile) p->hover_state = 2;
    if (p->hover_state != 2 || immobile) return;
    if (p->on_ground) p->ground_flags |= 1;
    // A floating craft starts from height 0. The position and the translation of its orientation
    // both hold the height, so they are set together to stay equal.
    if (object_is_afloat(p)) {
        p->position.z = 0.0;
        p->orientation.translation.z = 0.0;
    }
    p->takeoff_ms = 4000;
    p->on_ground = 0;
    p->hover_state = 1;
    p->nav_mode = NAV_NONE;
    // The ground contact's hover manoeuvre and its timer end with the lift-off.
    p->hover_command = 0;
    p->break_timer_ms = 0;
    p->ground_hold = 0;
}

// J: the fire-control mode.
void fire_control_key(ShipRecord* p)
{
    if (!fire_control_ok(p)) return;
    // The flag is flipped first and examined afterwards. Switching off ends at the next line;
    // switching on must still pass the condition test, which takes the flag back at 20 or less, so
    // 21 is the lowest value that keeps the mode.
    p->state_flags ^= FIRE_CONTROL_FLAG;
    if (!(p->state_flags & FIRE_CONTROL_FLAG)) return;
    if (fire_control_condition(p) <= 20) {
        p->state_flags &= static_cast<std::uint8_t>(~FIRE_CONTROL_FLAG);
        beep("BEEP01.WAV", p);
        return;
    }
    if (capital(p)) voice(8, "JXV86STO");
}

// C: the tractor beam.
Next tractor_key(ShipRecord* p)
{
    // An anomaly link ends the key reading of this frame, unlike the other outcomes, which let the
    // loop go on.
    if (p->anomaly_link) return Next::stop;
    if (p->towed) {
        tractor_release(p);
        return Next::read;
    }
    // tractor_engage's success is read from p->towed afterwards. A craft in tow drops the cloak,
    // matching the cloak key, which refuses while something is towed. A failure is reported only
    // on a capital ship with the officer of post 1 at the station.
    tractor_engage(p);
    if (p->towed)
        cloak_off(p);
    else if (capital(p) && officer_at_station(OFFICER_POST_1))
        notice(message_text("MAINLOOP_TRACTOR_FAIL"), 250, 0);
    return Next::read;
}

} // namespace

// V's focus step: the display panel's focus, then its page.
void display_page_focus_key(ShipRecord* p)
{
    // Each press does one step: leave the navigation pick, then give the display panel the focus,
    // then turn its page. A player who comes from another panel therefore sees the current page
    // before it changes.
    if (nav_pick) {
        nav_pick = 0;
        return;
    }
    p->active_panel = 2;
    if (p->selection_class != 2) {
        p->selection_class = 2;
        return;
    }
    const int page = p->display_page;
    // The list and sub-page of the page being left are reset, so it opens at its beginning the
    // next time. The range test keeps the index within 0..7, because display_page itself is
    // counted up without a limit here.
    if (in_page_range(page)) {
        p->page_list_index[page] = 0;
        p->display_subpage[page] = 0;
    }
    ++p->display_page;
}

namespace {

// V: the display panel, its focus, then its page.
void display_panel_key(ShipRecord* p)
{
    p->display_panel_on = 1;
    display_page_focus_key(p);
}

// , and . (step -1 or +1).
void step_key(ShipRecord* p, int step)
{
    // The step becomes a select_contact mode, 1 for back and 2 for on. What is stepped depends on
    // the panel with the focus: the display page's sub-page, the info page's list or waypoints, or
    // the contact list where the page has nothing of its own.
    const int mode = step < 0 ? 1 : 2;
    const int page = p->display_page;
    if (p->selection_class == 2) {
        if (page == 1)
            key_target_choices.select_contact(mode);
        else if (in_page_range(page))
            p->display_subpage[page] = static_cast<std::int8_t>(p->display_subpage[page] + step);
    } else if (p->selection_class == 1) {
        if (p->info_page == 3)
            p->info_list_index[3] = static_cast<std::uint8_t>(p->info_list_index[3] + step);
        else if (p->info_page == 1) {
            // The craft may have no waypoint list, in which case the key does nothing.
            // waypoint_list_back reports whether it moved, but the result is not needed here.
            WaypointList* list = waypoint_list_of_object(p);
            if (list) {
                if (step < 0)
                    waypoint_list_back(list);
                else
                    waypoint_set_advance(list);
            }
        } else
            key_target_choices.select_contact(mode);
    } else if (p->selection_class == 0)
        key_target_choices.select_contact(mode);
}

// Shift+, and Shift+.
void page_list_key(ShipRecord* p, int step)
{
    if (p->selection_class == 0 || (p->selection_class == 1 && p->info_page == 0))
        key_target_choices.select_contact(3);
    else if (p->selection_class == 1)
        return;
    const int page = p->display_page;
    // On a capital ship page 5 does not step its list with these keys.
    if (capital(p) && page == 5) return;
    if (page == 1) key_target_choices.select_contact(3);
    if (!in_page_range(page)) return;
    p->page_list_index[page] = static_cast<std::uint8_t>(p->page_list_index[page] + step);
    // Another list starts at its first sub-page, since the old sub-page number belonged to the
    // list just left.
    p->display_subpage[page] = 0;
}

// M: the missile target.
void missile_target_key(ShipRecord* p)
{
    DynamicObject* t = dynamic_target(p);
    // The key works as a toggle: a new target is locked, and pressing again on the same target
    // releases it. Without a target, or with one that has an anomaly link, any existing lock is
    // dropped too.
    if (t && t != p->locked_object && !t->anomaly_link)
        p->locked_object = t;
    else
        p->locked_object = nullptr;
}

// F11: the chase view of the objects the player's craft launched.
void launched_chase_key(ShipRecord* p)
{
    // A camera target that is neither the player's craft nor launched by it is dropped first, so
    // the search below starts from an object of the player's or from none.
    if (DynamicObject* c = camera_target ? as_dynamic(camera_target) : nullptr; c && c != p && c->launcher != p)
        camera_target = nullptr;
    DynamicObject* t = dynamic_target(p);
    // A target with a running lock timer is preferred when the camera follows nothing yet.
    if (!camera_target && t && t->lock_timer != 0) {
        set_chase_view(5, 2, 2.0f);
        return;
    }
    if (!p->region) return;
    DynamicObject* found = nullptr;
    bool after_current = false;
    // Finds the next launched object after the one the camera follows, with the first one met
    // before it as the wrap-around. With launches A, B, C and the camera on B it takes C; with the
    // camera on C it falls back to A. If the followed object is the only launch, found stays null
    // and the view is kept.
    for (DynamicObject* o = p->region->objects; o; o = next_dynamic(o)) {
        if (o == camera_target) {
            after_current = true;
            continue;
        }
        if (o->launcher != p) continue;
        if (after_current) {
            found = o;
            break;
        }
        if (!found) found = o;
    }
    if (!found) return;
    // In the external view the key moves the player's target instead of the camera. Otherwise
    // camera_target is assigned after set_chase_view, so the object found here is what remains
    // set.
    if (view_mode == VIEW_EXTERNAL) {
        p->hud_target = found;
    } else {
        set_chase_view(0, 2, 2.0f);
        camera_target = found;
    }
}

// Ctrl+E: engines, take-off and landing.
void engines_key(ShipRecord* p)
{
    const bool flier = capital(p) || p->is_fighter || p->is_shuttle;
    // Away from a surface, and for craft that are none of the three fliers, the key simply starts
    // or stops the engines.
    if (!on_surface(p) || !flier) {
        if (p->engines_running)
            engines_stop(p);
        else
            engines_start(p);
        return;
    }
    const bool landing = p->action == ACTION_LAND;
    // Covers two cases. On the ground and not landing, the craft takes off with the autopilot on.
    // During a landing the order is cancelled: the two lowest autopilot bits are cleared, and the
    // action goes back to following waypoints.
    if (p->on_ground || landing) {
        if (!p->engines_running) engines_start(p);
        p->autopilot_flags &= static_cast<std::uint8_t>(~3u);
        if (p->on_ground && !landing) {
            take_off(p);
            p->autopilot_flags = 1;
        }
        p->action = ACTION_WAYFOLLOW;
        return;
    }
    p->mission = MISSION_HOLD;
    // The landing point 5000 ahead along the nose, on the ground there.
    Vector3d goal = p->position.Plus(matrix_column(p->orientation.rotation, 0).Times(5000.0f));
    // The point lies on the line of the nose, so its height would follow the craft's pitch. It is
    // replaced by the terrain height at that place.
    goal.z = terrain_height(goal);
    order_land(p, goal, -1);
    p->autopilot_flags = 1;
}

// Ctrl+A: the autopilot.
void autopilot_key(ShipRecord* p)
{
    if (p->state == 2) return;
    if (p->autopilot_lock) {
        // a locked autopilot stays as it is
    } else if (p->autopilot_flags & 1) {
        p->autopilot_flags &= static_cast<std::uint8_t>(~3u);
    } else if (!object_is_immobile(p)) {
        // The autopilot is switched on only if the engines really run after this call; a failed
        // start leaves the flags as they were.
        engines_start(p);
        if (p->engines_running) {
            p->autopilot_flags |= 1;
            if (p->nav_mode == NAV_NONE) p->nav_mode = NAV_FOLLOW;
        }
    }
    // A landing keeps both autopilot bits whatever was done above. Flags of 3 are cleared to 0 by
    // the switch-off and come back as 3 here, so the key cannot interrupt a landing.
    if (p->action == ACTION_LAND) p->autopilot_flags |= 3;
}

// Ctrl+F: the craft takes the player's target as its own.
void pursue_key(ShipRecord* p)
{
    if (!p->hud_target || object_is_immobile(p)) return;
    // If the craft does not accept the target, its navigation mode and action stay untouched.
    if (!object_set_target(p, p->hud_target)) return;
    if (p->nav_mode == NAV_NONE) p->nav_mode = NAV_FOLLOW;
    if (object_is_base_feature(p->hud_target)) {
        // The aim point lies 8000 away, in the direction of the nose minus the direction to the
        // goal. With the nose along (1, 0, 0) and the goal along (0, 1, 0) the aim is (0.707,
        // -0.707, 0), which turns the craft away from the goal's side. The length tests avoid a
        // division by zero.
        Vector3d to_goal = goal_point(p, false).Minus(p->position);
        const double length = to_goal.Length();
        if (length > 0.0) to_goal = to_goal.Times(1.0 / length);
        Vector3d aim = matrix_column(p->orientation.rotation, 0).Minus(to_goal);
        const double aim_length = aim.Length();
        if (aim_length > 0.0) aim = aim.Times(1.0 / aim_length);
        p->aim_point = p->position.Plus(aim.Times(8000.0));
        p->action = ACTION_ENTER_ORBIT;
    } else if (object_is_planet_feature(p->hud_target)) {
        p->action = ACTION_COLLIDE;
    } else {
        p->action = ACTION_PURSUE;
    }
}

// Ctrl+M: the altitude hold.
void altitude_hold_key(ShipRecord* p)
{
    if (!on_surface(p) || (p->autopilot_flags & 1)) return;
    // A negative hold_altitude means the hold is off, so 0 is a valid height to hold.
    if (p->hold_altitude >= 0.0f) {
        p->hold_altitude = -1.0f;
        return;
    }
    altitude_key_timer = 1000;
    if (p->position.z > 0.0) {
        const float h = static_cast<float>(p->position.z) - terrain_height(p->position);
        // The height held is above the ground, not above zero: z 1200 over terrain at 450 holds
        // 750. A craft slightly below the terrain height gets 0, since a negative result would
        // read as the hold being off.
        p->hold_altitude = h < 0.0f ? 0.0f : h;
    }
}

// Ctrl+Alt+A: skip the scenario step of the mission chain.
void chain_skip_key()
{
    const char* text = nullptr;
    // Only state 2 has a step that can be skipped. The other states just tell the player why not.
    switch (acm_state) {
    case 1: text = "YOU HAVE NOT ARRIVED AT THE THEATRE"; break;
    case 3: text = "THE SCENARIO IS ALREADY RESOLVED"; break;
    case 2: mission_chain_skip(); return;
    default: text = "NO ACM SCENARIO IS ACTIVE"; break;
    }
    notice(text, 250, 0, "BEEP01.WAV");
}

// Ctrl+Alt+C: step a resolved scenario of the mission chain.
void chain_step_key()
{
    // States 1 and 2 both count as unresolved here. Only state 3 is stepped, with the next minute
    // set to 0 before mission_log_step runs.
    if (acm_state == 1 || acm_state == 2) {
        notice(message_text("MAINLOOP_ACM_UNRESOLVED"), 250, 0, "BEEP01.WAV");
    } else if (acm_state == 3) {
        acm_next_minute = 0;
        mission_log_step();
    } else {
        notice(message_text("MAINLOOP_NO_ACM"), 250, 0, "BEEP01.WAV");
    }
}

// The codes that the table lists without an action.
bool consumed_code(int code)
{
    static const int codes[] = {17,  34,  117, 217, 233, 253, 325, 331, 332, 334, 335,
                                444, 462, 525, 534, 551, 552, 625, 631, 633, 662, 719};
    // A code found here counts as read, so the loop goes on to the next key. One missing here and
    // in the table is logged as lost and ends the reading for this frame.
    if ((code >= 259 && code <= 268) || code == 287 || code == 288) return true;
    for (const int c : codes)
        if (c == code) return true;
    return false;
}

// Step 5.6: one code of the key table. Returns nullopt-like `lost` for a code no row lists.
enum class Row { read, stop, lost };

// The last two digits of a code are the key's scan code and the hundreds its modifiers: 110 is
// Shift+9, 430 Ctrl+A and 630 Ctrl+Alt+A. The result steers the loop in key_commands_flight, where
// read goes on with the next key while stop and lost end the frame's reading.
Row key_table(ShipRecord* p, int code)
{
    switch (code) {
    case 1: entry_mode = 11; break;
    case 12:
        if (!ground_vehicle(p)) ++p->thrust_setting;
        break;
    case 14: arm_and_cycle(p, 0); break;
    case 15: priority_cycle(p); break;
    case 19: {
        // Counts down 3, 2, 1 and then back to 3. Reaching 1 also sets a radar range, which is one
        // step below the widest that key 26 allows, and opens info page 18.
        int mode = p->scanner_mode - 1;
        if (mode <= 0) mode = 3;
        p->scanner_mode = static_cast<std::uint8_t>(mode);
        if (mode <= 1) {
            p->radar_range_step = on_surface(p) ? 18 : 25;
            p->info_page = 18;
        }
        break;
    }
    case 20: display_page_key(); break;
    case 21: key_target_choices.select_nearest_craft(8); break;
    case 22:
        if (!key_target_choices.select_nearest_craft(18)) key_target_choices.select_nearest_craft(16);
        break;
    case 23:
        p->display_panel_on = 1;
        nav_pick = 0;
        // With the focus on the display panel the key alternates between pages 1 and 2, except
        // that page 4 flips its own toggle. Without the focus it only makes sure that one of those
        // two pages is shown.
        if (p->selection_class == 2) {
            if (p->display_page == 1)
                p->display_page = 2;
            else if (p->display_page == 4)
                p->hud_toggle_a = p->hud_toggle_a ? 0 : 1;
            else
                p->display_page = 1;
        } else if (p->display_page != 1 && p->display_page != 2) {
            p->display_page = 1;
        }
        break;
    case 24: key_target_choices.select_nearest_craft(2); break;
    case 25:
        if (p->hud_target) {
            recent_object_push(2, as_dynamic(p->hud_target));
            notice("TARGET ADDED TO PRIORITY LIST", 500, 4);
            beep("BEEP1.WAV", p);
        }
        break;
    case 26:
        // The range can grow to step 19 on a surface and 26 elsewhere; key 27 lets it shrink down
        // to 10.
        if (p->radar_range_step < (on_surface(p) ? 19 : 26)) ++p->radar_range_step;
        break;
    case 27:
        if (p->radar_range_step >= 11) --p->radar_range_step;
        break;
    case 28: fire_guns_request = 1; break;
    case 33: lift_off(p); break;
    case 35: label_detail = (label_detail + 1) % 8; break;
    case 36:
        fire_control_key(p);
        // The target is chosen even if the fire-control mode was refused or has just been switched
        // off.
        key_target_choices.select_nearest_craft(64);
        break;
    case 37: key_target_choices.select_nearest_craft(64); break;
    case 38: key_target_choices.select_nearest_craft(3); break;
    case 39:
        if (p->marker_scale_a > 0) --p->marker_scale_a;
        break;
    case 40:
        if (p->marker_scale_a < 10) ++p->marker_scale_a;
        break;
    case 43:
    case 86:
        if (ground_vehicle(p)) break;
        // A hold needs a target to start but can be released without one.
        if (p->target_hold)
            p->target_hold = 0;
        else if (p->hud_target)
            p->target_hold = 1;
        break;
    case 45: clear_target(); break;
    case 46:
        if (tractor_key(p) == Next::stop) return Row::stop;
        break;
    case 47: display_panel_key(p); break;
    case 49:
        p->info_panel_on = 1;
        p->active_panel = 1;
        if (p->selection_class == 1)
            ++p->info_page;
        else
            p->selection_class = 1;
        break;
    case 50: missile_target_key(p); break;
    case 51: step_key(p, -1); break;
    case 52: step_key(p, 1); break;
    case 53: key_target_choices.select_contact_ahead(); break;
    case 57:
        // A key press clears the latch before asking, so each press counts as a new request. The
        // mouse and joystick buttons leave it alone; for them it is cleared at the end of the
        // first frame without a request.
        launchers_fired_latch = 0;
        fire_launchers_request = 1;
        break;
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
        if (p->state != 2) select_view(code - 58);
        break;
    case 65:
        if (key_target_choices.select_nearest_craft(8)) set_chase_view(5, 5, 2.0f);
        break;
    case 66:
        if (key_target_choices.select_nearest_craft(18) || key_target_choices.select_nearest_craft(16))
            set_chase_view(5, 5, 2.0f);
        break;
    case 67: set_chase_view(0, 8, 2.0f); break;
    case 68: set_chase_view(5, 8, 2.0f); break;
    case 69:
        if (!num_lock_key_down()) notice(message_text("MAINLOOP_PAUSED"), 0, 2);
        break;
    case 70:
        if (guns_available(p) && !ground_vehicle(p)) {
            p->gun_sight_mode = p->gun_sight_mode ? 0 : 1;
            if (p->gun_sight_mode) p->hover_state = 0;
        }
        break;
    case 74:
        if (!ground_vehicle(p) && !p->on_foot) --p->thrust_setting;
        break;
    case 76: free_look_camera = FreeLookCamera{}; break;
    case 78:
        if (!ground_vehicle(p) && !p->on_foot) ++p->thrust_setting;
        break;
    case 87: launched_chase_key(p); break;
    case 120: p->radar_panel_on = p->radar_panel_on ? 0 : 1; break;
    case 126: player_set_throttle(3, 0); break;
    case 127: player_set_throttle(1, 0); break;
    case 135: p->hud_colour_scheme = static_cast<std::uint8_t>((p->hud_colour_scheme + 1) % 8); break;
    case 139:
        if (p->marker_scale_b > 0) --p->marker_scale_b;
        break;
    case 140:
        if (p->marker_scale_b < 10) ++p->marker_scale_b;
        break;
    case 143:
        if (!capital(p)) p->target_view_overlay = p->target_view_overlay ? 0 : 1;
        break;
    case 145:
        // A capital ship clears all nine designations, other craft only the first one, and that
        // only outside the waypoint info page.
        if (capital(p) && p->designations)
            for (int i = 0; i < FLEET_DESIGNATIONS; ++i) p->designations[i].Clear();
        if (p->selection_class == 1 && p->info_page == 1) {
            hud_refresh_designation_list();
        } else {
            if (p->designations) p->designations[0].Clear();
            contact_count = -1;
            key_target_choices.select_contact(0);
        }
        break;
    case 147:
        nav_pick = 0;
        p->display_panel_on = p->display_panel_on ? 0 : 1;
        break;
    case 149: p->info_panel_on = p->info_panel_on ? 0 : 1; break;
    case 150:
    // The rows that call goto_screen return stop, so keys still waiting in the queue are not
    // applied to a flight screen that is being left.
    case 250: goto_screen(10, nullptr, SCREEN_FLIGHT); return Row::stop;
    case 151: page_list_key(p, -1); break;
    case 152: page_list_key(p, 1); break;
    case 216:
        // The question's kind is 1 in cheat mode and 18 otherwise, so the handler of the answer
        // can tell the two apart.
        if (view_sub_mode != CHASE_SPECTATOR) ask(message_text("MAINLOOP_QUIT?"), cheat_mode ? 1 : 18);
        break;
    case 218:
        if (!p->anomaly_link) leave_craft(p->region, 0);
        break;
    case 219:
        if (gamer && gamer->status == 2) break;
        goto_screen(11, nullptr, SCREEN_FLIGHT);
        return Row::stop;
    case 220:
        if (view_mode != 0) break;
        goto_screen(19, nullptr, SCREEN_FLIGHT);
        voice(8, "JXV88DTO");
        return Row::stop;
    case 221:
        if (cheat_mode) {
            DynamicObject* c = camera_target ? as_dynamic(camera_target) : nullptr;
            // The object the camera follows comes before the player's target.
            DynamicObject* victim = c ? c : dynamic_target(p);
            if (victim) create_blast(victim);
        }
        break;
    case 224:
        return_screen = SCREEN_FLIGHT;
        options_screen(0);
        // The frame clock is restarted so that the time spent in the options screen does not count
        // as one very long frame.
        last_frame_time = static_cast<int>(platform_clock_ms());
        break;
    case 225:
        personnel_screen_open = personnel_screen_open ? 0 : 1;
        if (personnel_screen_open) open_personnel_screen();
        break;
    case 231:
        if (capital(p)) {
            // A capital ship needs craft power for this and hears a different line when it is
            // refused. Other craft open it without asking.
            if (request_craft_power(p, 4, 5)) {
                voice(8, "JXV88CTO");
                TacopsTaclinkLocal();
            } else {
                voice(8, "JXV88BTO");
            }
        } else {
            TacopsTaclinkLocal();
        }
        break;
    case 232:
        if (p->anomaly_link)
            beep("BEEP01.WAV", p);
        else if (!object_is_immobile(p))
            RequestDocking();
        return Row::stop;
    case 234:
        if (!gamer || gamer->status != 2) active_screen = 25;
        break;
    case 235: check_jump_ready(); break;
    case 238:
        if (view_mode != 0) break;
        goto_screen(18, nullptr, SCREEN_FLIGHT);
        return Row::stop;
    case 245: self_destruct_target(); break;
    case 246:
        goto_screen(17, nullptr, SCREEN_FLIGHT);
        voice(3, "JXV83ICM");
        return Row::stop;
    case 249:
        if (view_mode != 0) break;
        if (request_craft_power(p, 6, 5)) {
            goto_screen(8, p->region ? p->region->name : nullptr, SCREEN_FLIGHT);
            voice(4, "JXV82ONO");
        } else {
            voice(4, "JXV82MNO", 1000);
        }
        return Row::stop;
    case 251: music_previous_track(); break;
    case 252: music_next_track(); break;
    case 336:
        if (!cheat_mode) break;
        jump_via_region_feature();
        control_centre_reset();
        break;
    case 416:
        if (cheat_mode && (!gamer || gamer->status != 2)) {
            save_game();
            save_profile(0);
        }
        break;
    case 418: engines_key(p); break;
    case 419:
        if (!capital(p)) break;
        if (p->reactor_running)
            reactor_stop(p);
        else
            reactor_start(p);
        break;
    case 420:
        if (!capital(p)) break;
        p->auto_weapons = p->auto_weapons ? 0 : 1;
        if (p->auto_weapons) {
            weapons_arm(p);
            voice(8, "JXV87PTO");
        }
        break;
    case 425:
        if (DynamicObject* t = dynamic_target(p)) {
            // 300000 ms are five minutes.
            t->designation_ms = 300000;
            p->designated_target = t;
            notice("TARGET DESIGNATED", 500, 4);
            beep("USE_TDU.WAV", p);
        }
        break;
    case 430: autopilot_key(p); break;
    case 431:
        player_set_throttle(p->shield_setting != 0 ? 4 : 2, 0);
        create_shockwave(p, Vector3d(1.0, 1.0, 1.0), Vector3d(1.0, 1.0, 1.0), 1);
        break;
    case 433: pursue_key(p); break;
    case 434: screenshot_wanted = 1; break;
    case 435: p->hud_option_cycle = static_cast<std::uint8_t>((p->hud_option_cycle + 1) % 8); break;
    case 436: stick_yaw_option = stick_yaw_option ? 0 : 1; break;
    case 437:
        // Steps down through 0..6 and from 0 back to 6; the next case steps up and uses the
        // remainder by 7 to get from 6 to 0.
        if (cheat_mode) weather_condition_index = weather_condition_index <= 0 ? 6 : weather_condition_index - 1;
        break;
    case 438:
        if (cheat_mode) weather_condition_index = (weather_condition_index + 1) % 7;
        break;
    case 446:
        if (!capital(p) || p->anomaly_link) break;
        // Only the states 2 and 0 react. In any other state the key is ignored.
        if (p->cloak_state == 2)
            cloak_off(p);
        else if (p->cloak_state == 0) {
            if (p->towed)
                notice(message_text("MAINLOOP_CLOAK_AND_TRACTOR"), 250, 0);
            else
                cloak_toggle(p);
        }
        break;
    case 447: show_statistics = show_statistics ? 0 : 1; break;
    case 450: altitude_hold_key(p); break;
    case 530:
        if (p->state == 2) break;
        // Flips bit 2 and keeps the rule that bit 2 implies bit 1: flags of 0 become 3, and 3
        // becomes 1. A landing forces both bits on again.
        p->autopilot_flags ^= 2;
        if (p->autopilot_flags & 2) p->autopilot_flags |= 1;
        if (p->action == ACTION_LAND) p->autopilot_flags |= 3;
        break;
    case 618:
        if (player_eject(0)) ask("Auto-Destruct and Eject Y/N ?", 8);
        break;
    case 620:
        if ((!gamer || gamer->career == 0) && !object_is_immobile(p)) request_tow();
        break;
    case 630: chain_skip_key(); break;
    case 636: control_centre_reset(); break;
    case 646: chain_step_key(); break;
    case 731:
        // The sound system is shut down completely before it is started again, so the order of
        // these two calls matters.
        sound_shutdown();
        sound_init();
        break;
    default:
        if (consumed_code(code)) break;
        return Row::lost;
    }
    return Row::read;
}

bool modifier_code(int code)
{
    // 56, 29, 42 and 54 are the scan codes of Alt, Ctrl and the two Shift keys. These codes must
    // not close the personnel screen or the menus, or pressing Ctrl for a combination would
    // already do so.
    return code == 56 || code == 29 || code == 42 || code == 54 || code == 120 || code == 125 || code == 429 ||
           code == 434;
}

} // namespace

// This function and the two after it make helpers of the unnamed namespace callable from other
// files, with the same behaviour as the keys.
void priority_list_key(ShipRecord* p)
{
    priority_cycle(p);
}

void page_list_step(ShipRecord* p, int step)
{
    page_list_key(p, step);
}

void launched_chase_step(ShipRecord* p)
{
    launched_chase_key(p);
}

void key_commands_flight()
{
    ShipRecord* p = player_object;
    // The launcher request is rebuilt each frame by the mouse, the joystick and the keys, so it is
    // cleared before them, even without a player. The test at the end of the function relies on
    // this.
    fire_launchers_request = 0;
    if (!p) return;
    alt_tap();
    mouse_controls(p);
    // Without the window focus the joystick is not polled at all. A command id of 0 ends the list.
    if (!window_focus_lost)
        for (int id = game_config.PollCommand(); id != 0; id = game_config.NextCommand()) joystick_command(p, id);

    for (;;) {
        int code = next_key();
        if (code != 0) {
            alt_tap_used = 1;
            if (!modifier_code(code)) {
                // With the personnel screen open the first key that is no modifier closes it and
                // is used up by that. An open menu is closed as well, but there the key goes on to
                // its normal meaning.
                if (personnel_screen_open) {
                    personnel_screen_open = 0;
                    debug_printf("key %d\n", code);
                    continue;
                }
                if (entry_mode == 0 && root_menu) menu_close_all();
            }
        }
        // Asked even with code 0, that is with an empty queue. When it takes over, the reading
        // ends for this frame although more keys may be waiting.
        if (key_intercept(code)) {
            if (code != 0) debug_printf("key %d\n", code);
            break;
        }
        // The code as it came from the queue is kept for the log, because TacopsKey may turn it
        // into another code or into 0.
        const int read = code;
        if (command_view_region) code = TacopsKey(code);
        // Codes 2..11 are the digit keys 1 to 9 and 0, so key 1 gives index 0 and key 0 gives
        // index 9. They never reach the key table.
        if (code >= 2 && code <= 11) {
            digit_key_command(code - 2);
            debug_printf("key %d\n", read);
            continue;
        }
        if (code == 110) {
            debug_printf("key %d\n", read);
            if (hyperspace_or_planetfall(p) == Next::stop) break;
            continue;
        }
        // Reached with 0 either because the queue is empty or because TacopsKey used the key up.
        // Both end the loop, but only the second leaves something to log.
        if (code == 0) {
            if (read != 0) debug_printf("key %d\n", read);
            break;
        }
        const Row row = key_table(p, code);
        debug_printf(row == Row::lost ? "key %d lost\n" : "key %d\n", read);
        if (row != Row::read) break;
        // A row may leave the craft.
        p = player_object;
        if (!p) break;
    }
    // A frame without any request clears the latch, so the next press of a mouse or joystick
    // button starts afresh.
    if (!fire_launchers_request) launchers_fired_latch = 0;
}

// The meaning of a digit is chosen in this order: the radar filter while display page 7 is shown,
// a thrust preset in a craft, a weapon mount in a ground vehicle. False means that the digit had
// no use, as for a person, without a player or with an index outside 0..9.
bool digit_key_command(int index)
{
    ShipRecord* p = player_object;
    if (!p || index < 0 || index > 9) return false;
    if (p->display_page == 7) {
        // The position in each table is the digit's index, so the order of the entries is the key
        // assignment and need not follow the bit order: index 5 flips 0x400000 and index 6 flips
        // 0x200000.
        static const std::int32_t fleet_bits[7] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x400000, 0x200000};
        static const std::int32_t other_bits[10] = {0x20, 0x100, 0x10, 0x40, 0x4000, 0x2000, 0x200, 0x8 | 0x80, 0x1, 0x4};
        if (p->radar_mode == 3) {
            std::int32_t all = 0;
            for (const std::int32_t b : fleet_bits) all |= b;
            // In radar mode 3 the first seven digits flip one bit each. Index 7 sets all seven
            // (0x7F0000) and index 8 clears them, both without touching the lower bits; index 9
            // changes nothing.
            if (index < 7)
                p->radar_filter ^= fleet_bits[index];
            else if (index == 7)
                p->radar_filter |= all;
            else if (index == 8)
                p->radar_filter &= ~all;
        } else {
            p->radar_filter ^= other_bits[index];
        }
        // The filter decides which contacts are listed, so the count is set to -1 and the contact
        // selection is run again at once.
        contact_count = -1;
        key_target_choices.select_contact(0);
        return true;
    }
    const ObjectDefinition* d = p->definition;
    if (!ground_vehicle(p) && !(d && definition_is_person(d))) {
        player_set_thrust_preset(index);
        const float max_thrust = d ? static_cast<float>(d->max_speed) : 0.0f;
        // The table holds percentages, hence the factor 0.01, and the cast drops the fraction:
        // index 6 with a top speed of 250 gives 67 * 250 * 0.01 = 167.5, stored as 167. Without a
        // definition the result is 0.
        speed_preset = static_cast<std::int32_t>(static_cast<float>(thrust_preset_table[index]) * max_thrust * 0.01f);
        return true;
    }
    if (ground_vehicle(p)) {
        // Groups 0..2 of the weapon mounts: the selected group steps to its next mount, another group is
        // selected with its first mount when it has one.
        if (index >= 3) return true;
        const auto has_mount = [p](int group, int mount) {
            // Four mounts per group lie one after another, so group 2, mount 1 is entry 9. A mount
            // without a node counts as absent.
            return mount >= 0 && mount < 4 && p->mounts[group * 4 + mount].node != nullptr;
        };
        if (p->mount_group == index) {
            const int next = p->mount_index + 1;
            // Steps until the first gap and then returns to 0: with two mounts in the group the
            // order is 0, 1, 0.
            p->mount_index = has_mount(index, next) ? next : 0;
        } else if (has_mount(index, 0)) {
            p->mount_group = index;
            p->mount_index = 0;
        }
        return true;
    }
    return false;
}

void display_page_key()
{
    ShipRecord* p = player_object;
    if (!p) return;
    p->radar_panel_on = 1;
    p->active_panel = 0;
    // The first press only brings the focus to the radar panel; the mode changes from the second
    // press on.
    if (p->selection_class != 0) {
        p->selection_class = 0;
        return;
    }
    contact_count = -1;
    const bool surface = on_surface(p);
    int mode = p->radar_mode + 1;
    // The last mode is 3, or 5 on foot. On a surface mode 2 is skipped, giving 0, 1, 3, 0 in a
    // craft and 0, 1, 3, 4, 5, 0 on foot. In space the wrap goes to 2, so a craft alternates
    // between 2 and 3.
    if (mode > (p->on_foot ? 5 : 3)) mode = surface ? 0 : 2;
    if (surface && mode == 2) mode = 3;
    p->radar_mode = static_cast<std::uint8_t>(mode);
}

void clear_target()
{
    ShipRecord* p = player_object;
    if (!p) return;
    p->locked_object = nullptr;
    object_set_target(p, nullptr);
    if (p->designations) {
        p->designations[0].target = nullptr;
        // The capital ship's designations are compared with hud_target, so this loop must run
        // before the target is cleared below.
        if (capital(p))
            for (int i = 0; i < FLEET_DESIGNATIONS; ++i)
                if (p->hud_target && p->designations[i].target == p->hud_target) p->designations[i].Clear();
    }
    // With a held target the first press only ends the hold and keeps the target on the HUD; a
    // second press clears it. The missile lock and the craft's own target are gone after the
    // first.
    if (p->target_hold)
        p->target_hold = 0;
    else
        p->hud_target = nullptr;
}

bool waypoint_list_back(WaypointList* list)
{
    if (!list) return false;
    constexpr int size = 8;
    // A waypoint exists if its index is within 0..7 and its kind is not 0. The range test comes
    // first, so the array is not read outside its eight entries.
    const auto set = [list](int i) { return i >= 0 && i < size && list->kinds[i] != 0; };
    const int old = list->reached;
    int index = old;
    // A negative index means that no waypoint is current, and stepping back then goes to the last
    // of the unbroken run from 0. With kinds set at 0..4, -1 becomes 4, 4 becomes 3, and 0 has
    // nothing before it, so it stays 0 and the result is false. An empty list also returns false.
    if (index < 0) {
        index = 0;
        while (set(index) && set(index + 1)) ++index;
    } else {
        --index;
    }
    if (set(index)) {
        list->reached = static_cast<std::int8_t>(index);
        return true;
    }
    list->reached = static_cast<std::int8_t>(old);
    return false;
}
