#pragma once
#include "commander_fixture.h"

#include "core/frame_state.h"
#include "crew/crew_messages.h"
#include "crew/ship_actions.h"
#include "data/language_texts.h"
#include "dynamics/launch.h"
#include "dynamics/moving_object.h"
#include "hud/contact_list.h"
#include "support/call_log.h"
#include "support/said_messages.h"
#include "world/fleet_records.h"

#include <memory>
#include <string>
#include <vector>

// A commander record with the capital ship in use as the player's craft, its nine designations, the
// officers on the bridge (what they say is queued), the placeholders recorded, and a launcher that makes rounds of strength 40 (or, while `refuse` is set,
// nothing) and notes each launch. Texts are their keys (no language is loaded).
class FleetTest : public CommanderTest {
  protected:
    struct Launch {
        int type;
        int index;
        WorldObject* target;
        int value;
        std::string name;
    };

    void SetUp() override
    {
        CommanderTest::SetUp();
        seat_bridge_officers();
        message_tree_free();
        call_logging = true;
        logged_calls().clear();
        launches().clear();
        made().clear();
        refuse() = false;
        ship_launch = fake_launch;
        fighter_crew_reports_clear();
        saved_frame_ms_ = frame_ms;
        frame_ms = 100;
        contact_count = 0;
        // Every record starts empty, whatever a test of another fixture left in it.
        for (int k = 0; k < FLEET_RECORD_COUNT; ++k) {
            saved_designations_[k] = fleet_records[k].designations;
            fleet_records[k] = ShipRecord();
            fleet_records[k].designations = saved_designations_[k];
        }
        capital = &fleet_records[FLEET_CAPITAL_SHIP];
        capital->designations = designations;
        capital->state = SLOT_IN_USE;
        player_object = capital;
    }

    void TearDown() override
    {
        for (int k = 0; k < FLEET_RECORD_COUNT; ++k) {
            delete[] fleet_records[k].missiles; // a missile list the stores rebuilt
            fleet_records[k] = ShipRecord();
            fleet_records[k].designations = saved_designations_[k];
        }
        player_object = nullptr;
        ship_launch = launch_object;
        fighter_crew_reports_clear();
        init_message_queue();
        made().clear();
        frame_ms = saved_frame_ms_;
        contact_count = 0;
        call_logging = false;
        logged_calls().clear();
        CommanderTest::TearDown();
    }

    static std::vector<Launch>& launches()
    {
        static std::vector<Launch> list;
        return list;
    }
    static std::vector<std::unique_ptr<MovingObject>>& made()
    {
        static std::vector<std::unique_ptr<MovingObject>> list;
        return list;
    }
    static bool& refuse()
    {
        static bool value = false;
        return value;
    }
    static MovingObject* fake_launch(Region*, int type, int index, WorldObject* target, DynamicObject*, int value,
                                     const char* name, float, int)
    {
        launches().push_back({type, index, target, value, name ? name : ""});
        if (refuse()) return nullptr;
        made().push_back(std::make_unique<MovingObject>());
        made().back()->damage = 40;
        return made().back().get();
    }

    static std::vector<LoggedCall> calls(const std::string& name)
    {
        std::vector<LoggedCall> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c);
        return out;
    }
    // The crew messages queued, each as "speaker: text voice time colour priority".
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const SaidMessage& m : said.all()) out.push_back(std::to_string(m.speaker) + ": " + m.line());
        return out;
    }

    MtdState designations[9];
    ShipRecord* capital = nullptr;
    SaidMessages said;

  private:
    MtdState* saved_designations_[FLEET_RECORD_COUNT] = {};
    int saved_frame_ms_ = 0;
};
