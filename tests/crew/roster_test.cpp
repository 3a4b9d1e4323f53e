// Roster indices turned into people, roles, names, rank titles and models.
#include "crew/crew_classes.h"

#include "crew/commander_fixture.h"
#include "data/language_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Checks how a flat roster index is resolved to a person, and what the index alone gives: role
// code, name, and model file. The fixture fills the posts of the global commander record with one
// concrete class each, so a lookup through an index can be compared with the object stored at that
// post. The tests then walk tables of indices, concentrating on the first and last index of a
// group and on values outside the roster. Rank titles depend on career and rank instead. Several
// tests change the shared record as they go, so the order of steps inside them matters.
class Roster : public CommanderTest {
  protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below write through gamer.
        CommanderTest::SetUp();
        gamer->officers[0] = std::make_unique<AlterEgo>();
        gamer->officers[1] = std::make_unique<ChiefEngineer>();
        gamer->officers[2] = std::make_unique<FlightOfficer>();
        gamer->officers[3] = std::make_unique<CommsOfficer>();
        gamer->officers[4] = std::make_unique<EmptyOfficer>();
        gamer->officers[5] = std::make_unique<CombatOfficer>();
        gamer->officers[6] = std::make_unique<MedicalOfficer>();
        gamer->officers[7] = std::make_unique<ResearchEngineer>();
        gamer->officers[8] = std::make_unique<TacticalOfficer>();
        gamer->pilots[0] = std::make_unique<PilotScorpion>();
        gamer->pilots[1] = std::make_unique<PilotNightwing>();
        gamer->pilots[2] = std::make_unique<PilotHellraiser>();
        gamer->pilots[3] = std::make_unique<PilotRoamer>();
        gamer->pilots[4] = std::make_unique<PilotLace>();
        gamer->pilots[5] = std::make_unique<PilotRogue>();
        gamer->pilots[6] = std::make_unique<PilotShadow>();
        gamer->pilots[7] = std::make_unique<EmptyPilot>();
        for (auto& p : gamer->system_engineers) p = std::make_unique<SystemEngineer>();
        for (auto& p : gamer->flight_engineers) p = std::make_unique<FlightEngineer>();
        for (auto& p : gamer->medics) p = std::make_unique<Medic>();
        gamer->marines[0] = std::make_unique<EliteForceMarine>();
        gamer->marines[1] = std::make_unique<InfantryMarine>();
        gamer->marines[2] = std::make_unique<SpaceForceMarine>();
        gamer->marines[3] = std::make_unique<AssaultForceMarine>();
        gamer->marines[4] = std::make_unique<ReconForceMarine>();
        gamer->marines[5] = std::make_unique<EngineeringCorpsMarine>();
        gamer->marines[6] = std::make_unique<MedicalCorpsMarine>();
        // Marine posts 7 to 39 are roster indices 84 to 116. They hold a vacant marine object, not
        // a null pointer; the null case is tested separately in RoleCodes.
        for (int i = 7; i < 40; ++i) gamer->marines[i] = std::make_unique<VacantMarine>();
        for (auto& p : gamer->guests) p = std::make_unique<Guest>();
        for (auto& p : gamer->prisoners) p = std::make_unique<Prisoner>();
        for (auto& p : gamer->intruders) p = std::make_unique<Intruder>();
    }
    void TearDown() override
    {
        // Texts merged by a test live outside the commander record. Left in place, they would
        // replace the bare INFO_ keys that the names test expects at its start.
        message_tree_free();
        CommanderTest::TearDown();
    }
};

} // namespace

