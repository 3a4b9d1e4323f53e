#pragma once
#include <gtest/gtest.h>

#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/asset_classes.h"
#include "support/temp_dir.h"

// Ship classes for the commander tests: a carrier with three fighters, two shuttles and one other
// craft, and one that lacks the transporter room.
inline const char commander_test_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  POWER { engine, 300, 150 }
  POWER { main life support, 60, 40 }
  POWER { auxiliary life support, 40, 20 }
  CRAFTS { fighter, space superiority, F.3D, 0, 3 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS {
  ASSET { CARRIER, narrow carrier, Narrow, NARROW.3D, 1 }
  LEXCLUDE { LOC_TRANSPORTER_ROOM }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS { ASSET { SHUTTLE, transport, Bus, S.3D, 0 } }
CLASS { ASSET { gv, rover, Rover, G.3D, 0 } }
)";

// A person the tests can place: the base record with its roster index set.
class TestPerson : public CrewMember {
  public:
    explicit TestPerson(int roster = 0, int life_factor = 100)
    {
        roster_index_ = static_cast<std::int16_t>(roster);
        life = static_cast<std::int8_t>(life_factor);
        state = CREW_PRESENT;
        location_code = LOCATION_ON_STATION;
    }
    std::int16_t rest_place(std::int16_t) override { return -1; }
    using CrewMember::previous_code_;
};

// A commander record as the global `gamer`, in a scratch game directory (the record's constructor
// tries the definition files and logs what it misses), with the test classes as the asset list.
class CommanderTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        asset_list.Parse(commander_test_classes);
        gamer = new Gamer;
    }
    void TearDown() override
    {
        delete gamer;
        gamer = nullptr;
        asset_list.Free();
    }

    // The class set, the 65 capital systems in working order with the life-support power links, and the
    // rooms built with their systems, as the commander script's `class` does.
    void build_ship(const char* model)
    {
        set_text(gamer->asset_model, model);
        gamer->asset_cache = nullptr;
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
        gamer->systems[5].set_power_link(&gamer->power[gamer->ship_consumer_slot(2)]);
        gamer->systems[14].set_power_link(&gamer->power[gamer->ship_consumer_slot(1)]);
        gamer->locations.reset();
        gamer->build_ship_locations();
        gamer->attach_ship_systems();
    }
    ShipLocation* room(int id) const { return list_nth(gamer->locations.get(), id); }

    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};
