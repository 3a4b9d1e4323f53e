// Launching fleet craft from their carrier and setting the commander down on foot.
#include "flight/launch_craft.h"

#include "commands/craft_orders.h"
#include "core/integer_math.h"
#include "core/vector3d.h"
#include "crew/craft_readiness.h"
#include "crew/craft_status.h"
#include "crew/craft_weapons.h"
#include "crew/crew_classes.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/model_geometry.h"
#include "dynamics/object_init.h"
#include "dynamics/orders.h"
#include "dynamics/surface_placement.h"
#include "flight/ground_contact.h"
#include "flight/orders.h"
#include "flight/player_control.h"
#include "flight/region_transit.h"
#include "flight/view_sequences.h"
#include "hud/contact_list.h"
#include "hud/contact_selection.h"
#include "hud/view_state.h"
#include "onfoot/fp_character.h"
#include "world/fleet_records.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// The side offsets of the bays as the carrier's frame stores them.
constexpr double BAY_BACK = -1280.0000607967377;
// Used with either sign, sideways or up and down, to give four bay positions around the carrier's
// axis.
constexpr double BAY_SIDE = 640.0000303983688;

constexpr int SPEAKER_LAUNCH = 5;
// The pilot number that stands for the commander in a fighter's pilot assignment.
constexpr int COMMANDER_PILOT = 253;
constexpr int NO_CREW = 255;
// Shuttles take 75 to 90 and other craft 91 to 106, sixteen codes each, so neither block can grow
// without running into the next.
constexpr int LOCATION_SHUTTLE_1 = 75;
constexpr int LOCATION_OTHER_CRAFT_1 = 91;
constexpr int LOCATION_ON_PLANET = 107;
constexpr int LOCATION_IN_SPACE = 108;
constexpr int CODE_SET_DOWN = 859;
// The hull sits at a different index in each kind of record's system list, so these three must not
// be interchanged.
constexpr int SYSTEM_HULL_FIGHTER = 15;
constexpr int SYSTEM_HULL_SHUTTLE = 11;
constexpr int SYSTEM_HULL_OTHER_CRAFT = 13;

constexpr std::int32_t RADAR_SURFACE = 0x400;
constexpr std::int32_t RADAR_ATMOSPHERE = 0x800;
constexpr std::int32_t RADAR_SPACE = 0x1000;
constexpr std::int32_t RADAR_MISSILES = 0x200;
constexpr std::int32_t RADAR_CRAFT_GROUPS = 0x7F0000;

// A null region counts as not being a planet.
bool is_planet(const Region* region)
{
    return region && region->planet_surface != 0;
}

void refuse(const char* text)
{
    crew_message(SPEAKER_LAUNCH, text, nullptr, 1000, 15, 0);
}

// Fighter u is neither ready nor out: the launch officer says so.
void refuse_unready_fighter(int u)
{
    char text[200];
    // Fighters count from 0 in the records and from 1 in the message, so u = 2 reads FC-3. A text
    // too long for the buffer is cut off.
    std::snprintf(text, sizeof text, "FC-%d (%s) %s", u + 1, fc_class_name(u), message_text("TRANSIT_LAUNCH_NOT_READY"));
    refuse(text);
}

// A percent of charge as the craft's fuel (percent x 1000000), held to the int range.
std::int32_t charge_of(int percent)
{
    // The product is made in 64 bits: 100 percent gives 100000000, while 3000 percent would not
    // fit and is held to 2147483647.
    const std::int64_t fuel = static_cast<std::int64_t>(percent) * 1000000;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(fuel, INT32_MIN, INT32_MAX));
}

// The definition of a craft class by its name (blanks read as '_'), else by the model its asset class
// names; -1 when neither is known.
int craft_definition(const char* class_name)
{
    // A null name is treated as empty.
    std::string name = class_name ? class_name : "";
    for (char& c : name)
        if (c == ' ') c = '_';
    // Case is ignored and the first match wins. Classes whose definition index is not above 0 are
    // passed over.
    for (const auto& c : class_table.classes)
        if (c->has_name && c->definition_index > 0 && strcasecmp(c->name.c_str(), name.c_str()) == 0)
            return c->definition_index;
    return -1;
}

