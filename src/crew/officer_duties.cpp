// The eight officers' rounds, once a game minute: their station reports, the stores they watch, the
// rotas of the marines, medics and systems engineers, the repair and upgrade jobs, and research.
#include "crew/officer_duties.h"

#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// These numbers serve twice: as the index passed to crew_member to find the post's holder, and as
// the speaker passed to queue_crew_report. Changing one therefore moves both the person looked up
// and the voice that reports.
constexpr int CHIEF_ENGINEER = 1;
constexpr int FLIGHT_OFFICER = 2;
constexpr int COMMS_OFFICER = 3;
constexpr int NAVIGATION_OFFICER = 4;
constexpr int COMBAT_OFFICER = 5;
constexpr int MEDICAL_OFFICER = 6;
constexpr int RESEARCH_ENGINEER = 7;
constexpr int TACTICAL_OFFICER = 8;

// Room ids as found in a crew member's location_record. An officer on station in another room
// fails the comparison and does not do the work tied to this one.
constexpr int ROOM_BRIDGE = 3;
constexpr int ROOM_OPERATIONS = 6;
constexpr int ROOM_MEDIBAY = 17;
constexpr int ROOM_RESEARCH_LAB = 18;
constexpr int ROOM_ENGINEERING = 30;

constexpr int CONSUMER_LAUNCH_CONTROL = 14;
// Value of ShuttleRecord::carried_oc for an empty shuttle; it has to be tested before the field is
// used as an index into other_craft.
constexpr int NO_CARRIED_CRAFT = 99;

// The medical officer's round of the crew's fatigue: the game minute of the next one, -1 before the first.
int medical_round_minute = -1;

// Draws an index 0..count-1 by truncating a random float. The clamp covers a draw that comes out
// equal to count: for 10 people, 9.7 gives 9 and 10.0 also gives 9 instead of an index past the
// end. The count must be at least 1.
int draw_index(int count)
{
    const int i = static_cast<int>(random_float(static_cast<float>(count)));
    return i < count ? i : count - 1;
}

// Answers -1 for no person or no location record, which equals none of the ROOM_ ids, so callers
// can compare without a null check of their own.
int room_of(const CrewMember* p)
{
    return p && p->location_record() ? p->location_record()->id : -1;
}

// The checklist words of the duties: raise says a report once, withdraw lets it be said again.
void raise(Gamer& g, int report, int speaker)
{
    if (g.checklist_has(report, 0, 0)) return;
    g.queue_crew_report(speaker, report);
    g.checklist_add(report, 0, 0);
}
// Says nothing to the crew; it just clears the entry, so the next raise of the same report is
// spoken again.
void withdraw(Gamer& g, int report)
{
    if (g.checklist_has(report, 0, 0)) g.checklist_remove(report, 0, 0);
}
// Works through a pair of opposite reports over two rounds. With 164 and 163, the first round on
// station says 164 while 163 still stands; the next finds 164 on the checklist and removes 163.
// From then on going off duty can say 163 again, and a later round removes 164. A single round
// between two changes leaves the older entry standing.
void raise_else_withdraw(Gamer& g, int report, int other, int speaker)
{
    if (!g.checklist_has(report, 0, 0))
        raise(g, report, speaker);
    else
        withdraw(g, other);
}

// The officer, when his post is held by a present person.
CrewMember* present_officer(Gamer& g, int roster)
{
    CrewMember* p = g.crew_member(roster);
    return p && (p->state & CREW_PRESENT) ? p : nullptr;
}

// On station in the room: `on`; off duty: `off`.
void station_pair(Gamer& g, const CrewMember& officer, int on, int off, int room, int speaker)
{
    if (officer.location() == LOCATION_ON_STATION && room_of(&officer) == room)
        raise_else_withdraw(g, on, off, speaker);
    else if (officer.location() == LOCATION_OFF_DUTY)
        raise_else_withdraw(g, off, on, speaker);
}

// One watched store and its three reports. Both limits are inclusive and low_max must lie below
// fair_max. For item 38 with limits 2 and 5, a count of 0 gives 330, 1 or 2 gives 329, 3 to 5
// gives 328, and 6 or more gives none.
struct Ladder {
    int item;
    int empty, low, fair;
    int low_max, fair_max;
};

