// The Tactical computer's medibay and launch control pages without a graphics device: who the medibay
// lists, the four treatments and their rules, and launch control's orders, arming, flight engineers and
// pilots, with the texts the launch page draws, on a carrier of two fighters, one shuttle and one rover.
#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ptr_list.h"
#include "crew/record_image.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "screens/craft_selection.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/tactical_launch.h"
#include "screens/tactical_medibay.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Class text in the format asset_list.Parse reads. The carrier carries two fighters, one shuttle
// and one rover, the last figure of its three CRAFTS lines, and every craft named there has its
// own CLASS block below. The cloning tests depend on the cloning module's POWER line.
const char carrier_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  POWER { solar reactor, 0, 0 }
  POWER { engine, 20, 5 }
  POWER { cloning module, 5, 3 }
  CREW { Officer, 8, 0, CE, FO, CMO, NO, CO, MO, RE, TO }
  CREW { Pilot, 8, 4, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
  CREW { Syseng, 20, 0 }
  CREW { Flteng, 20, 0 }
  CREW { Medic, 20, 0 }
  CREW { Marine, 40, 0, 10, 10, 10, 10, 0, 0, 0 }
  CREW { Guest, 15, 0 }
  CREW { Prisoner, 40, 0 }
  CRAFTS { fighter, space superiority, F.3D, 0, 2 }
  CRAFTS { shuttle, transport, S.3D, 0, 1 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS { ASSET { SHUTTLE, transport, Bus, S.3D, 0 } }
CLASS { ASSET { GV, rover, Crawler, G.3D, 0 } }
)";

// Indices into the single run of people that crew_member() takes. Apart from MEDICAL_OFFICER,
// which is one post, each is the first of its block, so a post is block plus offset: PILOT + 3 is
// 12, and the pilots end at 16 because the system engineers begin at 17.
constexpr int MEDICAL_OFFICER = 6, PILOT = 9, SYSTEMS_ENGINEER = 17, FLIGHT_ENGINEER = 37, MEDIC = 57, PRISONER = 157,
              INTRUDER = 197;
// Values of a person's location code. Off duty is 32767, the largest 16-bit signed value, so it
// lies above the duty codes used here.
constexpr int OFF_DUTY = 0x7fff, ON_STATION = 744;

// One recorded text call. The text is copied, so a record stays readable after the drawn buffer
// has changed.
struct SeenText {
    int x, y;
    std::string text;
    std::uint32_t colour;
};
// At namespace scope because the observer lambda captures nothing and so cannot reach a fixture
// member. Calls are only ever appended, so a test that draws twice clears this in between when it
// must see the second drawing alone.
std::vector<SeenText> seen;

// Gives each test a fresh record of the carrier under a fixed random seed, and puts the global
// state it touches back afterwards. CloningRules also calls SetUp and TearDown itself, so the two
// must stay repeatable as a pair.
class TacticalPages : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Read before the generator is seeded, otherwise TearDown would hand the test's own
        // sequence on to later tests.
        saved_state_ = game_rand_state();
        game_srand(5);
        saved_kind_ = craft_selection_kind;
        saved_index_ = craft_selection_index;
        // The classes must exist before new_game, since the record names its class by the model
        // string TESTER.3D that the CARRIER line carries.
        asset_list.Parse(carrier_classes);
        gamer = new Gamer;
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        gamer->new_game(0);
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        // The sweep ends at 236, the last index the roster test uses. The living are sent off duty
        // so that nobody is on station by accident: a test that needs someone on duty says so
        // itself. Posts without a person give null and are skipped.
        for (int k = 0; k <= INTRUDER + 39; ++k)
            if (CrewMember* p = person(k); p && k != MEDICAL_OFFICER && p->is_present() && !(p->flags() & CREW_DEAD))
                p->set_location(OFF_DUTY);
        // The treatment rules ask whether this officer is on station, so he starts there and a
        // test takes him away when it needs the refusal.
        person(MEDICAL_OFFICER)->set_location(ON_STATION);
        // The patient list and its selection are globals that outlive the record, and -1 means
        // that no row is selected.
        medibay_patient_count = 0;
        medibay_selected = -1;
        seen.clear();
        frontend_text_observer = [](int x, int y, const char* text, std::uint32_t colour) {
            seen.push_back({x, y, text, colour});
        };
    }
    void TearDown() override
    {
        // Unhooked first, so nothing in the rest of the teardown is recorded.
        frontend_text_observer = nullptr;
        // The zone layers are global too, and a page drawn by one test would otherwise leave its
        // zones for the next one to count.
        zones_clear(0, true);
        medibay_patient_count = 0;
        medibay_selected = -1;
        // The record goes before the class list, because it refers to a class held in that list.
        delete gamer;
        gamer = nullptr;
        asset_list.Free();
        craft_selection_kind = saved_kind_;
        craft_selection_index = saved_index_;
        game_rand_set_state(saved_state_);
    }

    // Can return null for an index without a person. SetUp checks for that, while the tests use
    // indices they know to be filled.
    static CrewMember* person(int index) { return gamer->crew_member(index); }
    // Admitted: the medibay code and inside room 17.
    static void admit(int index)
    {
        CrewMember* p = person(index);
        // The code and the room are separate facts and setting the code does not move anybody, so
        // both are changed here. He leaves his former room before he is added to the new one, so
        // that he is not listed in two rooms.
        p->set_location(LOCATION_MEDIBAY);
        if (p->room) p->room->remove_person(p);
        list_nth(gamer->locations.get(), 17)->add_person(p);
    }
    // Rebuilds the list from the present state of the crew and copies only the filled part of the
    // global array. The order is kept, so comparisons check that as well.
    static std::vector<int> patients()
    {
        medibay_patients_build();
        return {medibay_patients, medibay_patients + medibay_patient_count};
    }
    // Matches the whole string exactly and ignores position and colour.
    static bool seen_text(const std::string& text)
    {
        for (const SeenText& t : seen)
            if (t.text == text) return true;
        return false;
    }
    // Walks the linked list of the layer, so zones without a visible effect are counted too.
    static int zones_in(int layer)
    {
        int n = 0;
        for (const HotZone* z = zone_layers[layer]; z; z = z->next) ++n;
        return n;
    }

  private:
    std::uint32_t saved_state_ = 0;
    int saved_kind_ = 0, saved_index_ = -1;
    // The order of these two members matters: cwd_ is built from dir_.path(), so dir_ has to be
    // constructed first, and it is destroyed last.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

