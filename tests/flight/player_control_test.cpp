// Taking control of fleet craft, the switch between fleet slots and the launch of craft from the
// carrier: positions, crew level, armour, script ids, radar and environment, refusals, control.
#include "world/world_fixture.h"

#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "crew/commander_fixture.h"
#include "crew/launch_control.h"
#include "crew/crew_classes.h"
#include "effects/palette.h"
#include "crew/ship_location.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "crew/object_info.h"
#include "data/base_defs.h"
#include "data/language_texts.h"
#include "flight/launch_craft.h"
#include "flight/region_transit.h"
#include "flight/player_control.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "support/call_log.h"
#include "support/said_messages.h"
#include "terrain/planet_meshes.h"

#include <algorithm>
#include <memory>

namespace {

// Launches fleet craft from the carrier, moves the player's control between them and jumps the
// carrier through hyperspace, then reads the ship records, view globals, logged calls and queued
// crew messages. SetUp creates a new commander with locations, systems and fighter bays, and
// places the carrier, fleet(0), at the origin of region 0 under the player's control. A fighter
// has two sides: gamer->fighters[k] holds its bay state and systems, and fleet(k + 1) is its ship
// record, so fighters[0] goes with fleet(1). Ship records and many of the values checked are
// globals that outlive a test, so what is changed has to be put back.
constexpr double BACK = -1280.0000607967377;
// Written with full double digits because the offsets are compared with EXPECT_EQ, without a
// tolerance.
constexpr double SIDE = 640.0000303983688;

// Fixture with a carrier in space and a commander's crew data; tests add pilots through Seat() and
// set bay states themselves.
class PlayerControl : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        for (int i = 0; i < 4; ++i) region(i).loaded = 1;
        asset_list.Parse(commander_test_classes);
        gamer = new Gamer;
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
        gamer->locations.reset();
        gamer->build_ship_locations();
        gamer->attach_ship_systems();
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) gamer->fighters[k].fighter_bay_init(k);
        fighter_definition = add_definition(22, 0, 0, "F.3D");
        // The maximum from which a launched craft's armour is worked out: a hull condition of 50
        // gives 100.
        object_definitions.table[static_cast<std::size_t>(fighter_definition)].armor_max = 200;
        carrier = &fleet(0);
        carrier->slot_state = 1;
        carrier->radius = 300.0f;
        carrier->orientation.SetIdentity();
        // At the origin, at rest and unrotated, the carrier adds nothing to a launch offset, so
        // the tests can compare a craft's position with the bare offset.
        carrier->position = carrier->velocity = Vector3d();
        region_add_object(&region(0), carrier, nullptr);
        player_object = carrier;
        view_mode = VIEW_COMMAND_CRAFT;
        tacops_region = nullptr;
        // The log is emptied before logging is switched on, so a test starts without entries from
        // this setup.
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        // Switched off first so that the teardown calls below are not recorded.
        call_logging = false;
        logged_calls().clear();
        player_object = nullptr;
        // The records are globals: a planet link, a rotation or a speed left here would reach the
        // next test.
        for (ShipRecord& record : fleet_records) {
            record.planet_data = nullptr;
            record.orientation.SetIdentity();
            record.velocity = Vector3d();
        }
        // Undone in the reverse order of SetUp, where the class list was parsed before the gamer
        // was created.
        delete gamer;
        gamer = nullptr;
        asset_list.Free();
        WorldTest::TearDown();
    }

    // A pilot at a roster index (0 the commander) holding a location code, in fighter k's cockpit.
    Pilot* Seat(int roster, int code, int k, int ability, int df)
    {
        // Roster 0 becomes an AlterEgo in officers[0]; other indices become a PilotScorpion in
        // pilots[roster - 9], so they must start at 9. Roster 10, for example, lands in pilots[1].
        std::unique_ptr<Pilot> p;
        if (roster == 0)
            p = std::make_unique<AlterEgo>();
        else
            p = std::make_unique<PilotScorpion>();
        p->init(static_cast<std::int16_t>(roster));
        p->location_code = static_cast<std::int16_t>(code);
        p->ability = static_cast<std::uint8_t>(ability);
        p->df = static_cast<std::uint8_t>(df);
        // Kept before the moves below, which leave p empty; the gamer owns the pilot from then on.
        Pilot* raw = p.get();
        if (roster == 0)
            gamer->officers[0] = std::move(p);
        else
            gamer->pilots[roster - 9] = std::move(p);
        // Cockpits follow one another in the location list from entry 59: fighter 0 is at 59,
        // fighter 1 at 60. The list must exist already, as it does after SetUp.
        raw->enter_location(list_nth(gamer->locations.get(), 59 + k));
        return raw;
    }
    std::vector<std::string> Texts(const char* name) const
    {
        // Keeps the order of the calls and joins the logged value and text with a space.
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(std::to_string(c.value) + " " + c.text);
        return out;
    }

    // The crew messages queued, as "SPEAKER TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> Messages() const { return said.lines(); }

    // cwd_ takes its path from dir_, so dir_ must be declared first. Members are destroyed in
    // reverse, so the working directory is released before the temporary one.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    SaidMessages said;
    ShipRecord* carrier = nullptr;
    int fighter_definition = 0;
};

