// The player's craft at the start of a scenario and at a launch from a station: initialised from the
// commander's choice of craft, given its crew and flight settings, and placed in its region.
#include "terrain/day_clock.h"
#include "terrain/terrain_engine.h"
#include "world/scenario.h"

#include "commands/object_queries.h"
#include "core/angles.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "commands/tacops.h"
#include "crew/record_image.h"
#include "data/load_failure.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/matrix.h"
#include "core/start_switches.h"
#include "crew/craft_status.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/model_tags.h"
#include "dynamics/object_init.h"
#include "dynamics/orders.h"
#include "dynamics/person_weapon.h"
#include "dynamics/riders.h"
#include "flight/autopilot.h"
#include "flight/ground_contact.h"
#include "flight/launch_craft.h"
#include "flight/orders.h"
#include "flight/region_transit.h"
#include "flight/view_sequences.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "terrain/mission_zones.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/placement.h"
#include "world/region_lists.h"
#include "world/script_commander_actions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Ship locations and location codes of the commander's moves into a craft.
constexpr int LOCATION_SHUTTLE_1 = 75;
constexpr int LOCATION_OTHER_CRAFT_1 = 91;
constexpr int LOCATION_ON_PLANET = 107;

// A carrier host whose definition lacks this flag floats: a start on it counts as afloat.
constexpr std::uint32_t DEFINITION_GROUNDED = 0x08;

// The three mode bits below together (0x400 | 0x800 | 0x1000). setup_player_craft clears the whole
// mask before it sets one of them, so that a mode left from an earlier start cannot stay beside
// the new one.
constexpr std::int32_t OPTION_MODES = 0x1C00; // bits 10..12
constexpr std::int32_t OPTION_SURFACE_CREW = 0x400;
constexpr std::int32_t OPTION_SURFACE = 0x800;
constexpr std::int32_t OPTION_SPACE = 0x1000;
constexpr std::int32_t OPTION_ALWAYS = 0x7F0000; // bits 16..22
constexpr std::int32_t OPTION_BIT_9 = 0x200;

void designations_clear_all(ShipRecord* record)
{
    for (int i = 0; i < fleet_designation_count(record); ++i) record->designations[i].Clear();
}

// Slots 1 to 16. Callers index the commander's fighter records with slot - 1, so this test is also
// the bounds check for that array; the shuttle and other-craft tests do the same for slot - 17 and
// slot - 33.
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

// The record's craft goes on foot or is of the other-craft kind.
bool crew_on_surface_class(const ShipRecord* record)
{
    return record->is_other_craft || record->on_foot;
}

// The kind from the definition table, or 0 for a null object or an index outside the table. The
// callers compare with 24 and 26, so such an object simply matches nothing.
int definition_kind(const WorldObject* o)
{
    return o && o->definition_index >= 0 && o->definition_index < object_definitions.count
               ? object_definitions.table[static_cast<std::size_t>(o->definition_index)].kind
               : 0;
}

// Frees the old text before the new one is copied, so `text` must not point into `field`. The
// field must be null or hold a new[] allocation.
void replace_text(char*& field, const char* text)
{
    delete[] field;
    field = strdup_checked(text, "Restart", __LINE__);
}

// A percent of the commander's records as the craft's fuel (percent x 1000000), held to the int range.
std::int32_t charge_of(int percent)
{
    // Multiplied in 64 bits because the product can leave the int range: 100 gives 100000000,
    // while 2148 would give 2148000000 and is held at 2147483647.
    const std::int64_t fuel = static_cast<std::int64_t>(percent) * 1000000;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(fuel, INT32_MIN, INT32_MAX));
}

// The commander moves from the bridge into the craft's cabin and takes the location code.
void commander_boards(int room, int code)
{
    // Crew member 0 is the commander. Without a commander record or that crew member nothing is
    // moved and no code is set.
    CrewMember* commander = crew_member_by_index(0);
    if (!gamer || !commander) return;
    gamer->move_crew_to_location(commander, room);
    commander->set_location(static_cast<std::int16_t>(code));
}

// The model tree of an object (its group's), null when it has none.
ModelNode* model_of(const WorldObject* o)
{
    // The group's model goes first; the object's own model is the fallback for an object without a
    // group or whose group has no model.
    if (o->group && o->group->model) return o->group->model;
    return o->model;
}