// The class name has priority, and the asset's model is tried when it gives nothing. Callers
// refuse a launch on any result of 0 or less.
int craft_definition(const char* class_name, const AssetClass* asset)
{
    const int by_name = craft_definition(class_name);
    if (by_name > 0 || !asset) return by_name;
    const std::string& model = asset_definition_name(asset);
    // The search starts at 1 and stops at the smaller of the count and the name list, so
    // definition 0 is not returned and no index runs past the names.
    for (int i = 1; i < object_definitions.count && i < static_cast<int>(object_definitions.names.size()); ++i)
        if (strcasecmp(object_definitions.names[static_cast<std::size_t>(i)].model_file.c_str(), model.c_str()) == 0)
            return i;
    return -1;
}

// The definition whose model is the commander's own person model, searched from 1; -1 when none.
int commander_definition()
{
    // Crew member 0 is the commander, here as in the rest of the launch code.
    const char* model = crew_model_file(0);
    for (int i = 1; i < object_definitions.count && i < static_cast<int>(object_definitions.names.size()); ++i)
        if (strcasecmp(object_definitions.names[static_cast<std::size_t>(i)].model_file.c_str(), model) == 0)
            return i;
    return -1;
}

// The new craft starts with the carrier's planet data and orbits the same centre.
void take_planet_data(ShipRecord* craft, ShipRecord* carrier)
{
    set_planet_data_of_object(craft, planet_data_of_object(carrier));
    craft->orbit_centre = carrier->orbit_centre;
}

int rating_df(const CrewMember* person)
{
    // The cast gives null both for a null person and for one who is not a Pilot, and the rating is
    // then 0.
    const auto* pilot = dynamic_cast<const Pilot*>(person);
    return pilot ? pilot->df : 0;
}

// The fighter's crew: life factors and the crew level from the pilot's and co-pilot's ratings.
void fighter_crew(ShipRecord* craft, int u)
{
    const int p = gamer->assigned_fighter_pilot(u);
    const int c = gamer->assigned_fighter_copilot(u);
    // NO_CREW is sorted out before crew_pilot is asked, since it names no person.
    CrewMember* pilot = p == NO_CREW ? nullptr : crew_pilot(p);
    CrewMember* copilot = c == NO_CREW ? nullptr : crew_pilot(c);
    // A co-pilot alone does not make a crew: without a pilot, both life factors and the level are
    // 0.
    if (!pilot) {
        craft->pilot_life = craft->copilot_life = 0;
        craft->crew_level = 0;
        return;
    }
    craft->pilot_life = static_cast<std::int16_t>(crew_life_factor(pilot));
    craft->copilot_life = static_cast<std::int16_t>(copilot ? crew_life_factor(copilot) : 0);
    const int ability = pilot->ability + (copilot ? copilot->ability : 0);
    // The commander counts like a pilot with a df of 100, as 281 is 100 + 181. With a joint
    // ability of 90 he gets (360 + 281) / 181 = 3; another pilot with a df of 60 gets (60 + 360 +
    // 181) / 181 = 3. The added 181 makes the level at least 1 for ratings that are not negative.
    const int level = p == COMMANDER_PILOT ? (ability * 4 + 281) / 181 : (rating_df(pilot) + ability * 4 + 181) / 181;
    craft->crew_level = static_cast<std::uint8_t>(level);
}

bool commander_aboard(const ShipRecord* craft, int slot)
{
    // Without a commander record there are no assignments to look up, so he is taken to be in the
    // on-foot slot.
    if (!gamer) return slot == FLEET_ON_FOOT;
    CrewMember* commander = crew_member_by_index(0);
    // -1 matches none of the location codes compared below.
    const int room = commander ? crew_duty_code(commander) : -1;
    // Fighters go by the pilot assignment, not by the commander's location.
    if (slot >= 1 && slot <= 16) return gamer->assigned_fighter_pilot(slot - 1) == COMMANDER_PILOT;
    if (slot >= 17 && slot <= 32) {
        const int u = slot - 17;
        // He may sit in the shuttle itself or in the vehicle it carries. For slot 18, u is 1 and
        // the shuttle's location 76; if it carries other craft 3, location 94 counts as well. A
        // carried_oc of 16 or more names no vehicle.
        if (room == LOCATION_SHUTTLE_1 + u) return true;
        const int carried = gamer->shuttles[u].carried_oc;
        return carried < 16 && room == LOCATION_OTHER_CRAFT_1 + carried;
    }
    if (slot >= 33 && slot <= 48) return room == LOCATION_OTHER_CRAFT_1 + (slot - 33);
    (void)craft;
    return slot == FLEET_ON_FOOT;
}

