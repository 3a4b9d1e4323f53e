// The scripts' actions on cargo, the commander and his career, the visitors and the world's settings.
#include "support/test_planet.h"
#include "commander_world_fixture.h"

#include "crew/record_image.h"
#include "data/gear_defs.h"
#include "data/language_texts.h"
#include "flight/cargo_transfer.h"
#include "support/said_messages.h"
#include "world/events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Two careers' personal loadouts: variant k of the marines' carries k + 1 medical packs.
const char test_gear[] = R"(
GEAR {
  CAREER { COMMANDER }
  PROFILE { STANDARD { ITEM { medpak, 1.0, 7, 0, ITM_MEDPAK } } }
}
GEAR {
  CAREER { Mobile Infantry Marine }
  PROFILE { STANDARD { ITEM { medpak, 1.0, 1, 0, ITM_MEDPAK } } AMMO { ITEM { rations, 1.0, 5, 0, ITM_NUTRIPAK } } }
  PROFILE { STANDARD { ITEM { medpak, 1.0, 2, 0, ITM_MEDPAK } } }
  PROFILE { ARMOR { ITEM { medpak, 1.0, 3, 0, ITM_MEDPAK } } }
}
)";

class CommanderActions : public CommanderWorldTest {
  protected:
    void SetUp() override
    {
        CommanderWorldTest::SetUp();
        fpgear_parse(test_gear);
    }
    void TearDown() override
    {
        gear_free();
        CommanderWorldTest::TearDown();
    }
    // A scripted person of region 0 who stands for no crew member: its unpacked counts are its hold.
    DynamicObject* holder(int id)
    {
        DynamicObject* o = new_object(person_);
        o->script_id = static_cast<std::int16_t>(id);
        region_add_object(&region(0), o, nullptr);
        o->cargo_unpacked = new std::int16_t[COMMODITY_COUNT]();
        return o;
    }

    // The commander's own person, whose kit the scripts set.
    CrewMember& commander_person()
    {
        if (!gamer->officers[0]) gamer->officers[0] = std::make_unique<AlterEgo>();
        return *gamer->officers[0];
    }

    // A mark on the commander record that a new record does not carry: a replaced record may take the
    // freed one's address, so the address tells nothing.
    static void mark_record() { gamer->demerits = 77; }
    static bool same_record() { return gamer->demerits == 77; }

    // The crew messages queued, as "TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> message_texts() const
    {
        std::vector<std::string> out;
        for (const SaidMessage& m : said.all()) out.push_back(m.line());
        return out;
    }

    SaidMessages said;
};

TEST_F(CommanderActions, CargoMovesBetweenHolds)
{
    DynamicObject* a = holder(2049);
    DynamicObject* b = holder(2050);
    a->cargo_unpacked[10] = 5;
    ASSERT_TRUE(act(a, "add_store 4096 7 10 3 20 9 462 9 -1"));
    EXPECT_EQ(a->cargo_unpacked[10], 12);
    EXPECT_EQ(a->cargo_unpacked[20], 3);
    // Taking more than is held leaves 0, and the receiver of a move gets the full amount.
    act(a, "move_store 4096 2050 30 10");
    EXPECT_EQ(a->cargo_unpacked[10], 0);
    EXPECT_EQ(b->cargo_unpacked[10], 30);
    act(b, "del_store 4096 50 10 1 461");
    EXPECT_EQ(b->cargo_unpacked[10], 0);
    EXPECT_EQ(b->cargo_unpacked[461], 0);
    // Counts stay within their 16 bits.
    act(b, "add_store 4096 30000 5 30000 5");
    EXPECT_EQ(b->cargo_unpacked[5], 32767);

    act(a, "move_all_store 4096 2050");
    EXPECT_EQ(b->cargo_unpacked[20], 3);
    EXPECT_EQ(a->cargo_unpacked[20], 0);
    act(a, "jettison_store 2050");
    EXPECT_TRUE(std::all_of(b->cargo_unpacked, b->cargo_unpacked + COMMODITY_COUNT, [](int n) { return n == 0; }));
    // An object that is not found: nothing moves.
    b->cargo_unpacked[1] = 4;
    act(a, "move_store 4096 2999 2 1");
    EXPECT_EQ(b->cargo_unpacked[1], 4);

    // The commander's own kit: each count set, unknown commodities passed over.
    CrewMember& person = commander_person();
    person.kit[296] = 1;
    act(a, "set_item 4 296 2 7 9 -3");
    EXPECT_EQ(person.kit[296], 4);
    EXPECT_EQ(person.kit[7], 2);
}