int waypoint_tag_count(const ModelNode* model)
{
    int count = 0;
    if (model) count_model_tags(TAG_WP, count, model);
    return count;
}

// The first kind-13 tag of the model in its own axes.
bool first_waypoint_tag(const ModelNode* model, const Matrix& matrix, TagPointPair& pair, const WorldObject* owner)
{
    // With no tag the result is false and `pair` keeps what it held. Otherwise the buffer is sized
    // by the same count that collect_tag_vectors then fills, with its end passed as the limit, and
    // only the first pair is used.
    if (waypoint_tag_count(model) <= 0) return false;
    std::vector<TagPointPair> pairs(static_cast<std::size_t>(waypoint_tag_count(model)));
    TagPointPair* cursor = pairs.data();
    collect_tag_vectors(TAG_WP, cursor, pairs.data() + pairs.size(), model, matrix, owner);
    pair = pairs.front();
    return true;
}

// The host of a start in space: the first station that the start location names, else the first carrier.
DynamicObject* start_host(Region* region)
{
    const char* location = gamer ? gamer->dock_location : "";
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        if (definition_kind(o) != 26) continue;
        const char* text = object_text(o, 0);
        if (text && std::strcmp(text, location) == 0) return o;
    }
    // Carriers are looked at only after the whole list has been searched for a named station, so a
    // carrier early in the list cannot win over a station further on. This pass can return the
    // player's own craft, which place_in_space turns down.
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (definition_kind(o) == 24) return o;
    return nullptr;
}

void place_in_space(ShipRecord* record, Region* region)
{
    // Start speed for a placement in space: it replaces the speed setup_player_craft gave, and
    // restart_place_on_planet turns it into the velocity afterwards.
    const float cruise = record->is_capital_ship ? 500.0f : 20.0f;
    DynamicObject* host = start_host(region);
    // The record is put in the region's list before it is placed, so the carrier found may be the
    // player's own craft. It cannot start beside itself and takes an arrival point like a start
    // without a host.
    if (!host || host == record) {
        Vector3d position, facing;
        pick_arrival_point(record, region, -1, &position, &facing);
        object_place_facing(record, position, facing);
        record->speed = cruise;
        return;
    }
    host->progress_ms = 0x7fffffff;
    // The direction d runs outward from the body the host orbits, or from the origin when it
    // orbits none, so a craft placed along it starts on the side of the host away from that body.
    const Vector3d from = host->orbit_body ? host->orbit_body->position : Vector3d();
    const Vector3d d = host->position.Minus(from).Normalized();
    const double r = host->radius;
    if (record->on_foot) {
        detach_from_surface(record);
        TagPointPair tag;
        // The tag is read in the model's own axes (identity matrix), hence the host's rotation and
        // position are applied here. Its `direction` is handled as a second point to look at, not
        // as a unit vector.
        if (first_waypoint_tag(model_of(host), Matrix(), tag, host)) {
            const Vector3d at = host->position.Plus(host->orientation.RotateVector(tag.position));
            const Vector3d toward = host->position.Plus(host->orientation.RotateVector(tag.direction));
            object_place_facing(record, at, toward);
            land_on_object(record, host, false);
        } else {
            // Without a tag the person is put one radius behind the host along its first axis,
            // looking at its centre, and is not landed on it.
            const Vector3d first_axis = matrix_column(host->orientation.rotation, 0);
            object_place_facing(record, host->position.Minus(first_axis.Times(r)), host->position);
        }
    } else {
        // The craft starts outward and to the side of the host and faces straight away from it, so
        // that it does not fly into it. With r = 100 and d = (1, 0, 0), a is (400, 0, 0) and s is
        // (0, 400, 0): the craft stands at (400, 400, 0) from the host, about 566 from its centre,
        // and faces (800, 800, 0).
        const Vector3d a = d.Times(4.0 * r);
        const Vector3d s = Vector3d(0.0, 0.0, 1.0).Cross(d).Times(4.0 * r);
        object_place_facing(record, host->position.Plus(a).Plus(s),
                            host->position.Plus(a.Times(2.0)).Plus(s.Times(2.0)));
    }
    record->speed = cruise;
}

// One entry of the start scene table: a scene placement of the current planet, by the names the
// commander record uses.
struct StartScene {
    std::string place;    // the scene's display name without its leading blank, else its name
    std::string sector;   // its mission zone's name
    std::string scene;    // its scene's name
    std::string list;     // its instance list: the first object whose name + ".3DG" loads
    int zone = -1, placement = -1;
    // Both pointers lead into the planet definition and are not owned. place_on_surface compares
    // them by address to tell whether an entry is the zone or scene it has chosen.
    const Mzone* mzone = nullptr;
    const MzoneScene* where = nullptr;
};

