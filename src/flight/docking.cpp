// Docking requests, the hold pattern and the landing of craft and people on their carriers.
#include "flight/docking.h"

#include "commands/craft_orders.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/start_switches.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "dynamics/towing.h"
#include "audio/sound.h"
#include "flight/goals.h"
#include "flight/orders.h"
#include "hud/contact_list.h"
#include "hud/contact_selection.h"
#include "hud/view_state.h"
#include "onfoot/person_actions.h"
#include "dynamics/docking.h"
#include "dynamics/surface_operations.h"
#include "flight/cargo_transfer.h"
#include "flight/player_control.h"
#include "flight/region_transit.h"
#include "world/awards.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"
#include "world/visitors.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Set by RequestDocking before it tests the target and read again by answer_capture and
// answer_delivery, which may run much later. It must therefore still name a live object when the
// question is answered.
WorldObject* dock_candidate = nullptr;
// Written by docking_target_kind as a side effect when it returns 2, and read by RequestDocking
// and dock_at_station. Calling docking_target_kind on another station changes where the docking
// leads.
DynamicObject* docking_station = nullptr;
// Carries the chosen craft from board_craft_on_foot to finish_boarding, which can also be called
// later on its own, for a craft that first had to be taken into the fleet.
DynamicObject* boarding_target = nullptr;

namespace {

constexpr int ROOM_DETENTION_HOLD = 19;
constexpr int SYSTEM_FLIGHT_DECK = 55;
constexpr int SYSTEM_SHUTTLE_LAUNCH_BAY = 58;

const char* const beep_voice[2] = {"BEEP12.WAV", nullptr};
const char* const beep_twice[2] = {"BEEP12.WAV", "BEEP12.WAV"};

// An officer's voice message: the text of the key, with the voice file of the same name.
void say(int speaker, const char* key, int ms)
{
    // Room for a key of 35 characters plus ".WAV" and the closing zero; a longer key would be cut
    // and lose its extension.
    char voice[40];
    std::snprintf(voice, sizeof voice, "%s.WAV", key);
    const char* const voices[2] = {voice, nullptr};
    crew_message(speaker, message_text(key), voices, ms, 15, 0);
}

void refuse()
{
    crew_message(0, message_text("TRANSIT_INVALID_DOCK_TARGET"), nullptr, 500, 15, 0);
}

ShipRecord* fleet_record_of(WorldObject* object)
{
    return is_fleet_record(object) ? static_cast<ShipRecord*>(object) : nullptr;
}

bool player_on_foot()
{
    return player_object && player_object->fleet_slot == FLEET_ON_FOOT;
}
bool player_in_capital_ship()
{
    return player_object && player_object->fleet_slot == FLEET_CAPITAL_SHIP;
}

bool commander_in_room(int room)
{
    const CrewMember* commander = crew_member_by_index(0);
    return commander && ship_location_id(commander->location_record()) == room;
}

void set_current_craft(int slot)
{
    if (!gamer) return;
    // A slot outside 0..48 stores zero for both class and index, so a stale craft does not stay on
    // record.
    const bool craft = slot >= 0 && slot <= 48;
    gamer->player_craft_class = craft ? fleet_slot_class(slot) : 0;
    gamer->player_craft_index = static_cast<std::int16_t>(craft ? fleet_slot_index_in_class(slot) : 0);
}

int capital_system_condition(int n)
{
    const ShipSystem* system = gamer ? gamer->ship_system(n) : nullptr;
    // A system that cannot be looked up counts as fully intact, so it does not hold up a landing
    // in enter_hold_pattern.
    return system ? system_condition(system) : 100;
}

// The craft of the player's slot comes aboard its carrier t at once.
void land_on(DynamicObject* t)
{
    player_object->home = t;
    // land_held_craft returns without landing anything while the player's hold timer runs, so the
    // timer has to be zero before the call.
    player_object->hold_timer_ms = 0;
    land_held_craft(player_object->fleet_slot, t);
}

void set_dock_location(const char* name)
{
    if (!gamer) return;
    std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "%s", name);
}

