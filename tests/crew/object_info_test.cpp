// The display texts of objects, races, castes, probes, orders and the date.
#include "crew/object_info.h"

#include "core/frame_state.h"
#include "crew/commander_fixture.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Indexes 100 to 105 stand for the six content slots of space_, so index 102 means slot 2. The
// four definitions added in SetUp must stay below 100, or the two kinds of index would overlap.
constexpr int FIRST_CONTENT_ID = 100;

// Builds on the commander fixture with four object definitions, a handful of texts and two
// regions. Much of what it fills is global (definitions, message tree, name tables, active
// regions), so TearDown has to undo it before the next test runs.
class ObjectTexts : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        objdefs_free();
        fighter_ = add_definition("RAPTOR.3D", "Raptor", 0x1000);
        probe_ = add_definition("PROBE.3D", "Probe MkII", 0);
        platform_ = add_definition("DJP.3D", "Jump Platform", 0);
        scanned_ = add_definition("BEACON.3D", "Beacon", 0x200);
        object_definitions.djp_definition = platform_;
        // Only some keys get a text here. A key left out is expected to show as itself, which is
        // how the tests below tell a missing text from a missing table entry: race 2 reads
        // INFO_R_EMP, race 15 reads three dashes.
        message_body_merge("INFO_R_TER Terran\nINFO_U_MIL Military\nINFO_U_INS Insurgent\nINFO_CE \"Chief Engineer\"\n"
                           "INFO_MARINE Marine\nINFO_LASER Laser\nINFO_DEBRIS_FIELD \"Debris Field\"\n"
                           "RESTART_SHIPNAME \"No Name\"\nINFO_PROBE Probe\nINFO_SPMR (MR)\nINFO_WI_STRIKE Strike\n");
        // The name tables take their texts from the message tree, so they are loaded after the
        // merge; loaded earlier they would hold the bare keys.
        load_race_names();
        load_affiliation_names();
        load_station_names();

        for (int i = 0; i < 6; ++i) {
            contents_[i].type = static_cast<std::int16_t>(content_types_[i]);
            contents_[i].name = first_names_[i];
            contents_[i].second_name = second_names_[i];
        }
        space_.first_content_id = FIRST_CONTENT_ID;
        space_.contents = contents_;
        space_.content_count = 6;
        planet_.planet_surface = 1;
        // Starts with no active region, so the planet search finds nothing until a test links
        // space_ in.
        active_regions = nullptr;
        // Slot 0 is the content that leads to planet_, which gives the surface lookup and the
        // reverse search one known pair.
        contents_[0].links = planet_link_;
        contents_[0].link_count = 1;
    }
    void TearDown() override
    {
        // The fleet records outlive the test, and a slot may still point at a probe that was a
        // local of the test body.
        for (ProbeSlot& slot : fleet_records[FLEET_CAPITAL_SHIP].probe_slots) probe_slot_reset(&slot);
        active_regions = nullptr;
        blink = 0;
        game_clock_minutes = 0;
        objdefs_free();
        message_tree_free();
        // Reloaded after the tree is freed, so that the tables do not keep this fixture's texts.
        load_race_names();
        load_affiliation_names();
        load_station_names();
        CommanderTest::TearDown();
    }

    // The table and the names are parallel arrays and must grow together. The index returned is
    // the new last one, and it is what an object's definition_index refers to.
    static int add_definition(const char* model, const char* name, int flags)
    {
        object_definitions.table.emplace_back();
        object_definitions.names.push_back({model, name, flags});
        object_definitions.count = static_cast<int>(object_definitions.table.size());
        return object_definitions.count - 1;
    }
    // The defaults, race 1 and caste 0, give the prefix TER/MIL that most name checks expect. The
    // object belongs to no fleet slot or probe slot until a test puts it in one.
    static DynamicObject craft(int definition, int race = 1, int caste = 0)
    {
        DynamicObject o;
        o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o.definition_index = static_cast<std::int16_t>(definition);
        o.race = static_cast<std::uint8_t>(race);
        o.caste = static_cast<std::uint8_t>(caste);
        return o;
    }
    // A static object of the space region standing for content slot i.
    WorldObject content_object(int slot)
    {
        WorldObject w;
        w.flags = OBJECT_WORLD;
        w.region = &space_;
        w.definition_index = static_cast<std::int16_t>(FIRST_CONTENT_ID + slot);
        return w;
    }

    int fighter_ = 0, probe_ = 0, platform_ = 0, scanned_ = 0;
    // One type for each way a content is treated: 1 is a base, 4 and 6 lead to planets, 10 and 12
    // show a fixed text instead of their name, and 8 is a plain one.
    const int content_types_[6] = {1, 4, 6, 10, 12, 8};
    const char* first_names_[6] = {"Verdant", "Gate North", "Wormhole", "Field", "Cloud", "Hazard"};
    const char* second_names_[6] = {"Verdant II", "To Kessel", "To Nowhere", "Field II", "Cloud II", "Hazard II"};
    RegionContent contents_[6];
    Region space_;
    Region planet_;
    Region* planet_link_[1] = {&planet_};
};

} // namespace