// Sets up one person for each way into the list and each near miss. The result is 0, 10, 11, 18,
// 157: ordered by index and not by admission, since pilot 11 starts cloning last and still comes
// third.
TEST_F(TacticalPages, PatientsAreTheAdmittedAndTheDeadOfficersAndPilots)
{
    EXPECT_TRUE(patients().empty());
    admit(0);
    person(PILOT + 1)->kill();        // dead elsewhere aboard
    person(SYSTEMS_ENGINEER)->kill(); // dead, not an officer or pilot
    admit(SYSTEMS_ENGINEER + 1);
    person(FLIGHT_ENGINEER)->set_location(LOCATION_MEDIBAY); // on the way, not yet in the room
    // reset takes the index among all people, 157, not the place 0 within the prisoners. The
    // intruder below is filled the same way with 197.
    static_cast<Prisoner*>(gamer->prisoners[0].get())->reset(PRISONER, false);
    admit(PRISONER);
    static_cast<Intruder*>(gamer->intruders[0].get())->reset(INTRUDER, false);
    admit(INTRUDER);
    admit(MEDIC);
    // The state is overwritten directly, so the medic keeps the medibay code and his place in room
    // 17. Death alone is what keeps him off the list.
    person(MEDIC)->state = CREW_DEAD; // dead in the medibay, past the pilots
    person(PILOT + 2)->command(2);    // cloning, wherever he lies
    EXPECT_EQ(patients(), (std::vector<int>{0, PILOT + 1, PILOT + 2, SYSTEMS_ENGINEER + 1, PRISONER}));

    // The number in a name is the offset in the block plus one: index 18 less 17 gives 1, shown as
    // #2. An officer's post has no number.
    EXPECT_EQ(medibay_row_texts(PRISONER).name, "PRISONER #1");
    EXPECT_EQ(medibay_row_texts(SYSTEMS_ENGINEER + 1).name, "SYSTEM ENG. #2");
    EXPECT_EQ(medibay_row_texts(MEDICAL_OFFICER).name, "MEDICAL OFFICER");
    const MedibayRow dead = medibay_row_texts(PILOT + 1);
    EXPECT_EQ(dead.life, "N/A");
    EXPECT_EQ(dead.fatigue, "N/A");
    EXPECT_NE(dead.assignment, "RELEASED") << "the dead keep their duty text";
    EXPECT_EQ(medibay_row_texts(0).assignment, gamer->crew_duty_text(0));
    // The row text is worked out from the present location, so it changes to RELEASED without the
    // list being rebuilt.
    person(0)->set_location(OFF_DUTY);
    EXPECT_EQ(medibay_row_texts(0).assignment, "RELEASED");

    CrewMember* mo = person(MEDICAL_OFFICER);
    // He still has the station code from SetUp, so leaving the room is the only thing that changes
    // before the check.
    if (mo->room) mo->room->remove_person(mo);
    EXPECT_FALSE(medical_officer_on_station()) << "on station but outside the medibay";
    admit(MEDICAL_OFFICER);
    // admit has just replaced his code with the medibay's. Writing the field puts the station code
    // back while he remains in room 17, and the check needs both together.
    person(MEDICAL_OFFICER)->location_code = ON_STATION;
    EXPECT_TRUE(medical_officer_on_station());
}