bool capture_open(const DynamicObject* c)
{
    // The disabled bit is needed in every case; the debug rules skip only the wait for the capture
    // lock.
    return (c->disabled_state & 1) && (c->capture_lock_ms == 0 || debug_log_rules_active());
}

void dock_by_kind()
{
    // The kind is worked out afresh, which also sets docking_station again for the answer to a
    // question asked earlier. Kinds other than 1 and 2 do nothing here.
    switch (docking_target_kind(dock_candidate)) {
    case 1: dock_at_base(); break;
    case 2: dock_at_station(); break;
    default: break;
    }
}

} // namespace

const char* dock_name_of_object(const WorldObject* object)
{
    const DynamicObject* d = as_dynamic(object);
    if (!d || !d->class_entry) return nullptr;
    const ClassVariable* v = class_find_variable(d->class_entry, 24);
    // The variable must hold a non-empty string; anything else gives null, and docking_target_kind
    // then does not treat the object as a station to dock at.
    if (!v || !v->value || v->value->tag != class_tag_string || !v->value->has_text) return nullptr;
    return v->value->text.empty() ? nullptr : v->value->text.c_str();
}

int docking_target_kind(WorldObject* object)
{
    if (!object) return 0;
    DynamicObject* d = as_dynamic(object);
    // Fleet records are judged by slot before any name is looked at: slot 5 gives 8, slot 20 gives
    // 6 and slot 40 gives 7. The text and definition tests below serve objects that have no such
    // slot.
    if (d && is_fleet_record(d)) {
        const int slot = d->fleet_slot;
        if (slot == FLEET_CAPITAL_SHIP) return 4;
        if (slot >= 17 && slot <= 32) return 6;
        if (slot >= 1 && slot <= 16) return 8;
        if (slot >= 33 && slot <= 48) return 7;
    }
    if (object_is_base_feature(object)) return 5;
    const char* text = object_text(object, 0);
    if (text && strcasecmp(text, "COMMAND CRAFT") == 0) return 4;
    if (text && strcasecmp(text, "GALCOMHQ") == 0) return 1;
    if (d && d->definition) {
        const int kind = d->definition->kind;
        if ((kind == 26 || kind == 25 || kind == 24) && dock_name_of_object(d)) {
            docking_station = d;
            return 2;
        }
    }
    return 0;
}

bool check_dock_range()
{
    if (!player_object || !player_object->selected_target) return false;
    if (debug_log_rules_active() || cheat_mode) return true;
    const WorldObject* t = player_object->selected_target;
    const bool on_foot = player_on_foot();
    // The distance is measured between centres, so both radii are added. A craft of radius 30 may
    // dock with a station of radius 200 from up to 730 away, a person only from 1 beyond the two
    // radii.
    const double allowance = (on_foot ? 1.0 : 500.0) + player_object->radius + t->radius;
    const Vector3d d = t->position.Minus(player_object->position);
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > allowance) {
        crew_message(0, message_text(on_foot ? "TRANSIT_FP_DOCK_RANGE_EXCEEDED" : "TRANSIT_DOCK_RANGE_EXCEEDED"),
                     beep_voice, 1100, 15, 0);
        return false;
    }
    return true;
}

bool check_dock_cloaked()
{
    if (!player_object || player_object->cloak_state == 0) return true;
    crew_message(0, message_text("TRANSIT_DOCK_CLOAKED"), beep_voice, 1100, 15, 0);
    return false;
}

bool ask_capture()
{
    if (!player_in_capital_ship()) return false;
    const DynamicObject* c = as_dynamic(dock_candidate);
    // An object of the player's own race and caste is not offered for capture. Both must match:
    // the same race with another caste still brings up the question.
    if (!c || !capture_open(c) || (c->race == player_object->race && c->caste == player_object->caste)) return false;
    crew_message(0, message_text("TRANSIT_CAPTURE?"), beep_twice, 0, 15 | MESSAGE_BLINK, 14);
    // True means that a question is open and the caller must not dock yet; answer_capture carries
    // on from there.
    return true;
}

