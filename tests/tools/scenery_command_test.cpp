// scenery: the sky ramp, the flare chain and the sky table without a game directory, and the debris
// clusters over the demo data's asteroid definitions.
#include "tools/common/tool_commands.h"

#include "platform/image/png_codec.h"
#include "support/built_game.h"
#include "support/reference_image.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SceneryCommand, PaletteFlaresAndSkyTable)
{
    TempDir dir;
    CommandResult noon = run_tool(dir.path(), "scenery palette 720");
    ASSERT_EQ(noon.status, 0);
    const std::vector<std::string> ramp = lines_of(noon.out);
    ASSERT_EQ(ramp.size(), 16u) << noon.out;
    EXPECT_EQ(ramp[0], "t 500 level 60");
    EXPECT_EQ(ramp[1], "240 45 45 60");
    EXPECT_EQ(ramp[15], "254 63 60 60");
    CommandResult dawn = run_tool(dir.path(), "scenery palette 1060 --day 200");
    EXPECT_EQ(lines_of(dawn.out).at(0), "t 300 level 60") << dawn.out;

    CommandResult centred = run_tool(dir.path(), "scenery flares 0,0,1");
    ASSERT_EQ(centred.status, 0);
    const std::vector<std::string> chain = lines_of(centred.out);
    ASSERT_EQ(chain.size(), 15u) << centred.out;
    EXPECT_EQ(chain[0], "wash 255");
    EXPECT_EQ(chain[1], "flare 0 s 18 bitmap flare3.bmp centre 320 240 half 16 alpha 128 colour 0x8020205F");
    EXPECT_EQ(chain[14], "flare 31 s -13 bitmap flare4.bmp centre 320 240 half 160 alpha 130 colour 0x82212160");
    EXPECT_EQ(run_tool(dir.path(), "scenery flares 0,0,1 --block 500").out, "hidden\n");
    EXPECT_EQ(lines_of(run_tool(dir.path(), "scenery flares 100,0,320").out).at(0), "no wash");

    {
        std::ofstream ini(dir.path() / "skybox.ini", std::ios::binary);
        ini << "demosky 24 32 56\nshort 1 2\nvelansky 56 30 26";
    }
    CommandResult table = run_tool(dir.path(), "scenery skybox-table skybox.ini demosky velansky short missing");
    EXPECT_EQ(table.out, "demosky 0x182038\nvelansky 0x381E1A\nshort 0x1F1F1F\nmissing 0x1F1F1F\n");

    EXPECT_EQ(run_tool(dir.path(), "scenery flares 1,2").status, 2);
    EXPECT_EQ(run_tool(dir.path(), "scenery debris --radius 0 --per-cluster 2").status, 2);
    EXPECT_EQ(run_tool(dir.path(), "scenery nothing").status, 2);
}

TEST(SceneryCommand, DebrisClustersOverTheDemoAsteroids)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));

    // One cell twice over: the same rocks whatever the seed.
    CommandResult cell = run_tool(game.path(), "scenery debris --radius 3200 --per-cluster 5 --cell 16,16,17");
    ASSERT_EQ(cell.status, 0);
    EXPECT_EQ(cell.out.rfind("cluster 17936 at 0.0 0.0 200.0 slots 5\n", 0), 0u) << cell.out;
    EXPECT_EQ(run_tool(game.path(), "scenery debris --radius 3200 --per-cluster 5 --cell 16,16,17 --seed 9").out,
              cell.out);
    const std::regex rock("  asteroid 17936:[0-4] (variant ([0-9]+) pos [-0-9.]+ [-0-9.]+ [-0-9.]+|empty)");
    int rocks = 0;
    for (const std::string& line : lines_of(cell.out)) {
        if (line.rfind("cluster", 0) == 0) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, rock)) << line;
        if (m[2].matched) {
            ++rocks;
            const int variant = std::stoi(m[2]);
            EXPECT_TRUE(variant >= 1 && variant <= 24 && variant % 6 != 4 && variant % 6 != 5)
                << "type 12 takes the first table: " << line;
        }
    }
    EXPECT_GT(rocks, 0) << cell.out;

    // A field smaller than 8 units runs; frames make clusters once and delete them when not seen.
    CommandResult tiny = run_tool(game.path(), "scenery debris --radius 5 --per-cluster 4 --frames 2");
    EXPECT_EQ(tiny.status, 0);
    EXPECT_NE(tiny.out.find("frame 2 clock 40 clusters "), std::string::npos) << tiny.out;

    CommandResult frames = run_tool(game.path(), "scenery debris --radius 3200 --per-cluster 2 --frames 12 "
                                                 "--frame-ms 100 --camera-at 2:0,0,-100000 --seed 7");
    ASSERT_EQ(frames.status, 0);
    EXPECT_NE(frames.out.find("frame 1 clock 100 clusters "), std::string::npos) << frames.out;
    // Out of the field from frame 2: a second later every cluster is gone.
    EXPECT_NE(frames.out.find("deleted at 1100"), std::string::npos) << frames.out;
    EXPECT_EQ(frames.out.find("deleted at 1000"), std::string::npos) << frames.out;
}

// Pictures of the space scenery on GL in the demo game directory: the sky cube behind the stars with
// the sun and its flare chain, the sun at the centre washing the screen, and the rocks of an asteroid
// field around the player lit by the sun and reflecting the red sky.
TEST(SceneryCommand, SpacePicturesMatchTheirReferences)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {
        {"sky_and_flares", "command --hud-hidden --sky demosky --look 0.45,0.82,0.35"},
        {"sun_at_centre", "command --hud-hidden --sky demosky --look 0.108,0.914,0.391"},
        {"asteroid_field", "command --hud-hidden --sky velansky --debris 3200,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".png";
        CommandResult r = run_tool(game.path(), std::string("frame ") + c.args + " --png " + file);
        ASSERT_EQ(r.status, 0);
        std::ifstream in(game.path() / file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Image picture;
        std::string error;
        ASSERT_TRUE(png_decode(bytes, picture, &error)) << error;
        const ImageLevel& level = picture.at(0, 0);
        std::vector<std::uint8_t> bgra(std::size_t(level.width) * level.height * 4);
        for (int y = 0; y < level.height; ++y)
            std::copy_n(level.data.data() + std::size_t(y) * level.row_pitch, std::size_t(level.width) * 4,
                        bgra.data() + std::size_t(y) * level.width * 4);
        const ReferenceResult result = compare_test_reference("tools", c.name, bgra.data(), level.width, level.height, 8, 200);
        EXPECT_TRUE(result.ok) << result.message;
    }
}

} // namespace
