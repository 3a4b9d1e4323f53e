// terrain defs, terrain scan and terrain sky over the built demo data, and over a folder that lacks a file.
#include "tools/common/tool_commands.h"

#include "support/built_game.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(TerrainCommand, PrintsTheDemoTablesAndTheLandingField)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));

    const CommandResult defs = run_tool(game.path(), "terrain defs");
    ASSERT_EQ(defs.status, 0);
    // These are substring searches. Entries that end in a newline also fix the end of their line,
    // while the others leave the fields after them open.
    for (const char* line :
         {"site 128 site_pad\n", "type 0 TEMPERATE gaseous=0 fogtable=fog_temperate clouds=1",
          "climate 0.1 temperate range=64..191", "treeset 0.1.0 codes=0,1,2 kinds=oak,birch,pine density=40\n",
          "flockset 0.1.0 kinds=deer,gull,fish\n", "type 2 GASEOUS gaseous=1",
          "planet 0 tarsisprime type=TEMPERATE size=20 gaseous=0 destroyed=0 day=1440 clouds=1 fogcolor=0x96AAC8 "
          "tint=200,210,230 heightmap=tarsis1 negated=0",
          "mzone 0.1 landing zone=18,12 region=1\n",
          "placement 0.1.0 SCENE_LANDINGFIELD x=3789300.00 z=2560200.00 labels=-/-\n",
          "scenedef 0 SCENE_LANDINGFIELD id=0 flags=0 not_base=1 uses=1 dname=\" Landing Field\"",
          "object 0.2 SUPPLY_PLATFORM x=-200.00 y=0.00 z=150.00 angles=90.00,0.00,0.00 flatten=1 texture=129\n"})
        EXPECT_NE(defs.out.find(line), std::string::npos) << line << "\n" << defs.out;

    // Around the default start point on the surface.
    const CommandResult scan = run_tool(game.path(), "terrain scan tarsisprime 3789305 2560201");
    ASSERT_EQ(scan.status, 0);
    // Searching backwards from position 0 can match only at the start, so this is a test of how
    // the output begins: the count, then the entry 5 units from the scan point in x.
    EXPECT_EQ(scan.out.rfind("count 7\n"
                             "entry 0 id=16384 DJP x=3789300.00 z=2560200.00 height=0.00 angles=0.00,0.00,0.00\n",
                             0),
              0u)
        << scan.out;
    // This last of the seven entries lies 1107 units away in x, so the default radius has to reach
    // at least that far.
    EXPECT_NE(scan.out.find("entry 6 id=16513 CARGO1 x=3790412.00 z=2560200.00"), std::string::npos) << scan.out;
    // The planet is given by its index here, 0 being tarsisprime in the table above. A scan that
    // finds no object prints -1, not 0.
    const CommandResult none = run_tool(game.path(), "terrain scan 0 100 100 --radius 50");
    EXPECT_EQ(none.out, "count -1\n");

    // The demo planet loads from its generated files: two whole rebuilds, then a step of one cell.
    const CommandResult load = run_tool(game.path(), "terrain load tarsisprime --move 800,0,0 --patch 0,0");
    ASSERT_EQ(load.status, 0);
    for (const char* line : {"planet tarsisprime size=20 extent=4096000 textures=5 crater_codes=255,5,6,7\n",
                             "viewer x=2048000.00 y=2291.50 z=2048000.00 zone=10,10 local=0.00,0.00 zone_cell=0,0 "
                             "cell=2560,2560 map=512,512 ground=2291.00\n",
                             "window origin=0,0 patches=2704 vertices=2809 rebuilt=1 computed=131072\n",
                             "window origin=1,0 patches=2704 vertices=2809 rebuilt=1 computed=256\n"})
        EXPECT_NE(load.out.find(line), std::string::npos) << line << "\n" << load.out;

    // A set without the scene file: the engine does not start and the run ends with status 1.
    TempDir set;
    // The three files come from the source tree, not the built game, so their absence cannot be
    // the cause of the failure.
    for (const char* name : {"pteObjects.ini", "ptetypes.ini", "ptedefs.ini"})
        std::filesystem::copy_file(std::filesystem::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib3.zip" / name,
                                   set.path() / name);
    const CommandResult missing = run_tool(game.path(), "terrain defs --set '" + set.path().string() + "'");
    // Status 1 stands for data that fails to load, apart from status 2 for bad arguments, and no
    // partial table may reach the output.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
}