// Steps 3..7: the record's object from its class and its record in the commander record; false when
// the launch is refused.
bool fill_craft(ShipRecord* record, ShipRecord* carrier, Region* region, int& code)
{
    // LaunchCraft writes fleet_slot just before this call, and the whole choice of branch rests on
    // it.
    const int slot = record->fleet_slot;
    // A stolen fighter or shuttle passes over the readiness test and the launch through the
    // commander record.
    const bool stolen = record->slot_state == 4;
    char text[200];
    if (slot >= 1 && slot <= 16) {
        const int u = slot - 1;
        // The code goes back to LaunchCraft for the crew link, which uses it after a successful
        // launch.
        code = 4100;
        if (!gamer) return false;
        const FighterRecord& fighter = gamer->fighters[u];
        // A fighter already marked CRAFT_DEPLOYED gets its object without being launched a second
        // time.
        if (!stolen && fighter.state != CRAFT_DEPLOYED) {
            if (fighter.state != CRAFT_READY) {
                refuse_unready_fighter(u);
                return false;
            }
            if (!fighter_has_pilot(u)) return false;
            // A null result means the launch went through; otherwise it is the text of the
            // refusal.
            if (const char* reason = gamer->launch_fighter(u)) {
                refuse(reason);
                return false;
            }
        }
        const int definition = craft_definition(fc_class_name(u), fleet_slot_asset(slot));
        if (definition <= 0) return false;
        take_planet_data(record, carrier);
        init_dynamic(record, region, definition, carrier, false);
        // armor_max is read after init_dynamic has set the object up from its definition. A hull
        // condition of 75 with an armor_max of 400 gives 300.
        record->armor = muldiv_saturating(fighter.systems[SYSTEM_HULL_FIGHTER].condition, record->armor_max, 100);
        record->energy_charge = charge_of(fighter.charge);
        fighter_crew(record, u);
        return true;
    }
    if (slot >= 17 && slot <= 32) {
        const int u = slot - 17;
        code = 4101;
        if (!gamer) return false;
        const ShuttleRecord& shuttle = gamer->shuttles[u];
        // No pilot is asked for here, unlike for a fighter; launch_shuttle_craft makes that test
        // before it calls LaunchCraft.
        if (!stolen && shuttle.state != CRAFT_DEPLOYED) {
            if (shuttle.state != CRAFT_READY) {
                std::snprintf(text, sizeof text, "SC-%d %s", u + 1, message_text("TRANSIT_LAUNCH_NOT_READY"));
                refuse(text);
                return false;
            }
            if (const char* reason = gamer->launch_shuttle(u)) {
                refuse(reason);
                return false;
            }
        }
        const int definition = craft_definition(sc_class_name(u), fleet_slot_asset(slot));
        if (definition <= 0) return false;
        take_planet_data(record, carrier);
        init_dynamic(record, region, definition, carrier, false);
        record->armor = muldiv_saturating(shuttle.systems[SYSTEM_HULL_SHUTTLE].condition, record->armor_max, 100);
        record->energy_charge = charge_of(shuttle.charge);
        return true;
    }
    if (slot >= 33 && slot <= 48) {
        const int u = slot - 33;
        code = 4102;
        if (!gamer) return false;
        const OtherCraftRecord& vehicle = gamer->other_craft[u];
        // Slot state 4 gives no exemption here: an other craft must be ready or already deployed.
        if (vehicle.state != CRAFT_DEPLOYED) {
            if (vehicle.state != CRAFT_READY) {
                std::snprintf(text, sizeof text, "OV-%d %s", u + 1, message_text("TRANSIT_LAUNCH_NOT_READY"));
                refuse(text);
                return false;
            }
            // The carrier is taken to be a shuttle: its slot less 17 is the shuttle's index, so
            // slot 20 is shuttle 3. Planet data is passed on just at this first deployment.
            gamer->deploy_carried_oc(carrier->fleet_slot - 17, planet_content_of_region(carrier->region));
            take_planet_data(record, carrier);
        }
        const int definition = craft_definition(oc_class_name(u), fleet_slot_asset(slot));
        if (definition <= 0) return false;
        init_dynamic(record, region, definition, carrier, false);
        record->armor = muldiv_saturating(vehicle.systems[SYSTEM_HULL_OTHER_CRAFT].condition, record->armor_max, 100);
        record->energy_charge = charge_of(vehicle.charge);
        return true;
    }
    if (slot == FLEET_ON_FOOT) {
        code = 4098;
        int definition = -1;
        // On a planet the commander wears his own model; in space a fixed class gives the body.
        if (is_planet(region)) {
            definition = commander_definition();
        } else {
            definition = craft_definition("MARINE_SFORCE");
        }
        if (definition <= 0) {
            // The commander would step out with no body: the exit is refused, and the player told why (in his
            // own words, which reach the screen from any craft).
            const char* model = is_planet(region) ? crew_model_file(0) : "MARINE_SFORCE";
            std::snprintf(text, sizeof text, "You cannot exit this craft: no person model \"%s\" for the commander",
                          model && model[0] ? model : "NONE");
            crew_message(0, text, nullptr, 1000, 15, 0);
            return false;
        }
        // From here on the exit can no longer be refused, so the changes to the commander's
        // records begin after the definition is known.
        set_person_eye_offset(record);
        if (CrewMember* commander = crew_member_by_index(0); commander && gamer) {
            if (commander->location_record()) {
                commander->set_location(CODE_SET_DOWN);
                commander->set_launch_region(0);
            }
            // The deploy region is the planet's content number on a surface and 0 in space.
            if (is_planet(region)) {
                gamer->move_crew_to_location(commander, LOCATION_ON_PLANET);
                commander->set_deploy_region(static_cast<std::int16_t>(planet_content_of_region(region)));
            } else {
                gamer->move_crew_to_location(commander, LOCATION_IN_SPACE);
                commander->set_deploy_region(0);
            }
        }
        // The first-person record travels with the commander; his armour survives the set-up.
        FpCharacter* character = carrier->fp_character;
        // Saved before init_dynamic and put back after it, but just when a first-person character
        // comes along. Without one, the armour from the set-up stands.
        const std::int32_t armor = record->armor;
        // The carrier gives up its pointer so that two records do not hold the same character.
        if (character) carrier->fp_character = nullptr;
        init_dynamic(record, region, definition, carrier, false);
        if (character) {
            record->fp_character = character;
            record->armor = armor;
        }
        record->crew_index = 0;
        equip_person(record);
        if (CrewMember* commander = crew_member_by_index(0))
            record->person_fatigue = static_cast<std::uint8_t>(crew_fatigue_factor(commander));
        // He starts with a halt order and stays where he is set down.
        order_halt(record);
        return true;
    }
    if (slot >= 49 && slot <= 65) {
        code = 0;
        // No caller launches these; they come out with class id 0.
        init_dynamic(record, region, 0, carrier, false);
        take_planet_data(record, carrier);
        return true;
    }
    // A slot outside the ranges above cannot be launched.
    return false;
}