// Withdraws the reports of the worse steps but leaves those of the better ones standing, so a
// falling stock speaks at each step and a recovering one stays quiet. With limits 24 and 99, a
// fall from 30 to 20 says fair, then low; a rise back to 30 clears low and says nothing, as fair
// still stands. A second fall to 20 says low again. Above 99 the whole ladder is cleared.
void stock_ladder(Gamer& g, const Ladder& l, int speaker)
{
    const int count = g.item_count(l.item);
    if (count <= 0) {
        raise(g, l.empty, speaker);
    } else if (count <= l.low_max) {
        withdraw(g, l.empty);
        raise(g, l.low, speaker);
    } else if (count <= l.fair_max) {
        withdraw(g, l.empty);
        withdraw(g, l.low);
        raise(g, l.fair, speaker);
    } else {
        withdraw(g, l.empty);
        withdraw(g, l.low);
        withdraw(g, l.fair);
    }
}

// A rota's view of one group: each person's class by location code and fitness.
enum RotaClass { OTHER = 0, WORKING_UNFIT, WORKING_FIT, STATION_UNFIT, STATION_FIT, RESTING, RESTED };

// The group decides which location codes count as work or as station, and whether workers count
// towards the ten posts to be filled.
enum class Group { marines, medics, engineers };

// A working snapshot of one group, made for a single round. people_ and classes_ run in parallel,
// index for index, and the pointers are borrowed from the Gamer, so a Rota must not outlive the
// call that builds it. Moves go through send, which changes the person and the class together; the
// counts therefore already include the moves made by run.
class Rota {
  public:
    Rota(Gamer& g, Group group) : group_(group)
    {
        if (group == Group::marines)
            for (auto& p : g.marines) people_.push_back(p.get());
        else if (group == Group::medics)
            for (auto& p : g.medics) people_.push_back(p.get());
        else
            for (int i = 0; i < 20; ++i) people_.push_back(g.system_engineers[i].get());
        for (CrewMember* p : people_) classes_.push_back(classify(p));
    }

    int count(RotaClass c) const
    {
        int n = 0;
        for (RotaClass k : classes_) n += k == c;
        return n;
    }
    int fit_workers() const { return count(WORKING_FIT); }
    int fit_on_station() const { return count(STATION_FIT); }
    int workers() const { return count(WORKING_UNFIT) + count(WORKING_FIT); }

    // The order matters. Unfit workers are first exchanged for fit people on station, then for
    // rested ones. Marines and medics left without a replacement go off duty, while engineers stay
    // at their job. Searchers are recruited next, partly from the stations, and the stations are
    // filled last so that the gaps this leaves are made good. A wanted number of 0 recruits
    // nobody, but does not call back fit searchers already out.
    void run(int searchers_wanted)
    {
        swap_unfit_workers(STATION_FIT);
        swap_unfit_workers(RESTED);
        if (group_ != Group::engineers) {
            for (std::size_t i = 0; i < people_.size(); ++i)
                if (classes_[i] == WORKING_UNFIT) send(i, LOCATION_OFF_DUTY, RESTING);
            recruit_searchers(STATION_FIT, searchers_wanted);
            recruit_searchers(RESTED, searchers_wanted);
        }
        for (std::size_t i = 0; i < people_.size(); ++i)
            if (classes_[i] == STATION_UNFIT) send(i, LOCATION_OFF_DUTY, RESTING);
        fill_stations();
    }