TEST_F(TacticalPages, RosterCategories)
{
    // Each row is index, category, offset. The commander and the eight officers share category 0.
    // Intruders continue the prisoners' category, so 236 less 157 gives offset 79 in category 7.
    const int cases[][3] = {{0, 0, 0},   {8, 0, 8},  {9, 1, 0},   {16, 1, 7},  {17, 2, 0},   {37, 3, 0},
                            {76, 4, 19}, {77, 5, 0}, {117, 6, 0}, {157, 7, 0}, {196, 7, 39}, {236, 7, 79}};
    for (const auto& c : cases) {
        EXPECT_EQ(roster_category_of(c[0]), c[1]) << c[0];
        EXPECT_EQ(roster_offset_in_category(c[0]), c[2]) << c[0];
    }
}

TEST_F(TacticalPages, HealCureAndReleaseTakeTheirPacks)
{
    // An ordinary crew member, who can be treated here because SetUp left the medical officer on
    // station.
    const int patient = SYSTEMS_ENGINEER;
    admit(patient);
    CrewMember* p = person(patient);
    gamer->stock[ITEM_MEDPAK] = 2;
    gamer->stock[ITEM_VACPAK] = 1;
    p->life = 100;
    EXPECT_FALSE(can_heal(patient)) << "nothing to heal";
    // Healing does not raise life at once: one pack puts 25 into pending_healing, and the stock
    // falls from 2 to 1.
    p->life = 60;
    ASSERT_TRUE(medibay_treat(patient, MEDIBAY_HEAL));
    EXPECT_EQ(p->pending_healing, 25);
    EXPECT_EQ(gamer->item_count(ITEM_MEDPAK), 1);

    // Curing radiation costs two packs. With one the treatment returns false, and with two it
    // clears the flag and leaves none.
    p->state |= CREW_RADIATED;
    EXPECT_FALSE(can_cure(patient)) << "one VACPAK is not enough";
    EXPECT_FALSE(medibay_treat(patient, MEDIBAY_CURE));
    gamer->stock[ITEM_VACPAK] = 2;
    ASSERT_TRUE(medibay_treat(patient, MEDIBAY_CURE));
    EXPECT_FALSE(p->flags() & CREW_RADIATED);
    EXPECT_EQ(gamer->item_count(ITEM_VACPAK), 0);

    // With both illnesses one cure removes one of them. The last ITEM_MEDPAK is spent on the
    // infection, and the radiation flag stays for a further treatment.
    p->state |= CREW_INFECTED | CREW_RADIATED;
    ASSERT_TRUE(medibay_treat(patient, MEDIBAY_CURE));
    EXPECT_FALSE(p->flags() & CREW_INFECTED) << "the infection first, for one MEDIPAK";
    EXPECT_TRUE(p->flags() & CREW_RADIATED);
    EXPECT_EQ(gamer->item_count(ITEM_MEDPAK), 0);
    EXPECT_FALSE(can_heal(patient)) << "no MEDIPAK left";

    // Release only changes the location to off duty. A second release is refused because he no
    // longer has the medibay code.
    ASSERT_TRUE(medibay_treat(patient, MEDIBAY_RELEASE));
    EXPECT_EQ(p->location(), OFF_DUTY);
    EXPECT_FALSE(can_release(patient)) << "released once";
}

