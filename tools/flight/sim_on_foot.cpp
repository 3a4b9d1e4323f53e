// The simulation harness's directives on persons and their gear, posts and beams, landing pads, menus,
// leaving craft, walking and firing on foot, cargo and care.
#include "tools/flight/sim_internal.h"

#include "audio/sound.h"
#include "commands/menus.h"
#include "core/game_config.h"
#include "core/render_switches.h"
#include "crew/craft_status.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "data/weapon_defs.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/surface_operations.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "flight/cargo_transfer.h"
#include "flight/person_ai.h"
#include "flight/player_eject.h"
#include "flight/supply_platforms.h"
#include "flight/tactical_walk.h"
#include "flight/transporter_beam.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/stances.h"
#include "platform/audio/audio_device.h"
#include "terrain/planet_defs.h"
#include "terrain/scene_defs.h"
#include "terrain/terrain_engine.h"
#include "tools/common/box_model.h"
#include "tools/crew/commander_helpers.h"
#include "tools/onfoot/plain_walker.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

namespace sim_harness_detail {

// gear NAME [equip] [posture P] [gait G] [weapon ITEM]: a person gets a first-person gear record (with
// `equip` as the game equips it) with that posture (0 stand, 1 crouch, 2 prone ...), gait and weapon in
// hand
bool do_gear(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (!object_is_person(o)) {
        error = "\"" + w[1] + "\" is not a person";
        return false;
    }
    // `equip`: the person is equipped as the game equips it (its kit from its class or its crew member).
    const bool equip = w.size() > 2 && w[2] == "equip";
    if (equip && !o->fp_character) equip_person(o);
    if (!o->fp_character) {
        // The person owns the record (its release deletes it) over its own item counts.
        if (!o->cargo_unpacked) o->cargo_unpacked = new std::int16_t[FP_STOCK_COUNT]();
        o->fp_character = new FpCharacter;
        fp_equip(o->fp_character, o->cargo_unpacked, 0, 0, o);
        fp_set_model(o->fp_character, o->model);
    }
    for (std::size_t i = equip ? 3 : 2; i < w.size(); i += 2) {
        std::int64_t v;
        if (i + 1 >= w.size() || (w[i] != "posture" && w[i] != "weapon" && w[i] != "gait" && w[i] != "body")) {
            error = "expected `posture P`, `gait G`, `weapon ITEM` or `body MODEL`";
            return false;
        }
        if (w[i] == "body") {
            // The person's body model, which the object owns, read from the game's models.
            if (o->model) {
                error = "\"" + w[1] + "\" has a model already";
                return false;
            }
            o->model = ModelNode::CreateFromFile(w[i + 1].c_str(), nullptr, false);
            if (!o->model) {
                error = "no model \"" + w[i + 1] + "\"";
                return false;
            }
            fp_set_model(o->fp_character, o->model);
            continue;
        }
        if (w[i] == "gait") {
            if (!int_arg(w[i + 1], "gait", 0, 7, v, error)) return false;
            o->person_animation = fp_set_gait(o->fp_character, static_cast<int>(v));
            continue;
        }
        if (w[i] == "posture") {
            if (!int_arg(w[i + 1], "posture", 0, 7, v, error)) return false;
            o->fp_character->previous_posture = o->fp_character->posture;
            o->fp_character->posture = static_cast<std::int32_t>(v);
        } else {
            // The item is owned and in hand, drawn, at once.
            if (!int_arg(w[i + 1], "item", -1, FP_ITEM_COUNT - 1, v, error)) return false;
            FpCharacter* c = o->fp_character;
            const int item = static_cast<int>(v);
            const int id = fp_entry(item).item;
            if (item >= 0 && c->stock && id >= 0 && id < FP_STOCK_COUNT && c->stock[id] == 0) c->stock[id] = 1;
            c->weapon = item;
            c->weapon_drawn = 1;
            c->handling_state = 0;
            c->view_model = item >= 0 ? c->gear_models[item][0] : nullptr;
        }
    }
    return true;
}

// post NAME: the person goes to a free post slot of a supply platform, as the order menu sends it.
bool do_post(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    ai_choose_post_slot(o);
    return true;
}

// beam NAME PAD OTHER: the person steps on PAD and is beamed beside OTHER, as the pad menu beams it.
bool do_beam(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    DynamicObject* pad = o ? object_arg(run, w[2], error) : nullptr;
    DynamicObject* other = pad ? object_arg(run, w[3], error) : nullptr;
    if (!other) return false;
    beam_to_position(o, pad, other->position);
    return true;
}

// The planet of `padscene`: one terrain region, one mission zone and one scene placement at the map's
// centre (engine and game coordinates then differ by nothing), whose instance list holds the run's pads.
struct PadPlanet {
    PlanetDef planet;
    TerrainRegion region;
    Mzone zone;
    MzoneScene placement;
    SceneDef scene;
    PteObjectDef list_object;
    SceneObjectPlacement entry;
    std::vector<ListedInstance> pads;
    InstanceListReader game_reader = nullptr; // given back at the run's end
};
static std::unique_ptr<PadPlanet> pad_planet;

static std::vector<ListedInstance> read_pad_list(const char* name)
{
    if (!pad_planet || std::strcmp(name, "pads.3dg") != 0) return {};
    return pad_planet->pads;
}

void end_pad_planet()
{
    if (!pad_planet) return;
    menu_close_all();
    root_menu = nullptr;
    current_planet = nullptr;
    portal_instance_reader = pad_planet->game_reader;
    pad_planet.reset();
}

// padscene PAD ...: the region's planet gets one region "North", one zone "Landing" and one scene
// "Outpost" whose instance list holds these pads (at their positions), as the terrain engine describes
// a planet's sites
bool do_padscene(SimRun& run, const Words& w, std::string& error)
{
    auto p = std::make_unique<PadPlanet>();
    std::snprintf(p->planet.name, sizeof p->planet.name, "Surface");
    p->planet.size = 4;
    std::snprintf(p->region.name_a, sizeof p->region.name_a, "North");
    p->planet.first_region = &p->region;
    std::snprintf(p->zone.name, sizeof p->zone.name, "Landing");
    p->zone.region = &p->region;
    p->planet.first_mzone = &p->zone;
    const double h = p->planet.size * 800.0 * 256.0 * 0.5;
    p->placement.x = p->placement.z = h;
    p->placement.scene = &p->scene;
    p->zone.first_scene = &p->placement;
    std::snprintf(p->scene.name, sizeof p->scene.name, "Outpost");
    p->scene.extents[0] = p->scene.extents[1] = -h;
    p->scene.extents[2] = p->scene.extents[3] = h;
    std::snprintf(p->list_object.name, sizeof p->list_object.name, "pads");
    p->entry.definition = &p->list_object;
    p->scene.objects = &p->entry;
    for (std::size_t i = 1; i < w.size(); ++i) {
        DynamicObject* pad = object_arg(run, w[i], error);
        if (!pad) return false;
        const int index = pad->definition_index;
        const std::string model =
            index >= 0 && index < static_cast<int>(object_definitions.names.size()) ? object_definitions.names[index].model_file : "";
        p->pads.push_back({model, pad->position, true});
    }
    p->game_reader = pad_planet ? pad_planet->game_reader : portal_instance_reader;
    pad_planet = std::move(p);
    current_planet = &pad_planet->planet;
    portal_instance_reader = read_pad_list;
    return true;
}

// menu djp|supply|CHOICE: the player answers yes to the pad's or the supply platform's question, or
// chooses on the current menu as a click does: item CHOICE (its place from 1, or its number in a sorted
// menu). The menu then current joins the trace: its item count and its rows' texts
bool do_menu(SimRun&, const Words& w, std::string& error)
{
    if (w[1] == "djp") {
        open_region_menu();
    } else if (w[1] == "supply") {
        use_supply_station();
    } else {
        std::int64_t choice;
        if (!int_arg(w[1], "choice", 1, 999, choice, error)) return false;
        Menu* menu = current_menu;
        if (!menu) {
            error = "no menu is open";
            return false;
        }
        const MenuItem* chosen = nullptr;
        int ordinal = 0;
        for (int i = 0; i < menu->used_count && !chosen; ++i) {
            const MenuItem& item = menu->items[std::size_t(i)];
            if (item.kind != MENU_ITEM) continue;
            ++ordinal;
            if (menu->sorted ? item.number == choice : ordinal == choice) chosen = &item;
        }
        if (!chosen) {
            error = "the menu has no item " + w[1];
            return false;
        }
        menu->noted_number = chosen->number;
        menu_click_armed = 1;
        menu->MouseRelease(1);
    }
    std::string shown = "menu -";
    if (const Menu* menu = current_menu) {
        int count = 0;
        std::string texts;
        for (int i = 0; i < menu->used_count; ++i) {
            const MenuItem& item = menu->items[std::size_t(i)];
            if (item.kind == MENU_ITEM) ++count;
            if (i > 0) texts += "|";
            texts += item.kind == MENU_SEPARATOR ? std::string("-") : item.text;
        }
        shown = "menu " + std::to_string(count) + " " + texts;
    }
    queued_messages.push_back(shown);
    return true;
}

// beamdown X Y: the transporter sets down the people waiting in its room around (X, Y) of the run's
// region, with the reserve as a cargo pod; the object it placed last joins the trace
bool do_beamdown(SimRun& run, const Words& w, std::string& error)
{
    if (!need_region(run, error)) return false;
    double x = 0, y = 0;
    if (!parse_double(w[1], x) || !parse_double(w[2], y)) {
        error = "expected the numbers X Y";
        return false;
    }
    DynamicObject* last = transporter_beam_down(run.region, Vector3d(x, y, 0.0));
    run.AdoptNew();
    queued_messages.push_back("beamdown last " + (last ? run.NameOf(last) : std::string("-")));
    return true;
}

// eject: the player gives up the craft he controls, as when he confirms the question; the answer joins
// the trace
bool do_eject(SimRun&, const Words&, std::string&)
{
    queued_messages.push_back(player_eject(1) ? "eject done" : "eject refused");
    return true;
}

// leave [force]: the player steps out of the craft he controls, as the flight key does; once out the
// commander joins the trace as fleet66
bool do_leave(SimRun& run, const Words& w, std::string& error)
{
    if (w.size() > 1 && w[1] != "force") {
        error = "expected `leave` or `leave force`";
        return false;
    }
    ShipRecord* before = player_object;
    ShipRecord* commander = &fleet_records[FLEET_ON_FOOT];
    if (before) leave_craft(before->region, w.size() > 1 ? 1 : 0);
    const bool done = before && before != commander && player_object == commander;
    if (done) name_fleet_record(run, commander);
    queued_messages.push_back("leave " + std::to_string(run.frame) + (done ? " done" : " refused"));
    return true;
}

// stance NAME S: the person asks for stance S (0 stand .. 7 fly); the stance it got and its velocity
// join the trace at once
bool do_stance(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (!o->fp_character) {
        error = "\"" + w[1] + "\" has no gear record";
        return false;
    }
    std::int64_t v;
    if (!int_arg(w[2], "stance", 0, 7, v, error)) return false;
    set_stance(o, static_cast<int>(v));
    queued_messages.push_back("stance " + std::to_string(run.frame) + " " + w[1] + " -> " +
                              std::to_string(fp_stance(o->fp_character)) + " vel " +
                              vector_text(o->velocity, run.precision));
    return true;
}

// walkto NAME x y z | walkto NAME off: the person walks and turns toward the point by its own steps
bool do_walkto(SimRun& run, const Words& w, std::string& error)
{
    SimRun::Named* n = named_arg(run, w[1], error);
    if (!n) return false;
    if (w.size() == 3 && w[2] == "off") {
        n->held.walk = false;
        return true;
    }
    Vector3d v;
    if (w.size() != 5 || !vector_args(w, 2, v, error)) {
        if (error.empty()) error = "expected walkto NAME x y z";
        return false;
    }
    n->held.walk = true;
    n->held.walk_at[0] = v.x;
    n->held.walk_at[1] = v.y;
    n->held.walk_at[2] = v.z;
    return true;
}

// walker plain: persons walk as the plain walker moves them (the default: the on-foot steps)
bool do_walker(SimRun&, const Words& w, std::string& error)
{
    if (w[1] == "plain") {
        walk_services = plain_walk_services();
        return true;
    }
    if (w[1] == "onfoot") {
        walk_services = default_walk_services();
        return true;
    }
    error = "expected walker plain|onfoot";
    return false;
}

// The first-person item table of the game directory, read on the first trigger directive (the runs
// that do not fire keep their gear as it was).
void load_item_table()
{
    if (fp_weapon_count() < FP_ITEM_COUNT) itemmgr_load();
}

// prime NAME ITEM: one press of the player's grenade key, as the on-foot key commands take it: a grenade
// not in hand is drawn; once it is drawn, an owned grenade is primed with a 5000 ms fuse when none runs.
// Only the player primes grenades: the computer's persons never do.
bool do_prime(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    std::int64_t item;
    if (!int_arg(w[2], "item", FP_FIRST_GRENADE, FP_LAST_GRENADE, item, error)) return false;
    FpCharacter* c = o->fp_character;
    if (!c) {
        error = "\"" + w[1] + "\" has no gear";
        return false;
    }
    if (o != static_cast<DynamicObject*>(player_object)) {
        error = "\"" + w[1] + "\" is not the player's person: only the player primes a grenade";
        return false;
    }
    load_item_table();
    const int g = static_cast<int>(item);
    if (fp_current_weapon(c) != g) {
        person_set_animation(o, g, -1);
        return true;
    }
    if (!c->weapon_drawn) return true;
    o->grenade_item = g;
    if (o->grenade_fuse_ms == 0) o->grenade_fuse_ms = 5000;
    return true;
}

// fire NAME [release]: a pull of the person's trigger, or the release of its primed grenade
bool do_fire(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (w.size() == 3 && w[2] != "release") {
        error = "expected fire NAME [release]";
        return false;
    }
    load_item_table();
    const bool fired = person_fire_weapon(o, w.size() == 3 ? 1 : 0);
    if (run.trace_out) std::fprintf(run.trace_out, "  fire %d %s -> %d\n", run.frame, w[1].c_str(), fired ? 1 : 0);
    return true;
}

// stop NAME: the person stops, its caption written into its caption buffer
bool do_stop(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    person_caption(o);
    stop_person(o, nullptr, 0);
    return true;
}

// waypoint SLOT I ... sets waypoint I of a fleet slot's list; waypoint NAME ... appends to NAME's list
bool do_waypoint(SimRun& run, const Words& w, std::string& error)
{
    const bool slot_form = std::all_of(w[1].begin(), w[1].end(), [](char c) { return c >= '0' && c <= '9'; });
    return slot_form ? do_waypoint_at(run, w, error) : do_waypoint_append(run, w, error);
}

// leak_damage_fx on|off: the setting that lets badly damaged objects burn
bool do_leak_damage_fx(SimRun&, const Words& w, std::string& error)
{
    if (w[1] != "on" && w[1] != "off") {
        error = "expected on or off";
        return false;
    }
    render_switches[SWITCH_LEAK_DAMAGE_FX] = w[1] == "on" ? 1 : 0;
    return true;
}

// evacuation 0|1: the game's evacuation setting; at 1 a fighter crew that bails out lives on in its pod,
// at any other value the pod's crew is lost at once
bool do_evacuation(SimRun&, const Words& w, std::string& error)
{
    if (w[1] != "0" && w[1] != "1") {
        error = "expected 0 or 1";
        return false;
    }
    evacuation_setting = w[1] == "1" ? 1 : 0;
    return true;
}

// instance NAME: the object has a model instance of its own (a box of its radius), as a drawn object has,
// which the object owns
bool do_instance(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (o->model) return true;
    const double r = o->radius;
    const double lo[3] = {-r, -r, -r}, hi[3] = {r, r, r};
    o->model = box_model(lo, hi, false);
    return true;
}

// cargo NAME KIND COUNT ...: the object's hold becomes these (kind, count) pairs
bool do_cargo(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (w.size() % 2 != 0) {
        error = "expected pairs of KIND COUNT";
        return false;
    }
    clear_cargo_buffer();
    for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
        std::int64_t kind, count;
        if (!int_arg(w[i], "kind", 0, COMMODITY_COUNT - 1, kind, error) ||
            !int_arg(w[i + 1], "count", -32767, 32767, count, error))
            return false;
        cargo_transfer_buffer[kind] = static_cast<std::int16_t>(count);
    }
    cargo_from_buffer(o);
    clear_cargo_buffer();
    return true;
}

