#pragma once
#include "mission_fixture.h"

#include "crew/crew_classes.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/alliance.h"
#include "hud/contact_list.h"
#include "crew/fleet_command.h"
#include "hud/weather.h"
#include "support/call_log.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"
#include "world/awards.h"
#include "world/scenario.h"
#include "world/script_code.h"
#include "world/script_commander_actions.h"
#include "world/visitors.h"
#include "world/wing_generation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// MissionTest with a commander record of its own in a scratch game directory (the record's constructor
// logs what definition files it misses, the captain's log lives there), the recorder of placeholder
// calls on, and every piece of world state the commander's actions, the awards and the chain change
// put back afterwards.
class CommanderWorldTest : public MissionTest {
  protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        std::memcpy(saved_races_, race_relations, sizeof saved_races_);
        std::memcpy(saved_castes_, caste_relations, sizeof saved_castes_);
        saved_gamer_ = gamer;
        commander_ = std::make_unique<Gamer>();
        gamer = commander_.get();
        logged_calls().clear();
        call_logging = true;
        reset_state();
        // Texts of their own, so that no statement reads a scenario's file.
        ASSERT_TRUE(mission_texts_apply(
            assemble_mission("text 1 \"Alpha\"\ntext 2 \"Bravo\"\ntext 3 \"Ayla Renn\"\ntext 4 \"ALARM.WAV\"\n").dat));
    }

    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        visitor_clear_all();
        reset_state();
        // A restart (default_gamer) has replaced the record the test made.
        if (gamer != commander_.get()) {
            (void)commander_.release();
            commander_.reset(gamer);
        }
        gamer = saved_gamer_;
        commander_.reset();
        std::memcpy(race_relations, saved_races_, sizeof saved_races_);
        std::memcpy(caste_relations, saved_castes_, sizeof saved_castes_);
        MissionTest::TearDown();
    }

    static void reset_state()
    {
        player_race = player_caste = 0;
        script_start_p = script_start_q = -1.0f;
        script_start_altitude = 0;
        script_start_heading = 0;
        stations_taken = 0;
        weather_condition_index = 0;
        planet_clock_offset = 0;
        fleet_command_override = 0;
        external_speaker_name = nullptr;
        init_message_queue();
        wing_generation_on = 1;
        career_loadout_index = -1;
        contact_count = 0;
        player_object = nullptr;
        terrain_engine = nullptr;
    }

    // The record of one statement (a script source line).
    static std::vector<std::uint8_t> record(const std::string& line)
    {
        std::vector<std::uint8_t> bytes = assemble_script(line);
        bytes.push_back(SCRIPT_END);
        return bytes;
    }

    // Performs one statement for the object as its action would in a run; false when its code has no
    // action. The run's skip request is answered.
    static bool act(DynamicObject* object, const std::string& line, bool* skip = nullptr)
    {
        const std::vector<std::uint8_t> bytes = record(line);
        ScriptAction action = script_action_handler(bytes[0]);
        if (!action) return false;
        ScriptRun run;
        run.object = object;
        action(run, bytes.data());
        if (skip) *skip = run.skip_next;
        return true;
    }

    // Runs statements (script source lines) for the object as the trigger of user event 1.
    static void run_lines(DynamicObject* o, const std::string& lines)
    {
        const std::vector<std::uint8_t> bytes = assemble_script("section 0\non_user 1\n" + lines + "\nend_section");
        delete[] o->script;
        o->script = new std::uint8_t[bytes.size() + 1];
        std::copy(bytes.begin(), bytes.end(), o->script);
        o->script[bytes.size()] = SCRIPT_END;
        o->script_length = static_cast<std::int16_t>(bytes.size());
        o->script_sections = o->script;
        o->script_order = nullptr;
        run_script(o, o->script + 5);
    }

    // The recorded calls of a placeholder.
    static std::vector<LoggedCall> calls(const char* name)
    {
        std::vector<LoggedCall> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c);
        return out;
    }

    // A guest of that name in the guest post of a roster index (117..156).
    // Every guest, prisoner and intruder post held by a person and vacant, as a new game leaves them.
    static void vacant_visitor_posts()
    {
        for (int i = 0; i < 40; ++i) {
            auto guest = std::make_unique<Guest>();
            guest->make_vacant();
            gamer->guests[i] = std::move(guest);
            gamer->prisoners[i] = std::make_unique<Prisoner>();
            gamer->prisoners[i]->make_vacant();
            gamer->intruders[i] = std::make_unique<Intruder>();
            gamer->intruders[i]->make_vacant();
        }
    }

    static void guest_aboard(int roster, const char* name)
    {
        auto guest = std::make_unique<Guest>();
        guest->init_named(static_cast<std::int16_t>(roster), name);
        gamer->guests[roster - 117] = std::move(guest);
    }

    // The (key, roster) pairs of a visitor list, head first.
    static std::vector<std::pair<int, int>> visitors(int list)
    {
        std::vector<std::pair<int, int>> out;
        for (const VisitorNode* n = visitor_list(list); n; n = n->next) out.emplace_back(n->key, n->roster);
        return out;
    }

    TempDir game_dir_;
    ScopedCwd cwd_{game_dir_.path()};
    std::unique_ptr<Gamer> commander_;

  private:
    Gamer* saved_gamer_ = nullptr;
    std::uint8_t saved_races_[RACE_COUNT][RACE_COUNT] = {};
    std::uint8_t saved_castes_[CASTE_COUNT][CASTE_COUNT] = {};
};