bool ask_deliver()
{
    if (!player_object || !player_object->towed || !dock_candidate) return false;
    // Asked only when the transfer would be allowed, and tested again in answer_delivery, because
    // the tow may have changed by the time the answer comes.
    if (!tow_transfer_allowed(player_object, player_object->towed, dock_candidate)) return false;
    crew_message(0, message_text("TRANSIT_DELIVER?"), beep_twice, 0, 15 | MESSAGE_BLINK, 6);
    return true;
}

void answer_capture(bool yes)
{
    DynamicObject* c = as_dynamic(dock_candidate);
    if (!c) return;
    if (yes && player_object) {
        // The points are awarded before the capture, while the object still has its old owner.
        award_station_points(c);
        capture_object(c, player_object);
    }
    // Either answer leads on to the delivery question if something is in tow. Only when that is
    // not asked does the docking happen here; otherwise answer_delivery does it.
    if (ask_deliver()) return;
    dock_by_kind();
}

void answer_delivery(bool yes)
{
    if (!dock_candidate) return;
    if (yes && player_object && player_object->towed &&
        tow_transfer_allowed(player_object, player_object->towed, dock_candidate)) {
        // The pointer is kept locally and the points are awarded before the object vanishes, since
        // both need it intact.
        WorldObject* towed = player_object->towed;
        if (DynamicObject* d = as_dynamic(towed)) award_points(d);
        vanish_object(towed);
    }
    dock_by_kind();
}

void release_detainees()
{
    if (!player_in_capital_ship() || !gamer) return;
    // Indexes 157 to 196 are gone through twice, first as visitors, then as crew members in the
    // detention hold. Each one released brings 2 experience.
    for (int i = 157; i <= 196; ++i)
        if (visitor_remove(1, -1, i)) gamer->experience += 2;
    for (int i = 157; i <= 196; ++i) {
        CrewMember* person = gamer->crew_member(i);
        if (person && person->is_aboard() && ship_location_id(person->location_record()) == ROOM_DETENTION_HOLD) {
            gamer->vacate_prisoner_post(i);
            gamer->experience += 2;
        }
    }
    for (int i = 197; i <= 236; ++i) {
        CrewMember* person = gamer->crew_member(i);
        if (!person || !person->is_aboard()) continue;
        gamer->vacate_intruder_post(i);
        gamer->experience -= 250;
        // Each person aboard from 197 to 236 costs 250 experience and 5000 in finances. With 5000
        // or less the money is left alone and another 250 experience is taken instead, so finances
        // of 5001 end at 1 and do not reach zero.
        if (gamer->finances < 5001)
            gamer->experience -= 250;
        else
            gamer->finances -= 5000;
    }
}

void dock_at_station()
{
    if (view_mode == 32) TacopsExit();
    const char* location = gamer ? gamer->dock_location : "";
    // Only a real station takes the detainees and leads to screen 5; any other named object leads
    // to screen 4 with the detainees still aboard.
    if (docking_station && object_is_station(docking_station)) {
        release_detainees();
        goto_screen(5, location, SCREEN_FLIGHT);
    } else {
        goto_screen(4, location, SCREEN_FLIGHT);
    }
    init_message_queue();
}

void dock_at_base()
{
    if (view_mode == 32) TacopsExit();
    release_detainees();
    const ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    if (player_in_capital_ship() && gamer && gamer->status == 1 && ship.hearing_date != 0) {
        char text[24];
        // Whole spans of 10080 game minutes, that is seven days, since the hearing date: 25000
        // minutes later the text is "T2". This path replaces the normal base screen and returns
        // before it.
        std::snprintf(text, sizeof text, "T%d", (game_minutes() - ship.hearing_date) / 10080);
        goto_screen(17, text, SCREEN_FLIGHT);
        return;
    }
    init_message_queue();
    goto_screen(1, gamer ? gamer->dock_location : "", SCREEN_FLIGHT);
}