// care NAME KIND: the person asks for a timed self-care action (0 heal, 1 resupply, 2 armour)
bool do_care(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    std::int64_t kind;
    if (!o || !int_arg(w[2], "kind", 0, 2, kind, error)) return false;
    request_self_care(o, static_cast<int>(kind));
    return true;
}

// gesture NAME STEP [save]: the person carries out step 1..18 of a gesture; whether it did joins the
// trace as "gesture FRAME NAME STEP -> 1|0"
bool do_gesture(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    std::int64_t step;
    if (!o || !int_arg(w[2], "step", 0, 99, step, error)) return false;
    if (w.size() > 3 && w[3] != "save") {
        error = "expected `gesture NAME STEP` or `gesture NAME STEP save`";
        return false;
    }
    const bool done = person_gesture(o, static_cast<int>(step), w.size() > 3 ? 1 : 0);
    queued_messages.push_back("gesture " + std::to_string(run.frame) + " " + w[1] + " " + w[2] + " -> " +
                              (done ? "1" : "0"));
    return true;
}

// use NAME medpak|nutripak|armor|step|armor-step|restore: one pack, unit, self-care step or the full
// restoration of a supply platform
bool do_use(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    const std::string& what = w[2];
    if (what == "medpak")
        use_medpak(o);
    else if (what == "nutripak")
        use_nutripak(o);
    else if (what == "armor")
        use_armor_repair_unit(o);
    else if (what == "step")
        self_care_step(o);
    else if (what == "armor-step")
        armor_repair_step(o);
    else if (what == "restore")
        restore_person(o);
    else {
        error = "expected medpak, nutripak, armor, step, armor-step or restore";
        return false;
    }
    return true;
}

} // namespace sim_harness_detail