TEST_F(CommanderActions, CommanderRecordValues)
{
    DynamicObject* o = add_object(0, 2049);
    gamer->race = 1;
    gamer->caste = 2;
    gamer->experience = 1000;
    act(o, "ep_add 500");
    act(o, "ep_dec 200");
    EXPECT_EQ(gamer->experience, 1300);
    // Amounts that would overflow the field hold it at its ends.
    act(o, "ep_add 2147483647");
    EXPECT_EQ(gamer->experience, 2147483647);
    act(o, "ep_dec -2147483648");
    EXPECT_EQ(gamer->experience, 2147483647);
    gamer->experience = 100;
    act(o, "ep_dec 2147483647");
    EXPECT_EQ(gamer->experience, 100 - 2147483647);

    // Violations are demerits; their reduction by the lowest int32 stays in range.
    gamer->experience = 1000;
    act(o, "violation_add 3");
    EXPECT_EQ(gamer->demerits, 3);
    EXPECT_EQ(gamer->experience, 700);
    act(o, "violation_dec -2147483648");
    EXPECT_EQ(gamer->demerits, 32767);
    act(o, "violation_dec 2147483647");
    EXPECT_EQ(gamer->demerits, 0);

    struct Case {
        int status, flag, after;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{0, 7, 1}, Case{1, 0, 0}, Case{0, 0, 0}, Case{1, 1, 1}, Case{4, 1, 4},
                          Case{4, 0, 4}, Case{5, 0, 5}}) {
        gamer->status = static_cast<std::int16_t>(c.status);
        act(o, "courtmartial " + std::to_string(c.flag));
        EXPECT_EQ(gamer->status, c.after) << c.status << " flag " << c.flag;
    }

    act(o, "set_rank 3");
    EXPECT_EQ(gamer->rank, 3);
    act(o, "set_playername 1");
    act(o, "set_assetname 2");
    EXPECT_STREQ(gamer->name, "Alpha");
    EXPECT_STREQ(gamer->asset_name, "Bravo");
    act(o, "fleetcmd 2");
    EXPECT_EQ(fleet_command_override, 1);
    act(o, "fleetcmd 0");
    EXPECT_EQ(fleet_command_override, 0);
    fleet_records[1].fleet_slot = 1;
    act(o, "set_fc_loadout 4");
    EXPECT_EQ(gamer->fighters[0].mission, 4);
    EXPECT_EQ(fleet_records[1].n_missiles, 10); // the first fighter's list rebuilt from its slots
    delete[] fleet_records[1].missiles;
    fleet_records[1].missiles = nullptr;
    fleet_records[1].n_missiles = 0;
    fleet_records[1].fleet_slot = -1;
}

TEST_F(CommanderActions, Medals)
{
    DynamicObject* o = add_object(0, 2049);
    struct Case {
        int status, career, kind, count;
        int change;
    };
    const Case cases[] = {
        {0, 0, 6, 2, 2}, {0, 0, 0, 1, 1}, {0, 0, 2, 1, 1}, {0, 3, 0, 1, 0}, {0, 3, 2, 1, 0},
        {0, 3, 7, 1, 1}, {1, 0, 6, 1, 0}, {5, 0, 6, 1, 0}, {2, 0, 6, 1, 1},
    };
    for (const Case& c : cases) {
        std::memset(gamer->award_counts, 0, sizeof gamer->award_counts);
        gamer->status = static_cast<std::int16_t>(c.status);
        gamer->career = static_cast<std::int16_t>(c.career);
        logged_calls().clear();
        said.clear();
        act(o, "add_medal " + std::to_string(c.kind) + " " + std::to_string(c.count));
        EXPECT_EQ(gamer->award_counts[c.kind], c.change) << c.kind << " status " << c.status;
        EXPECT_EQ(said.all().size(), c.change ? 1u : 0u);
    }
    // A kind beyond the eight medals does nothing.
    logged_calls().clear();
    said.clear();
    gamer->status = 0;
    act(o, "add_medal 8 1");
    EXPECT_TRUE(said.all().empty());

    // The award text names the medal; a text from the language file is never a format.
    logged_calls().clear();
    said.clear();
    act(o, "add_medal 6 1");
    EXPECT_EQ(message_texts(), std::vector<std::string>{"SCRIPT_AWARD - 1000 15 0"});
    message_body_merge("SCRIPT_AWARD \"100%% sure: the %s %d%n\"\n");
    logged_calls().clear();
    said.clear();
    act(o, "add_medal 5 1");
    EXPECT_EQ(message_texts(), std::vector<std::string>{"100% sure: the ORDER OF THE WRAITH %d%n - 1000 15 0"});
    message_tree_free();
}

