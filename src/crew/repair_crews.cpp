// Repairs of the ship's systems: the parts taken from the stores or a base's market, the repair begun,
// and the systems engineers put on the job (or taken off it), with the minute the job will be done.
#include "crew/repair_crews.h"

#include "core/game_random.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/system_defs.h"

#include <algorithm>

// Only a kind 3 repair reads this, and it checks the value against the length of the upgrade list
// before indexing with it.
std::int16_t chosen_upgrade = 0;

namespace {

// Systems are numbered 0 to 736. The deck jobs start at 738, so 737 is neither and valid_job
// refuses it.
constexpr int SYSTEM_COUNT = 737;
constexpr int ENGINEERING_SYSTEM = 31;
constexpr int CHIEF_ENGINEER = 1;
constexpr int COMBAT_OFFICER = 5;
constexpr int REPORT_SHUTTLE_TO_ENGINEERS = 291;
constexpr int REPORT_OC_TO_ENGINEERS = 295;
constexpr int FIRST_DECK_JOB = 738;
constexpr int LAST_DECK_JOB = 741;
// Posts 0 to 19 are the regular engineers and 20 to 29 the spare ones; both groups share the
// system_engineers array.
constexpr int ENGINEER_POSTS = 20;
constexpr int ALL_ENGINEER_POSTS = 30;
// These four item numbers stand for an upgradable unit, not a stock item: 992 means upgrade slot
// 2, and the item really used depends on the level held in upgrades[2].
constexpr int FIRST_UPGRADE_ITEM = 990;
constexpr int LAST_UPGRADE_ITEM = 993;

// Only these jobs have a ShipSystem record, so callers test this before they dereference
// ship_system(job).
bool system_job(int job)
{
    return job >= 0 && job < SYSTEM_COUNT;
}

bool valid_job(int job)
{
    return system_job(job) || (job >= FIRST_DECK_JOB && job <= LAST_DECK_JOB);
}

// Accepts a null pointer, because a post may be empty. Off-duty people count as free just like
// those on station.
bool free_for_work(const CrewMember* p)
{
    return p && p->is_aboard() && (p->location() == LOCATION_ON_STATION || p->location() == LOCATION_OFF_DUTY);
}

// The units of an item kind at hand: the stores' count, or the base market's.
int units_at_hand(Gamer& g, int item, bool from_market)
{
    return from_market ? g.market_count(item) : g.item_count(item);
}

void take_units(Gamer& g, int item, int count, bool from_market)
{
    if (count == 0) return;
    if (from_market)
        g.add_market_count(item, -count);
    else
        g.add_items(item, -count);
}

// The two delays every begun repair gets: the engineering section's condition, and the chief
// engineer's absence.
void delay_new_repair(Gamer& g, ShipSystem& s)
{
    // The worse the engineering section, the longer the delay: a condition of 70 adds 30, a
    // condition of 100 adds nothing.
    s.delay_repair(100 - g.systems[ENGINEERING_SYSTEM].condition);
    if (!is_on_station(g.crew_member(CHIEF_ENGINEER))) s.delay_repair(static_cast<int>(random_float(21.0f) + 5));
}

// Both groups work alike: `first_code` is the code whose holders are taken first and `back_code` the
// one surplus engineers return to.
void assign_engineers(Gamer& g, int job, int wanted, int first_post, int end_post, int first_code, int back_code)
{
    if (!valid_job(job)) return;
    const auto code = static_cast<std::int16_t>(job);
    // Engineers already on the job count towards the wanted number, so asking for the same number
    // again moves nobody.
    int count = 0;
    for (int post = first_post; post < end_post; ++post)
        if (g.system_engineers[post] && g.system_engineers[post]->location() == job) ++count;
    for (int post = first_post; post < end_post && count < wanted; ++post) {
        CrewMember* p = g.system_engineers[post].get();
        if (p && p->location() == first_code) {
            p->set_location(code);
            ++count;
        }
    }
    // The second pass takes whoever else is free, which means the off-duty people for the regular
    // group and those on station for the spare group. If too few are found the job simply stays
    // short.
    for (int post = first_post; post < end_post && count < wanted; ++post) {
        CrewMember* p = g.system_engineers[post].get();
        if (free_for_work(p)) {
            p->set_location(code);
            ++count;
        }
    }
    // Surplus engineers leave from the highest post down: with five on the job and three wanted,
    // the two in the last posts go back.
    for (int post = end_post - 1; post >= first_post && count > wanted; --post) {
        CrewMember* p = g.system_engineers[post].get();
        if (p && p->location() == job) {
            p->set_location(static_cast<std::int16_t>(back_code));
            --count;
        }
    }
    // The minute is stamped even when nobody moved. Deck jobs have no system record to stamp.
    if (system_job(job)) g.ship_system(job)->set_crew_minute(g.clock);
}

} // namespace

