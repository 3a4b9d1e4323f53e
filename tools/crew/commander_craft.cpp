// commander-script's commands on launch control: fighters, shuttles, other craft and drones.
#include "tools/crew/commander_craft.h"
#include "tools/crew/commander_helpers.h"
#include "tools/common/tool_numbers.h"

#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/report_queue.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"

#include <cstdio>

const char commander_craft_usage[] =
    "  enter N ROOM            person N (crew first) into room ROOM, leaving the room it was in\n"
    "  fighter K               fighter K (0..15): state, charge, readying minutes, bay, pilot, copilot,\n"
    "                          readying engineers, readiness\n"
    "  launch-fighter K | recover-fighter K   launch (dock) fighter K: launched or the refusal text;\n"
    "                          the reports queued, then the fighter\n"
    "  lose-fighter K | eject K | pod K   fighter K lost, its crew ejected, its pod picked up\n"
    "  shuttle K               shuttle K (0..15): state, charge, order, what it carries, cargo space and\n"
    "                          its people\n"
    "  launch-shuttle K | recover-shuttle K   launch (dock) shuttle K, as for fighters\n"
    "  pick-up-oc M K | pick-up-drone D K   shuttle K picks up other craft M (drone D): 0 done, 1 refused\n"
    "  damage-shuttle K J A    a hit of A on system J of shuttle K; the shuttle and its cargo\n"
    "  damage-drone D A        a hit of A on drone D; the drone\n"
    "  drone D                 drone D (0..15): state, condition, place, held items, status text\n"
    "  craft-minutes N         the craft steps of the minute step's phase 2, N times; the reports queued\n";

namespace {

// Prints one line on the fighter as it stands now; callers run it after the operation so that it
// shows the outcome.
void print_fighter(int k)
{
    const FighterRecord& f = gamer->fighters[k];
    // A bay names its fighter, so the bay is found by searching them all: if bay_fighter[3] is 5,
    // fighter 5 prints bay 3. With no match it stays -1, and with several the highest bay wins.
    int bay = -1;
    for (int b = 0; b < CRAFT_RECORD_COUNT; ++b)
        if (gamer->bay_fighter[b] == k) bay = b;
    std::printf("fighter %d state %d charge %d ready %d bay %d pilot %d copilot %d readiers %d %d readiness %d\n", k,
                f.state, f.charge, f.ready_minutes, bay, gamer->fighter_pilot(k), gamer->fighter_copilot(k),
                gamer->fighter_ready_crew(k, 0), gamer->fighter_ready_crew(k, 1), gamer->fighter_readiness(k));
}

void print_shuttle(int k)
{
    const ShuttleRecord& s = gamer->shuttles[k];
    std::printf("shuttle %d state %d charge %d order \"%s\" oc %d drone %d space %d people", k, s.state, s.charge,
                Gamer::shuttle_order_name(s.order), s.carried_oc, s.carried_drone, gamer->shuttle_cargo_space(k));
    // 255 marks an empty place. Those are skipped without a gap, so a person's position in the
    // output is not the place number.
    for (int n = 0; n < 20; ++n)
        if (const int person = gamer->shuttle_occupant(k, n); person != 255) std::printf(" %d", person);
    std::printf("\n");
}

void print_drone(int d)
{
    const DroneRecord& drone = gamer->drones[d];
    std::printf("drone %d state %d condition %d place %d held", d, drone.state, drone.condition, drone.deploy_place);
    // Only occupied slots are printed, as item:count.
    for (int i = 0; i < 10; ++i)
        if (drone.held_items[i] != EMPTY_ITEM) std::printf(" %d:%d", drone.held_items[i], drone.held_counts[i]);
    std::printf(" \"%s\"\n", gamer->drone_status_text(d));
}

// A null refusal means that the operation went through; otherwise it is the text to show.
void print_result(const char* what, int k, const char* refusal)
{
    if (refusal)
        std::printf("%s %d refused \"%s\"\n", what, k, refusal);
    else
        std::printf("%s %d done\n", what, k);
}

} // namespace

