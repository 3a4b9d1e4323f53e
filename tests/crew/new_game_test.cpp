// The new career's record: the date, the crew its class carries and where they stand, stores, power,
// weapons and craft; the record replaced for a restart; people taken aboard.
#include "crew/crew_fixture.h"

#include "core/frame_state.h"
#include "core/game_calendar.h"

#include <filesystem>
#include <fstream>
#include <typeinfo>

namespace {

using NewGame = CrewRecordTest;

TEST(GameDate, MinutesFromTheStartOfTheCalendarPrintBack)
{
    EXPECT_EQ(game_date_minutes(4, 4, 3030, 21, 0), 15914700);
    EXPECT_EQ(game_date_minutes(1, 1, 3000, 0, 0), 0);
    EXPECT_EQ(game_date_minutes(31, 12, 2999, 23, 59), -1);
    const struct {
        int day, month, year, hour, minute;
        const char* text;
    } dates[] = {
        {4, 4, 3030, 21, 0, "04/04/3030 21:00"},
        {29, 2, 3030, 12, 30, "02/29/3030 12:30"}, // a leap year of the calendar
        {1, 3, 3031, 0, 1, "03/01/3031 00:01"},
        {31, 12, 3099, 23, 59, "12/31/3099 23:59"},
    };
    for (const auto& d : dates)
        EXPECT_STREQ(minutes_to_date_time_text(game_date_minutes(d.day, d.month, d.year, d.hour, d.minute)), d.text)
            << d.text;
}

TEST_F(NewGame, AShipFreshOutOfTheYard)
{
    gamer->demerits = 7;
    gamer->checklist_add(999, 0, 0);
    start("TESTER.3D", 3);
    EXPECT_EQ(gamer->clock, 15914700);
    EXPECT_EQ(gamer->minutes_to_midnight, 180);
    EXPECT_EQ(gamer->profile_slot, 3);
    EXPECT_EQ(gamer->demerits, 0);
    EXPECT_EQ(gamer->ship_state, 6);
    EXPECT_TRUE(new_game_set_up);
    EXPECT_EQ(computer_screen, 11);
    EXPECT_EQ(computer_resume_screen, 2);
    EXPECT_STREQ(gamer->scenario_file, "cmdr_R0000");
    std::vector<int> checklist;
    for (const ChecklistEntry* e : *gamer->checklist) checklist.push_back(e->a);
    EXPECT_EQ(checklist, (std::vector<int>{164, 183, 200, 273, 310, 355, 444, 482}));

    // Power: each consumer its most, the solar reactor and the engine half, the cloning module none.
    EXPECT_EQ(std::vector<int>(gamer->power, gamer->power + 6), (std::vector<int>{20, 60, 40, 15, 0, 0}));
    EXPECT_EQ(gamer->reactor_output, 100);
    EXPECT_EQ(gamer->solar_output, 0);
    EXPECT_EQ(gamer->systems[14].power_link, &gamer->power[1]);

    // Weapons by fives, the excluded item's slots empty; probes and mines loaded.
    constexpr int by_fives[4] = {269, EMPTY_ITEM, 275, 272};
    for (int k = 0; k < 20; ++k) EXPECT_EQ(gamer->weapon_slot_item[k], by_fives[k / 5]) << k;
    EXPECT_EQ(std::vector<int>(gamer->probe_item, gamer->probe_item + 10),
              (std::vector<int>{196, 196, 197, 197, 198, 198, 9999, 9999, 9999, 9999}));
    EXPECT_EQ(gamer->probe_state[5], 6);
    EXPECT_EQ(gamer->probe_state[6], 9);
    EXPECT_EQ(gamer->mine_bay[4], 287);
    EXPECT_EQ(gamer->mine_bay[5], 288);
    // Craft: fighter 0 and other craft 0 take the class's loadout; shuttles carry their drones.
    EXPECT_EQ(gamer->fighters[0].stores[4], 87);
    EXPECT_EQ(gamer->other_craft[0].gun_ammo[0], 83);
    EXPECT_EQ(gamer->fighters[2].mission, 1);
    EXPECT_EQ(gamer->bay_fighter[9], 9);
    EXPECT_EQ(gamer->shuttles[3].carried_drone, 3);
    EXPECT_EQ(gamer->shuttles[0].carried_oc, 99);
    ASSERT_EQ(gamer->locations->count(), SHIP_LOCATION_COUNT);
}

TEST_F(NewGame, EveryonePlacedOnStationOrOffDuty)
{
    start("TESTER.3D");
    struct Place {
        int index;
        const char* cls;
        int room;
        int code;
    };
    const Place places[] = {
        {0, "AlterEgo", 3, 744},          {1, "ChiefEngineer", 30, 744},    {5, "CombatOfficer", 6, 744},
        {6, "MedicalOfficer", 17, 744},   {7, "ResearchEngineer", 18, 744}, {9, "PilotScorpion", 59, 745},
        {10, "PilotNightwing", 59, 761}, {11, "PilotHellraiser", 60, 746}, {16, "PilotStarfire", 62, 764},
        {17, "SystemEngineer", 11, 744},  {26, "SystemEngineer", 11, 744},  {27, "SystemEngineer", 11, 0x7fff},
        {36, "SystemEngineer", 11, 0x7fff}, {37, "FlightEngineer", 11, 744}, {56, "FlightEngineer", 11, 0x7fff},
        {57, "Medic", 9, 744},            {76, "Medic", 9, 0x7fff},          {77, "InfantryMarine", 10, 744},
        {87, "EliteForceMarine", 10, 0x7fff}, {97, "SpaceForceMarine", 10, 0x7fff},
        {115, "AssaultForceMarine", 10, 0x7fff},
        // The counts ask for 40 marines; the last post stays vacant.
        {116, "VacantMarine", -1, 0x7fff},
    };
    for (const Place& p : places) {
        CrewMember* member = person(p.index);
        ASSERT_NE(member, nullptr) << p.index;
        EXPECT_NE(std::string(typeid(*member).name()).find(p.cls), std::string::npos) << p.index;
        EXPECT_EQ(member->room_id, p.room) << p.index;
        EXPECT_EQ(member->location(), p.code) << p.index;
        EXPECT_EQ(member->roster_index(), p.index) << p.index;
    }
    // The ten extra engineers are set down on the planet, off duty.
    for (int post = 20; post < 30; ++post) {
        EXPECT_EQ(gamer->system_engineers[post]->room_id, LOCATION_PLANET) << post;
        EXPECT_EQ(gamer->system_engineers[post]->location(), LOCATION_OFF_DUTY) << post;
        EXPECT_EQ(gamer->system_engineers[post]->roster_index(), post - 3) << post;
    }
    // Guests, prisoners and intruders: every post vacant.
    for (int index : {117, 121, 122, 156, 157, 196, 197, 236})
        EXPECT_EQ(person(index)->flags() & CREW_VACANT, index >= 157 && index <= 196 && index > 161 ? 0 : CREW_VACANT)
            << index;
    EXPECT_STREQ(person(117)->crew_member_name(), "- - -");
    // On duty the crew heads for its stations.
    EXPECT_EQ(person(17)->target_room_id, 30);
    EXPECT_EQ(person(77)->target_room_id, 6);
}

TEST_F(NewGame, AnUnarmedTransportWithTwoSystemsEngineers)
{
    start("MULE.3D");
    for (int k = 0; k < 20; ++k) EXPECT_EQ(gamer->weapon_slot_item[k], EMPTY_ITEM) << k;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(gamer->mine_bay[k], EMPTY_ITEM) << k;
    EXPECT_EQ(gamer->probe_item[0], 196);
    EXPECT_EQ(gamer->probe_item[5], 198);
    for (int l = 0; l < 30; ++l) {
        const bool engineer = l < 2 || l >= 20;
        EXPECT_EQ(dynamic_cast<VacantSystemEngineer*>(gamer->system_engineers[l].get()) == nullptr, engineer) << l;
    }
    EXPECT_EQ(person(17)->room_id, 11);
    EXPECT_EQ(person(19)->room_id, -1);
    // Officers the class lacks are empty posts; the commander's own person is always there.
    EXPECT_TRUE(person(0)->is_present());
    EXPECT_TRUE(person(1)->is_present());
    EXPECT_FALSE(person(2)->is_present());
    EXPECT_NE(dynamic_cast<EmptyOfficer*>(person(2)), nullptr);
}

TEST_F(NewGame, TheScenarioFileFollowsTheCareer)
{
    const struct {
        int career;
        const char* file;
    } cases[] = {{0, "cmdr_R0000"}, {1, "psp_R0000"}, {2, "efp_R0000"}, {3, "mrn_R0000"},
                 {8, "mrn_R0000"},  {9, "sfm_R0000"}, {12, "_R0000"},    {-1, "_R0000"}};
    for (const auto& c : cases) {
        gamer->career = static_cast<std::int16_t>(c.career);
        start("TESTER.3D");
        EXPECT_STREQ(gamer->scenario_file, c.file) << c.career;
    }
}

TEST_F(NewGame, WithoutAShipClassEveryStepOfTheClassIsSkipped)
{
    start("NOSUCH.3D");
    EXPECT_EQ(gamer->clock, 15914700);
    EXPECT_TRUE(person(0)->is_present());
    EXPECT_EQ(person(0)->room_id, 3);
    for (int index = 1; index < 117; ++index) EXPECT_FALSE(person(index)->is_present()) << index;
    EXPECT_EQ(gamer->weapon_slot_item[7], 277);
    EXPECT_EQ(gamer->power[3], 0);
    // A second new game replaces everyone and empties the lists again.
    gamer->queue_crew_report(5, 12);
    start("TESTER.3D");
    EXPECT_EQ(gamer->crew_reports->count(), 0);
    EXPECT_EQ(gamer->checklist->count(), 8);
    EXPECT_TRUE(person(1)->is_present());
    EXPECT_EQ(room(30)->people_count(), 1);
}

// --- Replacing the record ---

TEST_F(NewGame, InstantActionRestartForgetsTheCommanderAndItsFiles)
{
    start("TESTER.3D");
    set_text(gamer->name, "Ada Quill");
    set_text(gamer->asset_name, "Resolute");
    set_text(gamer->scenario_file, "IA_DEMO");
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    gamer->sex = 1;
    gamer->career = 2;
    std::filesystem::create_directories(dir_.path() / "save");
    for (const char* file : {"save/player.log", "save/player.sav", "save/keep.txt"}) dir_.write(file, "x");
    default_gamer();
    EXPECT_STREQ(gamer->name, "Commander Vance");
    EXPECT_STREQ(gamer->asset_name, "");
    EXPECT_EQ(gamer->assignment, GAME_MODE_INSTANT_ACTION);
    EXPECT_EQ(gamer->profile_slot, 33);
    EXPECT_EQ(gamer->career, 2);
    EXPECT_EQ(gamer->sex, 1);
    EXPECT_STREQ(gamer->scenario_file, "IA_DEMO");
    EXPECT_EQ(gamer->instant_action_kind, 1);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "save/player.log"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "save/player.sav"));
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "save/keep.txt"));
    // A carrier: the capital ship is the player's craft.
    EXPECT_EQ(gamer->has_carrier, 1);
    EXPECT_EQ(gamer->player_craft_class, 0);
    EXPECT_EQ(person(1)->room_id, 30);
}

