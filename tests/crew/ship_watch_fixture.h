#pragma once
// A new career on the full test carrier with a small item table, its officers on station at their
// posts, and the reports and checklist emptied: the ground for the tests of hits, the systems watch,
// the officers' duties and the minute step.
#include "crew_fixture.h"

#include "crew/launch_control.h"
#include "crew/officer_duties.h"
#include "data/item_defs.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Item kinds by number: name, cargo bay code. Every other kind is a blank of bay 0.
inline std::string ship_watch_items(const std::map<int, std::pair<const char*, int>>& items)
{
    std::string body;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        const auto found = items.find(kind);
        const char* name = found == items.end() ? "BLANK" : found->second.first;
        const int bay = found == items.end() ? 0 : found->second.second;
        char line[96];
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", name, 10, bay, "CM", "",
                      1);
        body += line;
    }
    return body;
}

class ShipWatchTest : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        items_parse(ship_watch_items({{120, {"BAY TWO GOODS", 1}},
                                      {269, {"SWARM LAUNCHER", 2}},
                                      {272, {"PLASMA CANNON", 2}},
                                      {277, {"HEAVY MISSILE", 2}},
                                      {275, {"TORPEDO MK1", 2}},
                                      {301, {"TORPEDO MK2", 2}}}));
        start("TESTER.3D");
        std::fill(std::begin(gamer->stock), std::end(gamer->stock), std::int16_t(0));
        gamer->reset_ship_stores();
        // The officers at their posts: bridge, operations, medibay, research lab, engineering.
        const int posts[9] = {3, 30, 3, 3, 3, 6, 17, 18, 3};
        for (int i = 1; i <= 8; ++i) on_station(i, posts[i]);
        gamer->crew_reports->clear();
        gamer->checklist->clear();
        minute_step_phase = 0;
        reset_medical_round();
        logged_calls().clear();
    }
    void TearDown() override
    {
        minute_step_phase = 0;
        reset_medical_round();
        items_free();
        CrewRecordTest::TearDown();
    }

    CrewMember* on_station(int index, int room_id, int ability = 60)
    {
        CrewMember* p = person(index);
        put(p, room_id);
        p->location_code = LOCATION_ON_STATION;
        p->ability = static_cast<std::uint8_t>(ability);
        return p;
    }
    // The codes of the reports queued while f runs.
    template <class F> std::vector<int> reports_of(F f)
    {
        const std::size_t before = reports().size();
        f();
        const std::vector<int> all = reports();
        return {all.begin() + static_cast<long>(before), all.end()};
    }
    std::vector<int> contaminated_decks() const
    {
        std::vector<int> decks;
        for (int deck = 0; deck < 4; ++deck)
            if (gamer->deck_contaminated(deck)) decks.push_back(deck);
        return decks;
    }
    void set_condition(int n, int condition) const
    {
        system_set_condition(&gamer->systems[n], condition);
        gamer->systems[n].update_system_state();
    }
};