// One object is changed step by step, so each block relies on what the earlier ones left: the
// dashes in the slot cases come from the race set to 20 just before them.
TEST_F(ObjectTexts, NamesOfCraft)
{
    DynamicObject o = craft(fighter_);
    EXPECT_STREQ(object_name(&o), "TER/MIL Raptor");
    EXPECT_STREQ(object_name_plain(&o), "Raptor");
    o.race = 20; // outside the tables
    // Caste 7 is inside its own table, so a race out of range blanks only its half of the prefix.
    o.caste = 7;
    EXPECT_STREQ(object_name(&o), "---/INS Raptor");

    // Fleet craft go by their slot names; the sixteenth of a kind is named like any other.
    struct Case {
        int slot;
        const char* name;
    };
    // Each kind counts from one again: slot 17 is SC-1 (17 - 16) and slot 47 is OC-15 (47 - 32).
    // Slots 16, 32 and 48 are the sixteenth of their kinds and fall back to the prefixed name.
    const Case slots[] = {{3, "FC-3"},           {15, "FC-15"}, {16, "---/INS Raptor"},
                          {17, "SC-1"},          {31, "SC-15"}, {32, "---/INS Raptor"},
                          {33, "OC-1"},          {47, "OC-15"}, {48, "---/INS Raptor"},
                          {66, "---/INS Raptor"}};
    for (const Case& c : slots) {
        o.fleet_slot = static_cast<std::int16_t>(c.slot);
        EXPECT_STREQ(object_name(&o), c.name) << c.slot;
    }
    // Slot 0 goes by the commander's asset_name; until one is set, the RESTART_SHIPNAME text
    // stands in.
    o.fleet_slot = 0;
    EXPECT_STREQ(object_name(&o), "No Name");
    set_text(gamer->asset_name, "Resolute");
    EXPECT_STREQ(object_name(&o), "Resolute");
    EXPECT_STREQ(craft_slot_name(&o), "Resolute");
    // Minus one means no fleet slot. The slot name is then null rather than an empty text, and the
    // checks below get past the slot names.
    o.fleet_slot = -1;
    EXPECT_EQ(craft_slot_name(&o), nullptr);

    // An identification under way shows as a percentage, nothing else.
    o.progress_ms = 4194304;
    EXPECT_STREQ(object_name(&o), "50%");
    // Complete again; otherwise the percentage would replace every name checked below.
    o.progress_ms = 0x7fffffff;

    // Its own name; a person its roster name without the prefix; a jump platform the variant letter.
    char own[] = "Red Leader";
    o.race = 1;
    o.caste = 0;
    o.display_name = own;
    EXPECT_STREQ(object_name(&o), "TER/MIL Red Leader");
    o.display_name = nullptr;
    o.crew_index = 80;
    EXPECT_STREQ(object_name(&o), "Marine #4");
    o.crew_index = -1;
    DynamicObject platform = craft(platform_);
    ClassEntry variant;
    // The letter shown is the fourth character of the class name, so DJPB gives B. With a shorter
    // name, or no class entry at all, the space before the letter still remains.
    variant.name = "DJPB";
    platform.class_entry = &variant;
    EXPECT_STREQ(object_name(&platform), "TER/MIL Jump Platform B");
    variant.name = "DJP"; // no fourth letter: none is shown
    EXPECT_STREQ(object_name(&platform), "TER/MIL Jump Platform ");
    platform.class_entry = nullptr;
    EXPECT_STREQ(object_name_plain(&platform), "Jump Platform ");

    // A probe out of probe slot 2 carries its range and its slot number.
    DynamicObject probe = craft(probe_);
    fleet_records[FLEET_CAPITAL_SHIP].probe_slots[2].probe = &probe;
    // Kind 197 has the range text "(MR)", which appears here without its parentheses. Slots count
    // from zero and the label from one, so slot 2 shows as 3. An unknown kind drops the range but
    // keeps the number.
    fleet_records[FLEET_CAPITAL_SHIP].probe_slots[2].kind = 197;
    EXPECT_STREQ(object_name(&probe), "MR Probe MkII 3");
    fleet_records[FLEET_CAPITAL_SHIP].probe_slots[2].kind = 9999;
    EXPECT_STREQ(object_name(&probe), "Probe MkII 3");

    MovingObject shot;
    shot.flags = OBJECT_WORLD | OBJECT_SHOT;
    EXPECT_STREQ(object_name(&shot), "Laser");
    // A null object gives an empty text, not a null pointer.
    EXPECT_STREQ(object_name(nullptr), "");
}

