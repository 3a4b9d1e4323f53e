/*
 * Parses a text of CLASS blocks into an AssetList and reads the result back, mostly through the
 * asset_ accessor functions. Parsing also links the craft a class carries to other classes in the
 * same list, and the bays left without craft end up among its exclusions. The tests share one body
 * but each parses its own list, so they can run in any order. The last test covers the name tables
 * that turn words in the text into ids.
 */
#include "data/asset_classes.h"
#include "data/asset_names.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The carrier comes first and its CRAFTS lines name classes defined after it, so links can only be
// made once the whole text is known. The last number on a CRAFTS line is how many are carried. The
// model missing.3d belongs to no class here, which gives a craft that is counted but has no class.
const char assets_body[] = R"(; ship classes
CLASS {
  ASSET { CARRIER, command carrier, Vanguard, carrier.3d, 1 }
  CARGOBAY { 2, 3000 }
  WEAPONBAY { 2, 400 }
  FUEL { reactor, 500, 2000 }
  FUEL { shield, 50, 300 }
  POWER { engine, 40, 25 }
  POWER { cloning module, 9, 6 }
  CREW { Officer, 3, 0, CE, FO, XX }
  CREW { Pilot, 2, 0, Lace, Rogue }
  CREW { Marine, 12, 0, 1, 2, 3 }
  CREW { Medic, 4, 1 }
  LEXCLUDE { LOC_LIBRARY, LOC_NOWHERE, loc_galley }
  SEXCLUDE { JX_CLONING_MODULE, SH_ENGINE }
  IEXCLUDE { 58, 67 }
  LOADOUT { 7, 8, 9 }
  RUPGRADE { 400, 401 }
  SUPGRADE { 430 }
  CRAFTS { fighter, interceptor, fighter.3d, 0, 2 }
  CRAFTS { shuttle, transport, shuttle.3d, 0, 1 }
  CRAFTS { gv, rover, missing.3d, 0, 1 }
}
CLASS {
  ASSET { FIGHTER, interceptor, Hawk, FIGHTER.3D, 0 }
}
CLASS {
  ASSET { shuttle, transport, Mule, shuttle.3d, 0 }
  CARGOBAY { 0, 100 }
}
)";

