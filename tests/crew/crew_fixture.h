#pragma once
// A commander record set up for a new career on small test classes, for the tests of the new game and
// of the crew's life aboard.
#include <gtest/gtest.h>

#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "crew/report_queue.h"
#include "data/asset_classes.h"
#include "data/crew_reports.h"
#include "support/call_log.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

// A full carrier (every post of every kind, 40 marines asked for), an unarmed transport with two
// systems engineers, a fighter and a shuttle.
inline const char crew_test_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  POWER { solar reactor, 40, 0 }
  POWER { main life support, 60, 40 }
  POWER { auxiliary life support, 40, 20 }
  POWER { engine, 31, 5 }
  POWER { cloning module, 5, 3 }
  CREW { Officer, 8, 0, CE, FO, CMO, NO, CO, MO, RE, TO }
  CREW { Pilot, 8, 0, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
  CREW { Syseng, 20, 0 }
  CREW { Flteng, 20, 0 }
  CREW { Medic, 20, 0 }
  CREW { Marine, 40, 0, 10, 10, 10, 10, 0, 0, 0 }
  CREW { Guest, 5, 0 }
  CREW { Prisoner, 5, 0 }
  IEXCLUDE { 277 }
  LOADOUT { 83, 84, 85, 86, 87, 0, 0, 0, 0, 0 }
  CRAFTS { fighter, space superiority, F.3D, 0, 3 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
}
CLASS {
  ASSET { TRANSPORT, unarmed transport, Mule, MULE.3D, 0 }
  CREW { Officer, 1, 0, CE }
  CREW { Syseng, 2, 0 }
}
CLASS {
  ASSET { FIGHTER, space superiority, Fly, F.3D, 0 }
  CREW { Pilot, 1, 0, Scorpion }
}
CLASS { ASSET { SHUTTLE, transport, Bus, S.3D, 0 } }
)";

// The record as the global `gamer` in a scratch game directory, the generator's state and the
// recorder of placeholder calls given back afterwards.
class CrewRecordTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_state_ = game_rand_state();
        game_srand(1);
        asset_list.Parse(crew_test_classes);
        // A report table of 500 entries, so that every report code is queued.
        std::string table;
        for (int i = 0; i < 500; ++i) table += "R" + std::to_string(i) + ".WAV \"report " + std::to_string(i) + "\"\n";
        soundfx_parse(table);
        gamer = new Gamer;
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        delete gamer;
        gamer = nullptr;
        asset_list.Free();
        soundfx_free();
        game_rand_set_state(saved_state_);
    }

    // A new career on the class of that model.
    void start(const char* model, int profile = 0)
    {
        set_text(gamer->asset_model, model);
        gamer->asset_cache = nullptr;
        gamer->new_game(profile);
    }
    ShipLocation* room(int id) const { return list_nth(gamer->locations.get(), id); }
    CrewMember* person(int index) const { return gamer->crew_member(index); }
    // Moves a person into a room, which also becomes its target.
    void put(CrewMember* p, int room_id) const
    {
        if (p->room) p->room->remove_person(p);
        p->enter_location(room(room_id));
    }
    std::vector<int> reports() const
    {
        std::vector<int> codes;
        for (const CrewReport* r : *gamer->crew_reports) codes.push_back(r->code);
        return codes;
    }
    std::vector<std::int64_t> calls(const std::string& name) const
    {
        std::vector<std::int64_t> values;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) values.push_back(c.value);
        return values;
    }

    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};

  private:
    std::uint32_t saved_state_ = 0;
};

// The generator state whose `before`-th next draw (0 the very next) answers 32767.
inline std::uint32_t state_before_top_draw(int before)
{
    constexpr std::uint32_t a = 214013u, c = 2531011u;
    std::uint32_t inverse = a; // Newton's iteration for the inverse of an odd number modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    std::uint32_t state = 0x7fff0000u; // the state right after the top draw
    for (int i = 0; i <= before; ++i) state = (state - c) * inverse;
    return state;
}

// The first seed from 1 on whose draws satisfy the test (it draws from the generator itself).
template <class F> std::uint32_t seed_where(F test)
{
    for (std::uint32_t seed = 1;; ++seed) {
        game_srand(seed);
        if (test()) return seed;
    }
}