  private:
    // Together with classify this leaves a gap between tiring and returning. Someone working at
    // fatigue 20 is still fit, but someone off duty at 20 counts as RESTING until fatigue is 15 or
    // less and life at least 85. Without the gap people would swap back and forth around one
    // limit.
    bool unfit(const CrewMember* p) const
    {
        if (group_ == Group::engineers) return p->fatigue > 25 || p->life <= 74;
        return p->fatigue > 25 || p->life < 75;
    }
    bool working_code(int code) const
    {
        // The range 0..64 matches the ship system numbers that choose_repair_job scans, so an
        // engineer whose location is such a number counts as being at a job.
        if (group_ == Group::engineers) return (code >= 0 && code < 65) || (code >= 738 && code <= 741);
        return code == LOCATION_SEARCH;
    }
    bool station_code(int code) const
    {
        if (group_ == Group::marines)
            return code == LOCATION_ON_STATION || code == LOCATION_PREPARING || code == LOCATION_READY_POST;
        return code == LOCATION_ON_STATION;
    }
    RotaClass classify(const CrewMember* p) const
    {
        // Empty places in the roster become OTHER. No step of the rota draws or sends that class,
        // which is what keeps null pointers in people_ from being used.
        if (!p) return OTHER;
        const int code = p->location();
        if (working_code(code)) return unfit(p) ? WORKING_UNFIT : WORKING_FIT;
        if (station_code(code)) return unfit(p) ? STATION_UNFIT : STATION_FIT;
        if (code == LOCATION_OFF_DUTY) return p->fatigue > 15 || p->life < 85 ? RESTING : RESTED;
        return OTHER;
    }
    bool any(RotaClass c) const { return count(c) > 0; }
    // A random member of the class (there is one).
    std::size_t draw_of(RotaClass c) const
    {
        // Draws from the whole group until the class matches, which gives its members equal
        // chances. With no member of the class the loop would not end, so callers test with any or
        // rested_present first.
        for (;;) {
            const std::size_t i = static_cast<std::size_t>(draw_index(static_cast<int>(people_.size())));
            if (classes_[i] == c) return i;
        }
    }
    void send(std::size_t i, int code, RotaClass becomes)
    {
        people_[i]->set_location(static_cast<std::int16_t>(code));
        classes_[i] = becomes;
    }
    void swap_unfit_workers(RotaClass replacements)
    {
        // Each completed exchange removes one unfit worker and one replacement, so the loop ends
        // when either class runs out. A draw that hits someone else is simply repeated.
        while (any(WORKING_UNFIT) && any(replacements)) {
            const std::size_t worker = static_cast<std::size_t>(draw_index(static_cast<int>(people_.size())));
            if (classes_[worker] != WORKING_UNFIT) continue;
            const std::size_t replacement = draw_of(replacements);
            // Read before the worker is sent off duty, because the replacement takes over this
            // exact code: for an engineer it says which job he is at.
            const int code = people_[worker]->location();
            send(replacement, code, WORKING_FIT);
            send(worker, LOCATION_OFF_DUTY, RESTING);
        }
    }
    void recruit_searchers(RotaClass from, int wanted)
    {
        while (workers() < wanted && any(from)) send(draw_of(from), LOCATION_SEARCH, WORKING_FIT);
    }
    // Marines need ten fit people on station besides the searchers. For the other groups fit
    // workers count too: five medics searching and five on station are enough.
    bool stations_filled() const
    {
        if (group_ == Group::marines) return fit_on_station() >= 10;
        return fit_on_station() + fit_workers() >= 10;
    }
    bool rested_present() const
    {
        for (std::size_t i = 0; i < people_.size(); ++i)
            if (classes_[i] == RESTED && (people_[i]->state & CREW_PRESENT)) return true;
        return false;
    }
    void fill_stations()
    {
        if (group_ == Group::engineers) {
            // Unfit workers count here but not in stations_filled. With 6 fit on station and 4
            // workers, one of them unfit, nobody is called. With 6 and 3, one unfit, the loop
            // starts from 6 + 2 and calls two more.
            if (fit_on_station() + workers() >= 10) return;
            while (!stations_filled() && rested_present()) {
                const std::size_t i = draw_of(RESTED);
                // The draw covers absent people as well and skips them. rested_present in the loop
                // condition guarantees that someone eligible is left, so the redraws come to an
                // end.
                if (people_[i]->state & CREW_PRESENT) send(i, LOCATION_ON_STATION, STATION_FIT);
            }
            return;
        }
        while (!stations_filled() && any(RESTED)) send(draw_of(RESTED), LOCATION_ON_STATION, STATION_FIT);
    }

    Group group_;
    std::vector<CrewMember*> people_;
    std::vector<RotaClass> classes_;
};

bool damaged(const ShipSystem& s)
{
    return system_is_damaged(&s);
}