// Builds one entry per placement in zone order, then scene order; placements without a scene are
// left out. The entries keep pointers into `planet`, so the table must not outlive it.
std::vector<StartScene> start_scene_table(const PlanetDef& planet)
{
    std::vector<StartScene> table;
    for (const Mzone* zone = planet.first_mzone; zone; zone = zone->next)
        for (const MzoneScene* q = zone->first_scene; q; q = q->next) {
            if (!q->scene) continue;
            StartScene e;
            const char* shown = q->scene->display_name;
            e.place = shown[0] ? (shown[0] == ' ' ? shown + 1 : shown) : q->scene->name;
            e.sector = zone->name;
            e.scene = q->scene->name;
            // Stops at the first definition whose group loads. A definition that does not load is
            // passed over, and the list stays empty when none does, which makes start_at_instance
            // give up.
            for (const SceneObjectPlacement* o = q->scene->objects; o && e.list.empty(); o = o->next)
                if (o->definition) {
                    const std::string name = std::string(o->definition->name) + ".3DG";
                    if (group_load_instances(name.c_str())) e.list = name;
                }
            e.zone = zone->index;
            e.placement = q->index;
            e.mzone = zone;
            e.where = q;
            table.push_back(std::move(e));
        }
    return table;
}

// The start scene: the first whose place is the start place, else the one of the sector and scene.
const StartScene* find_start_scene(const std::vector<StartScene>& table, const char* place, const char* sector,
                                   const char* scene)
{
    // Two passes, so that a match of the place anywhere in the table beats an earlier entry that
    // only fits sector and scene. The comparison ignores case. The result points into `table` and
    // is good only while that vector lives unchanged.
    for (const StartScene& e : table)
        if (strcasecmp(e.place.c_str(), place) == 0) return &e;
    for (const StartScene& e : table)
        if (strcasecmp(e.sector.c_str(), sector) == 0 && strcasecmp(e.scene.c_str(), scene) == 0) return &e;
    return nullptr;
}

// A start at an instance of the start scene's list: the first whose class carries the start place and
// whose model has waypoint tags, else one of those with tags at random. Its first tag, taken through the
// instance's place in the scene, from the scene's origin.
bool start_at_instance(const StartScene& start, const Vector3d& origin, Vector3d& point, Vector3d& facing)
{
    // A missing or unloadable list gives false before anything is written, so the caller's point
    // and facing stay as they were.
    Group* list = start.list.empty() ? nullptr : group_load_instances(start.list.c_str());
    if (!list) return false;
    const char* place = gamer ? gamer->primary_launch_base : "";
    std::vector<WorldObject*> tagged;
    WorldObject* chosen = nullptr;
    for (WorldObject* s = list->statics; s; s = s->next) {
        // An instance without a tag offers no place to stand, so it is skipped even when its class
        // carries the right name.
        if (waypoint_tag_count(model_of(s)) <= 0) continue;
        tagged.push_back(s);
        if (!chosen && class_has_place_name(class_for_object_def(s->definition_index), place, place)) chosen = s;
    }
    // The random number is drawn only when no instance carries the name, and `tagged` is known not
    // to be empty here, so the remainder is never taken by zero.
    if (!chosen && !tagged.empty()) chosen = tagged[static_cast<std::size_t>(game_rand()) % tagged.size()];
    if (!chosen) return false;
    Vector3d at, toward;
    // The tags are asked for in the model's own axes (last argument false), because the instance's
    // own transform is applied just below. The chosen instance has at least one tag, so both
    // vectors are written.
    restart_at_waypoint(model_of(chosen), list, &at, &toward, false);
    const Transform& frame = chosen->orientation;
    point = origin.Plus(frame.RotateVector(at)).Plus(frame.translation);
    facing = origin.Plus(frame.RotateVector(toward)).Plus(frame.translation);
    return true;
}