void RequestDocking()
{
    ShipRecord* p = player_object;
    if (!p) return;
    WorldObject* t = p->selected_target;
    if (!t) {
        say(2, "JXV81KFO", 500);
        return;
    }
    DynamicObject* d = as_dynamic(t);
    if (!d) return;
    dock_candidate = t;
    // A hostile object passes only while it is disabled and open to capture, which lets
    // ask_capture put its question further down. An inactive one is refused in any case.
    const bool qualifies = d->IsActive() && (!object_is_hostile(p, d, false) || capture_open(d));
    if (!qualifies) {
        refuse();
        return;
    }
    const int slot = p->fleet_slot;
    const bool on_foot = player_on_foot();
    switch (docking_target_kind(d)) {
    case 1:
    case 2: {
        const bool headquarters = docking_target_kind(d) == 1;
        // Leaving the switch ends in the refusal at the bottom, whereas the returns in these cases
        // mean that the request was dealt with or a message was already given.
        if (on_foot) break;
        if (!check_dock_range() || !check_dock_cloaked()) return;
        const char* name = "GALCOMHQ";
        if (headquarters) {
            crew_message(0, message_text(player_in_capital_ship() ? "TRANSIT_GHQ_DOCK_JX" : "TRANSIT_GHQ_DOCK_OTHER"),
                         nullptr, 1250, 15, 0);
        } else {
            // docking_station can be used without a test because the kind was just found to be 2,
            // which sets it. The capital ship is turned away from kind 25, while smaller craft may
            // dock there.
            if (player_in_capital_ship() && docking_station->definition && docking_station->definition->kind == 25)
                break;
            name = dock_name_of_object(docking_station);
            if (!name) return;
            screen_message = name;
        }
        // The location must be stored before the docking, since dock_at_base and dock_at_station
        // pass it to the next screen.
        set_dock_location(name);
        init_message_queue();
        set_current_craft(slot);
        // The capture question comes first, then the delivery question; the docking goes ahead at
        // once only if neither was asked.
        if (!ask_capture() && !ask_deliver()) headquarters ? dock_at_base() : dock_at_station();
        return;
    }
    case 4:
        if (player_in_capital_ship()) break;
        // A person boards the capital ship directly, without the range and cloak tests or the bay
        // delays of enter_hold_pattern.
        if (on_foot) {
            land_on(d);
            return;
        }
        if (!check_dock_range() || !check_dock_cloaked()) return;
        enter_hold_pattern(slot);
        return;
    case 6:
        if (slot >= 33 && slot <= 48) {
            const int shuttle = d->fleet_slot - 17;
            // The value 99 stands for a shuttle that carries no other craft. Shuttle slot 20 has
            // index 3 and is named "SC-4" in the message.
            if (gamer && gamer->shuttles[shuttle].carried_oc != 99) {
                char text[160];
                std::snprintf(text, sizeof text, "SC-%d %s", shuttle + 1, message_text("TRANSIT_ATV_DOCK_CONFLICT"));
                crew_message(0, text, nullptr, 1000, 15, 0);
                return;
            }
        } else if (!on_foot) {
            break;
        }
        if (!check_dock_range() || !check_dock_cloaked()) return;
        land_on(d);
        return;
    case 7:
        if (!on_foot) break;
        if (!check_dock_range() || !check_dock_cloaked()) return;
        land_on(d);
        return;
    case 8:
        if (!on_foot) break;
        if (!check_dock_range() || !check_dock_cloaked()) return;
        // A fighter can be boarded only while its seat is empty, which is pilot value 255;
        // board_craft_on_foot puts the pilot out first.
        if (!gamer || gamer->fighter_pilot(d->fleet_slot - 1) != 255) break;
        land_on(d);
        return;
    default:
        if (player_in_capital_ship() && is_fleet_record(d) && d->fleet_slot >= 1) {
            ai_break_off(d);
            return;
        }
        break;
    }
    refuse();
}