// Matches one command by its name and its word count together, then runs it on the global gamer.
// The words must not be empty, since the first is read at once. There are three outcomes: true
// when the command ran, false with handled true and an error when it was recognised but could not
// run, and false with handled false when it belongs to another group. A refusal by the game still
// counts as having run.
bool commander_craft_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    int a = 0, b = 0, n = 0;
    // Highest index for fighters, shuttles, other craft and drones alike, as the checks below use
    // it for all four.
    const int last = CRAFT_RECORD_COUNT - 1;
    if (c == "enter" && w.size() == 3) {
        if (!command_number(w[1], "N", 0, 236, a, error) || !command_number(w[2], "ROOM", 0, SHIP_LOCATION_COUNT - 1, b, error))
            return false;
        // Both lookups can give null, before crew or rooms exist, so they are checked before
        // anyone is moved.
        CrewMember* person = gamer->crew_member(a);
        ShipLocation* room = list_nth(gamer->locations.get(), b);
        if (!person || !room) {
            error = "no crew or no rooms yet (crew and class first)";
            return false;
        }
        // The old room is left first, while location_record() still gives it; a person who is in
        // no room yet skips this step.
        if (person->location_record()) person->location_record()->remove_person(person);
        person->enter_location(room);
        std::printf("enter %d %d \"%s\"\n", a, b, room->name.c_str());
        return true;
    }
    if ((c == "fighter" || c == "launch-fighter" || c == "recover-fighter" || c == "lose-fighter" || c == "eject" ||
         c == "pod") &&
        w.size() == 2) {
        if (!command_number(w[1], "K", 0, last, a, error)) return false;
        // For plain "fighter" none of the conditions holds, so the operation does nothing and no
        // reports are printed. For the others, a result line is printed inside the operation and
        // so comes before the reports.
        with_reports([&] {
            if (c == "launch-fighter") print_result(c.c_str(), a, gamer->launch_fighter(a));
            if (c == "recover-fighter") print_result(c.c_str(), a, gamer->recover_fighter(a));
            if (c == "lose-fighter") gamer->lose_fighter(a);
            if (c == "eject") gamer->fighter_crew_eject(a);
            if (c == "pod") gamer->recover_evac_pod(a);
        });
        print_fighter(a);
        return true;
    }
    if ((c == "shuttle" || c == "launch-shuttle" || c == "recover-shuttle") && w.size() == 2) {
        if (!command_number(w[1], "K", 0, last, a, error)) return false;
        // Same scheme as for fighters: result line, new reports, then the shuttle's state after
        // the attempt. Plain "shuttle" only prints the state.
        with_reports([&] {
            if (c == "launch-shuttle") print_result(c.c_str(), a, gamer->launch_shuttle(a));
            if (c == "recover-shuttle") print_result(c.c_str(), a, gamer->recover_shuttle(a));
        });
        print_shuttle(a);
        return true;
    }
    // The first number is the craft or drone being picked up, the second the shuttle:
    // "pick-up-drone 2 5" has shuttle 5 take drone 2.
    if ((c == "pick-up-oc" || c == "pick-up-drone") && w.size() == 3) {
        if (!command_number(w[1], "CRAFT", 0, last, a, error) || !command_number(w[2], "K", 0, last, b, error)) return false;
        with_reports([&] {
            // The result is printed as a number and does not affect the return value; both sides
            // are then shown, so a refusal can be seen as unchanged state.
            const int result = c == "pick-up-oc" ? gamer->pick_up_oc(a, b) : gamer->pick_up_drone(a, b);
            std::printf("%s %d %d result %d\n", c.c_str(), a, b, result);
        });
        if (c == "pick-up-oc")
            std::printf("oc %d state %d \"%s\"\n", a, gamer->other_craft[a].state, gamer->oc_status_text(a));
        else
            print_drone(a);
        print_shuttle(b);
        return true;
    }
    if (c == "damage-shuttle" && w.size() == 4) {
        // J indexes the systems array printed below, so its limit is the array's count less one.
        if (!command_number(w[1], "K", 0, last, a, error) || !command_number(w[2], "J", 0, ShuttleRecord::system_count - 1, b, error) ||
            !command_number(w[3], "A", 0, 100, n, error))
            return false;
        with_reports([&] { gamer->damage_shuttle_system(a, b, n); });
        const ShuttleRecord& s = gamer->shuttles[a];
        // Read after the hit, so this is the condition that remains. The cargo follows as
        // kind:amount for non-zero kinds, which shows what the hit did to it.
        std::printf("damage-shuttle %d %d %d condition %d cargo", a, b, n, s.systems[b].condition);
        for (int i = 0; i < ITEM_KIND_COUNT; ++i)
            if (s.cargo[i] != 0) std::printf(" %d:%d", i, s.cargo[i]);
        std::printf("\n");
        return true;
    }
    // The two commands share the closing print. Only damage-drone has a third word, which its word
    // count guarantees before w[2] is read.
    if ((c == "damage-drone" && w.size() == 3) || (c == "drone" && w.size() == 2)) {
        if (!command_number(w[1], "D", 0, last, a, error)) return false;
        if (c == "damage-drone") {
            if (!command_number(w[2], "A", 0, 100, b, error)) return false;
            with_reports([&] { gamer->damage_drone(a, b); });
        }
        print_drone(a);
        return true;
    }
    if (c == "craft-minutes" && w.size() == 2) {
        if (!command_number(w[1], "N", 0, 100000, n, error)) return false;
        // All N steps run inside one with_reports call, so the reports come out together after the
        // last step, in queue order, followed by the count line. With N = 0 nothing runs and only
        // that line appears.
        with_reports([&] {
            for (int i = 0; i < n; ++i) gamer->craft_minute_steps();
        });
        std::printf("craft-minutes %d\n", n);
        return true;
    }
    // Reached by unknown names and by known names with the wrong number of words, such as
    // "fighter" without K; error is left as it was.
    handled = false;
    return false;
}