// On a planet surface: at the first tag of a friendly object that carries the start place's name, else
// at the start scene of the planet's mission zones (or a script's position in its zone).
void place_on_surface(ShipRecord* record, Region* region)
{
    // The start point needs the 53-bit precision that is the default here.
    Vector3d point(-512201.0, 1741305.0, 485.0);
    Vector3d facing = point.Plus(Vector3d(1000.0, 0.0, 0.0));
    bool found = false;
    bool airborne = false;
    // A start point whose height was read from the loaded terrain is already in the map's heights.
    bool on_map = false;
    float ground = 0.0f;
    const char* place = gamer ? gamer->primary_launch_base : "";
    const char* location = gamer ? gamer->dock_location : "";
    // First choice: an object already in the region. When one is found, the planet's scenes and
    // the script's start position are not looked at.
    for (DynamicObject* d = region->objects; d && !found; d = next_dynamic(d)) {
        if (!class_has_place_name(d->class_entry, place, location)) continue;
        // Hostility is asked in both directions; one side being hostile is enough to rule the
        // object out.
        if (object_is_hostile(d, record, false) || object_is_hostile(record, d, false)) continue;
        ModelNode* model = model_of(d);
        if (waypoint_tag_count(model) <= 0) continue;
        restart_at_waypoint(model, d->group, &point, &facing, true);
        // start_afloat outlives this function: launch_from_station reads it and then does not put
        // the craft on the ground.
        if (definition_kind(d) == 24 && d->definition && !(d->definition->flags & DEFINITION_GROUNDED)) start_afloat = 1;
        found = true;
    }
    if (!found) {
        // The planet has to be loaded before the lines below, which use terrain_engine and its
        // current_planet without a test.
        if (!pte_load_region_planet(region, region->planet_surface)) {
            data_load_fatal(std::string("Restart: ZAD2 planet ") + (region->name ? region->name : "") + " not supported",
                            1);
        }
        TerrainEngine& engine = *terrain_engine;
        const int length = planet_day_length(region);
        // Added as unsigned numbers, so the sum wraps rather than overflowing and the remainder is
        // not negative. Clock 1500 and offset 100 with a day of 1440 minutes give minute 160.
        const std::uint32_t minutes = static_cast<std::uint32_t>(game_clock_minutes) +
                                      static_cast<std::uint32_t>(planet_clock_offset);
        engine.SetDayClock(length > 0 ? static_cast<int>(minutes % static_cast<std::uint32_t>(length)) : 0);
        const PlanetDef& planet = *engine.current_planet;
        // Half the planet's width. A zone is 800 x 256 = 204800 wide, so a size of 4 gives g =
        // 409600, and zone coordinates are counted from -g.
        const double g = planet.size * 800.0 * 256.0 * 0.5;
        const std::vector<StartScene> table = start_scene_table(planet);
        const StartScene* start = gamer ? find_start_scene(table, gamer->primary_launch_base,
                                                           gamer->primary_launch_zone, gamer->primary_launch_scene)
                                        : nullptr;
        if (start && gamer) {
            // Writes the found scene back to the commander's record. This must come before
            // find_mzone and the scene search below, which read these two names: a start found by
            // its place may lie in another zone than the record named.
            set_text(gamer->primary_launch_zone, start->sector.c_str());
            set_text(gamer->primary_launch_scene, start->scene.c_str());
        }
        const Mzone* sector = gamer ? find_mzone(planet.name, gamer->primary_launch_zone, nullptr) : nullptr;
        const int cx = sector ? sector->zone_x : 0, cy = sector ? sector->zone_z : 0;
        // Zone axes and world axes are swapped: world y grows with zone_x, and world x falls as
        // zone_z grows. With g = 409600 and zone (1, 1), x0 is -204800 and y0 is 204800. Without a
        // sector, zone (0, 0) is used.
        const double x0 = cx * 204800.0 - g, y0 = -(cy * 204800.0 - g);
        // Half a zone (102400) in from both edges, which is the middle of the zone. For the zone
        // (1, 1) above that is (102400, -102400).
        point = Vector3d(y0 - 102400.0, x0 + 102400.0, 0.0);
        facing = point.Plus(Vector3d(1000.0, 0.0, 0.0));
        // The viewer stands at the start before any height is read.
        engine.PlaceViewerInZone(-1, sector ? sector->index : -1,
                                 start && start->mzone == sector ? start->placement : -1, -1, engine.terrain_visible);
        // Both values must be zero or more for the script's position to count; a negative one
        // means the start scene decides. They are distances from the zone's edges: in zone (1, 1)
        // above, p = 1000 and q = 2000 give (202800, -203800).
        if (script_start_p >= 0.0f && script_start_q >= 0.0f) {
            point = Vector3d(y0 - script_start_q, x0 + script_start_p, 0.0);
            std::int32_t c = 0, s = 0;
            // The 16-bit heading fills the upper half of the 32-bit angle: 0x4000 becomes
            // 0x40000000. Going through uint16 keeps the sign of a negative heading out of the
            // shift. The results are scaled by 2 to the 30th, which the division below removes.
            sin_cos_binary_angle(c, s, static_cast<std::uint32_t>(static_cast<std::uint16_t>(script_start_heading)) << 16);
            facing = point.Plus(Vector3d(c / 1073741824.0, s / 1073741824.0, 0.0).Times(1000.0));
            double height = terrain_height(point.x, point.y);
            if (script_start_altitude != 0) {
                // Over water a positive altitude counts from sea level, not from the bottom. The
                // altitude is in feet: 1000 adds 304.8 metres.
                if (height < 0.0 && script_start_altitude > 0) height = 0.0;
                height += script_start_altitude * 0.3048;
                airborne = true;
            } else {
                on_map = true;
                ground = static_cast<float>(height);
            }
            point.z = height;
            // Same height as the point, so that the craft starts level, whatever the terrain does
            // ahead of it.
            facing.z = height;
        } else {
            const MzoneScene* where = nullptr;
            if (sector && gamer)
                for (const MzoneScene* q = sector->first_scene; q && !where; q = q->next)
                    if (q->scene && strcasecmp(q->scene->name, gamer->primary_launch_scene) == 0) where = q;
            if (where) {
                // The scene's own position with the same swap of axes as for the zone's corner. If
                // no scene of that name is found, the start stays in the middle of the zone.
                point = Vector3d(g - where->z, where->x - g, 0.0);
                facing = point.Plus(Vector3d(1000.0, 0.0, 0.0));
            }
            double height = terrain_height(point.x, point.y);
            // Water: the start floats at sea level.
            if (height < 0.0) {
                // Also tells launch_from_station to leave on_ground at 0 for this start.
                start_afloat = 1;
                height = 0.0;
            }
            point.z = facing.z = height;
            on_map = true;
            ground = static_cast<float>(height);
            const StartScene* instances = start;
            // The instance list has to belong to the scene the point was taken from. When the
            // start entry is missing or is another placement, the entry for `where` is looked up
            // in the table.
            if (where && (!instances || instances->where != where))
                for (const StartScene& e : table)
                    if (e.where == where) instances = &e;
            // The result is not needed: without a usable instance, point and facing keep the
            // scene's origin set above.
            if (instances) start_at_instance(*instances, point, point, facing);
        }
    }
    enter_planet(record, region->gate_entry ? region->gate_entry->object : nullptr, 0, nullptr);
    if (record->definition) record->max_speed = static_cast<float>(record->definition->top_speed);
    record->ground_clearance = -1.0f;
    object_place_facing(record, point, facing);
    // restart_place_on_planet reads this after the placement and stops a craft that stands on the
    // ground.
    record->on_ground = airborne ? 0 : 1;
    // A start found at an object of the region takes neither branch: its height came from a tag
    // and not from the terrain, so no map height is set.
    if (airborne) {
        record->spawn_flags |= 1u;
        record->map_height_offset = static_cast<float>(point.z);
    } else if (on_map) {
        ground_set_on_map(record, ground);
    }
}

} // namespace