TEST_F(Roster, EveryIndexHasItsPostAndNoOtherIndexHasOne)
{
    struct Range {
        int first;
        std::unique_ptr<CrewMember>* posts;
        int count;
    };
    const Range ranges[] = {
        {0, gamer->officers, 9},          {9, gamer->pilots, 8},      {17, gamer->system_engineers, 20},
        {37, gamer->flight_engineers, 20}, {57, gamer->medics, 20},    {77, gamer->marines, 40},
        {117, gamer->guests, 40},         {157, gamer->prisoners, 40}, {197, gamer->intruders, 40},
    };
    int next = 0;
    for (const Range& r : ranges) {
        // Each group must begin where the previous one ended, for example 17 + 20 = 37 for the
        // flight engineers. A gap or overlap in the table stops the test here, before wrong posts
        // are compared.
        ASSERT_EQ(r.first, next);
        for (int i = 0; i < r.count; ++i) {
            // The pointers are compared, so an equal-looking person at another post would not
            // pass.
            EXPECT_EQ(crew_member_by_index(r.first + i), r.posts[i].get()) << r.first + i;
            EXPECT_EQ(gamer->crew_member(r.first + i), r.posts[i].get());
        }
        next = r.first + r.count;
    }
    EXPECT_EQ(next, ROSTER_SIZE);
    // The ten extra engineers are outside the roster.
    for (int index : {-1, 237, 255, 1000, -32768}) EXPECT_EQ(crew_member_by_index(index), nullptr) << index;
    // The pointer is put back at the end of the test. The check in between is an EXPECT, which
    // carries on after a failure, so the restore is still reached.
    Gamer* record = gamer;
    gamer = nullptr;
    EXPECT_EQ(crew_member_by_index(0), nullptr);
    gamer = record;
}

TEST_F(Roster, RangeTestsCoverTheirClosedRanges)
{
    bool (*const tests[])(int) = {is_officer_index,  is_pilot_index,  is_system_engineer_index,
                                  is_flight_engineer_index, is_medic_index, is_marine_index,
                                  is_guest_index,    is_prisoner_index, is_intruder_index};
    // The entries follow the order of the tests above. The tenth, 237, is one past the roster and
    // lets firsts[t + 1] close the intruders' range when t is 8.
    const int firsts[] = {0, 9, 17, 37, 57, 77, 117, 157, 197, 237};
    for (int t = 0; t < 9; ++t) {
        EXPECT_FALSE(tests[t](firsts[t] - 1)) << t;
        EXPECT_TRUE(tests[t](firsts[t])) << t;
        EXPECT_TRUE(tests[t](firsts[t + 1] - 1)) << t;
        EXPECT_FALSE(tests[t](firsts[t + 1])) << t;
    }
    EXPECT_FALSE(is_marine_index(255));
    EXPECT_TRUE(marine_is_kind3(79));
    EXPECT_FALSE(marine_is_kind3(77));
    EXPECT_FALSE(marine_is_kind3(0)); // not a marine post, whatever the commander's career
    // Career 9 gives the commander role code 0x100b, the same code as marine post 79, so a test on
    // the code alone would wrongly accept index 0.
    gamer->career = 9;
    EXPECT_FALSE(marine_is_kind3(0));
}

