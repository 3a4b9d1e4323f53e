// The medibay: the medical officer cloned when he dies, the cloning tanks kept running while the
// cloning module has power, and the patients treated with the stores' medical supplies.
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"

#include "core/game_random.h"
#include "data/asset_classes.h"

namespace {

// Runs the medibay in three stages per step: a dead medical officer is put into cloning, everyone
// in the tanks is then suspended or advanced according to power and supervision, and last at most
// one patient is treated. The order matters, since the tanks are judged after the first stage has
// asked for power. Counting and choosing a patient share one test, so the random pick always falls
// on somebody the stores can treat.
constexpr int MEDICAL_OFFICER = 6;
constexpr int SYSTEM_MAIN_COMPUTER = 3;
constexpr int SYSTEM_CLONING_MODULE = 23;
constexpr int CONSUMER_CLONING_MODULE = 18;
constexpr int ROOM_MEDIBAY = 17;
constexpr int LAST_PATIENT = 196;
constexpr int ITEM_MEDICAL_SUPPLIES = 25;
constexpr int ITEM_RADIATION_TREATMENT = 38;
// Below this allotment the tanks stop.
constexpr int CLONING_POWER = 10;
constexpr int REPORT_CLONE_READY = 334;
constexpr int REPORT_CLONING_STOPPED = 335;

enum Command : std::int16_t { START_CLONING = 2, SUSPEND_CLONING = 3, RESUME_CLONING = 4, ADVANCE_CLONING = 5 };

bool in_medibay(Gamer& g, const CrewMember* p)
{
    // The first check keeps two null records from counting as a match. g.locations must not be
    // null: count_medibay_patients returns 0 without it, which also ends medibay_step before it
    // tests anyone.
    return p->location_record() && p->location_record() == g.locations->nth(ROOM_MEDIBAY);
}

// Somebody counts only if the stores hold what the treatment uses up: one medical supply for
// wounds or infection, two units for radiation. People in the tanks are left out even when their
// life is below 100.
bool is_patient(Gamer& g, const CrewMember* p)
{
    if (!(p->state & CREW_PRESENT) || p->location() != LOCATION_MEDIBAY || !in_medibay(g, p)) return false;
    if (p->state & (CREW_CLONING | CREW_CLONING_SUSPENDED)) return false;
    const bool supplies = g.item_count(ITEM_MEDICAL_SUPPLIES) > 0;
    return (p->life < 100 && supplies) || ((p->state & CREW_INFECTED) && supplies) ||
           ((p->state & CREW_RADIATED) && g.item_count(ITEM_RADIATION_TREATMENT) > 1);
}

} // namespace

int Gamer::count_medibay_patients()
{
    if (!locations) return 0;
    int n = 0;
    for (int i = 0; i <= LAST_PATIENT; ++i)
        if (const CrewMember* p = crew_member(i); p && is_patient(*this, p)) ++n;
    return n;
}

void Gamer::medibay_step()
{
    CrewMember* mo = crew_member(MEDICAL_OFFICER);
    if (!mo) return;
    const bool computer_lost = system_is_destroyed(&systems[SYSTEM_MAIN_COMPUTER]);
    const int slot = ship_consumer_slot(CONSUMER_CLONING_MODULE);
    const int minimum = power_entry_of(CONSUMER_CLONING_MODULE).needed_power;

    // A dead medical officer goes into the tanks; without power for them, suspended from the start.
    if ((mo->state & CREW_PRESENT) && (mo->state & CREW_DEAD) &&
        !(mo->state & (CREW_CLONING | CREW_CLONING_SUSPENDED)) && !computer_lost &&
        !system_is_destroyed(&systems[SYSTEM_CLONING_MODULE])) {
        // Suspends at once only if nothing is allotted and the spare power cannot cover the
        // minimum.
        if (consumer_power(slot) < 1 && spare_power() < minimum) {
            mo->command(START_CLONING);
            mo->command(SUSPEND_CLONING);
        } else {
            // Power is requested only when the module has none; a smaller allotment already made
            // is left as it is, and the check below may then stop the tanks.
            if (consumer_power(slot) == 0) allocate_power(slot, minimum);
            mo->command(START_CLONING);
        }
    }

    // The tanks run only with power, and without the main computer only under the officer's eye.
    const bool mo_on_station = is_on_station(mo);
    // An allotment of 9 stops the tanks and 10 runs them. This applies to the whole roster, not
    // just the officer.
    if (consumer_power(slot) < CLONING_POWER || (computer_lost && !mo_on_station)) {
        bool stopped = false;
        for (int i = 0; i < ROSTER_SIZE; ++i)
            if (CrewMember* p = crew_member(i); p && (p->state & CREW_CLONING)) {
                p->command(SUSPEND_CLONING);
                stopped = true;
            }
        if (stopped && mo_on_station) queue_crew_report(MEDICAL_OFFICER, REPORT_CLONING_STOPPED);
    } else {
        // Resuming comes in a loop before advancing, so a resumed clone can make progress in the
        // same step.
        for (int i = 0; i < ROSTER_SIZE; ++i)
            if (CrewMember* p = crew_member(i); p && (p->state & CREW_CLONING_SUSPENDED)) p->command(RESUME_CLONING);
        bool finished = false;
        for (int i = 0; i < ROSTER_SIZE; ++i)
            if (CrewMember* p = crew_member(i); p && (p->state & CREW_CLONING) && p->command(ADVANCE_CLONING)) {
                if (locations)
                    if (ShipLocation* medibay = locations->nth(ROOM_MEDIBAY)) p->enter_location(medibay);
                finished = true;
            }
        // Asked again instead of using mo_on_station, because the loop above may have just
        // finished the officer's own cloning.
        if (finished && is_on_station(mo)) queue_crew_report(MEDICAL_OFFICER, REPORT_CLONE_READY);
    }

    // One treatment now and then, as often as the officer's ability allows.
    if (!is_on_station(mo)) return;
    // An ability of 70 lets the remainders 0..69 through, so 70 in 100; at 0 nobody is treated.
    if (game_rand() % 100 >= mo->ability) return;
    const int n = count_medibay_patients();
    if (n <= 0) return;
    int k = game_rand() % n;
    for (int i = 0; i <= LAST_PATIENT; ++i) {
        CrewMember* p = crew_member(i);
        // k is lowered only for real patients, because the earlier tests cut the expression short.
        // With k = 2 two patients are passed over and the third is treated.
        if (!p || !is_patient(*this, p) || k-- > 0) continue;
        bool cured = false;
        if (p->life < 100 && item_count(ITEM_MEDICAL_SUPPLIES) > 0) {
            heal_roster_member(i);
            add_items(ITEM_MEDICAL_SUPPLIES, -1);
        }
        // The supplies are checked again since healing may have used the last one; the infection
        // then waits for a later step.
        if ((p->state & CREW_INFECTED) && item_count(ITEM_MEDICAL_SUPPLIES) > 0) {
            add_items(ITEM_MEDICAL_SUPPLIES, -1);
            cure_infection(i);
            cured = true;
        }
        if ((p->state & CREW_RADIATED) && item_count(ITEM_RADIATION_TREATMENT) > 1) {
            add_items(ITEM_RADIATION_TREATMENT, -2);
            p->clear_flags(CREW_RADIATED);
            cured = true;
        }
        // Healing wounds alone does not set cured, so such a patient is not sent off duty here.
        if (cured) send_off_duty(i);
        return;
    }
}