// Whether class variable 24 holds a text equal to one of the two names, ignoring case. A class
// without the variable, or with a value that is no text, does not match; a null name is skipped.
bool class_has_place_name(ClassEntry* cls, const char* a, const char* b)
{
    const ClassVariable* v = class_find_variable(cls, 24);
    if (!v || !v->value || v->value->tag != class_tag_string || !v->value->has_text) return false;
    const char* text = v->value->text.c_str();
    return (b && strcasecmp(text, b) == 0) || (a && strcasecmp(text, a) == 0);
}

// Leaves position and facing alone when the model has no tag and returns 1 either way, so the
// result does not tell whether one was found. Callers check waypoint_tag_count first.
int restart_at_waypoint(ModelNode* model, const Group* group, Vector3d* position, Vector3d* facing,
                        bool use_model_transform)
{
    TagPointPair tag;
    const Matrix matrix = use_model_transform && model ? model->LocalMatrix() : Matrix();
    if (first_waypoint_tag(model, matrix, tag, nullptr)) {
        *position = tag.position;
        *facing = tag.direction;
    }
    debug_printf("Starting at WP #%d (%f,%f,%f) near %s, \n", 0, position->x, position->y, position->z,
                 group && group->name ? group->name : "");
    return 1;
}

// A negative definition returns the record untouched. Otherwise the order matters: the craft is
// initialised and listed in its region, gets its slot number, is set up by that slot, and is
// placed last, since the placement reads fields set before.
ShipRecord* restart_choose_player_craft(ShipRecord* record, Region* region)
{
    const int definition = restart_craft_definition();
    if (definition < 0) return record;
    init_dynamic(record, region, definition, nullptr, false);
    region_add_object(region, record, nullptr);
    // The slot is the record's position in the array, so `record` must be an element of
    // fleet_records: &fleet_records[17] gets slot 17, the first shuttle.
    record->fleet_slot = static_cast<std::int16_t>(record - fleet_records);
    replace_text(record->craft_text, gamer ? gamer->asset_model : "");
    setup_player_craft(record, region);
    restart_place_on_planet(record, region);
    return record;
}