// The first damaged system of a craft's array as a job code, -1 when all are in order.
template <std::size_t N> int first_damaged(const ShipSystem (&systems)[N])
{
    for (const ShipSystem& s : systems)
        if (damaged(s)) return s.system_index;
    return -1;
}

// The number of a system to work on, -1 for nothing to do, and whether the work fits an upgrade or
// repairs damage.
struct Job {
    int system = -1;
    bool upgrade = false;
};

// The first match wins, so the order of the tests is the priority: a few chosen ship systems, the
// rest in ascending number, craft being readied, and upgrades once no repair is found. Craft jobs
// carry the system_index of the record, not its place in the craft's array.
Job choose_repair_job(Gamer& g)
{
    const AssetClass* cls = g.ship_asset();
    const ShipSystem* s = g.systems;
    const int installed_reactor = asset_upgrade_item(cls, 0, g.upgrades[0]);
    const int installed_shield = asset_upgrade_item(cls, 3, g.upgrades[3]);
    if (damaged(s[54])) return {54};
    // With item 440 installed system 51 loses its early place, but the sweep over 0..63 still
    // finds it after 14, 5, 52 and the lower numbers.
    if (damaged(s[51]) && installed_reactor != 440) return {51};
    for (int n : {14, 5, 52})
        if (damaged(s[n])) return {n};
    if (damaged(s[64]) && installed_shield != 436) return {64};
    for (int n = 0; n <= 63; ++n)
        if (damaged(s[n])) return {n};
    for (const ShuttleRecord& shuttle : g.shuttles) {
        if (shuttle.state != CRAFT_READYING) continue;
        int job = first_damaged(shuttle.systems);
        // Damage on a carried craft that is not deployed replaces the shuttle's own job, so the
        // carried craft is mended first. The bound keeps the index inside other_craft.
        if (shuttle.carried_oc != NO_CARRIED_CRAFT && shuttle.carried_oc < CRAFT_RECORD_COUNT) {
            const OtherCraftRecord& carried = g.other_craft[shuttle.carried_oc];
            if (carried.state != CRAFT_DEPLOYED)
                if (const int oc_job = first_damaged(carried.systems); oc_job >= 0) job = oc_job;
        }
        if (job >= 0) return {job};
    }
    for (const FighterRecord& fighter : g.fighters)
        if (fighter.state == CRAFT_READYING)
            if (const int job = first_damaged(fighter.systems); job >= 0) return {job};
    // Maps the upgrade list to the system that is worked on: list 0 to 51, 1 to 52, 2 to 63 and 3
    // to 64. The lists are tried in this order, and the first item in stock decides.
    static constexpr int upgrade_system[4] = {51, 52, 63, 64};
    for (int list = 0; list < 4; ++list)
        for (int i = g.upgrades[list]; i < asset_upgrade_count(cls, list); ++i) {
            const int item = asset_upgrade_item(cls, list, i);
            if (g.item_count(item) > 0) return {upgrade_system[list], true};
        }
    return {};
}

} // namespace

// The next round is kept outside the Gamer, so it survives a change of game. If the clock then
// started lower, the fatigue check would wait until it reached the old minute.
void reset_medical_round()
{
    medical_round_minute = -1;
}

// The duties look up their own officers, so a vacant post ends one duty and leaves the others
// running. The order of calls is also the order in which reports of the same minute are queued.
void Gamer::officers_at_work()
{
    flight_officer_duty();
    navigation_officer_duty();
    comms_officer_duty();
    tactical_officer_duty();
    combat_officer_duty();
    medical_officer_duty();
    chief_engineer_duty();
    research_engineer_duty();
}

void Gamer::flight_officer_duty()
{
    if (const CrewMember* fo = present_officer(*this, FLIGHT_OFFICER))
        station_pair(*this, *fo, 164, 163, ROOM_BRIDGE, FLIGHT_OFFICER);
}

void Gamer::navigation_officer_duty()
{
    if (const CrewMember* no = present_officer(*this, NAVIGATION_OFFICER))
        station_pair(*this, *no, 183, 182, ROOM_BRIDGE, NAVIGATION_OFFICER);
}