TEST_F(CommanderActions, CareerAndPersonModel)
{
    DynamicObject* o = add_object(0, 2049);
    gamer->race = 10;
    set_text(gamer->asset_model, "KSTRIDER.3D");
    commander_person().kit[ITEM_NUTRIPAK] = 9;
    mark_record();
    act(o, "set_career 3 2");
    // A new record for the career, the commander and its choices kept.
    EXPECT_FALSE(same_record());
    EXPECT_EQ(gamer->clock, 15914700);
    EXPECT_EQ(gamer->career, 3);
    EXPECT_EQ(career_loadout_index, 2);
    EXPECT_STREQ(gamer->self_model, "marine_infantry.3d");
    EXPECT_STREQ(gamer->asset_model, "NONE");
    EXPECT_STREQ(gamer->asset_class, "NONE");
    EXPECT_EQ(gamer->player_craft_class, 4);
    // The marines' third loadout, found ignoring case; the kit is emptied first.
    EXPECT_EQ(commander_person().kit[ITEM_MEDPAK], 3);
    EXPECT_EQ(commander_person().kit[ITEM_NUTRIPAK], 0);

    // The new record does not keep the race: the portrait follows the race set again.
    gamer->race = 10;
    act(o, "set_career_f 0 -1");
    EXPECT_STREQ(gamer->self_model, "officer_fcmdr.3d");
    EXPECT_STREQ(gamer->portrait, "officer_fcmdr_gammulan.tga");
    EXPECT_EQ(gamer->sex, 1);
    EXPECT_EQ(commander_person().kit[ITEM_MEDPAK], 7); // the career's gear profile, no loadout
    gamer->race = 10;
    act(o, "set_career 0 0");
    EXPECT_STREQ(gamer->self_model, "officer_mcmdr.3d");
    EXPECT_STREQ(gamer->portrait, "officer_mcmdr_gammulan.tga");
    EXPECT_EQ(gamer->sex, 0);
    EXPECT_EQ(commander_person().kit[ITEM_MEDPAK], 7);

    // A career beyond the nine: only the career, the craft texts and the loadout index.
    logged_calls().clear();
    said.clear();
    mark_record();
    act(o, "set_career 12 4");
    EXPECT_TRUE(same_record());
    EXPECT_EQ(gamer->career, 12);
    EXPECT_EQ(career_loadout_index, 4);
    EXPECT_STREQ(gamer->self_model, "officer_mcmdr.3d");
    EXPECT_EQ(commander_person().kit[ITEM_MEDPAK], 7);
}

TEST_F(CommanderActions, RaceCasteAndCraft)
{
    DynamicObject* o = add_object(0, 2049);
    ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
    capital.caste = 0;
    fleet_records[20].race = 9;
    struct Case {
        int caste, index;
    };
    for (const Case& c : {Case{4, 0}, Case{7, 1}, Case{0, 2}, Case{3, 5}, Case{5, 6}, Case{9, 9}, Case{19, 19}}) {
        act(o, "set_caste " + std::to_string(c.caste));
        EXPECT_EQ(player_caste, c.caste);
        EXPECT_EQ(gamer->caste, c.index) << c.caste;
    }
    // Without a player's object the fleet keeps its race and caste.
    EXPECT_EQ(fleet_records[20].caste, 0);
    set_text(gamer->asset_name, "xcv-Nova");
    act(o, "set_race 5");
    EXPECT_EQ(player_race, 5);
    EXPECT_EQ(gamer->race, 5);
    EXPECT_EQ(fleet_records[20].race, 9);
    EXPECT_STREQ(gamer->asset_name, "QXV-Nova"); // the ship's name takes the prefix of the new race and caste

    player_object = &capital;
    act(o, "set_race 3");
    act(o, "set_caste 6");
    EXPECT_EQ(fleet_records[20].race, 3);
    EXPECT_EQ(fleet_records[20].caste, 6);
    for (ShipRecord& record : fleet_records) record.race = record.caste = 0;

    // The craft: the class (its number plus 1 in the record) gives the definition and its names.
    const int definition = add_definition(22, 0, 0, "RAPTOR.3D");
    const int class_number = static_cast<int>(class_table.classes.size()); // its index + 1
    gamer->career = 3;
    career_loadout_index = 1;
    logged_calls().clear();
    said.clear();
    mark_record();
    act(o, "set_craft " + std::to_string(class_number));
    EXPECT_FALSE(same_record());
    EXPECT_STREQ(gamer->asset_model, object_definitions.names[definition].model_file.c_str());
    EXPECT_STREQ(gamer->asset_class, "RAPTOR.3D");
    EXPECT_EQ(gamer->career, 3);
    EXPECT_EQ(commander_person().kit[ITEM_MEDPAK], 2);
    // A class number outside the table, or an abstract class without concrete subclasses: nothing.
    auto abstract = std::make_unique<ClassEntry>();
    class_table.classes.push_back(std::move(abstract));
    class_table.count = static_cast<int>(class_table.classes.size());
    logged_calls().clear();
    said.clear();
    mark_record();
    for (int number : {0, -4, class_table.count, class_table.count + 1}) act(o, "set_craft " + std::to_string(number));
    EXPECT_TRUE(same_record());
    EXPECT_STREQ(gamer->asset_class, "RAPTOR.3D");
}