void setup_player_craft(ShipRecord* record, Region* region)
{
    const int slot = record->fleet_slot;
    const bool surface = region && region->planet_surface;
    // place_in_space sets its own speed and a start on the ground ends at 0, so within a restart
    // this value counts at most for an airborne start on a planet.
    record->speed = 100.0f;
    record->progress_ms = 0x7fffffff;
    designations_clear_all(record);
    record->shield_setting = static_cast<std::int16_t>(record->shield_max & 0xFFFF);
    record->race = static_cast<std::uint8_t>(player_race);
    record->caste = static_cast<std::uint8_t>(player_caste);
    record->order_object = nullptr;
    record->towed = nullptr;
    record->state = SLOT_IN_USE;

    // 2 in space, 1 on a planet for a person or an other craft, 0 on a planet for the rest. The
    // radar filter's mode below follows the same three cases.
    if (!surface)
        record->environment = 2;
    else
        record->environment = crew_on_surface_class(record) ? 1 : 0;
    record->radar_filter &= ~OPTION_MODES;
    if (surface && crew_on_surface_class(record))
        record->radar_filter |= OPTION_SURFACE_CREW;
    else if (surface)
        record->radar_filter |= OPTION_SURFACE;
    else
        record->radar_filter |= OPTION_SPACE;
    record->radar_filter |= OPTION_ALWAYS;
    record->radar_filter &= ~OPTION_BIT_9;

    record->unused_h = 0;
    record->engines_running = 1;
    record->reactor_running = 1;
    designations_clear_all(record);

    // The slot picks crew link, texts and charge. A slot outside these ranges keeps what
    // init_dynamic gave it.
    if (slot == FLEET_CAPITAL_SHIP) {
        record->speed = 225.0f;
        object_set_crew_link(record, 0, 4099);
        replace_text(record->pilot_name, "OFFICER_FLO.BMP");
        replace_text(record->display_name, "COMMAND CRAFT");
    } else if (is_fighter_slot(slot)) {
        object_set_crew_link(record, 0, 4100);
        // Slots start at 1 and the array at 0: slot 1 reads fighters[0] and slot 16 reads
        // fighters[15].
        if (gamer) record->energy_charge = charge_of(gamer->fighters[slot - 1].charge);
        replace_text(record->pilot_name, "PILOT.BMP");
        replace_text(record->display_name, "FC");
    } else if (is_shuttle_slot(slot)) {
        object_set_crew_link(record, 0, 4101);
        if (gamer) record->energy_charge = charge_of(gamer->shuttles[slot - 17].charge);
        replace_text(record->display_name, "SC");
        commander_boards(LOCATION_SHUTTLE_1, 842);
    } else if (is_other_craft_slot(slot)) {
        object_set_crew_link(record, 0, 4102);
        if (gamer) record->energy_charge = charge_of(gamer->other_craft[slot - 33].charge);
        replace_text(record->display_name, "OC");
        commander_boards(LOCATION_OTHER_CRAFT_1, 883);
    } else if (slot == FLEET_ON_FOOT) {
        if (!surface) record->person_flag = 1;
        record->crew_index = 0;
        equip_person(record);
        person_choose_weapon(record);
        commander_boards(LOCATION_ON_PLANET, 859);
    }
    order_halt(record);
    set_person_eye_offset(record);
}