TEST_F(Roster, RoleCodes)
{
    struct Case {
        int career;
        int index;
        int code;
    };
    // Career affects only index 0: with career 9, index 1 still gives 0x1007. Careers outside 0 to
    // 9 fall back to 0x1007, and indices outside the roster give 0.
    const Case cases[] = {
        {0, 0, 0x1007},   {1, 0, 0x1008},   {2, 0, 0x1008},   {3, 0, 0x100a},   {4, 0, 0x1009},
        {5, 0, 0x100c},   {6, 0, 0x100d},   {7, 0, 0x100e},   {8, 0, 0x100f},   {9, 0, 0x100b},
        {10, 0, 0x1007},  {-1, 0, 0x1007},  {9, 1, 0x1007},   {0, 8, 0x1007},   {0, 9, 0x1008},
        {0, 16, 0x1008},  {0, 17, 0x1010},  {0, 36, 0x1010},  {0, 37, 0x1011},  {0, 56, 0x1011},
        {0, 57, 0x1015},  {0, 76, 0x1015},  {0, 77, 0x1009},  {0, 78, 0x100a},  {0, 79, 0x100b},
        {0, 80, 0x100c},  {0, 81, 0x100d},  {0, 82, 0x100e},  {0, 83, 0x100f},  {0, 84, 0x100a}, // kind 0
        {0, 117, 0x1012}, {0, 156, 0x1012}, {0, 157, 0x1013}, {0, 196, 0x1013}, {0, 197, 0x1014},
        {0, 236, 0x1014}, {0, 237, 0},      {0, -1, 0},       {0, 255, 0},
    };
    for (const Case& c : cases) {
        gamer->career = static_cast<std::int16_t>(c.career);
        EXPECT_EQ(crew_role_code(c.index), c.code) << "career " << c.career << " index " << c.index;
    }
    // A marine post without a person has the infantry's code and model.
    gamer->marines[5].reset();
    // Index 82 is 77 + 5, the post just emptied. While occupied it gave 0x100e and
    // MARINE_ECORPS.3D.
    EXPECT_EQ(crew_role_code(82), 0x100a);
    EXPECT_STREQ(crew_model_file(82), "MARINE_INFANTRY.3D");
}