void Gamer::comms_officer_duty()
{
    const CrewMember* cmo = present_officer(*this, COMMS_OFFICER);
    if (!cmo) return;
    station_pair(*this, *cmo, 200, 199, ROOM_BRIDGE, COMMS_OFFICER);
    if (cmo->location() != LOCATION_ON_STATION || room_of(cmo) != ROOM_BRIDGE) return;
    const AssetClass* cls = ship_asset();
    auto watch = [&](bool silent, int report) {
        if (silent)
            raise(*this, report, COMMS_OFFICER);
        else
            withdraw(*this, report);
    };
    // The smaller of the two counts keeps k inside the record array when the ship's class allows
    // more craft than there are records.
    for (int k = 0; k < std::min(asset_fc_count(cls), CRAFT_RECORD_COUNT); ++k)
        watch(fighters[k].state == CRAFT_DEPLOYED && system_is_destroyed(&fighters[k].systems[4]), 196);
    for (int k = 0; k < std::min(asset_sc_count(cls), CRAFT_RECORD_COUNT); ++k)
        watch(shuttles[k].state == CRAFT_DEPLOYED && system_is_destroyed(&shuttles[k].systems[2]), 197);
    for (int k = 0; k < std::min(asset_oc_count(cls), CRAFT_RECORD_COUNT); ++k)
        watch(other_craft[k].state == CRAFT_DEPLOYED && system_is_destroyed(&other_craft[k].systems[3]), 198);
}

void Gamer::tactical_officer_duty()
{
    const CrewMember* to = present_officer(*this, TACTICAL_OFFICER);
    if (!to) return;
    if (to->location() == LOCATION_ON_STATION) {
        if (room_of(to) == ROOM_BRIDGE) raise_else_withdraw(*this, 273, 272, TACTICAL_OFFICER);
        if (to->ability >= 45) {
            const int intruders = count_intruders_aboard();
            // tactical_all_clear makes the power cut happen once per intrusion. For intruder
            // counts 0, 2, 2, 0 the flag goes 1, 0, 0, 1 and the power is cut at the first 2.
            // Power restored during the same intrusion is left alone.
            if (intruders > 0 && tactical_all_clear) {
                tactical_all_clear = 0;
                power[ship_consumer_slot(CONSUMER_LAUNCH_CONTROL)] = 0;
            }
            if (intruders == 0) tactical_all_clear = 1;
        }
    } else if (to->location() == LOCATION_OFF_DUTY) {
        raise_else_withdraw(*this, 272, 273, TACTICAL_OFFICER);
    }
}

void Gamer::combat_officer_duty()
{
    // Stands before the officer is looked up, so the deck alerts end with the intrusion even when
    // the post is vacant.
    if (count_intruders_aboard() == 0)
        for (std::uint8_t& alert : deck_alert) alert = 0;
    const CrewMember* co = present_officer(*this, COMBAT_OFFICER);
    if (!co) return;
    if (co->location() == LOCATION_OFF_DUTY) raise_else_withdraw(*this, 309, 310, COMBAT_OFFICER);
    if (co->location() != LOCATION_ON_STATION || room_of(co) != ROOM_OPERATIONS) return;
    const int kits = item_count(6);
    if (kits > 0) {
        withdraw(*this, 298);
        if (kits > 9)
            withdraw(*this, 297);
        else
            raise(*this, 297, COMBAT_OFFICER);
    } else {
        raise(*this, 298, COMBAT_OFFICER);
    }
    raise_else_withdraw(*this, 310, 309, COMBAT_OFFICER);
    // Comes before marines_rota, whose snapshot then sees the marines as this command leaves them.
    for (auto& p : marines)
        if (auto* marine = dynamic_cast<Marine*>(p.get()); marine && marine->is_preparing()) marine->command(7);
    marines_rota();
}