TEST_F(NewGame, ARestartKeepsTheCommanderAndTheShip)
{
    set_text(gamer->name, "Ada Quill");
    set_text(gamer->asset_name, "Resolute");
    set_text(gamer->asset_model, "TESTER.3D");
    set_text(gamer->portrait, "face.tga");
    gamer->assignment = GAME_MODE_CAMPAIGN;
    gamer->profile_slot = 4;
    gamer->rank = 3;
    gamer->experience = 500;
    std::filesystem::create_directories(dir_.path() / "save");
    dir_.write("save/player.log", "x");
    default_gamer();
    EXPECT_STREQ(gamer->name, "Ada Quill");
    EXPECT_STREQ(gamer->asset_name, "Resolute");
    EXPECT_STREQ(gamer->portrait, "face.tga");
    EXPECT_EQ(gamer->assignment, GAME_MODE_CAMPAIGN);
    EXPECT_EQ(gamer->profile_slot, 4);
    EXPECT_EQ(gamer->rank, 3);
    EXPECT_EQ(gamer->experience, 0);
    EXPECT_EQ(gamer->clock, 15914700);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "save/player.log"));
}

TEST_F(NewGame, AFighterOrAShuttleIsTheCommandersCraft)
{
    set_text(gamer->asset_model, "F.3D");
    set_text(gamer->asset_class, "FLY");
    default_gamer();
    EXPECT_EQ(gamer->player_craft_class, 1);
    EXPECT_EQ(gamer->has_carrier, 0);
    EXPECT_EQ(person(0)->room_id, 59);
    EXPECT_EQ(person(0)->location(), 745);
    for (int index : {9, 10}) {
        EXPECT_EQ(person(index)->room_id, 9) << index;
        EXPECT_EQ(person(index)->location(), LOCATION_OFF_DUTY) << index;
    }
    EXPECT_EQ(room(3)->people_count(), 0);
    // The launch that follows is launch control's, tested with it.

    set_text(gamer->asset_model, "S.3D");
    default_gamer();
    EXPECT_EQ(gamer->player_craft_class, 2);
    EXPECT_EQ(person(0)->room_id, 75);
    EXPECT_EQ(person(0)->location(), 842);

    // Another craft, or no class at all ("none").
    set_text(gamer->asset_model, "NOSUCH.3D");
    default_gamer();
    EXPECT_EQ(gamer->player_craft_class, 3);
    set_text(gamer->asset_class, "NONE");
    default_gamer();
    EXPECT_EQ(gamer->player_craft_class, 4);
}