TEST_F(CommanderActions, StartRegionAndPosition)
{
    DynamicObject* o = add_object(0, 2049);
    set_text(gamer->primary_launch_zone, "ZONE");
    set_text(gamer->primary_launch_scene, "SCENE");
    act(o, "set_region 1 1 2 10.5 20.25 1000 16384");
    EXPECT_STREQ(gamer->start_region, "Beta");
    EXPECT_STREQ(gamer->primary_launch_base, "Alpha");
    EXPECT_STREQ(gamer->dock_location, "Bravo");
    EXPECT_STREQ(gamer->primary_launch_zone, "");
    EXPECT_STREQ(gamer->primary_launch_scene, "");
    EXPECT_EQ(script_start_p, 10.5f);
    EXPECT_EQ(script_start_q, 20.25f);
    EXPECT_EQ(script_start_altitude, 1000);
    EXPECT_EQ(script_start_heading, 16384);
    // A region outside the galaxy changes nothing.
    act(o, "set_region 4 2 1 1 1 0 0");
    act(o, "set_region -1 2 1 1 1 0 0");
    EXPECT_STREQ(gamer->start_region, "Beta");
    EXPECT_EQ(script_start_p, 10.5f);
}

TEST_F(CommanderActions, SystemDamageIsCutToTheCondition)
{
    DynamicObject* o = add_object(0, 2049);
    gamer->systems[5].condition = 30;
    gamer->fighters[2].systems[15].condition = 100;
    gamer->shuttles[0].systems[3].condition = 0;
    gamer->other_craft[15].systems[13].condition = 50;
    // Every system of the commander's record, capital ship first: the line changes the one named only.
    std::vector<ShipSystem*> all;
    for (ShipSystem& s : gamer->systems) all.push_back(&s);
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
        for (ShipSystem& s : gamer->fighters[k].systems) all.push_back(&s);
        for (ShipSystem& s : gamer->shuttles[k].systems) all.push_back(&s);
        for (ShipSystem& s : gamer->other_craft[k].systems) all.push_back(&s);
    }
    const auto conditions = [&all] {
        std::vector<int> out;
        for (const ShipSystem* s : all) out.push_back(s->condition);
        return out;
    };
    struct Case {
        const char* line;
        ShipSystem* system; // null: no damage
        int after;
    };
    const Case cases[] = {
        {"damage_system 0 5 80", &gamer->systems[5], 0},  // cut to the 30 left
        {"damage_system 0 5 -20", &gamer->systems[5], 0}, // no repair
        {"damage_system 3 15 40", &gamer->fighters[2].systems[15], 60},
        {"damage_system 17 3 40", nullptr, 0}, // condition 0: nothing left to damage
        {"damage_system 48 13 90", &gamer->other_craft[15].systems[13], 0},
        {"damage_system 0 0 0", nullptr, 0},
        {"damage_system 0 65 10", nullptr, 0},
        {"damage_system 1 16 10", nullptr, 0},
        {"damage_system 17 12 10", nullptr, 0},
        {"damage_system 33 14 10", nullptr, 0},
        {"damage_system 49 0 10", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> wanted = conditions();
        if (c.system) wanted[std::find(all.begin(), all.end(), c.system) - all.begin()] = c.after;
        act(o, c.line);
        EXPECT_EQ(conditions(), wanted) << c.line;
    }
}

