// The crew made ready when play is chosen from the front end: the ten extra engineer posts, the
// intruders and the prisoners, then the Logistix before the game goes on.
#include "core/frame_state.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ptr_list.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "crew/systems_watch.h"
#include "data/asset_classes.h"
#include "gfx/gfx_device.h"
#include "screens/frontend_dispatch.h"
#include "screens/hot_zones.h"
#include "screens/screen_functions.h"

namespace {

constexpr int kEngineerPosts = 30;
constexpr int kExtraEngineerFirst = 20;
constexpr int kRepairJobLimit = 737; // codes below it are repair jobs on that system
constexpr int kReplacedUnitKind = 2; // a system whose whole unit is being replaced
constexpr int kSysengCrewType = 2;
constexpr int kPrisonerFirst = 157, kPrisonerLast = 196;
constexpr int kIntruderFirst = 197, kIntruderLast = 236;

// Away from the game: the extra engineers leave. A unit they were replacing is left without them and
// written off (condition 0; a job left suspended ends destroyed).
void dismiss_extra_engineers()
{
    for (int post = kExtraEngineerFirst; post < kEngineerPosts; ++post) {
        CrewMember* engineer = gamer->system_engineers[post].get();
        if (!engineer) continue;
        const int code = engineer->location();
        engineer->kill();
        if (code < 0 || code >= kRepairJobLimit) continue;
        ShipSystem* system = gamer->ship_system(code);
        if (!system) continue;
        if (system->repair_kind != kReplacedUnitKind) {
            suspend_repair_left_alone(*gamer, code);
            continue;
        }
        gamer->add_spare_repair_crew(code, -gamer->count_spare_engineers_at(code));
        system->damage_system(system_condition(system));
        if (system->state == SYSTEM_SUSPENDED) system->state = SYSTEM_DESTROYED;
    }
}

// Back from the game: ten fresh extra engineers in their quarters, the ship's first engineers off duty
// (a repair nobody works any more is suspended), no intruder aboard and every prisoner post empty.
void reset_crew()
{
    const int first_on_duty = asset_crew_entry_second(player_asset_record(), kSysengCrewType);
    int left_jobs[kEngineerPosts];
    for (int post = 0; post < kEngineerPosts; ++post) {
        CrewMember* engineer = gamer->system_engineers[post].get();
        left_jobs[post] = engineer ? engineer->location() : -1;
        if (!engineer) continue;
        if (post >= kExtraEngineerFirst) {
            engineer->kill();
            if (auto* fresh = dynamic_cast<SystemEngineer*>(engineer)) fresh->init(static_cast<std::int16_t>(post - 3));
            if (ShipLocation* quarters = list_nth(gamer->locations.get(), engineer->rest_place(0)))
                engineer->enter_location(quarters);
        }
        if (post < first_on_duty || post >= kExtraEngineerFirst) engineer->set_location(LOCATION_OFF_DUTY);
    }
    for (const int code : left_jobs) suspend_repair_left_alone(*gamer, code);
    for (int index = kIntruderFirst; index <= kIntruderLast; ++index) {
        CrewMember* intruder = gamer->crew_member(index);
        if (intruder && intruder->is_aboard()) intruder->kill();
    }
    for (int index = kPrisonerFirst; index <= kPrisonerLast; ++index) {
        CrewMember* prisoner = gamer->crew_member(index);
        if (!prisoner) continue;
        prisoner->kill();
        prisoner->make_vacant();
    }
}

} // namespace

int prepare_crew_for_play()
{
    if (gfx_device) gfx_device->Clear(1);
    zones_clear(1, true);
    if (!gamer) return 0;
    if (return_screen != SCREEN_FLIGHT) {
        dismiss_extra_engineers();
        return 0;
    }
    reset_crew();
    frontend_enter(18);
    return 0;
}