TEST_F(ObjectTexts, TextsAreBoundedAndTakeFourBuffersInTurn)
{
    DynamicObject o = craft(fighter_);
    std::string long_name(200, 'x');
    o.display_name = long_name.data();
    const char* name = object_name(&o);
    // A buffer holds 80 bytes with the terminator: the 8 characters of the prefix and the first 71
    // of the 200 in the name.
    EXPECT_EQ(std::strlen(name), 79u);
    EXPECT_EQ(std::string(name, 8), "TER/MIL ");

    o.display_name = nullptr;
    const char* first = object_name_plain(&o);
    // The first call used one buffer and these three use the others, so none may return the same
    // address.
    for (int i = 0; i < 3; ++i) EXPECT_NE(object_name(&o), first);
    EXPECT_STREQ(first, "Raptor"); // valid for the next three calls
    o.race = 20;
    // The fourth call after the first comes round to its buffer, so the old pointer now reads the
    // new text. A caller that keeps a name for longer has to copy it.
    const char* fifth = object_name(&o);
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(first, "---/MIL Raptor");
}

TEST_F(ObjectTexts, RegionContents)
{
    struct Case {
        int slot;
        const char* name;
        unsigned flags;
        std::int32_t colour;
        bool base, solid, planet;
    };
    // Planet contents show their second name and the two anomalies a fixed text; the others show
    // their first name. A colour of -1 is also what an object that is no content returns, so it
    // cannot be used to tell the two apart.
    const Case cases[] = {
        {0, "Verdant", 0x1082, static_cast<std::int32_t>(0xff00ff00u), true, true, false},
        {1, "To Kessel", 0x100a, -1, false, false, true},
        {2, "To Nowhere", 0x100a, -1, false, false, true},
        {3, "Debris Field", 0x1003, static_cast<std::int32_t>(0xffff0000u), false, true, false},
        {4, "GASEOUS ANOMALY", 0x1003, static_cast<std::int32_t>(0xffff0000u), false, true, false},
        {5, "Hazard", 0x1003, -1, false, false, false},
    };
    for (const Case& c : cases) {
        WorldObject w = content_object(c.slot);
        EXPECT_EQ(object_region_feature(&w), &contents_[c.slot]);
        EXPECT_EQ(region_feature_kind(&w), content_types_[c.slot]);
        EXPECT_STREQ(object_name(&w), c.name) << c.slot;
        EXPECT_EQ(object_kind_flags(&w), c.flags) << c.slot;
        EXPECT_EQ(region_feature_colour(&w), c.colour) << c.slot;
        EXPECT_EQ(object_is_base_feature(&w), c.base) << c.slot;
        EXPECT_EQ(object_is_solid_feature(&w), c.solid) << c.slot;
        EXPECT_EQ(object_is_planet_feature(&w), c.planet) << c.slot;
    }
    // Ordinary objects: a static one below the first content id or past the contents, and any dynamic
    // object, whatever its definition index.
    WorldObject below = content_object(-100 + fighter_);
    // Slot 6 gives index 106, one past the last content at 105.
    WorldObject past = content_object(6);
    DynamicObject d = craft(fighter_);
    // On a static object this index would mean slot 1; the dynamic flag alone has to rule that
    // out.
    d.definition_index = FIRST_CONTENT_ID + 1;
    d.region = &space_;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (const WorldObject* o : {static_cast<const WorldObject*>(&below), static_cast<const WorldObject*>(&past),
                                 static_cast<const WorldObject*>(&d)}) {
        EXPECT_EQ(object_region_feature(o), nullptr);
        EXPECT_EQ(region_feature_kind(o), -1);
        EXPECT_EQ(region_feature_colour(o), -1);
    }
    EXPECT_STREQ(object_name(&below), "Raptor");
    EXPECT_EQ(object_kind_flags(&below), 0x1000u);

    // The planet's surface region and the content that leads into it, found among the active regions.
    WorldObject planet = content_object(0);
    EXPECT_EQ(region_feature_object(&planet), &planet_);
    EXPECT_EQ(planet_content_of_region(&planet_), 0); // its region is not active
    active_regions = &space_;
    // The result is a definition index, not a slot: 100 + 0 for the first content. That leaves 0
    // free to mean that nothing was found.
    EXPECT_EQ(planet_content_of_region(&planet_), FIRST_CONTENT_ID);
    EXPECT_EQ(planet_content_of_region(&space_), 0); // not a planet region
    EXPECT_EQ(planet_content_of_region(nullptr), 0);
}