TEST(TerrainCommand, SkyPrintsTheDemoPlanetsClockClimateWeatherAndColour)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));
    // The whole output is compared. Each sky channel is the mean of the planet's tint
    // (200,210,230) and the climate's, plus the weather light, less the darkness and 200, held at
    // 0. At the corner, red is (200 + 220) / 2 + 200 - 50 - 200 = 160, or 0xA0. At midnight it is
    // 227 + 200 - 255 - 200 = -28, which becomes 0.
    struct Case {
        // Starts with a space when not empty, because it is appended directly to the planet's
        // name.
        const char* args;
        const char* out;
    } cases[] = {
        // Midnight at the map's centre (latitude 255): the sky is black.
        {"", "clock day=0 length=1440 local=0 minutes=0 darkness=255\n"
             "climate latitude=255 tint=255,245,220 weather=0..128\n"
             "weather level=128 sky_a=245 sky_b=50 snow=0 rain=0 light=200,200,205\n"
             "sky 0xFF000000\n"},
        // Noon in rain: (200 + 255) / 2 + 154 - 40 - 200 = 141 red.
        {" --day-clock 720 --weather 200",
         "clock day=720 length=1440 local=720 minutes=720 darkness=40\n"
         "climate latitude=255 tint=255,245,220 weather=0..128\n"
         "weather level=200 sky_a=239 sky_b=83 snow=5 rain=189 light=154,159,170\n"
         "sky 0xFF8D929B\n"},
        // At the map's corner: half a day behind, latitude 0 (the polar climate).
        {" --day-clock 90 --at 0,0", "clock day=90 length=1440 local=810 minutes=90 darkness=50\n"
                                     "climate latitude=0 tint=220,230,255 weather=64..255\n"
                                     "weather level=128 sky_a=245 sky_b=50 snow=0 rain=0 light=200,200,205\n"
                                     "sky 0xFFA0AAC5\n"},
    };
    for (const Case& c : cases) {
        // The name is in capitals here and in small letters in the table, so the planet lookup has
        // to ignore case.
        const CommandResult sky = run_tool(game.path(), std::string("terrain sky TARSISPRIME") + c.args);
        EXPECT_EQ(sky.status, 0) << c.args;
        EXPECT_EQ(sky.out, c.out) << c.args;
    }
    // A word for the weather level and a single coordinate for the place are both usage errors.
    EXPECT_EQ(run_tool(game.path(), "terrain sky tarsisprime --weather high").status, 2);
    EXPECT_EQ(run_tool(game.path(), "terrain sky tarsisprime --at 5").status, 2);
}

} // namespace

namespace {

TEST(TerrainCommand, RadixSortsTheKeysTwiceAndCountsTheHit)
{
    TempDir dir;
    // In ascending order the keys are -5, -1, 2 and 3, from positions 3, 1, 2 and 0. The negative
    // keys matter: sorted by their raw float bits as unsigned numbers, they would come after the
    // positive ones.
    const CommandResult sorted = run_tool(dir.path(), "terrain radix 3.0 -1.0 2.0 -5.0");
    EXPECT_EQ(sorted.status, 0);
    EXPECT_EQ(sorted.out, "ranks 3 1 2 0\nhits 1\n");
    // No keys at all, a NaN, which has no place in an order, and a number with trailing text are
    // each refused.
    for (const char* bad : {"terrain radix", "terrain radix 1 nan", "terrain radix 1 2x"})
        EXPECT_EQ(run_tool(dir.path(), bad).status, 2) << bad;
}

} // namespace
