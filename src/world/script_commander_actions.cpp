/*
 * Carries out the mission script actions that change the commander's record, cargo holds, visitors
 * and world settings, and hands them to the interpreter as a table of codes and handlers. A
 * handler gets the running script and its statement record, whose byte 0 is the action code, so
 * operands start at offset 1. The store handlers share one cargo buffer, which has to be cleared
 * before a hold is read into it. The handlers for the career and craft write to the global gamer
 * and test it again after default_gamer. The visitor handlers report failure through skip_next in
 * the run, and the interpreter acts on it once the handler has returned.
 */
#include "terrain/day_clock.h"
#include "terrain/terrain_engine.h"
#include "world/script_commander_actions.h"

#include "audio/sound.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "crew/career_models.h"
#include "crew/craft_weapons.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/record_image.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "flight/cargo_transfer.h"
#include "hud/contact_list.h"
#include "crew/fleet_command.h"
#include "hud/weather.h"
#include "screens/personal_gear.h"
#include "screens/profiles.h"
#include "terrain/planets.h"
#include "world/awards.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/scenario.h"
#include "world/script_code.h"
#include "world/visitors.h"
#include "world/wing_generation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

int player_race = 0;
int player_caste = 0;
float script_start_p = -1.0f;
float script_start_q = -1.0f;
std::int32_t script_start_altitude = 0;
std::int16_t script_start_heading = 0;

