// The demo's definition files, read from their sources under content/: each parses whole, without an
// error-log line, and the names that tie them together resolve.
#include "data/asset_classes.h"
#include "data/definition_reader.h"
#include "data/base_defs.h"
#include "data/crew_reports.h"
#include "data/entity_defs.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "data/nav_chart.h"
#include "data/nav_data.h"
#include "data/system_defs.h"
#include "data/weapon_defs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string demo_file(const char* name)
{
    std::ifstream in(std::filesystem::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib1.zip" / name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DemoDefinitions : public ::testing::Test {
  protected:
    TempDir dir;
    ScopedCwd cwd{dir.path()};

    void TearDown() override
    {
        std::ifstream log(dir / "jxpapidebug.log");
        std::ostringstream text;
        text << log.rdbuf();
        EXPECT_EQ(text.str(), "") << "a demo file logged an error";
    }
};

} // namespace

TEST_F(DemoDefinitions, ShipClassesCarryTheirCraft)
{
    AssetList list;
    list.Parse(demo_file("ASSETS.INI"));
    ASSERT_GE(list.count(), 4);
    AssetClass* carrier = list.at(0);
    EXPECT_EQ(asset_definition_name(carrier), "KSTRIDER.3D");
    EXPECT_EQ(asset_consumer_count(carrier), 19);
    EXPECT_EQ(asset_officer_list(carrier)->size(), 8u);
    EXPECT_TRUE(carrier->has_loadout());
    EXPECT_GT(asset_fc_count(carrier), 0);
    EXPECT_GT(asset_sc_count(carrier), 0);
    for (int i = 0; i < list.count(); ++i) {
        AssetClass* c = list.at(i);
        for (auto* craft : c->fc_list) EXPECT_NE(craft, nullptr) << c->name;
        for (auto* craft : c->sc_list) EXPECT_NE(craft, nullptr) << c->name;
        for (auto* craft : c->oc_list) EXPECT_NE(craft, nullptr) << c->name;
        // A slot holds an item of the item definitions, or 9999: nothing.
        for (int item : c->loadout) EXPECT_TRUE(item == 9999 || (item >= 0 && item < item_definition_count)) << c->name;
    }
    EXPECT_EQ(std::count(carrier->officer_posts.begin(), carrier->officer_posts.end(), -1), 0);

    EntityDefinitions entities;
    entities.Parse(demo_file("ENTITY.INI"));
    ASSERT_GT(entities.caste_count(), 0);
    // Every type a career offers is the type text of a ship class.
    for (int c = 0; c < entities.caste_count(); ++c)
        for (int k = 0; k < entities.CasteAt(c)->career_count(); ++k) {
            EntityCareer* career = entities.CasteAt(c)->CareerAt(k);
            for (int r = 0; r < career->race_count(); ++r)
                for (const auto& type : career->RaceAt(r)->types) {
                    bool known = false;
                    for (int i = 0; i < list.count(); ++i) known |= text_equals_nocase(list.at(i)->role, type);
                    EXPECT_TRUE(known) << type;
                }
        }
}

TEST_F(DemoDefinitions, LineFilesFillTheirTables)
{
    systems_parse(demo_file("SYSTEMS.INI"));
    EXPECT_EQ(system_definition_at(106)->component_count(), 3);
    items_parse(demo_file("ITEMS.INI"));
    EXPECT_EQ(item_line_count(), item_definition_count);
    EXPECT_EQ(item_at(25)->item_name, "MEDPAK");
    EXPECT_EQ(item_at(71)->item_name, "REACTOR FUEL");
    EXPECT_EQ(item_at(344)->item_name, "XN32 RIFLE");
    EXPECT_EQ(item_at(460)->item_name, "PRISONER");
    loadouts_free();
    loadouts_parse(demo_file("LOADOUTS.INI"));
    EXPECT_GT(loadout_count(), 0);
    bases_parse(demo_file("LBASES.INI"));
    EXPECT_GT(launch_base_count(), 0);
    navchart_parse(demo_file("NAVCHART.INI"));
    EXPECT_GT(nav_region_count(), 0);
    for (int i = 0; i < nav_region_count(); ++i)
        EXPECT_GT(region_location_count_a(nav_region_at(i)) + region_location_count_b(nav_region_at(i)), 0);
    navdata_parse(demo_file("NAVDATA.INI"));
    EXPECT_GT(nav_data_count(), 0);
    soundfx_parse(demo_file("SOUNDFX.INI"));
    EXPECT_GT(crew_report_lines(), 0);
    for (int i = 0; i < crew_report_lines(); ++i) EXPECT_FALSE(crew_report_at(i)->voice.empty());

    itemmgr_parse(demo_file("ItemMgr.INI"));
    ASSERT_GT(fp_weapon_count(), 0);
    for (int i = 0; i < fp_weapon_count(); ++i) EXPECT_GT(fp_weapon_at(i)->item, 0);
    fpgear_parse(demo_file("FPGear.INI"));
    ASSERT_GT(gear_count(), 0);
    for (int i = 0; i < gear_count(); ++i)
        for (const auto& profile : gear_at(i)->profiles)
            for (const auto& list : profile.lists)
                for (const auto& item : list) EXPECT_GT(item.item, 0) << item.name;
}