TEST_F(TacticalPages, TheMedicalOfficerOffStationTreatsOnlyHimself)
{
    gamer->stock[ITEM_MEDPAK] = 5;
    admit(SYSTEMS_ENGINEER);
    // Admitting him gives him the medibay code in place of the station code, so he is a patient
    // now and counts as off station. In that state he may heal himself but not the engineer.
    admit(MEDICAL_OFFICER);
    person(SYSTEMS_ENGINEER)->life = 50;
    person(MEDICAL_OFFICER)->life = 50;
    EXPECT_TRUE(can_heal(MEDICAL_OFFICER));
    EXPECT_FALSE(can_heal(SYSTEMS_ENGINEER));
    person(MEDICAL_OFFICER)->location_code = ON_STATION;
    EXPECT_TRUE(can_heal(SYSTEMS_ENGINEER));
    // Life 50, five packs and the officer on station would all permit healing, so the suspended
    // cloning flag is the one thing that blocks it.
    person(SYSTEMS_ENGINEER)->state |= CREW_CLONING_SUSPENDED;
    EXPECT_FALSE(can_heal(SYSTEMS_ENGINEER)) << "not while cloning";
}

TEST_F(TacticalPages, CloningRules)
{
    const int pilot = PILOT + 3;
    person(pilot)->kill();
    // setup is a plain function pointer, so the lambdas cannot capture and are given the record to
    // change instead.
    struct Case {
        const char* what;
        void (*setup)(Gamer&);
        int patient;
        bool allowed;
    };
    auto none = [](Gamer&) {};
    // Cloning needs a dead officer or pilot, a module that the class has and that works, and
    // either system 3 or the medical officer on station. The module is system 23 in these lists,
    // but its power entry is addressed as 18 in the next test. Condition 10 counts as out of
    // action.
    const Case cases[] = {
        {"a dead pilot", none, pilot, true},
        {"the living", none, PILOT, false},
        {"past the pilots", [](Gamer& g) { g.crew_member(SYSTEMS_ENGINEER)->kill(); }, SYSTEMS_ENGINEER, false},
        {"the class lacks the module", [](Gamer& g) { g.ship_asset()->excluded_systems.push_back(23); }, pilot, false},
        {"the module destroyed", [](Gamer& g) { g.systems[23].condition = 10; }, pilot, false},
        {"no computer, officer away",
         [](Gamer& g) {
             g.systems[3].condition = 10;
             g.crew_member(MEDICAL_OFFICER)->set_location(OFF_DUTY);
         },
         pilot, false},
        {"no computer, officer on station", [](Gamer& g) { g.systems[3].condition = 10; }, pilot, true},
        {"already cloning", [](Gamer& g) { g.crew_member(PILOT + 3)->command(2); }, pilot, false},
    };
    for (const Case& c : cases) {
        // A case can change the parsed class, as the excluded system does, and not just the
        // record, so both are rebuilt. The calls stay balanced: the first TearDown ends the
        // framework's own SetUp, and the framework's TearDown ends the last SetUp here. The pilot
        // must be killed again because he belongs to the new record.
        TearDown();
        SetUp();
        person(pilot)->kill();
        c.setup(*gamer);
        EXPECT_EQ(can_clone(c.patient), c.allowed) << c.what;
    }
}