void board_craft_on_foot()
{
    if (!player_on_foot() || !player_object->selected_target) return;
    DynamicObject* target = as_dynamic(player_object->selected_target);
    if (!target) return;
    boarding_target = target;
    // The fleet must own the craft before it can be boarded, so nothing more happens in this call.
    // boarding_target keeps the choice for finish_boarding.
    if (!is_fleet_record(target)) {
        acquire_into_fleet(target);
        return;
    }
    const int slot = target->fleet_slot;
    if (slot > 48) return;
    if (slot >= 1 && slot <= 16) {
        // A fighter that is not on the ground cannot be boarded, so a pilot is not put out in
        // flight.
        if (!target->on_ground) return;
        const int pilot = gamer ? gamer->fighter_pilot(slot - 1) : 255;
        if (pilot != 255) {
            // The pilot gets out and stands beside the fighter.
            const int roster = pilot + 9;
            MovingObject* launched = launch_object(player_object->region, 9, 0, nullptr, target, 0,
                                                   crew_model_file(roster), 1.0f, roster);
            DynamicObject* person = as_dynamic(launched);
            // Without a person outside, the pilot's records must not change, so the boarding is
            // given up here.
            if (!person) return;
            // Takes the new person out of the fleet slots, so that slot tests do not mistake it
            // for a fleet craft.
            person->fleet_slot = -1;
            order_halt(person);
            person->velocity = Vector3d();
            person->thrust = 0.0f;
            object_set_crew_link(person, 0, crew_role_code(roster));
            person->flags |= 0x8000000u;
            choose_person_animation(person, 0);
            if (CrewMember* member = crew_member_by_index(roster)) {
                member->set_location(859);
                member->set_deploy_region(static_cast<std::int16_t>(planet_content_of_region(player_object->region)));
            }
        }
    }
    finish_boarding();
}

void finish_boarding()
{
    if (!player_object || !boarding_target || !is_fleet_record(boarding_target)) return;
    // The boarding reuses the docking request, which works on the selected target and applies its
    // own tests of range, cloak and seat.
    player_object->selected_target = boarding_target;
    RequestDocking();
}