TEST_F(ObjectTexts, IdentificationProgress)
{
    EXPECT_EQ(object_progress_percent(nullptr), 0);
    WorldObject fixed = content_object(0);
    // A static object has no counter and counts as fully identified, while a null object gives 0.
    EXPECT_EQ(object_progress_percent(&fixed), 100);
    DynamicObject o = craft(fighter_);
    struct Case {
        int counter, percent, after;
    };
    // The percentage is counter x 100 / 8388607, rounded down: 8388606 still gives 99. Asking for
    // it can also change the object, since a counter at the end is set to 0x7fffffff.
    const Case cases[] = {{0, 0, 0},
                          {4194304, 50, 4194304},
                          {8388606, 99, 8388606},
                          {8388607, 100, 0x7fffffff}, // at the end: made complete
                          {0x7fffffff, 100, 0x7fffffff}};
    for (const Case& c : cases) {
        o.progress_ms = c.counter;
        EXPECT_EQ(object_progress_percent(&o), c.percent) << c.counter;
        EXPECT_EQ(o.progress_ms, c.after) << c.counter;
    }
    // A class flagged 0x200 is known at once.
    DynamicObject beacon = craft(scanned_);
    beacon.progress_ms = 10;
    // The query itself completes the counter, so it must come before the check of progress_ms.
    EXPECT_EQ(object_progress_percent(&beacon), 100);
    EXPECT_EQ(beacon.progress_ms, 0x7fffffff);
}

TEST_F(ObjectTexts, RaceCasteAndStationNames)
{
    EXPECT_STREQ(race_name(1), "Terran");
    // Index 14 is the last race. Both 15 and -1 lie outside and give dashes, so the lookup has to
    // check both ends.
    EXPECT_STREQ(race_name(14), "UNEXPLORED");
    EXPECT_STREQ(race_name(2), "INFO_R_EMP"); // no text: the key
    EXPECT_STREQ(race_name(15), "---");
    EXPECT_STREQ(race_name(-1), "---");
    EXPECT_STREQ(race_code(0), "MUL");
    EXPECT_STREQ(race_code(14), "UXP");
    EXPECT_STREQ(race_code(15), "---");
    EXPECT_STREQ(affiliation_name(7), "Insurgent");
    EXPECT_STREQ(affiliation_name(23), "---");
    EXPECT_STREQ(affiliation_code(20), "HAR");
    EXPECT_STREQ(affiliation_code(22), "ANY");
    EXPECT_STREQ(affiliation_code(23), "---");
    // The search ignores case. An unknown or null name gives 0, which is also the index of the
    // race coded MUL, so the result alone does not show a failure.
    EXPECT_EQ(race_by_name("TERRAN"), 1);
    EXPECT_EQ(race_by_name("unexplored"), 14);
    EXPECT_EQ(race_by_name("Nobody"), 0);
    EXPECT_EQ(race_by_name(nullptr), 0);
    EXPECT_EQ(affiliation_by_name("insurgent"), 7);
    EXPECT_STREQ(station_name(1), "Chief Engineer");
    EXPECT_STREQ(station_name(0), "INFO_MOTHER");
    // An unknown station gives an empty text, unlike the dashes for races and affiliations.
    EXPECT_STREQ(station_name(9), "");
}