TEST_F(TacticalPages, CloningPowersTheModuleOrStartsSuspended)
{
    const int pilot = PILOT + 3;
    AssetClass* ship = gamer->ship_asset();
    // The record's power array follows the order of the class's POWER list, so the module's slot
    // is looked up and not assumed.
    const int slot = asset_power_index(ship, 18);
    gamer->power[slot] = 0;
    const int needed = asset_power_entry(ship, 18).needed_power;
    // With a requirement of zero, one unit less could not stand for a shortage below.
    ASSERT_GT(needed, 0);

    // Too little spare power: cloning starts suspended and the module stays off.
    person(pilot)->kill();
    gamer->solar_output = 0;
    // With no solar output the spare power is the reactor output less what is in use, here exactly
    // one unit short of the requirement.
    gamer->reactor_output = static_cast<std::int16_t>(gamer->power_in_use() + needed - 1);
    ASSERT_TRUE(medibay_treat(pilot, MEDIBAY_CLONE));
    // Masking with both flags and comparing with one proves that the other is clear. The row still
    // reads CLONING while suspended.
    EXPECT_EQ(person(pilot)->flags() & (CREW_CLONING | CREW_CLONING_SUSPENDED), CREW_CLONING_SUSPENDED);
    EXPECT_EQ(ship_system_status(18), 0);
    EXPECT_EQ(medibay_row_texts(pilot).status, "CLONING");

    // Enough spare: the module gets its requirement and cloning runs.
    person(pilot + 1)->kill();
    // The power in use is read afresh, and the output now exceeds it by exactly the requirement,
    // which shows that an equal amount is enough.
    gamer->reactor_output = static_cast<std::int16_t>(gamer->power_in_use() + needed);
    ASSERT_TRUE(medibay_treat(pilot + 1, MEDIBAY_CLONE));
    EXPECT_EQ(person(pilot + 1)->flags() & (CREW_CLONING | CREW_CLONING_SUSPENDED), CREW_CLONING);
    EXPECT_EQ(ship_system_status(18), needed);
}

TEST_F(TacticalPages, SelectingAndTreatingARowRedrawsItAndClearsTheSelection)
{
    gamer->stock[ITEM_MEDPAK] = 3;
    admit(SYSTEMS_ENGINEER);
    person(SYSTEMS_ENGINEER)->life = 40;
    medibay_patients_build();
    medibay_list_draw();
    // The handlers are called directly with hand-made zones in place of mouse input. For a row the
    // zone's value is its place in the patient list.
    HotZone row;
    row.value = 0;
    medibay_row_clicked(&row);
    EXPECT_EQ(medibay_selected, 0);
    std::vector<int> buttons;
    // New zones go to the head of the layer, so inserting at the front restores the order in which
    // the buttons were added. Only heal and release appear, as this patient is neither ill nor
    // dead.
    for (const HotZone* z = zone_layers[4]; z; z = z->next)
        if (z->callback == medibay_treatment_clicked) buttons.insert(buttons.begin(), z->tag);
    EXPECT_EQ(buttons, (std::vector<int>{MEDIBAY_HEAL, MEDIBAY_RELEASE}));
    EXPECT_TRUE(seen_text("MEDIPAK:"));
    // A treatment zone carries the row in value and the treatment in tag. Handling it spends a
    // pack, drops the selection and empties layer 4.
    HotZone heal;
    heal.value = 0;
    heal.tag = MEDIBAY_HEAL;
    medibay_treatment_clicked(&heal);
    EXPECT_EQ(medibay_selected, -1);
    EXPECT_EQ(zones_in(4), 0);
    EXPECT_EQ(gamer->item_count(ITEM_MEDPAK), 2);
    // Someone new is admitted and the listed patient leaves. The minute hook does not rebuild the
    // list, so the newcomer is not added and the old row only changes its text.
    admit(SYSTEMS_ENGINEER + 1);
    person(SYSTEMS_ENGINEER)->set_location(OFF_DUTY);
    medibay_minute_hook();
    EXPECT_EQ(medibay_patient_count, 1) << "the list stays as it was opened";
    EXPECT_EQ(medibay_row_texts(medibay_patients[0]).assignment, "RELEASED");
}