namespace {

// The medal kind in a script indexes both medal_names and the commander's award_counts, so the
// order of the names must agree with the order of the counts.
constexpr int medal_count = 8;
constexpr const char* medal_names[medal_count] = {
    "ORDER OF THE UNIVERSE", "STAR OF MERIT",    "EYE OF ANDROMEDA", "COMMANDER'S SHIELD",
    "PLANETARY SHIELD",      "ORDER OF THE WRAITH", "COMBAT SHIELD", "AWARD FOR GALLANTRY",
};

// Bounds each use of career_loadouts. A script gives the career as a byte, so values up to 255 can
// reach this code while only 0..9 have a list.
constexpr int career_count = 10;
// The personal loadout list of each career.
constexpr const char* career_loadouts[career_count] = {
    "COMMANDER",           "PLANETARY SUPPORT PILOT", "ELITE FORCE PILOT",  "MOBILE INFANTRY MARINE",
    "ELITE FORCE MARINE",  "ASSAULT FORCE MARINE",    "RECON FORCE MARINE", "ENGINEERING CORPS MARINE",
    "MEDICAL CORPS MARINE", "SPACE FORCE MARINE",
};

// The castes by the commander record's caste index (the profile's caste choices).
constexpr int caste_choices[] = {4, 7, 0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

// A bit of Region::flags with an inverted sense: autogen on clears it and autogen off sets it.
constexpr int region_no_wing_generation = 0x08;
constexpr int region_destroyed_planet = 0x20;

// The record holds no characters, only a 16-bit number that mission_text turns into the string, so
// a text operand takes two bytes.
const char* text(const std::uint8_t* record, int offset)
{
    return mission_text(script_i16(record, offset));
}

// Holds a value to the 16-bit range instead of letting it wrap: 40000 becomes 32767, not -25536.
std::int16_t to_int16(long value)
{
    return static_cast<std::int16_t>(std::clamp<long>(value, std::numeric_limits<std::int16_t>::min(),
                                                      std::numeric_limits<std::int16_t>::max()));
}

// ---- Cargo ----

// Adds (sign 1) or takes away (sign -1) the n (amount, commodity) pairs at `pairs` in the buffer; a
// count taken below 0 becomes 0.
void buffer_apply(const std::uint8_t* pairs, int n, int sign)
{
    for (int i = 0; i < n; ++i) {
        // A pair takes four bytes, the amount first: pair 2 has its amount at offset 8 and its
        // commodity at offset 10.
        const int amount = script_i16(pairs, 4 * i);
        const int commodity = script_i16(pairs, 4 * i + 2);
        if (commodity < 0 || commodity >= COMMODITY_COUNT) continue;
        // The sum is made in long so that it cannot wrap before the clamp. Taking 8 from a count
        // of 5 gives -3, which the next line raises to 0.
        long count = cargo_transfer_buffer[commodity] + static_cast<long>(sign) * amount;
        if (sign < 0 && count < 0) count = 0;
        cargo_transfer_buffer[commodity] = to_int16(count);
    }
}

// Changes a hold by a round trip through the shared buffer. The clear has to come first because
// action_move_all_store relies on cargo_to_buffer adding to what is already there, so counts left
// by an earlier user would otherwise end up in this hold.
void hold_apply(DynamicObject* object, const std::uint8_t* pairs, int n, int sign)
{
    clear_cargo_buffer();
    cargo_to_buffer(object);
    buffer_apply(pairs, n, sign);
    cargo_from_buffer(object);
}

// Record layout: the object id at 1, the number of pairs at 3 and the pairs from 5 on. A negative
// number of pairs is raised to 0, so no pair is read.
void action_add_store(ScriptRun& run, const std::uint8_t* record)
{
    if (DynamicObject* a = script_find_dynamic(run.object, script_i16(record, 1)))
        hold_apply(a, record + 5, std::max(0, int(script_i16(record, 3))), 1);
}

void action_del_store(ScriptRun& run, const std::uint8_t* record)
{
    if (DynamicObject* a = script_find_dynamic(run.object, script_i16(record, 1)))
        hold_apply(a, record + 5, std::max(0, int(script_i16(record, 3))), -1);
}

void action_move_store(ScriptRun& run, const std::uint8_t* record)
{
    DynamicObject* a = script_find_dynamic(run.object, script_i16(record, 1));
    DynamicObject* b = script_find_dynamic(run.object, script_i16(record, 3));
    // Both ends must be found before either hold is touched, so a missing object cannot leave the
    // transfer half done.
    if (!a || !b) return;
    const int n = std::max(0, int(script_i16(record, 5)));
    hold_apply(b, record + 7, n, 1);
    hold_apply(a, record + 7, n, -1);
}

// Sums both holds in the buffer, writes the sum to the second object and then an empty buffer to
// the first.
void action_move_all_store(ScriptRun& run, const std::uint8_t* record)
{
    DynamicObject* a = script_find_dynamic(run.object, script_i16(record, 1));
    DynamicObject* b = script_find_dynamic(run.object, script_i16(record, 3));
    if (!a || !b) return;
    clear_cargo_buffer();
    cargo_to_buffer(b);
    cargo_to_buffer(a);
    cargo_from_buffer(b);
    // Without this second clear the first object would be given the sum as well, and the goods
    // would exist twice.
    clear_cargo_buffer();
    cargo_from_buffer(a);
}

// Empties the hold by writing a cleared buffer over it; the old contents are not read first.
void action_jettison_store(ScriptRun& run, const std::uint8_t* record)
{
    if (DynamicObject* a = script_find_dynamic(run.object, script_i16(record, 1))) {
        clear_cargo_buffer();
        cargo_from_buffer(a);
    }
}

// Sets the commander's kit counts to the amounts given, where the store actions add or subtract.
// Commodities that the record does not list keep their counts.
void action_set_item(ScriptRun&, const std::uint8_t* record)
{
    CrewMember* commander = gamer ? gamer->crew_member(0) : nullptr;
    if (!commander) return;
    const int n = script_i16(record, 1);
    for (int i = 0; i < n; ++i) {
        // The pairs start at offset 3 here: for i = 1 the amount is at 7 and the commodity at 9.
        const int commodity = script_i16(record, 3 + 4 * i + 2);
        if (commodity >= 0 && commodity < COMMODITY_COUNT) commander->kit[commodity] = script_i16(record, 3 + 4 * i);
    }
}

// ---- The commander, his career and the fleet ----

// -n for a 32-bit n, held to the 32-bit range.
std::int32_t negated(std::int32_t n)
{
    // The smallest 32-bit value, -2147483648, has no positive counterpart and negating it would
    // overflow, so it becomes 2147483647.
    return n == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -n;
}

void action_violation_add(ScriptRun&, const std::uint8_t* record)
{
    if (gamer) gamer->add_demerits(script_i32(record, 1));
}

void action_violation_dec(ScriptRun&, const std::uint8_t* record)
{
    if (gamer) gamer->add_demerits(negated(script_i32(record, 1)));
}

void action_ep_add(ScriptRun&, const std::uint8_t* record)
{
    add_experience(script_i32(record, 1));
}

void action_ep_dec(ScriptRun&, const std::uint8_t* record)
{
    // Widened to 64 bits before the sign changes, so that even -2147483648 negates without
    // overflow.
    add_experience(-static_cast<std::int64_t>(script_i32(record, 1)));
}

// Moves the status only between 0 and 1: a nonzero operand turns 0 into 1, a zero operand turns 1
// back into 0. A commander with any other status keeps it. Script condition 28 tests for the 1 set
// here.
void action_courtmartial(ScriptRun&, const std::uint8_t* record)
{
    if (!gamer) return;
    if (script_u8(record, 1) != 0) {
        if (gamer->status == 0) gamer->status = 1;
    } else if (gamer->status == 1) {
        gamer->status = 0;
    }
}

// The loadout number is also kept in career_loadout_index, because action_set_craft rebuilds the
// record later and has to give the same loadout again.
void action_set_career(ScriptRun&, const std::uint8_t* record)
{
    career_loadout_index = script_i16(record, 2);
    script_person_model(script_u8(record, 1), career_loadout_index, false);
}

void action_set_career_f(ScriptRun&, const std::uint8_t* record)
{
    career_loadout_index = script_i16(record, 2);
    script_person_model(script_u8(record, 1), career_loadout_index, true);
}

// The award text with the medal's name in place of its "%s". The text comes from a language file, so
// it is never used as a format: a "%%" gives "%", any other '%' stands as it is.
std::string award_text(const char* format, const char* name)
{
    std::string out;
    // Only the first "%s" is replaced: "50%% %s %s" with STAR OF MERIT gives "50% STAR OF MERIT
    // %s".
    bool named = false;
    for (const char* p = format; *p; ++p) {
        // Looking at p[1] stays within the string, since p[0] is not the terminator and p[1] is at
        // worst the terminator itself.
        if (p[0] == '%' && p[1] == 's' && !named) {
            out += name;
            named = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void action_add_medal(ScriptRun&, const std::uint8_t* record)
{
    // A commander whose status is 1 (set by action_courtmartial) or 5 gets neither the medal nor
    // the message.
    if (!gamer || gamer->status == 1 || gamer->status == 5) return;
    const int kind = script_u8(record, 1);
    if (kind >= medal_count) return;
    // Kinds 0 and 2, ORDER OF THE UNIVERSE and EYE OF ANDROMEDA, go only to career 0.
    if ((kind == 0 || kind == 2) && gamer->career != 0) return;
    // The second operand is how many to add, so one statement can award the same medal several
    // times while showing one message.
    gamer->award_counts[kind] = static_cast<std::int16_t>(gamer->award_counts[kind] + script_u8(record, 2));
    const std::string message = award_text(message_text("SCRIPT_AWARD"), medal_names[kind]);
    crew_message(0, message.c_str(), nullptr, 1000, 15, 0);
}

void action_set_fc_loadout(ScriptRun&, const std::uint8_t* record)
{
    if (!gamer) return;
    set_fighter_mission(&gamer->fighters[0], script_u8(record, 1));
    build_craft_weapon_slots(&fleet_records[1]);
}

// The system of a fleet craft that "damage system" names, null when the craft or system has none.
ShipSystem* craft_system(int craft, int system)
{
    // One number covers the whole fleet: 0 is the capital ship, 1..16 the fighters, 17..32 the
    // shuttles and 33..48 the other craft, so craft 20 is shuttles[3]. Only the upper bound of the
    // system is tested, as the caller reads it from an unsigned byte. The caller must also have
    // tested gamer.
    auto pick = [system](ShipSystem* systems, int count) { return system < count ? &systems[system] : nullptr; };
    if (craft == 0) return pick(gamer->systems, CAPITAL_SYSTEM_COUNT);
    if (craft <= 16) return pick(gamer->fighters[craft - 1].systems, FighterRecord::system_count);
    if (craft <= 32) return pick(gamer->shuttles[craft - 17].systems, ShuttleRecord::system_count);
    if (craft <= 48) return pick(gamer->other_craft[craft - 33].systems, OtherCraftRecord::system_count);
    return nullptr;
}

void action_damage_system(ScriptRun&, const std::uint8_t* record)
{
    if (!gamer) return;
    const int craft = script_u8(record, 1);
    const int system = script_u8(record, 2);
    const ShipSystem* target = craft_system(craft, system);
    if (!target) return;
    // Damage is limited to the condition the system has left: 50 against a condition of 30 becomes
    // 30. The operand is signed, and a negative amount below the condition passes through as it
    // is.
    const int amount = std::min<int>(script_i8(record, 3), system_condition(target));
    if (amount == 0) return;
    // These ranges must stay the same as those in craft_system. The last branch needs no test
    // against 48, because craft_system returned null for anything above it.
    if (craft == 0)
        gamer->damage_ship_system(system, amount);
    else if (craft <= 16)
        gamer->damage_fighter_system(craft - 1, system, amount);
    else if (craft <= 32)
        gamer->damage_shuttle_system(craft - 17, system, amount);
    else
        gamer->damage_oc_system(craft - 33, system, amount);
}

void action_set_rank(ScriptRun&, const std::uint8_t* record)
{
    if (gamer) gamer->rank = script_u8(record, 1);
}

// After a change of the player's race or caste: the ship's name prefix, and the fleet and crew take
// them on.
void race_caste_changed()
{
    // Callers have tested gamer and have already put the new race or caste into the commander's
    // record, from which the prefix is built. With a player object they have also updated the
    // capital ship's fleet record, which is handed on below.
    craft_name_prefix(gamer->asset_name, sizeof gamer->asset_name, gamer->caste, gamer->race);
    if (player_object) apply_player_race_caste(&fleet_records[FLEET_CAPITAL_SHIP]);
}

void action_set_race(ScriptRun&, const std::uint8_t* record)
{
    if (!gamer) return;
    // The operand is not stored as it stands: race_pick_for_alliance turns it into a race, and
    // that one result goes to player_race, the commander's record and the ship's fleet record, so
    // the three agree.
    player_race = race_pick_for_alliance(script_u8(record, 1));
    gamer->race = static_cast<std::int16_t>(player_race);
    if (player_object) fleet_records[FLEET_CAPITAL_SHIP].race = static_cast<std::uint8_t>(player_race);
    race_caste_changed();
}

// The caste is kept in two forms. player_caste and the fleet record hold the caste itself, while
// the commander's record holds its position in caste_choices; caste_of_index turns the position
// back.
void action_set_caste(ScriptRun&, const std::uint8_t* record)
{
    if (!gamer) return;
    player_caste = caste_pick(script_u8(record, 1));
    const auto choice = std::find(std::begin(caste_choices), std::end(caste_choices), player_caste);
    // Caste 7 is stored as index 1 and caste 0 as index 2. A caste missing from the table leaves
    // the commander's index as it was.
    if (choice != std::end(caste_choices))
        gamer->caste = static_cast<std::int16_t>(choice - std::begin(caste_choices));
    if (player_object) fleet_records[FLEET_CAPITAL_SHIP].caste = static_cast<std::uint8_t>(player_caste);
    race_caste_changed();
}

void action_set_craft(ScriptRun&, const std::uint8_t* record)
{
    if (!gamer) return;
    // Scripts count classes from 1, so operand 1 names class_at(0).
    const int index = script_i16(record, 1) - 1;
    const ClassEntry* cls = class_at(index);
    // Only a class that can make an object: concrete, or abstract with concrete subclasses.
    if (!cls || (cls->definition_index == 0 && cls->subclasses.empty())) return;
    const int definition = class_pick_object_def(index);
    if (definition < 0 || definition >= static_cast<int>(object_definitions.names.size())) return;
    // The new model and class go in before default_gamer rebuilds the record. The commander's
    // equipment and personal loadout come after it, so that they are put on the rebuilt record.
    set_text(gamer->asset_model, object_definitions.names[static_cast<std::size_t>(definition)].model_file.c_str());
    set_text(gamer->asset_class, class_for_object_def(definition)->name_text());
    default_gamer();
    if (!gamer) return;
    equip_commander(gamer->career, 1);
    // A negative career_loadout_index means that no loadout was chosen. The career is tested here
    // because it indexes career_loadouts and the scripts can set it beyond 9.
    if (career_loadout_index >= 0 && gamer->career >= 0 && gamer->career < career_count)
        apply_personal_loadout(career_loadouts[gamer->career], career_loadout_index);
}

// Sets where the commander starts. Record layout: the region at 1, the launch base text at 3, the
// dock text at 5, p at 7, q at 11, the altitude at 15 and the heading at 19. An unknown region
// leaves everything alone, the start position included.
void action_set_region(ScriptRun&, const std::uint8_t* record)
{
    const Region* region = region_at(script_i16(record, 1));
    if (!gamer || !region) return;
    set_text(gamer->start_region, region->name);
    set_text(gamer->primary_launch_zone, "");
    set_text(gamer->primary_launch_scene, "");
    set_text(gamer->primary_launch_base, text(record, 3));
    set_text(gamer->dock_location, text(record, 5));
    script_start_p = script_f32(record, 7);
    script_start_q = script_f32(record, 11);
    script_start_altitude = script_i32(record, 15);
    script_start_heading = script_i16(record, 19);
}

void action_set_playername(ScriptRun&, const std::uint8_t* record)
{
    if (gamer) set_text(gamer->name, text(record, 1));
}

void action_set_assetname(ScriptRun&, const std::uint8_t* record)
{
    if (gamer) set_text(gamer->asset_name, text(record, 1));
}

void action_fleetcmd(ScriptRun&, const std::uint8_t* record)
{
    fleet_command_override = script_u8(record, 1) != 0 ? 1 : 0;
}

// ---- Visitors ----

void visitor_leaves(ScriptRun& run, const std::uint8_t* record, int list)
{
    // On failure the interpreter passes over the next statement, so a script can place there what
    // should run only when the visitor really left.
    if (!visitor_remove(list, script_i16(record, 1), -1)) run.skip_next = true;
}

void action_clear_intruder(ScriptRun& run, const std::uint8_t* record)
{
    visitor_leaves(run, record, VISITOR_INTRUDERS);
}
void action_clear_prisoner(ScriptRun& run, const std::uint8_t* record)
{
    visitor_leaves(run, record, VISITOR_PRISONERS);
}
void action_clear_guest(ScriptRun& run, const std::uint8_t* record)
{
    visitor_leaves(run, record, VISITOR_GUESTS);
}

// An intruder can come aboard only while the object running the script is in the capital ship's
// region. Otherwise visitor_add is not called and the next statement is skipped, just as when the
// call itself fails.
void action_create_intruder(ScriptRun& run, const std::uint8_t* record)
{
    const Region* ship_region = fleet_records[FLEET_CAPITAL_SHIP].region;
    // The null test keeps an object without a region from matching a ship without one.
    const bool aboard_region = ship_region && run.object->region == ship_region;
    if (!aboard_region || !visitor_add(VISITOR_INTRUDERS, script_i16(record, 1), script_i16(record, 3), nullptr))
        run.skip_next = true;
}

void action_create_prisoner(ScriptRun& run, const std::uint8_t* record)
{
    if (!visitor_add(VISITOR_PRISONERS, script_i16(record, 1), script_i16(record, 3), nullptr)) run.skip_next = true;
}

// Guests are the only visitors with a text operand, at offset 5; intruders and prisoners pass null
// in its place.
void action_create_guest(ScriptRun& run, const std::uint8_t* record)
{
    if (!visitor_add(VISITOR_GUESTS, script_i16(record, 1), script_i16(record, 3), text(record, 5)))
        run.skip_next = true;
}

// ---- World settings, messages and sounds ----

void action_alliance(ScriptRun&, const std::uint8_t* record)
{
    const int a = script_i16(record, 1);
    const int b = script_i16(record, 3);
    if (a < 0 || a >= RACE_COUNT || b < 0 || b >= RACE_COUNT) return;
    // Only the entry for a towards b is written. The opposite direction is a separate entry and
    // needs a statement of its own.
    race_relations[a][b] = script_u8(record, 5);
    contact_count = -1;
}

void action_autogen(ScriptRun&, const std::uint8_t* record)
{
    const int on = script_u8(record, 1);
    const int index = script_i16(record, 2);
    // A negative region index addresses the global switch; any other index changes the flag of
    // that one region and leaves the switch alone.
    if (index < 0) {
        wing_generation_on = on;
        debug_printf("autogen now %s\n", on ? "ON" : "OFF");
        return;
    }
    Region* region = region_at(index);
    if (!region) return;
    if (on)
        region->flags = static_cast<std::int16_t>(region->flags & ~region_no_wing_generation);
    else
        region->flags = static_cast<std::int16_t>(region->flags | region_no_wing_generation);
}

void action_say(ScriptRun& run, const std::uint8_t* record)
{
    // The name outlives the object that spoke.
    static std::string speaker_name;
    speaker_name = object_name(run.object);
    // The pointer must be taken again after each assignment, since giving the string a longer name
    // can move its characters.
    external_speaker_name = speaker_name.c_str();
    int speaker = script_i8(record, 1);
    // Speaker 0 means the object's own pilot: his portrait is looked up by name, and if that gives
    // 0 too, the speaker becomes -34. Any other operand is used directly.
    if (speaker == 0) {
        speaker = portrait_index_by_name(run.object->pilot_name ? run.object->pilot_name : "");
        if (speaker == 0) speaker = -34;
    }
    const char* message = text(record, 2);
    const char* sound = text(record, 4);
    debug_printf("broadcast %d,%s,%s\n", speaker, message, sound);
    // The list of voices ends with a null entry. A sound text without characters is replaced by
    // MENU_SELECT.WAV.
    const char* const voices[] = {*sound ? sound : "MENU_SELECT.WAV", nullptr};
    crew_message(speaker, message, voices, 1000, 15, 0);
}

void action_patrolz(ScriptRun& run, const std::uint8_t* record)
{
    DynamicObject* a = script_find_dynamic(run.object, script_i16(record, 1));
    if (!a) return;
    const int n = std::max(0, int(script_i16(record, 7)));
    std::int16_t* zone = nullptr;
    // With no zone entries the pointer stays null, and the object's former list is still freed and
    // replaced by nothing.
    if (n > 0) {
        zone = new (std::nothrow) std::int16_t[static_cast<std::size_t>(n)];
        if (!zone) out_of_memory("SCRIPT", __LINE__);
        for (int i = 0; i < n; ++i) zone[i] = script_i16(record, 9 + 2 * i);
    }
    // The object owns its pz array, which must come from new[] to match this delete[]. The index
    // restarts at 0 because the old one could lie past the end of a shorter new list.
    delete[] a->pz;
    a->pz = zone;
    a->pz_count = static_cast<std::int16_t>(n);
    a->pz_index = 0;
}

void action_weather(ScriptRun&, const std::uint8_t* record)
{
    // The remainder keeps the index within 0..6: an operand of 9 gives 2.
    weather_condition_index = script_u8(record, 1) % 7;
}

// Sets the clock of the planet whose region the player is in, whichever object runs the script.
// Without a planet surface, a day length or a local time nothing changes.
void action_time_of_day(ScriptRun&, const std::uint8_t* record)
{
    DynamicObject* player = player_object;
    if (!player || !player->region || !player->region->planet_surface) return;
    const int day_length = planet_day_length(player->region);
    int local = 0;
    if (day_length == 0 ||
        !local_planet_time(player->region, player->position.x, player->position.y, player->position.z, local))
        return;
    const int hhmm = script_u16(record, 1);
    // The operand is a time written as a decimal number: 1430 gives 14 * 60 + 30 = 870 minutes.
    const int wanted = hhmm / 100 * 60 + hhmm % 100;
    if (wanted == local) return;
    int forward = wanted - local;
    // The clock is moved ahead, across midnight if need be: from 23:00 (1380) to 01:00 (60) the
    // difference is -1320, which becomes 120 minutes.
    if (forward < 0) forward += 1440;
    // Converts minutes of a 1440-minute local day into the planet's own day: 120 minutes with a
    // day length of 720 give 60. The product is made in 64 bits because a long day could overflow
    // 32.
    planet_clock_offset = static_cast<int>(static_cast<std::int64_t>(forward) * day_length / 1440);
}

void action_sound(ScriptRun&, const std::uint8_t* record)
{
    const char* name = text(record, 1);
    const int repeats = script_u8(record, 3);
    const int ms = script_i32(record, 4);
    const int volume = script_u8(record, 8);
    const int key = script_i16(record, 9);
    // A count of 1 is played at once and needs no event. Any other count goes to set_sound_event
    // first, and the sound starts now only if that returns 0.
    bool play_now = repeats == 1;
    if (repeats != 1) {
        // The millisecond clock wraps as it runs.
        const int due = static_cast<int>(static_cast<std::uint32_t>(event_clock_ms) + static_cast<std::uint32_t>(ms));
        // The play made now counts as the first: 3 repeats leave 2 for the event, due ms from now.
        // A count of 0 is passed on as 0, since subtracting would make it -1.
        const int updated = set_sound_event(name, due, ms_events, repeats == 0 ? 0 : repeats - 1, ms, volume, key);
        play_now = updated == 0;
    }
    if (play_now) sound_play(name, nullptr, nullptr, 0.0f, static_cast<float>(volume), 0.0f);
}

void action_destroy_planet(ScriptRun&, const std::uint8_t* record)
{
    Region* region = region_at(script_i16(record, 1));
    if (!region || !region->planet_surface) return;
    // The flag is set even when no terrain engine is running, so the region keeps the mark either
    // way.
    region->flags = static_cast<std::int16_t>(region->flags | region_destroyed_planet);
    std::string name = region->name ? region->name : "";
    // The cast to unsigned char is needed because tolower is undefined for negative character
    // values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (terrain_engine) terrain_engine->DestroyPlanet(name.c_str());
}

// Each code is an index into the interpreter's dispatch table, so the order of the entries is
// free, but a code must not be used by another list as well. Codes 58 and 59 share one handler.
constexpr ScriptActionEntry commander_actions[] = {
    {47, action_add_store},
    {48, action_del_store},
    {49, action_move_store},
    {50, action_move_all_store},
    {51, action_jettison_store},
    {54, action_alliance},
    {56, action_autogen},
    {58, action_say},
    {59, action_say},
    {64, action_patrolz},
    {67, action_violation_add},
    {68, action_ep_add},
    {69, action_ep_dec},
    {70, action_courtmartial},
    {109, action_set_career},
    {110, action_set_career_f},
    {111, action_add_medal},
    {115, action_clear_intruder},
    {116, action_clear_prisoner},
    {117, action_clear_guest},
    {118, action_create_intruder},
    {119, action_create_prisoner},
    {120, action_create_guest},
    {121, action_set_fc_loadout},
    {123, action_damage_system},
    {129, action_violation_dec},
    {132, action_set_rank},
    {133, action_set_race},
    {134, action_set_caste},
    {135, action_set_craft},
    {136, action_set_region},
    {137, action_set_item},
    {138, action_weather},
    {139, action_time_of_day},
    {140, action_sound},
    {141, action_set_playername},
    {142, action_set_assetname},
    {144, action_destroy_planet},
    {145, action_fleetcmd},
};

} // namespace

void script_person_model(int career, int loadout, bool female)
{
    if (!gamer) return;
    // The career is stored even outside 0..9, but then only it and the two asset fields change.
    gamer->career = static_cast<std::int16_t>(career);
    // This undoes the craft that action_set_craft chose, so a script that wants both has to set
    // the career before the craft.
    set_text(gamer->asset_model, "NONE");
    set_text(gamer->asset_class, "NONE");
    if (career >= 0 && career < career_count) {
        set_text(gamer->self_model, career_self_model(career, female ? 1 : 0));
        // Only career 0 has its sex and portrait set here; the other careers show the choice
        // through the person model alone.
        if (career == 0) {
            gamer->sex = female ? 1 : 0;
            std::string race = gamer->race_title();
            for (char& c : race) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string texture = std::string("officer_") + (female ? "f" : "m") + "cmdr_" + race + ".tga";
            set_text(gamer->portrait, texture.c_str());
        }
        // The model and portrait are written before the rebuild, the equipment and loadout after
        // it, in the same order as in action_set_craft.
        default_gamer();
        if (!gamer) return;
        equip_commander(career, 1);
        if (loadout >= 0) apply_personal_loadout(career_loadouts[career], loadout);
    }
}

int caste_of_index(int index)
{
    // Reverses the table search in action_set_caste: index 2 gives caste 0, while 40 or -1 come
    // back as they are.
    return index >= 0 && index < static_cast<int>(std::size(caste_choices)) ? caste_choices[index] : index;
}

std::span<const ScriptActionEntry> script_commander_actions()
{
    // The span refers to a table with static lifetime, so callers may keep it.
    return commander_actions;
}