void Gamer::medical_officer_duty()
{
    const CrewMember* mo = present_officer(*this, MEDICAL_OFFICER);
    if (!mo) return;
    if (mo->location() == LOCATION_OFF_DUTY) {
        raise_else_withdraw(*this, 354, 355, MEDICAL_OFFICER);
        return;
    }
    if (mo->location() != LOCATION_ON_STATION) return;
    if (room_of(mo) == ROOM_MEDIBAY) {
        if (mo->ability > 24) {
            static constexpr Ladder ladders[] = {
                {ITEM_NUTRIPAK, 324, 323, 322, 24, 99}, {ITEM_MEDPAK, 327, 326, 325, 2, 5}, {38, 330, 329, 328, 2, 5}};
            for (const Ladder& l : ladders) stock_ladder(*this, l, MEDICAL_OFFICER);
        }
        if (!system_is_destroyed(&systems[23])) {
            // The standing entry 331 shows that the loss was reported, so 332 is said once after
            // the system is back and not in every round in which it works.
            if (checklist_has(331, 0, 0)) {
                withdraw(*this, 331);
                queue_crew_report(MEDICAL_OFFICER, 332);
            }
        } else {
            raise(*this, 331, MEDICAL_OFFICER);
        }
        bool life_support = false;
        for (auto [n, destroyed, hurt] : {std::tuple{14, 337, 336}, std::tuple{5, 339, 338}}) {
            if (system_is_destroyed(&systems[n])) {
                raise(*this, destroyed, MEDICAL_OFFICER);
                life_support = true;
            } else if (system_is_damaged(&systems[n])) {
                raise(*this, hurt, MEDICAL_OFFICER);
                life_support = true;
            }
        }
        if (life_support) raise(*this, 340, MEDICAL_OFFICER);
        if (system_is_damaged(&systems[17])) raise(*this, 341, MEDICAL_OFFICER);
        if (mo->ability > 64)
            for (int deck = 0; deck < 4; ++deck) {
                if (deck_contaminated(deck))
                    raise(*this, 312 + deck, MEDICAL_OFFICER);
                else
                    withdraw(*this, 312 + deck);
            }
        raise_else_withdraw(*this, 355, 354, MEDICAL_OFFICER);
        if (mo->ability > 15) medics_rota();
    }
    // The first round is due at once and later ones every 30 minutes. If the clock jumps from 100
    // to 195, the minute moves from 130 to 220 and one round is held, not three. This part needs
    // the officer on station but not in the medibay.
    if (medical_round_minute < 0) medical_round_minute = clock;
    if (clock < medical_round_minute) return;
    while (medical_round_minute <= clock) medical_round_minute += 30;
    for (int i = 0; i <= 196; ++i) {
        CrewMember* p = crew_member(i);
        if (p && p->is_present() && p->fatigue > 15) {
            raise(*this, 353, MEDICAL_OFFICER);
            break;
        }
    }
}

void Gamer::chief_engineer_duty()
{
    const CrewMember* ce = present_officer(*this, CHIEF_ENGINEER);
    if (!ce) return;
    if (ce->location() == LOCATION_OFF_DUTY) raise_else_withdraw(*this, 443, 444, CHIEF_ENGINEER);
    if (ce->location() != LOCATION_ON_STATION || room_of(ce) != ROOM_ENGINEERING) return;
    stock_ladder(*this, {71, 432, 429, 426, 24, 49}, CHIEF_ENGINEER);
    stock_ladder(*this, {67, 433, 430, 427, 24, 49}, CHIEF_ENGINEER);
    const AssetClass* cls = ship_asset();
    if (cls && cls->HasSystem(20)) stock_ladder(*this, {58, 434, 431, 428, 24, 49}, CHIEF_ENGINEER);
    raise_else_withdraw(*this, 444, 443, CHIEF_ENGINEER);
    engineers_rota();
}

