/*
 * Checks how nested CASTE, CAREER and RACE text becomes a tree of objects, first with a
 * well-formed body and then with input that is too long, too full or cut short. Each test parses
 * into its own EntityDefinitions and walks down from caste to career to race entry. The counts are
 * asserted before the pointers they vouch for are followed, because an index out of range yields
 * null.
 */
#include "data/entity_defs.h"

#include <gtest/gtest.h>

namespace {

// COMMANDER has a TYPE of its own beside those in its RACE sections, the pilot has only its own,
// and INSURGENT has no career at all.
const char entity_body[] = R"(; castes, careers and the types each race may take
CASTE {
  NAME { EARTHCOM }
  CAREER {
    NAME { COMMANDER }
    TYPE { CARRIER, CRUISER, TRANSPORT }
    RACE {
      RACE_NAME { TERRAN }
      TYPE { FIGHTER }
    }
    RACE {
      TYPE { SHUTTLE }
    }
  }
  CAREER {
    NAME { ELITE FORCE PILOT }
    TYPE { FIGHTER }
  }
}
CASTE {
  NAME { INSURGENT }
}
)";

} // namespace

TEST(EntityDefinitions, CastesCareersAndRaceEntries)
{
    EntityDefinitions defs;
    defs.Parse(entity_body);
    ASSERT_EQ(defs.caste_count(), 2);
    EntityCaste* caste = defs.CasteAt(0);
    EXPECT_EQ(caste->name, "EARTHCOM");
    ASSERT_EQ(caste->career_count(), 2);

    EntityCareer* commander = caste->CareerAt(0);
    EXPECT_EQ(commander->name, "COMMANDER");
    // Two RACE sections (the second without a name is "Common" too) and the career's own common entry.
    ASSERT_EQ(commander->race_count(), 3);
    EXPECT_EQ(commander->RaceAt(0)->name, "TERRAN");
    EXPECT_EQ(commander->RaceAt(0)->types, std::vector<std::string>{"FIGHTER"});
    EXPECT_EQ(commander->RaceAt(1)->name, "Common");
    EXPECT_EQ(commander->RaceAt(1)->types, std::vector<std::string>{"SHUTTLE"});
    // The career's own entry comes last, although its TYPE stands before both RACE sections in the
    // text.
    EntityRace* common = commander->RaceAt(2);
    EXPECT_EQ(common->name, "Common");
    EXPECT_EQ(common->types, (std::vector<std::string>{"CARRIER", "CRUISER", "TRANSPORT"}));
    EXPECT_EQ(*common->TypeAt(2), "TRANSPORT");
    // Three types fill indexes 0 to 2, so 3 is the first that yields null.
    EXPECT_EQ(common->TypeAt(3), nullptr);
    EXPECT_EQ(commander->RaceAt(3), nullptr);

    // A career without RACE sections has exactly the common entry.
    EntityCareer* pilot = caste->CareerAt(1);
    ASSERT_EQ(pilot->race_count(), 1);
    EXPECT_EQ(pilot->RaceAt(0)->name, "Common");
    EXPECT_EQ(pilot->RaceAt(0)->types, std::vector<std::string>{"FIGHTER"});
    EXPECT_EQ(caste->CareerAt(2), nullptr);

    EXPECT_EQ(defs.CasteAt(1)->name, "INSURGENT");
    EXPECT_EQ(defs.CasteAt(1)->career_count(), 0);
    EXPECT_EQ(defs.CasteAt(2), nullptr);
    EXPECT_EQ(defs.CasteAt(-1), nullptr);
}

TEST(EntityDefinitions, CapacitiesAndLongNamesAreHeld)
{
    std::string body = "CASTE { NAME { " + std::string(100, 'N') + " }\n";
    for (int i = 0; i < 12; ++i) body += "CAREER { NAME { C" + std::to_string(i) + " } }\n";
    body += "}\n";
    EntityDefinitions defs;
    defs.Parse(body);
    ASSERT_EQ(defs.caste_count(), 1);
    // Of the 100 letters, 63 are kept.
    EXPECT_EQ(defs.CasteAt(0)->name.size(), 63u);
    // Twelve careers go in and the count stops at ten; the surplus does not spoil the parse.
    EXPECT_EQ(defs.CasteAt(0)->career_count(), 10);
    // An unclosed caste still parses what is there.
    defs.Parse("CASTE { NAME { X }\n CAREER { NAME { Y }\n");
    // One caste, not two: a second Parse on the same object replaces what the first one read.
    ASSERT_EQ(defs.caste_count(), 1);
    EXPECT_EQ(defs.CasteAt(0)->CareerAt(0)->name, "Y");
}