// The system's repair_kind picks the branch: 1 replaces damaged components, 2 the whole unit, 3
// installs the chosen upgrade. A branch that returns early takes no parts and leaves the system's
// state and its craft untouched; the others go on to the shared steps after the switch.
void Gamer::take_repair_parts(int n, bool from_market)
{
    ShipSystem* sp = ship_system(n);
    if (!sp) return;
    ShipSystem& s = *sp;
    const SystemDefinition* def = system_definition_at(s.definition);
    const int parts = def ? def->components_used() : 0;
    switch (s.repair_kind) {
    case 1: {
        int taken = 0, missing = 0;
        // Slot 0 stands for the whole unit, so components are counted from 1. With 5 damaged and 3
        // at hand, 3 are taken, 2 stay in damaged_parts, and the totals grow by 3 taken and 2
        // missing.
        for (int j = 1; j < parts; ++j) {
            const int damaged = s.damaged_parts[j];
            if (damaged <= 0) continue;
            const int item = def->component(j);
            // A negative stock count is treated as none, so a take can't turn into an addition.
            const int available = std::max(units_at_hand(*this, item, from_market), 0);
            const int take = std::min(damaged, available);
            take_units(*this, item, take, from_market);
            s.damaged_parts[j] = static_cast<std::int8_t>(damaged - take);
            taken += take;
            missing += damaged - take;
        }
        // The unit's own mark goes only when no component is still missing.
        if (missing == 0) s.damaged_parts[0] = 0;
        s.begin_repair(taken, missing);
        if (taken > 0) delay_new_repair(*this, s);
        break;
    }
    case 2: {
        int unit = parts > 0 ? def->component(0) : 0;
        // A placeholder is exchanged for the item of the level now installed, so the replacement
        // is like for like.
        if (unit >= FIRST_UPGRADE_ITEM && unit <= LAST_UPGRADE_ITEM) {
            const int u = unit - FIRST_UPGRADE_ITEM;
            unit = asset_upgrade_item(ship_asset(), u, upgrades[u]);
        }
        const int count = std::max<int>(s.damaged_parts[0], 0);
        // A replacement needs the whole unit at hand; without it nothing is begun.
        if (units_at_hand(*this, unit, from_market) < count) return;
        take_units(*this, unit, count, from_market);
        std::fill(std::begin(s.damaged_parts), std::end(s.damaged_parts), 0);
        s.begin_repair(1, 0);
        delay_new_repair(*this, s);
        break;
    }
    case 3: {
        const int unit = parts > 0 ? def->component(0) : 0;
        if (unit < FIRST_UPGRADE_ITEM || unit > LAST_UPGRADE_ITEM) return;
        const int u = unit - FIRST_UPGRADE_ITEM;
        AssetClass* cls = ship_asset();
        if (chosen_upgrade < 0 || chosen_upgrade >= asset_upgrade_count(cls, u)) return;
        const int chosen = asset_upgrade_item(cls, u, chosen_upgrade);
        // An upgrade comes from the stores even when from_market is set.
        if (item_count(chosen) < 1) return; // the upgrade is not in the stores
        // The old upgrade goes back to the stores only if the system still works. This must come
        // before upgrades[u] is overwritten, since that entry tells which item to return.
        if (system_is_operational(&s)) add_items(asset_upgrade_item(cls, u, upgrades[u]), 1);
        add_items(chosen, -1);
        upgrades[u] = static_cast<std::uint8_t>(chosen_upgrade);
        std::fill(std::begin(s.damaged_parts), std::end(s.damaged_parts), 0);
        if (s.condition > 50) s.condition = 50;
        s.begin_repair(1, 0);
        delay_new_repair(*this, s);
        break;
    }
    default:
        break;
    }
    if (s.state != SYSTEM_UNDER_REPAIR && s.state != SYSTEM_SUSPENDED) s.state = SYSTEM_NOT_SCHEDULED;
    // Comes after the other delays so that they are halved too; with 41 minutes left the
    // adjustment is -20.
    if (from_market) s.delay_repair(-(s.minutes_left() / 2));

    // The craft that owns the system goes to the engineers.
    if (n >= 65 && n <= 320) {
        // Each fighter has 16 consecutive systems from 65 on, so system 100 belongs to fighter 2.
        // Shuttles have 12 each from 321, other craft 14 each from 513; systems below 65 belong to
        // no craft here.
        fighters[(n - 65) / 16].state = CRAFT_ENGINEERING;
    } else if (n >= 321 && n <= 512) {
        ShuttleRecord& shuttle = shuttles[(n - 321) / 12];
        // The old state is tested before it is overwritten, so a shuttle already with the
        // engineers brings no new report.
        if (shuttle.state != CRAFT_ENGINEERING) report_once(COMBAT_OFFICER, REPORT_SHUTTLE_TO_ENGINEERS);
        shuttle.state = CRAFT_ENGINEERING;
    } else if (n >= 513) {
        OtherCraftRecord& oc = other_craft[(n - 513) / 14];
        if (oc.state != CRAFT_ENGINEERING) report_once(COMBAT_OFFICER, REPORT_OC_TO_ENGINEERS);
        oc.state = CRAFT_ENGINEERING;
    }
}

