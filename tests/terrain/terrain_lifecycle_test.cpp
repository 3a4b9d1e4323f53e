// Starting, stopping and restarting the terrain engine as the game does.
#include "terrain/terrain_fixture.h"

#include "gfx/gfx_test_device.h"
#include "support/temp_dir.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"
#include "tools/terrain/terrain_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// The tests drive pte_init, pte_restart, pte_free and the engine's Shutdown over files held in
// memory. SetUp fills a map from file name to bytes and serves it to the terrain reader; a test
// then changes or erases entries between starts and checks the global state, the names asked for
// and a text dump of the definitions. The engine, its flags and gfx_device are globals, so
// TearDown has to put them back before the next test.
std::string demo_file(const char* name)
{
    // Binary mode keeps the tables' line ends as stored. A file that can't be opened gives an
    // empty string, not an error.
    std::ifstream in(std::string(ORVAX_SOURCE_DIR) + "/content/game/data/reslib3.zip/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TerrainLifecycle : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        for (const char* name : {"pteObjects.ini", "pteScene.ini", "ptetypes.ini", "ptedefs.ini"})
            files_.files[name] = demo_file(name);
        files_.files["coastheight.ref"] = std::string(65536, '\0');
        files_.files["gasmap.ref"] = std::string(131072, '\0');
        files_.files["crater1.pcr"] = std::string(32768, '\x80');
        files_.Serve();
    }
    void TearDown() override
    {
        // Freed while gfx_device is still set, since the engine was started on that device.
        pte_free();
        // A pointer left over here would break the next test that expects no engine before its
        // first start.
        terrain_engine = nullptr;
        pte_objects_dirty = pte_view_dirty = 0;
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }
    TerrainFiles files_;
};

TEST_F(TerrainLifecycle, StartsOnlyWithTheGraphicsDevice)
{
    gfx_device = nullptr;
    pte_init();
    EXPECT_EQ(pte_started, 0);
    EXPECT_EQ(terrain_engine, nullptr);
    EXPECT_TRUE(files_.asked.empty());
    // The view is marked dirty even though the start was refused.
    EXPECT_EQ(pte_view_dirty, 1);

    gfx_device = &make();
    pte_init();
    ASSERT_EQ(terrain_engine, &terrain_engine_object());
    EXPECT_EQ(pte_started, 1);
    // Comparing whole vectors fixes the order of the reads and shows that no file is asked for
    // twice.
    EXPECT_EQ(files_.asked, (std::vector<std::string>{"pteObjects.ini", "pteScene.ini", "ptetypes.ini",
                                                       "ptedefs.ini", "crater1.pcr", "trans2.raw", "transcoast.raw",
                                                       "coastheight.ref", "gasmap.ref"}));
    for (int c : pte_last_cells) EXPECT_EQ(c, -1);
    EXPECT_STREQ(terrain_engine->FindPlanetDef("tarsisprime")->name, "tarsisprime");
    EXPECT_EQ(current_planet, nullptr);
    // Started once: a further start reads nothing.
    files_.asked.clear();
    // Cleared so that the 1 expected below can only come from the second pte_init.
    pte_objects_dirty = 0;
    pte_init();
    EXPECT_TRUE(files_.asked.empty());
    EXPECT_EQ(pte_objects_dirty, 1);
}

TEST_F(TerrainLifecycle, RestartReadsTheSameTablesAgain)
{
    gfx_device = &make();
    pte_init();
    const std::string first = terrain_definitions_dump(*terrain_engine);
    EXPECT_NE(first.find("planet 0 tarsisprime type=TEMPERATE size=20"), std::string::npos) << first;
    // A bigger keyframe table on the next read is sized by that file.
    files_.files["ptetypes.ini"] += "[weathersystem]\r\n" + std::string(40, 'x') + "\r\n";
    for (int i = 0; i < 20; ++i) files_.files["ptetypes.ini"] += "k" + std::to_string(i) + " 9\r\n";
    files_.files["ptetypes.ini"] += "[endweathersystem]\r\n";
    pte_restart();
    EXPECT_EQ(terrain_engine->weather_keyframes.size(), 26u);
    files_.files["ptetypes.ini"] = demo_file("ptetypes.ini");
    pte_restart();
    // An equal dump shows that nothing of the enlarged table outlives the restart.
    EXPECT_EQ(terrain_definitions_dump(*terrain_engine), first);
    EXPECT_EQ(pte_started, 1);

    // A stop leaves every table empty and no planet; a second stop finds nothing to release.
    current_planet = &terrain_engine->planet_defs[0];
    terrain_engine->Shutdown();
    // It pointed into planet_defs, so it would dangle once that table is emptied.
    EXPECT_EQ(current_planet, nullptr);
    terrain_engine->Shutdown();
    EXPECT_EQ(terrain_definitions_dump(*terrain_engine), "");
    EXPECT_EQ(terrain_engine->object_defs, nullptr);
    EXPECT_EQ(terrain_engine->tree_kinds.tree_kinds_head, nullptr);
    EXPECT_EQ(terrain_engine->flock_kinds.first, nullptr);
}

TEST_F(TerrainLifecycle, WithoutTheSceneFileTheGameEndsBeforeTheTypesAreRead)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    files_.files.erase("pteScene.ini");
    gfx_device = &make();
    // The reader reports each file asked for, so the child's output shows how far it got.
    terrain_file_reader = [this](const char* name, std::string& bytes) {
        // Written to stderr because EXPECT_EXIT matches only that stream; names recorded in the
        // child's memory would never reach the parent.
        std::cerr << "asked " << name << "\n";
        auto it = files_.files.find(name);
        if (it == files_.files.end()) return false;
        bytes = it->second;
        return true;
    };
    // pte_init runs in a child process, so its exit leaves the test running and the parent's
    // engine unstarted. ptetypes.ini is the next name after pteScene.ini in a full start, so its
    // absence from the output places the exit between the two.
    EXPECT_EXIT(pte_init(), ::testing::ExitedWithCode(1),
                ::testing::AllOf(::testing::HasSubstr("asked pteScene.ini"),
                                 ::testing::HasSubstr("Cannot find file pteScene.ini"),
                                 ::testing::Not(::testing::HasSubstr("ptetypes.ini"))));
}

} // namespace