void set_environment(ShipRecord* record, ShipRecord* carrier)
{
    const bool planet = is_planet(record->region);
    const bool surface_class = record->is_other_craft || record->is_on_foot;
    // 2 stands for space, 1 for the surface and 0 for flight over a planet.
    record->environment = !planet ? 2 : surface_class ? 1 : 0;
    // The three bits are cleared together before one is set, so exactly one of them is on
    // afterwards.
    record->radar_filter &= ~(RADAR_SURFACE | RADAR_ATMOSPHERE | RADAR_SPACE);
    record->radar_filter |= planet && surface_class ? RADAR_SURFACE : RADAR_SPACE;
    // For a person the carrier decides, replacing what was chosen above: stepping out of an other
    // craft on a planet means the surface, stepping out of any other carrier there means the
    // atmosphere.
    if (record->is_on_foot && carrier) {
        record->radar_filter &= ~(RADAR_SURFACE | RADAR_ATMOSPHERE | RADAR_SPACE);
        if (planet && carrier->is_other_craft) {
            record->environment = 1;
            record->radar_filter |= RADAR_SURFACE;
        } else if (planet) {
            record->environment = 0;
            record->radar_filter |= RADAR_ATMOSPHERE;
        } else {
            record->environment = 2;
            record->radar_filter |= RADAR_SPACE;
        }
    }
    record->radar_filter |= RADAR_CRAFT_GROUPS;
    record->radar_filter &= ~RADAR_MISSILES;
}