// Launch control on fighter 1 (index 1), its shuttle and its rover.
TEST_F(TacticalPages, OrdersWrapAndArmingToggles)
{
    // kind 1 is a fighter's mission, 2 a shuttle's order and 3 the order of another craft, the
    // numbering launch_kind uses.
    struct Case {
        int kind, delta, from, to;
    };
    // Fighter missions do not wrap evenly: up from 9 gives 0, but down from 0 gives 6. An
    // unassigned mission enters at 0 going up and at 6 going down. Shuttle orders run from 0 to 8
    // and other craft from 0 to 3, wrapping both ways.
    const Case cases[] = {{1, -1, 0, 6},
                          {1, 1, 9, 0},
                          {1, 1, 3, 4},
                          {1, 1, MISSION_UNASSIGNED, 0},
                          {1, -1, MISSION_UNASSIGNED, 6},
                          {2, -1, 0, 8},
                          {2, 1, 8, 0},
                          {3, -1, 0, 3},
                          {3, 1, 3, 0}};
    for (const Case& c : cases) {
        // These two globals choose the craft the launch functions act on. The fixture does not
        // reset them, so each launch test sets them before its first call.
        launch_kind = c.kind;
        launch_craft = 0;
        // Binds to the very field the step must change, so one check serves all three kinds.
        std::int16_t& value = c.kind == 1   ? gamer->fighters[0].mission
                              : c.kind == 2 ? gamer->shuttles[0].order
                                            : gamer->other_craft[0].order;
        value = static_cast<std::int16_t>(c.from);
        launch_step_order(c.delta);
        EXPECT_EQ(value, c.to) << c.kind << " " << c.from << " " << c.delta;
    }
    launch_kind = 1;
    gamer->fighters[0].rearm_mode = CRAFT_MANUAL;
    launch_toggle_arming();
    EXPECT_EQ(gamer->fighters[0].rearm_mode, CRAFT_AUTO);
    launch_toggle_arming();
    EXPECT_EQ(gamer->fighters[0].rearm_mode, CRAFT_MANUAL);
    gamer->fighters[0].state = CRAFT_LOST;
    gamer->fighters[0].mission = 2;
    launch_step_order(1);
    EXPECT_EQ(gamer->fighters[0].mission, 2) << "a destroyed craft takes no orders";
}

TEST_F(TacticalPages, FlightEngineersReadyAnOfflineFighterTwoAtMost)
{
    launch_kind = 1;
    launch_craft = 1;
    FighterRecord& f = gamer->fighters[1];
    f.state = CRAFT_OFFLINE;
    f.ready_minutes = 0;
    // The engineers' text shows those at work on this fighter, then those still on station, so
    // three on station and none assigned reads 00/03.
    for (int post : {0, 1, 2}) person(FLIGHT_ENGINEER + post)->set_location(ON_STATION);
    EXPECT_EQ(launch_engineers_text(1), "00/03");
    // A step of +1 takes the first engineer on station and gives him the code 793 plus the
    // fighter's index, here 794. The first one also moves the fighter from offline to readying
    // with 30 minutes to go.
    launch_flight_engineers(1);
    EXPECT_EQ(f.state, CRAFT_READYING);
    EXPECT_EQ(f.ready_minutes, 30);
    EXPECT_EQ(person(FLIGHT_ENGINEER)->location(), 793 + 1);
    launch_flight_engineers(1);
    EXPECT_EQ(launch_engineers_text(1), "02/01");
    launch_flight_engineers(1);
    EXPECT_EQ(person(FLIGHT_ENGINEER + 2)->location(), ON_STATION) << "a third is refused";
    // A step of -1 sends the lowest post back first, and to on station, so he can be chosen again.
    launch_flight_engineers(-1);
    EXPECT_EQ(person(FLIGHT_ENGINEER)->location(), ON_STATION);
    EXPECT_EQ(launch_engineers_text(1), "01/02");
    // The first of these calls empties the fighter and the second finds nobody, which must leave
    // the counts alone.
    launch_flight_engineers(-1);
    launch_flight_engineers(-1);
    EXPECT_EQ(launch_engineers_text(1), "00/03") << "nobody left to send back";
    for (int post : {0, 1, 2}) person(FLIGHT_ENGINEER + post)->set_location(OFF_DUTY);
    launch_flight_engineers(1);
    EXPECT_EQ(launch_engineers_text(1), "00/00") << "nobody on station to send";
}