// A fighter fires the weapon items of its stores slots (257..415), and its weapon read-out shows the
// item's name as a three-letter class code, a blank and the weapon's name. Every loadout a fighter
// takes holds such items or 9999 (nothing): the mission lines of LOADOUTS.INI and each class's LOADOUT
// (a carrier's goes to its first fighter).
TEST_F(DemoDefinitions, FighterLoadoutsHoldNamedWeapons)
{
    items_parse(demo_file("ITEMS.INI"));
    const auto named_weapon = [](int item) {
        if (item == 9999) return true;
        const ItemDefinition* d = item >= 257 && item <= 415 ? item_at(item) : nullptr;
        if (!d) return false;
        const std::string& name = d->item_name;
        const bool code =
            name.size() > 4 && std::all_of(name.begin(), name.begin() + 3, [](char c) { return c >= 'A' && c <= 'Z'; });
        return code && name[3] == ' ' && name[4] != ' ';
    };
    loadouts_free();
    loadouts_parse(demo_file("LOADOUTS.INI"));
    ASSERT_EQ(loadout_count(), 10);
    for (int m = 0; m < loadout_count(); ++m)
        for (int item : *loadout_table_entry(m)) EXPECT_TRUE(named_weapon(item)) << "mission " << m << " item " << item;
    AssetList list;
    list.Parse(demo_file("ASSETS.INI"));
    for (int i = 0; i < list.count(); ++i)
        for (int item : list.at(i)->loadout) EXPECT_TRUE(named_weapon(item)) << list.at(i)->name << " item " << item;
}

// The upgrade lists 0..3 of a ship class (RUPGRADE, EUPGRADE, AUPGRADE, SUPGRADE) belong to the capital
// ship's reactor, engine, hull and shield: those four systems, and no other, take their replacement
// from them; every other replaceable system names a part of the item table.
TEST_F(DemoDefinitions, OnlyTheFourUpgradableSystemsReplaceFromTheirUpgradeList)
{
    systems_parse(demo_file("SYSTEMS.INI"));
    items_parse(demo_file("ITEMS.INI"));
    const std::pair<int, int> pairing[] = {{51, 990}, {52, 991}, {63, 992}, {64, 993}};
    for (int i = 0; i < system_definition_count; ++i) {
        const SystemDefinition* def = system_definition_at(i);
        ASSERT_NE(def, nullptr) << i;
        const int part = def->component(0);
        int want = -1;
        for (const auto& [system, code] : pairing)
            if (system == i) want = code;
        if (want >= 0) {
            EXPECT_EQ(part, want) << def->name;
        } else {
            EXPECT_FALSE(part >= 990 && part <= 993) << def->name << " replaces from upgrade list " << part - 990;
            if (part != 999) {
                EXPECT_TRUE(part > 0 && part < item_definition_count) << def->name << " part " << part;
            }
        }
    }
    AssetList list;
    list.Parse(demo_file("ASSETS.INI"));
    ASSERT_GE(list.count(), 1);
    for (int k = 0; k < 4; ++k) EXPECT_GT(asset_upgrade_count(list.at(0), k), 0) << "upgrade list " << k;
}
