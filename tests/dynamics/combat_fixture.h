#pragma once
// The world of the combat tests: regions and definitions (WorldTest), a commander record whose systems
// and craft are sound (in a scratch game directory), the placeholder recorder on, the straight-line
// mover as the per-object update, fixed alliance tables (caste 0 friendly with itself), the demo game's
// English texts and a seeded generator.
#include "world/probes.h"
#include "world/world_fixture.h"

#include "core/angles.h"
#include "core/game_random.h"
#include "core/frame_state.h"
#include "core/render_switches.h"
#include "core/start_switches.h"
#include "data/alliance.h"
#include "data/language_texts.h"
#include "dynamics/collision_responses.h"
#include "dynamics/destruction.h"
#include "dynamics/launch.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/region_update.h"
#include "dynamics/strike.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/target_view.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "models/model_node.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "support/call_log.h"
#include "support/temp_dir.h"
#include "world/script_interpreter.h"
#include "world/group.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

class CombatTest : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        record_calls();
        saved_update_ = object_update_step;
        object_update_step = straight_line_update;
        saved_gamer_ = gamer;
        commander_ = std::make_unique<Gamer>();
        gamer = commander_.get();
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
            for (ShipSystem& s : gamer->fighters[k].systems) s.condition = 100;
            for (ShipSystem& s : gamer->shuttles[k].systems) s.condition = 100;
            for (ShipSystem& s : gamer->other_craft[k].systems) s.condition = 100;
            gamer->fighters[k].state = gamer->shuttles[k].state = gamer->other_craft[k].state = 10; // away
            gamer->drones[k].state = 10;                                                              // deployed
        }
        player_object = nullptr;
        std::memcpy(saved_castes_, caste_relations, sizeof saved_castes_);
        caste_relations[0][0] = 2; // friendly
        std::memset(crew_waypoint_map, 0, sizeof crew_waypoint_map);
        render_switches[SWITCH_EXPLOSION_FRAGMENTS] = 1;
        blast_fragments_forget();
        engage_request = fire_guns_request = fire_launchers_request = launchers_fired_latch = 0;
        collision_detect_off = 0;
        reset_strike_and_view();
        tacops_region = nullptr;
        debug_level = 0;
        game_srand(1);
        fill_sine_table();
        // The demo game's English texts.
        message_tree_free();
        std::ifstream texts(std::string(ORVAX_SOURCE_DIR) + "/content/game/ENGLISH.LNG");
        std::stringstream body;
        body << texts.rdbuf();
        message_body_merge(body.str());
    }

    void TearDown() override
    {
        for (int n = 0; n < 16; ++n) fleet_records[FLEET_CAPITAL_SHIP].drone_slots[n] = nullptr;
        WorldTest::TearDown();
        // Back to the records of process start: a test leaves no craft state behind.
        for (ShipRecord& record : fleet_records) {
            relation_memory_free(&record);
            delete[] record.display_name; // a record still in a region was released with it
            record.display_name = nullptr;
            record = ShipRecord();
        }
        player_object = nullptr;
        gamer = saved_gamer_;
        object_update_step = saved_update_;
        std::memcpy(caste_relations, saved_castes_, sizeof saved_castes_);
        render_switches[SWITCH_EXPLOSION_FRAGMENTS] = 0;
        blast_fragments_forget();
        debug_level = 0;
        tacops_region = nullptr;
        message_tree_free();
        call_logging = false;
        logged_calls().clear();
        screen_flash_ms = 0;
        screen_flash_colour = 0;
        std::memset(script_id_flags, 0, sizeof script_id_flags);
        reset_strike_and_view();
        groups_free_all(); // the groups of the objects the test made
    }

    // The strike camera, the player's guided missile and the view state at their start values.
    static void reset_strike_and_view()
    {
        spectator_region = nullptr;
        spectator_point = Vector3d();
        strike_camera_state = 0;
        chase_distance = 0.0f;
        strike_camera_max_distance = 10000.0f;
        strike_camera_ground_height = 0.0f;
        planet_strike_view = 0;
        player_missile = nullptr;
        view_mode = -1;
        view_sub_mode = CHASE_LOCKED;
        external_view = 0;
        camera_target = nullptr;
        chase_angles = ChaseAngles();
        chase_point = Vector3d();
        camera_offset = Vector3d();
    }

    // Starts the recorder afresh: no calls, no answers, no probe report prepared.
    static void record_calls()
    {
        logged_calls().clear();
        call_logging = true;
        probe_report_text[0] = '\0';
    }

    // A model box of 40 x 20 x 10 around the object: enough for its shield-hit effect.
    static void give_model(DynamicObject* o)
    {
        o->model = new ModelNode;
        o->model->box_min = Vector(-20.0f, -10.0f, -5.0f);
        o->model->box_max = Vector(20.0f, 10.0f, 5.0f);
    }

    // An object of the definition, named, linked into a region.
    DynamicObject* spawn(int definition_index, const char* name, int region_index = 0)
    {
        DynamicObject* o = new_object(definition_index);
        o->head_definition = o->definition;
        set_name(o, name);
        region_add_object(&region(region_index), o, nullptr);
        return o;
    }

    // A fleet record in a region as a craft of the player's fleet.
    ShipRecord& fleet_craft(int slot, int definition_index, const char* name, int region_index = 0)
    {
        ShipRecord& record = fleet(slot);
        record.fleet_slot = static_cast<std::int16_t>(slot);
        record.definition_index = static_cast<std::int16_t>(definition_index);
        record.definition = &object_definitions.table[static_cast<size_t>(definition_index)];
        record.head_definition = record.definition;
        record.slot_state = SLOT_IN_USE;
        record.condition = record.condition_low = 100;
        set_name(&record, name);
        region_add_object(&region(region_index), &record, nullptr);
        return record;
    }

    static void set_name(DynamicObject* o, const char* name)
    {
        delete[] o->display_name;
        o->display_name = new char[std::strlen(name) + 1];
        std::strcpy(o->display_name, name);
    }

    // A shot of the definition in a region at a position.
    MovingObject* shot(int definition_index, const Vector3d& at, int region_index = 0)
    {
        auto* s = new MovingObject;
        s->flags = OBJECT_WORLD | OBJECT_SHOT;
        s->definition_index = static_cast<std::int16_t>(definition_index);
        s->head_definition = &object_definitions.table[static_cast<size_t>(definition_index)];
        s->lifetime_ms = s->head_definition->lifetime_ms;
        s->position = s->previous_position = s->sweep_start = at;
        s->orientation.translation = at;
        region_add_static(&region(region_index), s);
        return s;
    }

    // The recorded calls of a placeholder as "NAME OBJECT OTHER NUMBER [TEXT]" (objects by the names the
    // tests gave them, "-"
    // for none), the form of the simulation trace.
    static std::string call_line(const LoggedCall& c)
    {
        const auto name = [](const void* o) {
            if (!o) return std::string("-");
            const auto* w = static_cast<const WorldObject*>(o);
            const DynamicObject* d = as_dynamic(w);
            return std::string(d && d->display_name ? d->display_name : object_name_plain(w));
        };
        return c.name + " " + name(c.object) + " " + name(c.other) + " " + std::to_string(c.value) +
               (c.text.empty() ? "" : " " + c.text);
    }
    static std::vector<std::string> calls(const char* placeholder)
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == placeholder) out.push_back(call_line(c));
        return out;
    }
    static bool called(const std::string& line)
    {
        for (const LoggedCall& c : logged_calls())
            if (call_line(c) == line) return true;
        return false;
    }

    // Gives the object a script of one trigger (its code and parameter bytes) with one statement, by
    // default "flee": a run of the trigger sends a fighter-like object home, or out of the region.
    static void watch_with_trigger(DynamicObject* o, std::uint8_t code, const std::vector<std::uint8_t>& parameters,
                                   const std::vector<std::uint8_t>& statement = {62})
    {
        // The trigger's block length after its code, and the section's from its header to its end byte.
        const int block = 2 + static_cast<int>(parameters.size() + statement.size());
        const int section = 5 + 1 + block + 1;
        std::vector<std::uint8_t> bytes = {19, 0, 0, static_cast<std::uint8_t>(section), 0, code,
                                           static_cast<std::uint8_t>(block), 0};
        bytes.insert(bytes.end(), parameters.begin(), parameters.end());
        bytes.insert(bytes.end(), statement.begin(), statement.end());
        bytes.push_back(45);
        delete[] o->script;
        o->script = new std::uint8_t[bytes.size() + 1];
        std::copy(bytes.begin(), bytes.end(), o->script);
        o->script[bytes.size()] = 0xDD;
        o->script_length = static_cast<std::int16_t>(bytes.size());
        o->script_sections = o->script;
    }
    // The two bytes of an int16 parameter.
    static std::vector<std::uint8_t> id_bytes(int id, std::initializer_list<std::uint8_t> more = {})
    {
        std::vector<std::uint8_t> out;
        out.reserve(2 + more.size());
        out.push_back(static_cast<std::uint8_t>(id));
        out.push_back(static_cast<std::uint8_t>(id >> 8));
        for (std::uint8_t b : more) out.push_back(b);
        return out;
    }

  private:
    TempDir scratch_;
    ScopedCwd cwd_{scratch_.path()};
    void (*saved_update_)(DynamicObject*, int) = nullptr;
    Gamer* saved_gamer_ = nullptr;
    std::unique_ptr<Gamer> commander_;
    std::uint8_t saved_castes_[CASTE_COUNT][CASTE_COUNT] = {};
};