// --- People taken aboard ---

TEST_F(NewGame, PeopleTakenAboardFillTheFirstFreePost)
{
    start("TESTER.3D");
    // A guest is named and heads for the guest quarters off duty.
    EXPECT_EQ(gamer->take_aboard_guests("Ayla Renn", 8), 117);
    EXPECT_STREQ(person(117)->crew_member_name(), "Ayla Renn");
    EXPECT_EQ(person(117)->room_id, 8);
    EXPECT_EQ(person(117)->target_room_id, 12);
    EXPECT_EQ(person(117)->location(), LOCATION_OFF_DUTY);
    // A prisoner heads for the hold; an intruder is at large at once.
    EXPECT_EQ(gamer->take_aboard_prisoners(30), 157);
    EXPECT_EQ(person(157)->target_room_id, 19);
    EXPECT_EQ(gamer->take_aboard_intruders(30), 197);
    EXPECT_EQ(person(197)->location(), LOCATION_ESCAPED);
    EXPECT_NE(room(30)->flags() & ROOM_HOSTILE, 0);
    // A place off the ship: set down on the planet.
    EXPECT_EQ(gamer->take_aboard_prisoners(1234), 158);
    EXPECT_EQ(person(158)->room_id, LOCATION_PLANET);
    EXPECT_EQ(person(158)->location(), LOCATION_SET_DOWN);
    EXPECT_EQ(person(158)->deploy_nav_code(), 1234);

    // Every intruder post taken: then a dead one, then nobody; a vacant post goes before a dead one.
    for (int i = 1; i < 40; ++i) EXPECT_EQ(gamer->take_aboard_intruders(1001), 197 + i);
    EXPECT_EQ(gamer->take_aboard_intruders(1001), ROSTER_NOBODY);
    person(205)->kill();
    person(210)->make_vacant();
    EXPECT_EQ(gamer->take_aboard_intruders(1001), 210);
    EXPECT_EQ(gamer->take_aboard_intruders(1001), 205);
    EXPECT_EQ(gamer->take_aboard_intruders(1001), ROSTER_NOBODY);
    // Without people at the posts nobody comes aboard.
    default_gamer();
    gamer->intruders[0].reset();
    EXPECT_EQ(gamer->take_aboard_intruders(30), 198);
}

} // namespace