void Gamer::research_engineer_duty()
{
    const CrewMember* re = present_officer(*this, RESEARCH_ENGINEER);
    if (!re) return;
    if (re->location() == LOCATION_OFF_DUTY) raise_else_withdraw(*this, 481, 482, RESEARCH_ENGINEER);
    if (re->location() != LOCATION_ON_STATION || room_of(re) != ROOM_RESEARCH_LAB) return;
    raise_else_withdraw(*this, 482, 481, RESEARCH_ENGINEER);
    struct Research {
        int item, report, ability;
    };
    static constexpr Research topics[] = {{435, 462, 75}, {436, 463, 65}, {437, 464, 75}, {438, 465, 100},
                                          {440, 466, 65}, {441, 467, 50}, {442, 468, 50}, {443, 469, 85}};
    // An item goes from state 0 to 1 when research starts and to 2 when it is done. An item in
    // state 1 has a chance of one in five per round to finish, with the report number raised by
    // 10: item 435 starts with 462 and ends with 472. Starting comes later in the loop body, so an
    // item cannot start and finish in the same round.
    for (const Research& t : topics) {
        if (checklist_has(t.report, 0, 0) || item_state(t.item) != 0 || item_count(t.item) <= 0) {
            if (item_state(t.item) == 1 && game_rand() % 5 == 0) {
                set_item_state(t.item, 2);
                queue_crew_report(RESEARCH_ENGINEER, t.report + 10);
                checklist_add(t.report + 10, 0, 0);
            }
            continue;
        }
        if (t.item == 438 && item_count(439) <= 0) continue;
        if (re->ability < t.ability) {
            raise(*this, 471, RESEARCH_ENGINEER);
            continue;
        }
        set_item_state(t.item, 1);
        queue_crew_report(RESEARCH_ENGINEER, t.report);
        checklist_add(t.report, 0, 0);
    }
}

void Gamer::marines_rota()
{
    const bool hostiles = count_escaped_aboard() + count_intruders_aboard() >= 1;
    Rota rota(*this, Group::marines);
    // Taken before run moves people, so that report 301 marks the start of a search and not every
    // minute of it.
    const int searchers_before = rota.workers();
    rota.run(hostiles ? 5 : 0);
    if (count_escaped_aboard() > 0)
        raise(*this, 299, COMBAT_OFFICER);
    else
        withdraw(*this, 299);
    if (count_intruders_aboard() > 0)
        raise(*this, 300, COMBAT_OFFICER);
    else
        withdraw(*this, 300);
    const int fit_searchers = rota.fit_workers();
    if (searchers_before == 0 && fit_searchers > 0)
        raise(*this, 301, COMBAT_OFFICER);
    else if (fit_searchers == 0)
        withdraw(*this, 301);
    if (hostiles && fit_searchers == 0) {
        raise(*this, 302, COMBAT_OFFICER);
        return;
    }
    if (fit_searchers > 0) withdraw(*this, 302);
}

void Gamer::medics_rota()
{
    Rota rota(*this, Group::medics);
    // Medics keep five searchers out at all times, unlike the marines, who send theirs when there
    // are hostiles aboard.
    rota.run(5);
    const CrewMember* mo = crew_member(MEDICAL_OFFICER);
    if (rota.fit_workers() == 0 && mo && mo->location() == LOCATION_ON_STATION) raise(*this, 343, MEDICAL_OFFICER);
}

void Gamer::engineers_rota()
{
    Rota rota(*this, Group::engineers);
    rota.run(0);
    const CrewMember* ce = crew_member(CHIEF_ENGINEER);
    // The engineers free for a job. At least one is needed, and the chief needs an ability of 35
    // or more, before a job is chosen.
    const int fit_on_station = rota.fit_on_station();
    if (!ce || ce->ability <= 34 || fit_on_station < 1) return;
    const Job job = choose_repair_job(*this);
    if (job.system < 0) return;
    ShipSystem* system = ship_system(job.system);
    if (!system) return;
    const bool docked = dock_location[0] != '\0';
    // Parts are taken when a job begins. A job under way or suspended comes through here again in
    // later rounds and must not use up parts a second time.
    if (system->state != SYSTEM_UNDER_REPAIR && system->state != SYSTEM_SUSPENDED) {
        system->repair_kind = static_cast<std::int16_t>(job.upgrade ? 3 : 1);
        take_repair_parts(job.system, docked);
    }
    if (docked)
        assign_spare_repair_crew(job.system, fit_on_station);
    else
        assign_repair_crew(job.system, fit_on_station);
    // Uses the counts from before the crew was assigned. The rota does not see that move, so the
    // engineers just sent to the job are still counted once, as on station.
    if (fit_on_station + rota.workers() < 10 && ce->location() == LOCATION_ON_STATION)
        raise(*this, 438, CHIEF_ENGINEER);
}