TEST_F(Roster, NamesAreBoundedAndComeFromTheirPosts)
{
    set_text(gamer->name, "Ada Quill");
    // The cast holds because SetUp put a Guest in this post. Guest 3 has roster index 117 + 3 =
    // 120.
    static_cast<Guest&>(*gamer->guests[3]).init_named(120, "Lord Pemberton");
    char buffer[64];
    struct Case {
        int index;
        const char* name;
    };
    // Numbered names count from 1 within their group: index 36 is 36 - 17 + 1 = 20. With no
    // language text loaded the key itself is shown, and a guest who was never named gives an empty
    // string.
    const Case cases[] = {
        {0, "Ada Quill"},          {4, "Empty Officer"},        {9, "SCORPION"},       {10, "NIGHTWING"},
        {11, "HELLRAISER"},        {12, "ROAMER"},              {13, "LACE"},          {14, "ROGUE"},
        {15, "SHADOW"},            {16, "Empty Pilot"},         {17, "INFO_SE #1"},    {36, "INFO_SE #20"},
        {37, "INFO_FE #1"},        {57, "INFO_MEDIC #1"},       {116, "INFO_MARINE #40"}, {120, "Lord Pemberton"},
        {121, ""},                 {157, "INFO_PRISONER #1"},   {236, "INFO_INTRUDER #40"}, {-1, ""},
        {237, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(roster_name(buffer, c.index), c.name) << c.index;
    // Officers have names of their own, each different.
    std::string names;
    for (int index : {1, 2, 3, 5, 6, 7, 8}) {
        const std::string name = roster_name(buffer, index);
        EXPECT_FALSE(name.empty()) << index;
        // The bars on both sides make this a whole-name comparison, so a name contained in a
        // longer one does not count as a duplicate.
        EXPECT_EQ(names.find("|" + name + "|"), std::string::npos) << name;
        names += "|" + name + "|";
    }

    // The role texts come from the language; the buffer is never overrun.
    message_body_merge("INFO_PRISONER Prisoner\nINFO_SE \"Systems Engineer\"\n");
    // The number is still added after the translated text; only the key is replaced.
    EXPECT_STREQ(roster_name(buffer, 157), "Prisoner #1");
    EXPECT_STREQ(roster_name(buffer, 17), "Systems Engineer #1");
    char small[10];
    // Filling with x makes a missing terminator visible. "Systems Engineer #20" is cut to nine
    // characters, leaving the tenth byte for the terminator.
    std::memset(small, 'x', sizeof small);
    EXPECT_STREQ(roster_name(small, 36), "Systems E");
    // With no room at all the result is still an empty string, not null, so callers can print it
    // directly.
    EXPECT_STREQ(roster_name(nullptr, 0, 36), "");

    // Without a commander record nobody has a name.
    Gamer* record = gamer;
    // AlterEgo::name() returns null without a record, while roster_name gives an empty string for
    // the same commander.
    gamer = nullptr;
    EXPECT_STREQ(roster_name(buffer, 0), "");
    EXPECT_STREQ(roster_name(buffer, 9), "");
    AlterEgo self;
    EXPECT_EQ(self.name(), nullptr);
    gamer = record;
}

TEST_F(Roster, RankTitles)
{
    struct Case {
        int career;
        int rank;
        const char* title;
    };
    // The same rank number means different titles by career: CMDR is rank 0 in career 0 but rank 4
    // in career 2. An unknown career gives an empty title here, unlike role codes, which fall back
    // to a default.
    const Case cases[] = {
        {0, 0, "CMDR"},     {0, 1, "FLT. CMDR"},    {0, 4, "SUP. CMDR"},  {1, 0, "ENSIGN"},
        {2, 3, "LT. CMDR"}, {2, 4, "CMDR"},         {3, 0, "PRIVATE"},    {9, 4, "CMD. SERGEANT"},
        {6, 2, "CORPORAL"}, {0, 5, ""},             {10, 0, ""},          {0, -1, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(rank_abbreviation(c.career, c.rank), c.title) << c.career << " " << c.rank;
        // The overload without arguments reads career and rank from the record, so both are set to
        // the row's values before comparing.
        gamer->career = static_cast<std::int16_t>(c.career);
        gamer->rank = static_cast<std::int16_t>(c.rank);
        EXPECT_STREQ(rank_abbreviation(), c.title);
    }
}

TEST_F(Roster, ModelFiles)
{
    set_text(gamer->self_model, "OFFICER_FCMDR.3D");
    struct Case {
        int index;
        const char* model;
    };
    // Index 0 takes its model from the record's self_model. Vacant posts have models too: 4, 16
    // and 84. Guests, prisoners and intruders share one file, and indices outside the roster get
    // OFFICER_M.3D.
    const Case cases[] = {
        {0, "OFFICER_FCMDR.3D"},    {1, "OFFICER_CE.3D"},       {2, "OFFICER_FO.3D"},      {3, "OFFICER_CMO.3D"},
        {4, "OFFICER_NO.3D"},       {5, "OFFICER_CO.3D"},       {6, "OFFICER_MO.3D"},      {7, "OFFICER_RE.3D"},
        {8, "OFFICER_TO.3D"},       {9, "PILOT_SCORPION.3D"},   {10, "PILOT_NIGHTWING.3D"}, {11, "PILOT_HELLRAISER.3D"},
        {12, "PILOT_ROAMER.3D"},    {13, "PILOT_LACE.3D"},      {14, "PILOT_ROGUE.3D"},    {15, "PILOT_SHADOW.3D"},
        {16, "PILOT_STARFIRE.3D"},  {17, "CREW_SENGINEER.3D"},  {36, "CREW_SENGINEER.3D"}, {37, "CREW_FENGINEER.3D"},
        {56, "CREW_FENGINEER.3D"},  {57, "CREW_MEDIC.3D"},      {76, "CREW_MEDIC.3D"},     {77, "MARINE_EFORCE.3D"},
        {78, "MARINE_INFANTRY.3D"}, {79, "MARINE_SFORCE.3D"},   {80, "MARINE_AFORCE.3D"},  {81, "MARINE_RFORCE.3D"},
        {82, "MARINE_ECORPS.3D"},   {83, "MARINE_MCORPS.3D"},   {84, "MARINE_INFANTRY.3D"}, {117, "OFFICER_GUEST.3D"},
        {157, "OFFICER_GUEST.3D"},  {236, "OFFICER_GUEST.3D"},  {237, "OFFICER_M.3D"},     {-1, "OFFICER_M.3D"},
    };
    for (const Case& c : cases) EXPECT_STREQ(crew_model_file(c.index), c.model) << c.index;
}