TEST_F(TacticalPages, PilotsAndCopilots)
{
    launch_kind = 1;
    launch_craft = 0;
    // Posts 0 to 2 can be assigned. Post 3 is still off duty from SetUp, which is why he is
    // refused. The lookup returns a pilot's post, or 255 for an empty seat.
    for (int post : {0, 1, 2}) person(PILOT + post)->set_location(ON_STATION);
    launch_assign_pilot(3);
    EXPECT_EQ(gamer->find_fighter_pilot(0), 255) << "a pilot off station is refused";
    launch_assign_pilot(0);
    EXPECT_EQ(gamer->find_fighter_pilot(0), 0);
    launch_assign_pilot(1);
    EXPECT_EQ(gamer->find_fighter_pilot(0), 0);
    EXPECT_EQ(gamer->find_fighter_copilot(0), 1) << "the seat taken, he becomes co-pilot";
    launch_assign_pilot(2);
    launch_assign_copilot(2);
    EXPECT_EQ(gamer->find_fighter_copilot(0), 1) << "both seats taken";
    EXPECT_EQ(person(PILOT + 2)->location(), ON_STATION);
    EXPECT_EQ(launch_pilot_name(gamer->find_fighter_pilot(0)), launch_pilot_name(0));
    EXPECT_NE(launch_pilot_name(0), "VACANT");

    // A post of -1 dismisses whoever has the seat. Unlike the flight engineers, pilots go off duty
    // and not back on station.
    launch_assign_copilot(-1);
    EXPECT_EQ(person(PILOT + 1)->location(), OFF_DUTY);
    launch_assign_pilot(-1);
    EXPECT_EQ(person(PILOT)->location(), OFF_DUTY);
    EXPECT_EQ(launch_pilot_name(gamer->find_fighter_pilot(0)), "VACANT");

    // Code 745 is the pilot's seat of fighter 0. The lookup reports the commander as 253, and the
    // same dismissal works for him.
    person(0)->set_location(745);
    ASSERT_EQ(gamer->find_fighter_pilot(0), 253);
    EXPECT_EQ(launch_pilot_name(253), "COMMANDER");
    launch_assign_pilot(-1);
    EXPECT_EQ(person(0)->location(), OFF_DUTY) << "the commander dismissed";
}