bool finish_docking(DynamicObject* carrier, DynamicObject* craft)
{
    if (!carrier || !craft) return false;
    ShipRecord* record = fleet_record_of(craft);
    if (!is_fleet_record(carrier)) {
        if (craft == player_object) {
            // The player's craft goes through the full request with its questions and screens.
            // False tells the caller that the craft was not taken in by this call.
            player_object->selected_target = carrier;
            RequestDocking();
            return false;
        }
        if (record && record->slot_state == SLOT_IN_FLIGHT) {
            // A stolen craft reaches its new owner and is lost to the fleet.
            reset_fleet_waypoints(craft);
            record->slot_state = SLOT_FREE;
            // The region gives up the craft while its region pointer is still valid; the release
            // comes last, after the owner and the fleet's losses have been recorded.
            region_remove_object(craft->region, craft, 1);
            if (player_object) {
                craft->race = player_object->race;
                craft->caste = player_object->caste;
            }
            if (gamer && craft->fleet_slot >= 1 && craft->fleet_slot <= 16) gamer->lose_fighter(craft->fleet_slot - 1);
            if (gamer && craft->fleet_slot >= 17 && craft->fleet_slot <= 32)
                gamer->lose_shuttle(craft->fleet_slot - 17);
            release_dynamic(craft, false);
            return true;
        }
    }
    const char* failure = message_text("TRANSIT_DOCK_FAILED");
    // A free slot means that the craft is already aboard, so a second call for it changes nothing.
    if (record && record->slot_state == SLOT_FREE) return false;
    bool docked = false;
    const int slot = craft->fleet_slot;
    if (record && record->is_other_craft && gamer) {
        const int v = slot - 33;
        const int s = carrier->fleet_slot - 17;
        // An other craft can only be picked up by a shuttle, slots 17 to 32. With any other
        // carrier docked stays false, and the craft is sent to escort it at the end.
        if (s >= 0 && s < 16) {
            gamer->other_craft[v].charge = static_cast<std::int16_t>(record->energy_charge / 1000000);
            if (gamer->pick_up_oc(v, s) == 0) {
                script_signal_docked(craft, object_content_index(craft->region, carrier));
                docked = true;
                if (commander_in_room(91 + v)) set_current_craft(s + 17);
            }
        }
    }
    if (record && record->is_fighter && gamer) {
        const int u = slot - 1;
        // In slot state 2 the evacuation pod is recovered instead of the fighter, so no charge is
        // stored and no docking signal is sent.
        if (record->slot_state == 2) {
            say(6, "JXV92AMO", 500);
            gamer->recover_evac_pod(u);
            docked = true;
        } else {
            gamer->fighters[u].charge = static_cast<std::int16_t>(record->energy_charge / 1000000);
            // A null result means success. Otherwise the returned reason replaces the general
            // failure text shown further down.
            if (const char* reason = gamer->recover_fighter(u)) {
                failure = reason;
            } else {
                script_signal_docked(craft, object_content_index(craft->region, carrier));
                if (commander_in_room(59 + u)) set_current_craft(FLEET_CAPITAL_SHIP);
                docked = true;
            }
        }
    }
    if (record && record->is_shuttle && gamer) {
        const int s = slot - 17;
        gamer->shuttles[s].charge = static_cast<std::int16_t>(record->energy_charge / 1000000);
        if (const char* reason = gamer->recover_shuttle(s)) {
            failure = reason;
        } else {
            // The signal has to be sent before the craft is taken out of its region, since it
            // looks up the carrier's index in that region.
            script_signal_docked(craft, object_content_index(craft->region, &fleet_records[FLEET_CAPITAL_SHIP]));
            docked = true;
            if (commander_in_room(75 + s)) set_current_craft(FLEET_CAPITAL_SHIP);
            const int carried = gamer->shuttles[s].carried_oc;
            // The commander may be sitting in the craft that the shuttle carries, so its room is
            // checked as well as the shuttle's own.
            if (carried != 99 && commander_in_room(91 + carried)) set_current_craft(FLEET_CAPITAL_SHIP);
        }
    }
    if (definition_is_person(craft->definition)) {
        // The person goes to the room of the craft it boards.
        const int c = carrier->fleet_slot;
        // Carrier slot 5 gives code 749 and room 63, slot 20 gives 845 and 78, slot 40 gives 890
        // and 98. A carrier outside 0..48 leaves both at -1; the crew member is then not moved,
        // though the person still leaves the region.
        int code = -1, room = -1;
        if (c == 0) {
            code = 744;
            room = 3;
        } else if (c >= 1 && c <= 16) {
            code = 744 + c;
            room = 58 + c;
        } else if (c >= 17 && c <= 32) {
            code = 841 + (c - 16);
            room = 74 + (c - 16);
        } else if (c >= 33 && c <= 48) {
            code = 882 + (c - 32);
            room = 90 + (c - 32);
        }
        CrewMember* person = crew_member_by_index(craft->crew_index);
        if (person && room >= 0 && gamer) {
            gamer->move_crew_to_location(person, room);
            person->set_location(static_cast<std::int16_t>(code));
            person->set_launch_region(0);
        }
        set_current_craft(c);
        docked = true;
    }
    if (!docked) {
        // A craft that could not be taken in stays in its region and follows the carrier instead
        // of repeating the attempt at once. The slot state is left as it was.
        craft->mission = MISSION_ESCORT;
        craft->action = ACTION_PURSUE;
        craft->escorted = carrier;
        crew_message(0, failure, nullptr, 1000, 15, 0);
        return false;
    }
    reset_fleet_waypoints(craft);
    if (record) record->slot_state = SLOT_FREE;
    region_remove_object(craft->region, craft, 1);
    tow_object(craft, nullptr, 0, nullptr, 0);
    release_dynamic(craft, true);
    radar_contact_count = -1;
    select_contact(0);
    // Comes after the release, because the player's control moves to the carrier only once the
    // craft is out of the region. The carrier is a fleet record here: for any other carrier the
    // player's craft returned near the top, so the cast below holds.
    if (craft == player_object) {
        // The commander's character, and with it his body's model, goes aboard: the record keeps neither,
        // or the carrier's release of the character would leave the record's model dangling.
        carrier->fp_character = craft->fp_character;
        craft->fp_character = nullptr;
        if (carrier->fp_character && carrier->fp_character->model == craft->model) craft->model = nullptr;
        switch_to_fleet_slot(carrier->fleet_slot);
        player_object = static_cast<ShipRecord*>(carrier);
    }
    return true;
}