// An other craft or the commander on foot in a planet region stands on the surface under it.
void set_on_ground(ShipRecord* record, ShipRecord* carrier, const Vector3d& at)
{
    if (record->definition) record->definition->ground_clearance = -1.0f;
    // A craft parked on an object hands that support on, so what comes out of it stands on the
    // same thing.
    if (carrier->attached_to) record->attached_to = carrier->attached_to;
    const double r = record->radius;
    // The ray runs from one radius above the launch point to one below it.
    const float surface = ray_test(record->region, at.Plus(Vector3d(0.0, 0.0, r)), at.Minus(Vector3d(0.0, 0.0, r)),
                                   nullptr);
    // The height is cut to a whole number: a surface at 12.7 with a clearance of 1.6 gives 14. A
    // negative result leaves the craft at its launch height and does not mark it as on the map.
    const int h = static_cast<int>(surface + ground_clearance(record));
    if (h < 0) return;
    // The current, frame-start and previous heights are changed together, so that being set down
    // does not look like movement.
    record->position.z = h;
    record->frame_start_position.z = h;
    record->previous_position.z = h;
    record->orientation.translation.z = h;
    // The bare ground height is passed on, without the clearance, since that is the amount given
    // back when the craft leaves the map.
    ground_set_on_map(record, surface);
}

} // namespace

// The offset is in the carrier's frame and the caller must rotate it. A craft from slots 33 to 48
// comes out behind the carrier and faces backwards: with radii of 50 and 10 it stands 70 behind
// the centre. The commander steps out one carrier radius to the side.
void launch_offsets(int slot, double carrier_radius, double craft_radius, Vector3d* offset, Vector3d* facing)
{
    *facing = Vector3d(1000.0, 0.0, 0.0);
    if (slot >= 1 && slot <= 32) {
        // The bays repeat every four slots: slot 6 gives 5 % 4 = 1, the same place as slot 2.
        switch ((slot - 1) % 4) {
        case 0: *offset = Vector3d(BAY_BACK, BAY_SIDE, 0.0); break;
        case 1: *offset = Vector3d(BAY_BACK, -BAY_SIDE, 0.0); break;
        case 2: *offset = Vector3d(BAY_BACK, 0.0, BAY_SIDE); break;
        default: *offset = Vector3d(BAY_BACK, 0.0, -BAY_SIDE); break;
        }
    } else if (slot >= 33 && slot <= 48) {
        *offset = Vector3d(-carrier_radius - 2.0 * craft_radius, 0.0, 0.0);
        *facing = Vector3d(-1000.0, 0.0, 0.0);
    } else if (slot == FLEET_ON_FOOT) {
        *offset = Vector3d(0.0, -carrier_radius, 0.0);
    } else {
        *offset = Vector3d(0.0, 0.0, 0.0);
    }
}

ShipRecord* LaunchCraft(ShipRecord* record, ShipRecord* carrier, Region* region)
{
    if (!record || !carrier) return nullptr;
    // In an anomaly nothing but a stolen craft may launch.
    if (record->slot_state != 4 && carrier->anomaly) return nullptr;
    // The slot comes from the pointer's place in the array, so the record has to be an element of
    // fleet_records.
    const int slot = static_cast<int>(record - fleet_records);
    record->fleet_slot = static_cast<std::int16_t>(slot);
    Region* to = region ? region : carrier->region;
    int code = 0;
    // A refusal returns here, before the record gets a region, a velocity or a new slot state.
    if (!fill_craft(record, carrier, to, code)) return nullptr;
    record->region = to;

    record->shield_setting = static_cast<std::int16_t>(record->shield_max);
    object_set_crew_link(record, 0, code);
    record->fleet_slot = static_cast<std::int16_t>(slot);
    record->nav_mode = NAV_FOLLOW;
    record->target_lock = 0;
    record->velocity = carrier->velocity;
    // 5 marks a stolen craft that is out and 1 any other; launch_stolen_craft reads the 5 as its
    // sign of success.
    record->slot_state = record->slot_state == 4 ? 5 : 1;

    set_environment(record, carrier);
    record->effect_flags &= 0x7F;
    record->engines_running = 1;

    Vector3d offset, facing;
    launch_offsets(slot, carrier->radius, record->radius, &offset, &facing);
    // The bay offset is turned with the carrier, so craft leave from the same side of it whatever
    // its attitude.
    const Vector3d at = carrier->position.Plus(carrier->orientation.RotateVector(offset));
    if (slot >= 33 && slot <= 48) facing = carrier->orientation.RotateVector(facing);
    if (slot == FLEET_ON_FOOT) facing = matrix_column(carrier->orientation.rotation, 0);
    // The carrier's region is noted as the origin, and the craft's own is cleared before the
    // transfer, which then brings it into its region as a new arrival.
    record->came_from_region = carrier->region;
    record->hover_state = 0;
    record->region = nullptr;
    transfer_object_to_region(record, at, at.Plus(facing), nullptr, to);

    record->selected_target = carrier->selected_target;
    record->display_page = 1;
    record->focused_panel = 0;
    build_craft_weapon_slots(record);
    record->reactor_running = 1;
    engines_start(record);
    radar_contact_count = -1;
    select_contact(0);
    resume_waypoints(record);

    // When the commander is aboard, the player moves over to this craft. The old object and view
    // are kept first, because take_control_of_object needs both after player_object has changed.
    if (commander_aboard(record, slot)) {
        ShipRecord* previous = player_object;
        const int previous_view = view_mode;
        if (gamer) {
            gamer->player_craft_class = fleet_slot_class(slot);
            gamer->player_craft_index = static_cast<std::int16_t>(commander_craft_index(slot));
        }
        player_object = record;
        take_control_of_object(previous, previous_view);
    }
    // Comes after the transfer, as the ray needs the record to be in its region.
    if ((record->is_other_craft || record->is_on_foot) && is_planet(to)) set_on_ground(record, carrier, at);
    record->condition = record->condition_low = static_cast<std::int16_t>(craft_system_condition(record));
    return record;
}