int Gamer::count_engineers_at(int job)
{
    int n = 0;
    for (int post = 0; post < ENGINEER_POSTS; ++post)
        if (system_engineers[post] && system_engineers[post]->location() == job) ++n;
    return n;
}

int Gamer::count_spare_engineers_at(int job)
{
    int n = 0;
    for (int post = ENGINEER_POSTS; post < ALL_ENGINEER_POSTS; ++post)
        if (system_engineers[post] && system_engineers[post]->location() == job) ++n;
    return n;
}

// Includes the off-duty engineers as well, because free_for_work accepts both locations.
int Gamer::count_engineers_on_station()
{
    int n = 0;
    for (int post = 0; post < ENGINEER_POSTS; ++post)
        if (free_for_work(system_engineers[post].get())) ++n;
    return n;
}

int Gamer::count_spare_engineers_on_station()
{
    int n = 0;
    for (int post = ENGINEER_POSTS; post < ALL_ENGINEER_POSTS; ++post)
        if (free_for_work(system_engineers[post].get())) ++n;
    return n;
}

void Gamer::assign_repair_crew(int job, int wanted)
{
    assign_engineers(*this, job, wanted, 0, ENGINEER_POSTS, LOCATION_ON_STATION, LOCATION_ON_STATION);
}

void Gamer::assign_spare_repair_crew(int job, int wanted)
{
    assign_engineers(*this, job, wanted, ENGINEER_POSTS, ALL_ENGINEER_POSTS, LOCATION_OFF_DUTY, LOCATION_OFF_DUTY);
}

// A negative `more` takes engineers off. With two on the job, -2 makes the wanted number 0, which
// sends both back and suspends the repair.
void Gamer::add_repair_crew(int job, int more)
{
    if (!valid_job(job)) return;
    const int wanted = count_engineers_at(job) + more;
    assign_repair_crew(job, wanted);
    if (system_job(job)) ship_system(job)->state = wanted > 0 ? SYSTEM_UNDER_REPAIR : SYSTEM_SUSPENDED;
}

void Gamer::add_spare_repair_crew(int job, int more)
{
    if (!valid_job(job)) return;
    const int wanted = count_spare_engineers_at(job) + more;
    assign_spare_repair_crew(job, wanted);
    if (system_job(job)) ship_system(job)->state = wanted > 0 ? SYSTEM_UNDER_REPAIR : SYSTEM_SUSPENDED;
}

// The answer is a point on the game clock, not a duration: at clock 600 with 90 minutes left and 4
// engineers it is 622, as the division drops the fraction. Both groups share the work, and with
// nobody on the job the answer is 0.
int Gamer::repair_minutes(int system)
{
    const ShipSystem* s = ship_system(system);
    const int engineers = count_engineers_at(system) + count_spare_engineers_at(system);
    if (!s || engineers == 0) return 0;
    return clock + s->minutes_left() / engineers;
}