TEST_F(CommanderActions, VisitorActionsSkipTheNextStatementOnFailure)
{
    DynamicObject* inside = add_object(0, 2049);
    DynamicObject* outside = add_object(1, 2050);
    ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
    region_add_object(&region(0), &capital, nullptr);
    vacant_visitor_posts();
    guest_aboard(131, "ayla renn");
    gamer->experience = 0;

    // Outside the capital ship's region nobody comes aboard, and the statement after is skipped.
    run_lines(outside, "create_intruder 5 30\nep_add 1\nep_add 10");
    EXPECT_EQ(gamer->experience, 10);
    EXPECT_TRUE(visitors(VISITOR_INTRUDERS).empty());
    run_lines(inside, "create_intruder 5 30\nep_add 100");
    EXPECT_EQ(gamer->experience, 110);
    EXPECT_EQ(visitors(VISITOR_INTRUDERS), (std::vector<std::pair<int, int>>{{5, 197}}));

    run_lines(outside, "create_prisoner 6 19\nep_add 1000");
    run_lines(outside, "create_guest 7 12 2\nep_add 10000");
    EXPECT_EQ(gamer->experience, 11110);
    EXPECT_STREQ(gamer->crew_member(117)->crew_member_name(), "Bravo");
    // A guest whose name is aboard already: refused, skipped.
    run_lines(outside, "create_guest 8 12 3\nep_add 100000");
    EXPECT_EQ(gamer->experience, 11110);

    run_lines(outside, "clear_intruder 5\nep_add 1\nclear_intruder 5\nep_add 2\nep_add 4");
    run_lines(outside, "clear_prisoner 6\nep_add 8\nclear_guest 7\nep_add 16\nclear_guest 7\nep_add 32");
    EXPECT_EQ(gamer->experience, 11110 + 1 + 4 + 8 + 16);
    for (int list = 0; list < VISITOR_LIST_COUNT; ++list) EXPECT_TRUE(visitors(list).empty());
}

TEST_F(CommanderActions, WorldSettings)
{
    DynamicObject* o = add_object(0, 2049);
    o->pilot_name = new char[8]{"KVARRO"};
    o->display_name = new char[8]{"Patrol"};
    act(o, "alliance 3 4 17 0");
    EXPECT_EQ(race_relations[3][4], 17);
    EXPECT_EQ(contact_count, -1);
    // Races outside the 15 x 15 table change nothing.
    contact_count = 0;
    std::uint8_t before[RACE_COUNT][RACE_COUNT];
    std::memcpy(before, race_relations, sizeof before);
    for (const char* line : {"alliance 15 0 9 0", "alliance 0 15 9 0", "alliance -1 0 9 0", "alliance 0 -1 9 0"})
        act(o, line);
    EXPECT_EQ(contact_count, 0);
    EXPECT_EQ(std::memcmp(before, race_relations, sizeof before), 0);

    act(o, "autogen 0 -1");
    EXPECT_EQ(wing_generation_on, 0);
    act(o, "autogen 1 2");
    EXPECT_EQ(region(2).flags & 8, 0);
    act(o, "autogen 0 2");
    EXPECT_EQ(region(2).flags & 8, 8);
    act(o, "autogen 0 9");
    EXPECT_EQ(wing_generation_on, 0);

    for (const auto& [value, weather] : {std::pair{9, 2}, std::pair{6, 6}, std::pair{255, 3}}) {
        act(o, "Set_Weather " + std::to_string(value));
        EXPECT_EQ(weather_condition_index, weather) << value;
    }

    DynamicObject* other = add_object(0, 2050);
    other->pz = new std::int16_t[1]{7};
    other->pz_count = 1;
    other->pz_index = 1;
    act(o, "patrolz 2050 0 0 1 2 3");
    ASSERT_EQ(other->pz_count, 3);
    EXPECT_EQ(other->pz_index, 0);
    EXPECT_EQ(std::vector<int>(other->pz, other->pz + 3), (std::vector<int>{1, 2, 3}));
    act(o, "patrolz 2050 0 0");
    EXPECT_EQ(other->pz, nullptr);
    EXPECT_EQ(other->pz_count, 0);

    // Planets: only a planet region, by its lower-cased name.
    // The engine knows the planet "surface"; a lookup by any other name would land on "other".
    TerrainEngine engine;
    engine.planet_types.resize(1);
    std::strcpy(engine.planet_types[0].name, "DESTROYED");
    engine.planet_defs.resize(2);
    std::strcpy(engine.planet_defs[0].name, "other");
    std::strcpy(engine.planet_defs[1].name, "surface");
    terrain_engine = &engine;
    act(o, "destroy_planet 0");
    act(o, "destroy_planet 4");
    act(o, "destroy_planet -1");
    act(o, "destroy_planet 2");
    EXPECT_EQ(region(0).flags & 0x20, 0);
    EXPECT_EQ(region(2).flags & 0x20, 0x20);
    EXPECT_EQ(engine.planet_defs[0].destroyed, 0);
    EXPECT_EQ(engine.planet_defs[1].destroyed, 1);
    EXPECT_EQ(engine.planet_defs[1].type, &engine.planet_types[0]);
    terrain_engine = nullptr;
}