TEST_F(PlayerControl, LaunchOffsetsOfEverySlotKind)
{
    // Slots 1 to 4 start equally far behind and differ in the side they take: left or right on y,
    // then up or down on z. Slot 29 gets the same place as slot 1, slot 40 is the one that faces
    // backwards, and slot 50 gets no offset at all.
    struct Case {
        int slot;
        Vector3d offset, facing;
    } const cases[] = {
        {1, {BACK, SIDE, 0}, {1000, 0, 0}},     {2, {BACK, -SIDE, 0}, {1000, 0, 0}},
        {3, {BACK, 0, SIDE}, {1000, 0, 0}},     {4, {BACK, 0, -SIDE}, {1000, 0, 0}},
        {29, {BACK, SIDE, 0}, {1000, 0, 0}},    {40, {-340, 0, 0}, {-1000, 0, 0}},
        {66, {0, -300, 0}, {1000, 0, 0}},       {50, {0, 0, 0}, {1000, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3d offset, facing;
        launch_offsets(c.slot, 300.0, 20.0, &offset, &facing);
        EXPECT_EQ(offset.x, c.offset.x) << c.slot;
        EXPECT_EQ(offset.y, c.offset.y) << c.slot;
        EXPECT_EQ(offset.z, c.offset.z) << c.slot;
        EXPECT_EQ(facing.x, c.facing.x) << c.slot;
    }
}

TEST_F(PlayerControl, AFighterLeavesBesideTheCarrierWithItsCrewArmourAndRadar)
{
    Seat(9, 745, 0, 50, 50);  // the pilot of FC-1
    Seat(10, 761, 0, 50, 0);  // its co-pilot
    gamer->fighters[0].state = CRAFT_DEPLOYED;
    // The launch takes armour from this condition: 200 * 50 / 100 = 100.
    gamer->fighters[0].systems[15].condition = 50;
    ShipRecord* fighter = &fleet(1);
    // Both bits lie inside the mask tested below, so the launch has to clear them.
    fighter->radar_filter = 0x200 | 0x800;

    ASSERT_EQ(LaunchCraft(fighter, carrier, nullptr), fighter);
    EXPECT_EQ(fighter->region, &region(0));
    // Exactly the offset of slot 1, because the carrier sits unrotated at the origin.
    EXPECT_EQ(fighter->position.x, BACK);
    EXPECT_EQ(fighter->position.y, SIDE);
    EXPECT_EQ(fighter->position.z, 0.0);
    EXPECT_NEAR(matrix_column(fighter->orientation.rotation, 0).x, 1.0, 1e-6) << "facing +x";
    // 631 / 181 is about 3.49, and the fraction is dropped.
    EXPECT_EQ(fighter->crew_level, 3) << "(50 + 400 + 181) / 181";
    EXPECT_EQ(fighter->armor, 100) << "half the maximum, as the hull system stands";
    EXPECT_EQ(fighter->slot_state, 1);
    EXPECT_EQ(fighter->environment, 2);
    // The mask covers 0x7F0000 and 0x1E00. Of the low part just 0x1000 remains, so the preset
    // 0x200 and 0x800 are gone and the higher bits are set.
    EXPECT_EQ(fighter->radar_filter & 0x7F1E00, 0x7F1000);
    EXPECT_EQ(fighter->nav_mode, NAV_FOLLOW);
    EXPECT_EQ(fighter->script_id, 0);
    EXPECT_EQ(fighter->script_id2, 4100) << "the crew link of its pilot";
    EXPECT_EQ(player_object, carrier) << "the commander stays aboard";
}

TEST_F(PlayerControl, TheCommanderFlyingAloneTakesControlOfHisFighter)
{
    // Roster 0 is the commander himself. His presence in the cockpit is what moves control to the
    // fighter; in the test before, two other pilots left it with the carrier.
    Seat(0, 745, 0, 100, 0);
    gamer->fighters[0].state = CRAFT_DEPLOYED;
    ShipRecord* fighter = &fleet(1);
    ASSERT_TRUE(LaunchCraft(fighter, carrier, nullptr));
    EXPECT_EQ(fighter->crew_level, 3) << "681 / 181";
    EXPECT_EQ(fighter->copilot_life, 0);
    EXPECT_EQ(player_object, fighter);
    EXPECT_EQ(view_mode, VIEW_FIGHTER);
    EXPECT_EQ(gamer->player_craft_class, 1);
    // The index counts from 0 within the craft class, so fleet slot 1 is index 0.
    EXPECT_EQ(gamer->player_craft_index, 0);
}

TEST_F(PlayerControl, ARefusedLaunchSaysWhyAndLeavesTheRecord)
{
    gamer->fighters[0].state = CRAFT_READYING;
    seat_bridge_officers(); // the combat officer reports
    ShipRecord* fighter = &fleet(1);
    EXPECT_EQ(LaunchCraft(fighter, carrier, nullptr), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"5 FC-1 (Fly) TRANSIT_LAUNCH_NOT_READY - 1000 15 0"});
    // The refusal comes before the record is touched: no region and no slot state.
    EXPECT_EQ(fighter->region, nullptr);
    EXPECT_EQ(fighter->slot_state, 0);

    // A carrier in hyperspace launches nothing, silently.
    gamer->fighters[0].state = CRAFT_DEPLOYED;
    // The bay state is now good, which leaves hyperspace as the reason for the refusal.
    Anomaly* tunnel = reinterpret_cast<Anomaly*>(carrier); // any non-null link
    carrier->anomaly = tunnel;
    logged_calls().clear();
    said.clear();
    EXPECT_EQ(LaunchCraft(fighter, carrier, nullptr), nullptr);
    EXPECT_TRUE(Messages().empty());
    // The link really points to a ship record, so it must be gone before other code follows it as
    // an anomaly.
    carrier->anomaly = nullptr;
}

// Nobody in the cockpit: the fighter stays in its bay and nobody speaks, whatever launch control would
// have to say about it.
TEST_F(PlayerControl, ALaunchOrderForAFighterWithNobodyAboardIsPassedOverInSilence)
{
    seat_bridge_officers(); // the combat officer would report
    struct Case {
        const char* what;
        std::uint8_t state;
        bool pilot_assigned; // a pilot holds the fighter's seat but is not in its cockpit yet
    } const cases[] = {
        {"ready, no pilot assigned", CRAFT_READY, false},
        {"readying", CRAFT_READYING, true},
        {"ready, its pilot on the way", CRAFT_READY, true},
    };
    bool seated = false;
    for (const Case& c : cases) {
        gamer->fighters[0].state = c.state;
        // Done once, in the second row; the pilot stays seated for the third, which then differs
        // from it in the bay state alone.
        if (c.pilot_assigned && !seated) seated = Seat(9, 745, 0, 50, 50) != nullptr; // no craft count: not aboard
        // These counts, not the seat, tell whether somebody is aboard. Zeroing them makes even the
        // assigned pilot count as absent.
        std::fill(std::begin(craft_pilot_counts), std::end(craft_pilot_counts), 0);
        said.clear();
        launch_fighter_craft(0);
        EXPECT_TRUE(Messages().empty()) << c.what;
        EXPECT_EQ(fleet(1).slot_state, 0) << c.what;
        EXPECT_EQ(fleet(1).region, nullptr) << c.what;
        EXPECT_EQ(gamer->fighters[0].state, c.state) << c.what;
    }
}

TEST_F(PlayerControl, AStolenFighterLaunchedInHyperspaceIsDestroyed)
{
    ShipRecord* fighter = &fleet(1);
    fighter->slot_state = 4;
    gamer->fighters[0].state = CRAFT_STOLEN;
    carrier->anomaly = reinterpret_cast<Anomaly*>(carrier); // any non-null link: in hyperspace
    // A stolen fighter is not held back by the hyperspace check that stops a normal launch.
    launch_fighter_craft(0);
    carrier->anomaly = nullptr;
    bool killed = false;
    // Other calls may be logged as well, so the loop looks for the one entry with this name and
    // reason.
    for (const LoggedCall& c : logged_calls()) killed |= c.name == "kill_object" && c.text == "Launch in Hyperspace";
    EXPECT_TRUE(killed) << "it leaves although the carrier is in hyperspace, and is destroyed";
}

TEST_F(PlayerControl, SwitchingToAFleetSlot)
{
    // One fighter and one craft of another kind are put in space, so a refused switch cannot be
    // blamed on a missing region.
    ShipRecord* flying = &fleet(2);
    flying->slot_state = 1;
    region_add_object(&region(0), flying, nullptr);
    ShipRecord* rover = &fleet(33);
    rover->slot_state = 1;
    region_add_object(&region(0), rover, nullptr);
    gamer->fighters[0].state = CRAFT_DEPLOYED;

    struct Case {
        const char* what;
        int slot;
        std::uint8_t state;
        ShipRecord* controlling;
        ShipRecord* expected;
    } const cases[] = {
        {"crew in a pod", 2, 2, carrier, carrier},
        {"stolen", 2, 5, carrier, carrier},
        {"an other craft flying in space", 33, 1, carrier, carrier},
        {"a fighter in flight", 2, 1, carrier, flying},
        {"the capital ship not in use", 0, 0, flying, flying},
        {"an aboard fighter while flying a fighter", 1, 0, flying, flying},
    };
    for (const Case& c : cases) {
        // The row's state replaces the real one for a single call and is put back below, so rows
        // do not affect each other.
        const std::uint8_t saved = fleet(c.slot).slot_state;
        fleet(c.slot).slot_state = c.state;
        player_object = c.controlling;
        switch_to_fleet_slot(c.slot);
        EXPECT_EQ(player_object, c.expected) << c.what;
        // Checked in every row: none of them may launch the fighter still aboard, not even the
        // last, which asks for that very slot.
        EXPECT_EQ(fleet(1).region, nullptr) << c.what;
        fleet(c.slot).slot_state = saved;
    }

    // From the capital ship a fighter aboard is launched first.
    player_object = carrier;
    // Nobody has been seated in this fighter; with its bay state set to CRAFT_DEPLOYED this path
    // launches it all the same, unlike an order for an unmanned craft.
    switch_to_fleet_slot(1);
    EXPECT_EQ(fleet(1).slot_state, 1);
    EXPECT_EQ(fleet(1).region, &region(0));
}

TEST_F(PlayerControl, TakingControlSetsTheViewGroupAndResetsTheOldPlace)
{
    struct Case {
        int slot;
        int view;
    } const cases[] = {{0, 0}, {1, 6}, {17, 12}, {33, 18}, {66, 24}, {50, 31}};
    for (const Case& c : cases) {
        view_mode = VIEW_EXTERNAL;
        // The player is moved before the call: the argument is the object that control leaves, and
        // the new one is read from player_object.
        player_object = &fleet(c.slot);
        take_control_of_object(carrier, VIEW_EXTERNAL);
        EXPECT_EQ(view_mode, c.view) << c.slot;
    }
    ShipRecord* both = &fleet(5);
    // Slot 5 counts as a fighter by its number, and the on-foot flag overrides that. It is cleared
    // below because the record outlives the test.
    both->is_on_foot = 1; // a later flag wins
    player_object = both;
    take_control_of_object(carrier, 0);
    EXPECT_EQ(view_mode, VIEW_ON_FOOT);
    both->is_on_foot = 0;

    // The same record and view: only the view, camera and contacts.
    player_object = carrier;
    view_mode = VIEW_COMMAND_CRAFT;
    // This and the next two lines plant values that a full change of place would reset, so the
    // checks can tell the short path from the long one.
    tacops_region = &region(1);
    sky_light_level = 7;
    radar_contact_count = 4;
    logged_calls().clear();
    take_control_of_object(carrier, VIEW_COMMAND_CRAFT);
    // A count of -1 replaces the planted 4 even when control stays where it was.
    EXPECT_EQ(radar_contact_count, -1);
    EXPECT_EQ(sky_light_level, 7);
    EXPECT_EQ(tacops_region, &region(1));

    // Leaving the fleet-command view for a craft in another region.
    ShipRecord* away = &fleet(3);
    region_add_object(&region(1), away, nullptr);
    player_object = away;
    planet_texture_keys[1] = &region(1);
    // Now the region does change, from 0 to 1, so the planted sky level, region link and texture
    // key are all reset.
    take_control_of_object(carrier, VIEW_FLEET_COMMAND);
    EXPECT_EQ(tacops_region, nullptr);
    EXPECT_EQ(sky_light_level, -1);
    EXPECT_EQ(planet_texture_keys[1], nullptr) << "the planet pictures are looked up again";

    logged_calls().clear();
    ShipRecord* near = &fleet(4);
    region_add_object(&region(1), near, nullptr);
    player_object = near;
    planet_texture_keys[1] = &region(1);
    // Both craft are in region 1, so changing the craft alone must leave the planted key in place.
    take_control_of_object(away, VIEW_FIGHTER + 1);
    EXPECT_EQ(planet_texture_keys[1], &region(1)) << "the same region keeps its textures";
    planet_texture_keys[1] = nullptr;
}

TEST_F(PlayerControl, TheHyperspaceDriveKeyChecksInOrderAndJumpsToThePlottedPoint)
{
    auto officer = [](int roster) {
        gamer->officers[roster] = std::make_unique<TestPerson>(roster);
        return gamer->officers[roster].get();
    };
    auto said = [this] {
        std::vector<std::string> texts;
        // Cuts a message down to speaker and text name. The search starts at index 2, past a
        // one-digit speaker and its space, so "4 TRANSIT_HSD_NOT_SET - ..." becomes "4
        // TRANSIT_HSD_NOT_SET".
        for (const std::string& t : Messages()) texts.push_back(t.substr(0, t.find(' ', 2)));
        logged_calls().clear();
        // The lambda has the same name as the member, hence this->. Clearing here means that each
        // call returns just the messages since the last one.
        this->said.clear();
        return texts;
    };
    using Texts_ = std::vector<std::string>;
    // The checks run in a fixed order and stop at the first that fails. Each step below satisfies
    // one more condition, so the reported message moves on to the next.
    check_jump_ready();
    EXPECT_EQ(said(), Texts_{"0 TRANSIT_MISSING_HSD"});
    gamer->stock[435] = 1;
    check_jump_ready();
    EXPECT_EQ(said(), Texts_{"0 No"});
    CrewMember* navigator = officer(4);
    navigator->location_code = 700;
    check_jump_ready();
    EXPECT_EQ(said(), Texts_{"0 TRANSIT_NO_OFFSTATION"});
    // Code 744 counts as being at the station, while 700 did not; the same pair is used for the
    // engineer.
    navigator->location_code = 744;
    check_jump_ready();
    EXPECT_EQ(said(), Texts_{"0 No"}) << "no research engineer";
    CrewMember* engineer = officer(7);
    engineer->location_code = 700;
    check_jump_ready();
    EXPECT_EQ(said(), Texts_{"0 TRANSIT_RE_OFFSTATION"});
    engineer->location_code = 744;
    // The limit lies between 74 and 75. At 74 the engineer's message ends the check; at 75 he
    // reports and the check goes on to the plotted point.
    engineer->ability = 74;
    check_jump_ready();
    EXPECT_EQ(said(), Texts_{"7 JXV98XRE"});
    engineer->ability = 75;
    check_jump_ready();
    EXPECT_EQ(said(), (Texts_{"7 JXV98YRE", "4 TRANSIT_HSD_NOT_SET"}));

    // A charted point without a space region of its own: the order is refused and nothing moves (no
    // fatal error, no jump under way); the point stays plotted.
    set_fatal_error_trap(true);
    // Plotting a name that no region carries. The trap turns a fatal error into an exception, so
    // it would fail this test instead of ending the run.
    std::snprintf(gamer->hsd_nav_point, sizeof gamer->hsd_nav_point, "%s", "Velan");
    // Not zero, so that a jump begun by mistake would show as lowered shields.
    carrier->shield_setting = 40;
    try {
        check_jump_ready();
    } catch (const FatalErrorTrapped& e) {
        ADD_FAILURE() << "fatal error: " << e.text;
    }
    set_fatal_error_trap(false);
    EXPECT_EQ(said(), (Texts_{"7 JXV98YRE", "4 TRANSIT_HSD_NO_REGION"}));
    EXPECT_EQ(carrier->region, &region(0));
    EXPECT_STREQ(gamer->hsd_nav_point, "Velan");
    EXPECT_EQ(carrier->shield_setting, 40);

    // With a plotted point the ship jumps to its planet region, the point is cleared, shields drop.
    region(1).name = "BetaZ";
    // The point is "Beta" and its planet region is named "BetaZ": the region is found by the
    // point's name with a Z added.
    std::snprintf(gamer->hsd_nav_point, sizeof gamer->hsd_nav_point, "%s", "Beta");
    carrier->shield_setting = 40;
    check_jump_ready();
    const Texts_ texts = said();
    // Calling back() on an empty vector is undefined, so the test has to stop here if nobody
    // spoke.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "4 JXV82PNO");
    EXPECT_EQ(carrier->region, &region(1));
    EXPECT_EQ(gamer->hsd_nav_point[0], '\0');
    EXPECT_EQ(carrier->shield_setting, 0);

    // Not the capital ship.
    player_object = &fleet(1);
    // The drive is still in stock and the crew at their posts, yet a fighter gets the same answer
    // as a ship without the drive.
    check_jump_ready();
    EXPECT_EQ(said(), Texts_{"0 TRANSIT_MISSING_HSD"});
}

TEST_F(PlayerControl, FriendlyBasesByCasteGroupRaceAndPlanetRegion)
{
    message_body_merge("INFO_R_TER Terran\nINFO_R_EMP Empire\nINFO_R_CRE Crell\nINFO_U_MIL Military\n"
                       "INFO_U_EXP Explorer\nINFO_U_RAI Raider\nINFO_U_EAR Earthcom\nINFO_U_INS Insurgent\n");
    // The names come from the message texts, so these two calls must follow the merge above.
    load_race_names();
    load_affiliation_names();
    auto line = [](const char* region, const char* dock, const char* race, const char* caste) {
        char text[80];
        // Writes fixed-width columns of 16, 16, 10 and 12 characters. With the line break and the
        // end mark that makes 56 of the 80 bytes, provided that no field is longer than its
        // column.
        std::snprintf(text, sizeof text, "%-16s%-16s%-10s%-12s\n", region, dock, race, caste);
        return std::string(text);
    };
    bases_free();
    bases_parse(line("AlphaZ", "DockA", "EMPIRE", "EXPLORER") + line("BetaZ", "DockB", "CRELL", "EXPLORER") +
                line("GammaZ", "DockC", "MIXED", "RAIDER") + line("Delta", "DockD", "MIXED", "EXPLORER") +
                line("EpsilonZ", "DockE", "MIXED", "EARTHCOM") + line("ZetaZ", "DockF", "NOBODY", "MILITARY") +
                line("EtaZ", "DockG", "CRELL", "INSURGENT") + line("ThetaZ", "DockH", "CRELL", "RAIDER"));
    // For the explorer of this race, DockA matches by race and DockE is open to mixed races. DockB
    // drops out as CRELL, and DockD because its region "Delta" lacks the ending Z of a planet
    // region.
    gamer->race = 1;
    struct Case {
        int caste;
        std::vector<std::string> docks;
    } const cases[] = {
        {1, {"DockA", "DockE", "DockF"}}, // explorer: groups 1, 3 and 4; an unknown race leaves the caste rule
        {0, {"DockF"}},                   // military: group 3 only of its own caste name
        {6, {"DockC", "DockH"}},          // raider: group 2, of any race
    };
    for (const Case& c : cases) {
        gamer->caste = static_cast<std::int16_t>(c.caste);
        std::vector<std::string> docks, names;
        collect_friendly_bases(docks, names);
        EXPECT_EQ(docks, c.docks) << c.caste;
    }
    EXPECT_EQ(caste_group_of_name("EARTHCOM"), 4);
    EXPECT_EQ(caste_group_of_name("NO SUCH CASTE"), -1);

    // No base takes the commander: nothing changes and no screen opens.
    gamer->caste = 12;
    // Starts from 0 so that a screen opened by the relocation would show.
    active_screen = 0;
    relocate_to_random_base();
    EXPECT_EQ(active_screen, 0);
    EXPECT_EQ(carrier->region, &region(0));
    bases_free();
    message_tree_free();
    // Loaded again once the message tree is gone, so the names merged for this test do not stay in
    // the tables.
    load_race_names();
    load_affiliation_names();
}

TEST_F(PlayerControl, AnOrderLaunchesABayFighterWithAPilotAndSkipsOneWithout)
{
    Seat(9, 745, 0, 50, 50); // the pilot of FC-1; FC-2 has none
    gamer->fighters[0].state = CRAFT_DEPLOYED;
    gamer->fighters[1].state = CRAFT_DEPLOYED;
    // Indexed by fleet slot: entry 1 belongs to fleet(1), whose bay is fighters[0].
    craft_pilot_counts[1] = 1; // as the frame's count of the pilots aboard finds them
    ShipRecord* manned = &fleet(1);
    ShipRecord* empty = &fleet(2);
    order_select_principal(manned, 1);
    order_select_add(empty);
    order_code = 21; // halt
    // This call does the work: it launches the selected craft that are still aboard and orders
    // them. The code must be set beforehand, and the result is null even though one craft obeyed,
    // so the records are checked instead.
    EXPECT_EQ(order_selected_objects(), nullptr);
    EXPECT_EQ(manned->region, &region(0));
    EXPECT_EQ(manned->slot_state, SLOT_IN_USE);
    EXPECT_EQ(manned->action, ACTION_HALT) << "launched, then ordered";
    // Its bay state equals that of the first fighter; what differs is its pilot count of 0.
    EXPECT_EQ(empty->region, nullptr);
    EXPECT_EQ(empty->slot_state, SLOT_FREE);
    EXPECT_NE(empty->action, ACTION_HALT);
    // The selection and the pilot counts are globals and would otherwise carry over into later
    // tests.
    order_request_reset();
    std::fill(std::begin(craft_pilot_counts), std::end(craft_pilot_counts), 0);
}

} // namespace