namespace {

// A stolen craft (slot state 4) leaves as a hostile bound for its new home; launched in hyperspace it
// is lost at once.
void launch_stolen_craft(ShipRecord* record, ShipRecord* ship)
{
    LaunchCraft(record, ship, nullptr);
    // The result of LaunchCraft is not looked at; a refused launch shows in the slot state, which
    // then is still 4.
    if (record->slot_state != 5) return;
    record->home = nullptr;
    object_assign_race_caste(record, RACE_SELECT_HOSTILE, CASTE_SELECT_AGGRESSIVE);
    order_return_to_base(record);
    if (ship->anomaly) kill_object(record, nullptr, 0, "Launch in Hyperspace");
}

} // namespace

void launch_fighter_craft(int k)
{
    // Index k is 0 to 15, and fighter k has fleet slot k + 1.
    if (k < 0 || k > 15) return;
    ShipRecord* record = &fleet_records[k + 1];
    ShipRecord* ship = &fleet_records[FLEET_CAPITAL_SHIP];
    if (record->slot_state == 4) {
        launch_stolen_craft(record, ship);
        return;
    }
    // A fighter with nobody in its cockpit stays in its bay.
    if (record->slot_state != 0 || ship->anomaly || !fighter_has_pilot(k)) return;
    if (!LaunchCraft(record, ship, nullptr)) return;
    // A fighter that comes out without a target gets a mission of its own.
    if (!record->target) record->mission = MISSION_SAD;
    select_contact(0);
}

void launch_shuttle_craft(int k)
{
    if (k < 0 || k > 15) return;
    // Shuttle 0 is in fleet slot 17.
    ShipRecord* record = &fleet_records[k + 17];
    ShipRecord* ship = &fleet_records[FLEET_CAPITAL_SHIP];
    if (record->slot_state == 4) {
        launch_stolen_craft(record, ship);
        return;
    }
    if (!gamer || gamer->shuttles[k].state != CRAFT_READY || ship->anomaly || !shuttle_has_pilot(k)) return;
    // The commander record launches the shuttle first. When fill_craft then finds it
    // CRAFT_DEPLOYED, it skips its own readiness test and second launch.
    if (const char* reason = gamer->launch_shuttle(k)) {
        crew_message(2, reason, nullptr, 1000, 15, 0);
        select_contact(0);
        return;
    }
    if (LaunchCraft(record, ship, nullptr)) select_contact(0);
}

void set_person_eye_offset(ShipRecord* record)
{
    static const char* const models[] = {
        "OFFICER_MCMDR.3D",  "OFFICER_FCMDR.3D", "MARINE_INFANTRY.3D", "MARINE_EFORCE.3D",
        "MARINE_AFORCE.3D",  "MARINE_RFORCE.3D", "MARINE_ECORPS.3D",   "MARINE_MCORPS.3D",
        "MARINE_SFORCE.3D",  "PILOT_MALE.3D",    "PILOT_FEMALE.3D",
    };
    if (!record) return;
    const char* model = crew_model_file(0);
    // A model that is not in the list leaves the eye offset as it was.
    for (const char* m : models)
        if (model && strcasecmp(model, m) == 0) {
            // The float is widened, so the stored value is the nearest float to -0.1 and not the
            // nearest double; comparisons have to use the same form.
            record->eye_offset = Vector3d(static_cast<double>(-0.1f), 0.0, 0.0);
            return;
        }
}