TEST_F(TacticalPages, PageTextsForADestroyedAnUnavailableAndAnEmptyCraft)
{
    launch_kind = 1;
    launch_craft = 0;
    gamer->fighters[0].state = CRAFT_EJECTED;
    EXPECT_TRUE(craft_destroyed(1, 0));
    launch_page_draw();
    std::vector<std::string> left;
    // Texts left of 350 belong to the craft's own rows. For a destroyed craft these shrink to two,
    // both in the one warning colour.
    for (const SeenText& t : seen)
        if (t.x < 350) left.push_back(t.text);
    EXPECT_EQ(left, (std::vector<std::string>{"FLIGHT STATUS :", "DESTROYED"}));
    for (const SeenText& t : seen)
        if (t.x < 350) {
            EXPECT_EQ(t.colour, 0xffaa0000u);
        }
    EXPECT_EQ(zones_in(2), 3) << "only the kind selector and the two craft arrows";

    // Away from the ship: the rows without their arrows.
    gamer->fighters[0].state = CRAFT_DEPLOYED;
    EXPECT_FALSE(craft_is_available(1, 0));
    launch_page_draw();
    EXPECT_EQ(zones_in(2), 3);
    gamer->fighters[0].state = CRAFT_READY;
    launch_page_draw();
    // Ten zones for a craft in its bay: the three that stay in every state and seven for its rows.
    // Earlier draws do not add up, so drawing replaces this layer's zones.
    EXPECT_EQ(zones_in(2), 3 + 2 + 2 + 1 + 1 + 1);

    // A class without any of the listed systems averages 0 %.
    for (int n = 0; n < 16; ++n) gamer->ship_asset()->fc_list[0]->excluded_systems.push_back(n);
    seen.clear();
    launch_page_draw();
    bool average = false;
    // A value is drawn straight after its label, so the two are matched as neighbours. Comparing i
    // + 1 with the size also holds for an empty list, where size minus one would wrap round.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
        average |= seen[i].text == "OPERATIONAL AVERAGE :" && seen[i + 1].text == "0%";
    EXPECT_TRUE(average);

    // Shuttles and other craft: the crew count, and the rover's missiles.
    launch_kind = 3;
    // Emptying every slot first leaves one filled slot, and the total is 1: the filled slot is
    // counted, and the 283 in it is not added up.
    for (std::int16_t& slot : gamer->other_craft[0].gun_ammo) slot = EMPTY_ITEM;
    gamer->other_craft[0].gun_ammo[4] = 283;
    seen.clear();
    launch_page_draw();
    EXPECT_TRUE(seen_text("TOTAL CREW:"));
    bool missiles = false;
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
        missiles |= seen[i].text == "TOTAL MISSILES:" && seen[i + 1].text == "1";
    EXPECT_TRUE(missiles);
    EXPECT_FALSE(craft_destroyed(5, 0));
    // Kind 5 looks at the drones. Kind 4 must stay unaffected by the lost drone.
    gamer->drones[0].state = CRAFT_LOST;
    EXPECT_TRUE(craft_destroyed(5, 0));
    EXPECT_FALSE(craft_destroyed(4, 0));
}

TEST_F(TacticalPages, PilotRosterRows)
{
    launch_kind = 1;
    launch_craft = 0;
    person(PILOT)->set_location(ON_STATION);
    person(PILOT + 1)->kill();
    person(PILOT + 2)->kill();
    // He has to be dead before cloning starts, and his row then shows the cloning and no longer
    // the death.
    person(PILOT + 2)->command(2);
    launch_pilot_roster();
    EXPECT_TRUE(seen_text("COMBAT PILOTS"));
    EXPECT_TRUE(seen_text("- - DEAD - -"));
    EXPECT_TRUE(seen_text("- - CLONING - -"));
    // The expected figures are read from the pilot's own record, so the test does not depend on
    // what the new game gave him.
    const auto* pilot = static_cast<Pilot*>(person(PILOT));
    std::vector<std::string> first;
    // y 100 is the first pilot's row, and the x limit leaves out what is drawn at its left. The
    // rest is compared in drawing order.
    for (const SeenText& t : seen)
        if (t.y == 100 && t.x > 373) first.push_back(t.text);
    EXPECT_EQ(first, (std::vector<std::string>{
                         std::to_string(crew_life_factor(pilot)), std::to_string(crew_fatigue_factor(pilot)),
                         std::to_string(pilot->ability), std::to_string(pilot->df), std::to_string(pilot->ba),
                         std::to_string(pilot->sorties), std::to_string(pilot->kills)}));
    EXPECT_EQ(zones_in(3), 8 + 1) << "eight rows and the passive catcher";
}

} // namespace