TEST_F(CommanderActions, MessagesTakeTheirSpeaker)
{
    DynamicObject* o = add_object(0, 2049);
    o->pilot_name = new char[10]{"PILOT.BMP"};
    o->display_name = new char[8]{"Patrol"};
    act(o, "say 0 1 4");
    std::strcpy(o->pilot_name, "NOONE.BMP"); // a portrait nobody has: the outside speaker
    act(o, "broadcast 0 2 0");
    act(o, "say -5 2 9");
    EXPECT_EQ(message_texts(), (std::vector<std::string>{"Alpha ALARM.WAV 1000 15 0", "Bravo MENU_SELECT.WAV 1000 15 0",
                                                          "Bravo MENU_SELECT.WAV 1000 15 0"}));
    std::vector<std::int64_t> speakers;
    for (const SaidMessage& m : said.all()) speakers.push_back(m.speaker);
    EXPECT_EQ(speakers, (std::vector<std::int64_t>{-20, -34, -5})); // "PILOT.BMP" is the scripts' pilot
    ASSERT_NE(external_speaker_name, nullptr);
    EXPECT_STREQ(external_speaker_name, "MUL/MIL Patrol"); // the object's name, with its race and caste
}

TEST_F(CommanderActions, SetSoundPlaysAndQueues)
{
    DynamicObject* o = add_object(0, 2049);
    event_clock_ms = 1000;
    auto queued = [] {
        int n = 0;
        for (Event* e = ms_events; e; e = e->next) ++n;
        return n;
    };
    act(o, "Set_Sound 4 1 500 200 0");
    EXPECT_EQ(calls("sound_play").size(), 1u);
    EXPECT_EQ(calls("sound_play")[0].text, "ALARM.WAV");
    EXPECT_EQ(queued(), 0);

    act(o, "Set_Sound 4 3 500 7 7");
    EXPECT_EQ(calls("sound_play").size(), 2u);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(ms_events->repeats, 2);
    EXPECT_EQ(ms_events->due, 1500);

    // The key of a queued event's level: that event is updated in place and nothing plays now.
    act(o, "Set_Sound 4 0 900 9 7");
    EXPECT_EQ(calls("sound_play").size(), 2u);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(ms_events->repeats, 0);
}

TEST_F(CommanderActions, TimeOfDayOnAPlanet)
{
    DynamicObject* o = add_object(0, 2049);
    ShipRecord& player = fleet(FLEET_ON_FOOT);
    region_add_object(&region(2), &player, nullptr);
    player_object = &player;
    // No planet data (a day length of 0): nothing.
    act(o, "Set_TOD 1200");
    EXPECT_EQ(planet_clock_offset, 0);
    // The region's planet, current, with a day of 2880 minutes whose clock stands at 10:00 local.
    RegionContent body;
    region(2).gate_entry = &body;
    TestPlanet planet("SURFACE", 4, 2880);
    planet.engine.day_clock = 1200;
    act(o, "Set_TOD 1000"); // 10:00 is the local time already
    EXPECT_EQ(planet_clock_offset, 0);
    act(o, "Set_TOD 1230"); // 150 minutes on, on a day twice as long
    EXPECT_EQ(planet_clock_offset, 300);
    act(o, "Set_TOD 900"); // back an hour: 1380 minutes forward
    EXPECT_EQ(planet_clock_offset, 2760);
    // Off the planet's map the local time cannot be told: nothing.
    planet_clock_offset = 0;
    player.position.y = 1e9;
    act(o, "Set_TOD 1230");
    EXPECT_EQ(planet_clock_offset, 0);
    // A player's object in space: nothing.
    player.position.y = 0;
    region_remove_object(&region(2), &player, 0);
    region_add_object(&region(0), &player, nullptr);
    act(o, "Set_TOD 1230");
    EXPECT_EQ(planet_clock_offset, 0);
    region(2).gate_entry = nullptr;
}

} // namespace