// Serves starts in space as well as on planets. The done flag is set even when there is no region
// to place the craft in.
void restart_place_on_planet(ShipRecord* record, Region* region)
{
    start_placement_done = 1;
    if (!region) return;
    if (region->planet_surface)
        place_on_surface(record, region);
    else
        place_in_space(record, region);
    // A craft started on a planet's ground stands there at rest: under way, it would lift off at once and
    // strike the ground it stood on.
    if (crew_on_surface_class(record) || (region->planet_surface && record->on_ground)) record->speed = 0.0f;
    // Comes last because it needs the final orientation and speed: the first column of the
    // rotation is the forward axis that object_place_facing turned toward the facing point.
    record->velocity = matrix_column(record->orientation.rotation, 0).Times(record->speed);
}

void launch_from_station()
{
    ShipRecord* record = player_object;
    if (!record || !gamer) return;
    if (debug_level > 1) debug_printf("Launch from station : '%s'\n", gamer->dock_location);
    ramp_factor = 0.0f;
    record->hover_state = 0;

    restart_place_on_planet(record, record->region);
    // Only after the placement, which still searches by the old dock_location. The launch scene
    // may have been rewritten by that same placement.
    set_text(gamer->dock_location, gamer->primary_launch_scene);
    record->nav_flags = 1;
    record->order_object = nullptr;
    object_set_target(record, nullptr);
    gamer->player_craft_class = fleet_slot_class(record->fleet_slot);
    gamer->player_craft_index = static_cast<std::int16_t>(fleet_slot_index_in_class(record->fleet_slot));

    const int slot = record->fleet_slot;
    // True for the slots that are vessels; a person on foot gets neither the full charge nor the
    // armour below.
    const bool craft = slot == FLEET_CAPITAL_SHIP || is_fighter_slot(slot) || is_shuttle_slot(slot) ||
                       is_other_craft_slot(slot);
    if (slot == FLEET_CAPITAL_SHIP) view_mode = VIEW_COMMAND_CRAFT;
    if (is_fighter_slot(slot)) view_mode = VIEW_FIGHTER;
    if (is_shuttle_slot(slot)) view_mode = VIEW_SHUTTLE;
    if (is_other_craft_slot(slot)) view_mode = VIEW_OTHER_CRAFT;
    // The same value as charge_of(100). The capital ship keeps the charge it has.
    if (craft && slot != FLEET_CAPITAL_SHIP) record->energy_charge = 100000000;
    // Armour follows the condition of the craft's systems in percent: a maximum of 2000 at
    // condition 75 gives 1500.
    if (craft) record->armor = muldiv_saturating(record->armor_max, craft_system_condition(record), 100);
    // Must follow the choices by slot above, since it overrides the view and the craft class, and
    // it turns off the engines and reactor that setup_player_craft had running.
    if (record->on_foot) {
        view_mode = VIEW_ON_FOOT;
        record->unused_h = 0;
        record->engines_running = 0;
        record->reactor_running = 0;
        gamer->player_craft_class = 4;
        gamer->player_craft_index = 0;
    }

    const bool surface = record->region && record->region->planet_surface;
    if (surface || crew_on_surface_class(record)) {
        // Replaces the value from the placement, which counts a start on water as on the ground;
        // here a start afloat or at a script's altitude gets 0.
        record->on_ground = script_start_altitude == 0 && !start_afloat ? 1 : 0;
        if (record->on_ground) {
            record->speed = 0.0f;
            record->velocity = Vector3d();
        }
        view_sub_mode = CHASE_LOCKED;
        tacops_selected_object = nullptr;
        object_set_target(record, nullptr);
        record->order_object = nullptr;
        if (surface && script_start_altitude == 0) {
            // Looks down from two radii above the start, so that a surface whose top lies a little
            // higher than the start point is still found. The craft is moved up only when there is
            // one, and is then landed on it.
            const Vector3d above = record->position.Plus(Vector3d(0.0, 0.0, 2.0 * record->radius));
            if (DynamicObject* ground = surface_object_below(record->region, above)) {
                record->position = above;
                land_on_object(record, ground, false);
            }
        }
    } else {
        // Reached only in space by a craft that is neither on foot nor of the other-craft kind.
        // The remainder gives 0 or 1, so sequence 2 or 3 is played.
        begin_launch_view_sequence(game_rand() % 2 + 2, 5500);
    }
}