bool contains(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

TEST(AssetClasses, ParsesEverySectionOfAClass)
{
    AssetList list;
    list.Parse(assets_body);
    ASSERT_EQ(list.count(), 3);
    AssetClass* c = list.at(0);
    EXPECT_EQ(asset_class_name(c), "CARRIER");
    EXPECT_EQ(asset_type_text(c), "command carrier");
    EXPECT_EQ(asset_name(c), "Vanguard");
    EXPECT_EQ(asset_definition_name(c), "carrier.3d");
    EXPECT_EQ(c->flag, 1);
    EXPECT_EQ(asset_cargo_bay1(c), 2);
    EXPECT_EQ(asset_cargo_capacity(c), 3000);
    EXPECT_EQ(asset_weapon_bay1(c), 2);
    EXPECT_EQ(asset_weapon_bay2(c), 400);

    // FUEL kinds 1 and 3 are given; 0 and 2 keep -1.
    EXPECT_EQ(asset_fuel_limit(c, 1), 2000);
    EXPECT_EQ(asset_fuel_start(c, 1), 500);
    EXPECT_EQ(asset_fuel_limit(c, 3), 300);
    EXPECT_EQ(asset_fuel_limit(c, 2), -1);
    EXPECT_EQ(asset_fuel_start(c, 0), -1);

    // POWER: the third figure is the need, the second the other figure.
    EXPECT_EQ(asset_consumer_count(c), 2);
    // Entries keep the order of the POWER lines, so engine (3) is entry 0 and cloning module (18)
    // is entry 1. Consumer 13 has no line and gets index 19, the default entry that needs no
    // power.
    EXPECT_EQ(asset_power_index(c, 3), 0);
    EXPECT_EQ(asset_power_index(c, 18), 1);
    EXPECT_EQ(asset_power_entry(c, 18).needed_power, 6);
    EXPECT_EQ(asset_power_entry(c, 18).second_figure, 9);
    EXPECT_EQ(asset_power_index(c, 13), 19);
    EXPECT_EQ(asset_power_entry(c, 13).consumer, "default");
    EXPECT_EQ(asset_power_entry(c, 13).needed_power, 0);

    // CREW: unknown post names become -1; Marine always takes seven numbers.
    EXPECT_EQ(*asset_officer_list(c), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(*asset_person_classes(c), (std::vector<int>{4, 5}));
    // The Marine line gives only 1, 2, 3 after its two leading figures, so four zeros fill the
    // list up to seven.
    EXPECT_EQ(*asset_marine_counts(c), (std::vector<int>{1, 2, 3, 0, 0, 0, 0}));
    EXPECT_EQ(asset_crew_entry(c, 5), 12);
    EXPECT_EQ(asset_crew_entry(c, 4), 4);
    EXPECT_EQ(asset_crew_entry_second(c, 4), 1);
    EXPECT_EQ(asset_crew_entry(c, 6), 0);

    // Unknown place and system names are dropped.
    EXPECT_FALSE(asset_location_allowed(c, 58));
    EXPECT_FALSE(asset_location_allowed(c, 8));
    EXPECT_TRUE(asset_location_allowed(c, 3));
    EXPECT_FALSE(c->HasSystem(23));
    // The exclusion is stored as a bare number, so naming a shuttle system removes system 4 from
    // this carrier too.
    EXPECT_FALSE(c->HasSystem(4)) << "SH_ENGINE is shuttle system 4";
    EXPECT_TRUE(c->HasSystem(0));
    EXPECT_FALSE(asset_item_allowed(c, 67));
    EXPECT_TRUE(asset_item_allowed(c, 66));

    // A LOADOUT of three numbers is ten entries ending in zeros; a class without one has none.
    EXPECT_TRUE(c->has_loadout());
    EXPECT_EQ(c->loadout, (std::vector<int>{7, 8, 9, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c->loadout_item(2), 9);
    // Reading past the ten entries gives 0, the same as an unused entry.
    EXPECT_EQ(c->loadout_item(10), 0);
    EXPECT_FALSE(list.at(1)->has_loadout());

    EXPECT_EQ(asset_upgrade_count(c, 0), 2);
    EXPECT_EQ(asset_upgrade_item(c, 0, 1), 401);
    EXPECT_EQ(asset_upgrade_count(c, 1), 0);
    // SUPGRADE fills list 3 while RUPGRADE fills list 0. An index past the end, such as 5 in a
    // list of one, gives 0.
    EXPECT_EQ(asset_upgrade_item(c, 3, 0), 430);
    EXPECT_EQ(asset_upgrade_item(c, 3, 5), 0);
}

TEST(AssetClasses, CarriedCraftAreLinkedAndEmptyBaysExcluded)
{
    AssetList list;
    list.Parse(assets_body);
    AssetClass* c = list.at(0);
    // Two fighters and a shuttle are found ignoring case; the ground vehicle's class is missing.
    ASSERT_EQ(asset_fc_count(c), 2);
    EXPECT_EQ(asset_fc_class(c, 0), list.at(1));
    EXPECT_EQ(asset_fc_class(c, 1), list.at(1));
    EXPECT_EQ(asset_fc_class(c, 2), nullptr);
    EXPECT_EQ(asset_sc_count(c), 1);
    EXPECT_EQ(asset_sc_class(c, 0), list.at(2));
    // A craft whose class is not found still counts, so the pointer must be checked even for an
    // index below the count.
    EXPECT_EQ(asset_oc_count(c), 1);
    EXPECT_EQ(asset_oc_class(c, 0), nullptr);
    // The entries read from the text do not outlast linking; afterwards the carried fighters are
    // reached through asset_fc_class.
    EXPECT_TRUE(c->fighter_entries.empty());

    // Fighter bays 3..16 are gone: places 61..74 and 35..48, systems 36..49.
    for (int i = 2; i < 16; ++i) {
        EXPECT_FALSE(asset_location_allowed(c, 59 + i)) << i;
        EXPECT_FALSE(asset_location_allowed(c, 33 + i)) << i;
        EXPECT_TRUE(contains(c->excluded_systems, 34 + i)) << i;
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(asset_location_allowed(c, 59 + i));
        EXPECT_TRUE(asset_location_allowed(c, 33 + i));
        EXPECT_FALSE(contains(c->excluded_systems, 34 + i));
    }
    // One shuttle keeps place 75 and loses 76; the one other craft keeps 91 and loses 92, although
    // its class was not found.
    EXPECT_TRUE(asset_location_allowed(c, 75));
    EXPECT_FALSE(asset_location_allowed(c, 76));
    EXPECT_TRUE(asset_location_allowed(c, 91));
    EXPECT_FALSE(asset_location_allowed(c, 92));

    // All three strings must match, each ignoring case: the class was written as FIGHTER,
    // interceptor and FIGHTER.3D. Changing the model alone is enough to lose the match.
    AssetCraftEntry entry{"Fighter", "INTERCEPTOR", "fighter.3d"};
    EXPECT_EQ(list.Find(entry), list.at(1));
    entry.model = "other.3d";
    EXPECT_EQ(list.Find(entry), nullptr);
}

TEST(AssetClasses, CountsFromTheFileAreHeldToWhatTheShipHas)
{
    // Out of range figures are clamped rather than refused: 9 cargo bays become 2, -3 weapon bays
    // become 0 and 100000 fighters become 16. The officer list follows the one post named, not the
    // 1000 claimed, and the unknown crew type Stowaway leaves no 5 in any entry.
    AssetList list;
    list.Parse("CLASS { ASSET { CARRIER, x, Big, big.3d, 1 }\n"
               "  CARGOBAY { 9, 900 }\n  WEAPONBAY { -3, 10 }\n"
               "  CREW { Officer, 1000, 0, CE }\n"
               "  CREW { Stowaway, 5, 5 }\n"
               "  CRAFTS { fighter, f, f.3d, 0, 100000 }\n}\n");
    AssetClass* c = list.at(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(asset_cargo_bay1(c), 2);
    EXPECT_EQ(asset_weapon_bay1(c), 0);
    EXPECT_EQ(asset_officer_list(c)->size(), 1u);
    EXPECT_EQ(asset_fc_count(c), 16);
    for (int k = 0; k < 8; ++k) EXPECT_NE(asset_crew_entry(c, k), 5);
}

TEST(AssetClasses, AccessorsOfAMissingClassAreEmpty)
{
    EXPECT_EQ(asset_fc_count(nullptr), 0);
    EXPECT_EQ(asset_fc_class(nullptr, 0), nullptr);
    EXPECT_EQ(asset_name(nullptr), "");
    EXPECT_EQ(asset_power_index(nullptr, 3), 19);
    EXPECT_EQ(asset_power_entry(nullptr, 3).consumer, "default");
    EXPECT_EQ(asset_fuel_limit(nullptr, 1), -1);
    // A missing class allows no place, whereas a real class allows each place it does not exclude.
    EXPECT_FALSE(asset_location_allowed(nullptr, 3));
    AssetList list;
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
}

TEST(AssetNames, LookupsIgnoreCaseAndSearchTheListsInOrder)
{
    EXPECT_EQ(ship_location_id_by_name("loc_library"), 58);
    EXPECT_EQ(ship_location_id_by_name("LOC_FLIGHT_DECK"), 32);
    EXPECT_EQ(ship_location_id_by_name("LOC_ENGINE_ROOM"), 49);
    EXPECT_EQ(ship_location_id_by_name(""), -1) << "the unnamed places 33..48 match nothing";
    EXPECT_EQ(ship_location_id_by_name("LOC_NOWHERE"), -1);
    // Each family of systems has its own numbering, so an id alone does not tell which family it
    // came from. JX_INTERCEPTOR_BAY_16 is 49, which agrees with 34 + 15 in the bay loop above.
    EXPECT_EQ(system_id_by_name("JX_SHIELD"), 64);
    EXPECT_EQ(system_id_by_name("JX_INTERCEPTOR_BAY_16"), 49);
    EXPECT_EQ(system_id_by_name("atv_hull_armor"), 13);
    EXPECT_EQ(system_id_by_name("SH_TRACTOR_BEAM"), 10);
    EXPECT_EQ(system_id_by_name("IC_HULL_ARMOR"), 15);
    EXPECT_EQ(system_id_by_name("nothing"), -1);
    EXPECT_EQ(power_consumer_by_name("Cloning Module"), 18);
    EXPECT_EQ(crew_type_by_name("prisoner"), 7);
    EXPECT_EQ(officer_post_by_name("TO"), 7);
    EXPECT_EQ(pilot_name_by_name("Starfire"), 7);
    EXPECT_EQ(crew_type_name(8), "");
}