namespace {

// The craft's name in the hold-pattern message: its class prefix and its number in the class.
void craft_label(int slot, char* buffer, std::size_t size)
{
    if (slot >= 17 && slot <= 32)
        std::snprintf(buffer, size, "SC-%d", slot - 16);
    else if (slot >= 33 && slot <= 48)
        std::snprintf(buffer, size, "OV-%d", slot - 32);
    else
        std::snprintf(buffer, size, "FC-%d", slot);
}

} // namespace

void fleet_slot_timers_step()
{
    for (int slot = 1; slot <= 48; ++slot) {
        ShipRecord& record = fleet_records[slot];
        if (record.hold_timer_ms == 0) continue;
        // The timer may drop below zero in a long frame, so it is set to zero before it is used
        // again.
        record.hold_timer_ms -= frame_ms;
        if (record.hold_timer_ms > 0) continue;
        record.hold_timer_ms = 0;
        if (player_object == &record)
            enter_hold_pattern(slot);
        else
            record.hold_timer_ms = 1;
    }
}

void enter_hold_pattern(int slot)
{
    if (slot < 1 || slot > 48) return;
    ShipRecord& record = fleet_records[slot];
    record.hold_timer_ms = 0;
    // The delays add up: this one gives 30 seconds, and a damaged bay adds its own below.
    if (ship_system_status(14) != 5) {
        say(1, "JXV96PCE", 500);
        record.hold_timer_ms += 30000;
    }
    // A fighter waits for its interceptor bay, or the flight deck; any other craft for the shuttle bay.
    int c;
    if (slot >= 17) {
        c = capital_system_condition(SYSTEM_SHUTTLE_LAUNCH_BAY);
    } else {
        // Fighter slots 1 to 16 use systems 34 to 49. The flight deck is looked at only when the
        // fighter's own bay is at 50 or better, so the worse news of the bay is reported first.
        c = capital_system_condition(33 + slot);
        if (c >= 50) c = capital_system_condition(SYSTEM_FLIGHT_DECK);
    }
    if (c < 50) {
        say(5, "JXV89QCO", 1000);
        // Each missing percent costs 30 seconds: a condition of 40 gives 60 * 30000 = 1800000 ms,
        // or 30 minutes. When the time is up the conditions are tested afresh, so a bay still
        // below 50 starts another wait.
        record.hold_timer_ms += (100 - c) * 30000;
    }
    if (record.hold_timer_ms == 0) {
        // The slot may belong to a craft other than the player's, and land_held_craft refuses to
        // land anything while the player's own timer runs.
        if (player_object) player_object->hold_timer_ms = 0;
        land_held_craft(slot, &fleet_records[FLEET_CAPITAL_SHIP]);
        return;
    }
    char label[16];
    craft_label(slot, label, sizeof label);
    char text[160];
    std::snprintf(text, sizeof text, "%s %s", label, message_text("TRANSIT_HOLD_PATTERN"));
    crew_message(5, text, beep_voice, 1000, 15, 0);
}

void land_held_craft(int slot, DynamicObject* carrier)
{
    if (slot < 0 || slot >= FLEET_RECORD_COUNT) return;
    if (player_object && player_object->hold_timer_ms != 0) return;
    ShipRecord& record = fleet_records[slot];
    const DynamicObject* home = as_dynamic(record.home);
    if (!record.on_foot && home && home->fleet_slot == FLEET_CAPITAL_SHIP) sound_queue_delayed("JXV14.WAV", 4000);
    // Fighters and shuttles come aboard the capital ship whatever carrier was passed; the argument
    // matters for other craft and persons.
    if (record.is_fighter || record.is_shuttle)
        finish_docking(&fleet_records[FLEET_CAPITAL_SHIP], &record);
    else
        finish_docking(carrier, &record);
}

void recover_craft()
{
    DynamicObject* towed = player_object ? as_dynamic(player_object->towed) : nullptr;
    // Slot 0, the capital ship itself, and objects outside the fleet cannot be recovered. If
    // finish_docking refuses, the failure message below follows the one it has already given.
    if (towed && towed->fleet_slot > 0 && towed->IsActive() &&
        finish_docking(&fleet_records[FLEET_CAPITAL_SHIP], towed))
        return;
    crew_message(0, message_text("TRANSIT_RECOVERY_FAILED"), nullptr, 500, 15, 0);
}