TEST_F(ObjectTexts, ProbeOrderAndDateTexts)
{
    ProbeSlot& slot = fleet_records[FLEET_CAPITAL_SHIP].probe_slots[2];
    slot.kind = 197;
    char label[32];
    EXPECT_STREQ(probe_label(label, sizeof label, 2), "Probe 3 (MR)");
    slot.kind = 9999;
    EXPECT_STREQ(probe_label(label, sizeof label, 2), "Probe 3 ");
    // A size of 6 leaves room for five characters and the terminator.
    EXPECT_STREQ(probe_label(label, 6, 2), "Probe");
    const char* states[] = {"INFO_PS_NON", "INFO_PS_RDY", "INFO_PS_NAV", "INFO_PS_ORB", "INFO_PS_DEF"};
    for (int s = 0; s < 5; ++s) {
        slot.state = s;
        EXPECT_STREQ(probe_state_text(2), states[s]);
    }
    // No state was set for number 10 here, and it gets the same text as state 4.
    EXPECT_STREQ(probe_state_text(10), "INFO_PS_DEF");
    EXPECT_STREQ(probe_kind_text(196), "INFO_PLR");
    EXPECT_STREQ(probe_kind_text(198), "INFO_PSR");
    EXPECT_STREQ(probe_kind_text(100), "INFO_NONE");
    EXPECT_STREQ(probe_kind_text(300), "INFO_NONE"); // no item definitions loaded

    struct Order {
        int code;
        const char* text;
    };
    // Within a run the number follows from the code: 176 to 187 are DRN5 to DRN16 (code - 171) and
    // 188 to 199 are OC5 to OC16 (code - 183). The codes just outside, 175, 200 and 246, check the
    // ends.
    const Order orders[] = {
        {176, "INFO_WS_COL_DRN5"}, {187, "INFO_WS_COL_DRN16"}, {188, "INFO_WS_COL_OC5"},  {199, "INFO_WS_COL_OC16"},
        {203, "Strike"},           {206, "UNASSIGNED"},        {218, "INFO_WS_COL_DRN1"}, {225, "INFO_WS_COL_OC4"},
        {232, "UNASSIGNED"},       {240, "UNASSIGNED"},        {245, "INFO_WP_LAND"},     {200, "UNASSIGNED"},
        {175, "UNASSIGNED"},       {246, "UNASSIGNED"}};
    for (const Order& o : orders) EXPECT_STREQ(order_state_text(o.code), o.text) << o.code;

    // The date of the commander's clock, or of the world clock without a record; the first colon blinks.
    char date[32];
    // The clock counts minutes from the start of 01/01/3000, so 61 is one minute past one.
    gamer->clock = 61;
    EXPECT_EQ(game_minutes(), 61);
    EXPECT_STREQ(game_date_text(date, sizeof date), "01/01/3000 01:01");
    blink = 1;
    // A space takes the colon's place, so the text keeps its width while blinking.
    EXPECT_STREQ(game_date_text(date, sizeof date), "01/01/3000 01 01");
    EXPECT_STREQ(game_date_text(date, 6), "01/01");
    blink = 0;
    Gamer* kept = gamer;
    // The checks up to the restore are EXPECT ones, which carry on after a failure, so the
    // commander is put back before TearDown needs it.
    gamer = nullptr;
    // One day of 1440 minutes and two more: the date moves to the second, with the month written
    // first.
    game_clock_minutes = 1440 + 2;
    EXPECT_EQ(game_minutes(), 1442);
    EXPECT_STREQ(game_date_text(date, sizeof date), "01/02/3000 00:02");
    gamer = kept;

    ObjectDefinition d;
    // Both ends of the range and their outer neighbours.
    for (int kind : {11, 12, 15, 16}) {
        d.kind = static_cast<std::int16_t>(kind);
        EXPECT_EQ(definition_is_kind_12_15(&d), kind >= 12 && kind <= 15);
    }
    EXPECT_FALSE(definition_is_kind_12_15(nullptr));
}
