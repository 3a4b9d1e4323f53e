// The commander record's game time: one fifth of a game minute per call, in five phases: the clock and
// the systems watch, the people, the craft, the medibay with escapes and pay, the officers' rounds.
#include "core/game_random.h"
#include "crew/base_markets.h"
#include "crew/crew_life.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/ship_system.h"

#include <algorithm>
#include <vector>

// The next phase to run, 0 to 4. It is a global and not part of the record, so new_game and
// default_gamer leave it where it stands.
std::int16_t minute_step_phase = 0;

namespace {

constexpr int COMBAT_OFFICER = 5;
constexpr int REPORT_MARINES_READY = 308;
constexpr int ITEM_HEALING_RESEARCH = 442;
constexpr int ITEM_SELF_REPAIR_RESEARCH = 443;
constexpr int FIRST_DECON_JOB = 738;
constexpr int MINUTES_PER_DAY = 1440;

int ready_marines(Gamer& g)
{
    int n = 0;
    for (auto& m : g.marines) n += m && (m->state & CREW_READY) != 0;
    return n;
}

// The float is cut to an index from 0 to range - 1, and the min holds a result equal to range
// inside the list. A range of 0 would give -1, so callers pass at least 1.
int draw(int range)
{
    const int i = static_cast<int>(random_float(static_cast<float>(range)));
    return std::min(i, range - 1);
}

} // namespace

void Gamer::deck_decon_step()
{
    for (int deck = 0; deck < 4; ++deck) {
        // A job is closed only once its deck is no longer contaminated; deck 2 then sets crew 0 on
        // job 740, and the zero keeps later calls from doing it again.
        if (decon_jobs[deck] <= 0 || deck_contaminated(deck)) continue;
        assign_repair_crew(FIRST_DECON_JOB + deck, 0);
        decon_jobs[deck] = 0;
    }
}

std::int16_t Gamer::minute_step()
{
    const bool lone = lone_instant_action();
    std::int16_t answer = 0;
    switch (minute_step_phase) {
    case 0:
        ++clock;
        ++career_minutes;
        // A stored count at or below 0 would never come round again.
        if (--minutes_to_midnight <= 0) {
            write_log_day_header();
            minutes_to_midnight = MINUTES_PER_DAY;
        }
        deck_decon_step();
        answer = systems_watch();
        markets_minute_step(1);
        break;
    case 1:
        if (lone) break;
        // The count before less the count after: 6 ready before and 8 after gives -2, so below
        // zero means that more marines are ready now.
        scratch_count = static_cast<std::int16_t>(ready_marines(*this));
        crew_update_all(*this);
        scratch_count = static_cast<std::int16_t>(scratch_count - ready_marines(*this));
        if (scratch_count < 0)
            if (const CrewMember* co = crew_member(COMBAT_OFFICER); co && co->location() == LOCATION_ON_STATION)
                queue_crew_report(COMBAT_OFFICER, REPORT_MARINES_READY);
        break;
    case 2: craft_minute_steps(); break;
    case 3:
        if (lone) break;
        medibay_step();
        answer = escaped_take_craft();
        pay_step();
        update_rank_and_salary();
        break;
    default:
        if (lone) break;
        officers_at_work();
        // The order of the tests matters: the draw, a one in ten chance, is made only while the
        // item is held.
        if (item_count(ITEM_SELF_REPAIR_RESEARCH) > 0 && draw(10) == 0 && item_state(ITEM_SELF_REPAIR_RESEARCH) == 2) {
            std::vector<int> worn;
            for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n)
                if (systems[n].condition < 100) worn.push_back(n);
            if (!worn.empty()) systems[worn[static_cast<std::size_t>(draw(static_cast<int>(worn.size())))]].restore_system();
        }
        answer = static_cast<std::int16_t>(check_court_martial());
        break;
    }

    crew_walk_step(*this, !lone);
    minute_step_phase = static_cast<std::int16_t>((minute_step_phase + 1) % 5);
    // The clock stands still through phases 1 to 4, so at clock 10 this runs in five calls in a
    // row and can take 5 off a person's fatigue, but not below 0.
    if (clock % 5 == 0 && item_count(ITEM_HEALING_RESEARCH) > 0 && item_state(ITEM_HEALING_RESEARCH) == 2)
        for (int i = 0; i <= 156; ++i) {
            CrewMember* p = crew_member(i);
            if (!p || (p->state & CREW_VACANT)) continue;
            p->set_healing(1);
            p->fatigue = static_cast<std::int8_t>(std::max(0, p->fatigue - 1));
        }
    return answer;
}
