// frame, run by the built orvax-tool: the viewport, the clears and the texts of the frames drawn.
#include "support/built_game.h"
#include "tools/common/tool_commands.h"

#include "platform/image/png_codec.h"
#include "support/reference_image.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int count_lines(const std::string& out, const std::string& prefix)
{
    int n = 0;
    for (std::size_t at = 0; (at = ("\n" + out).find("\n" + prefix, at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(FrameCommand, PrintsTheViewportTheClearsAndTheTextsOfEachFrame)
{
    TempDir dir;
    struct Case {
        const char* args;
        const char* expected; // a part of the output
        int clears;
    } cases[] = {
        {"command --hud-hidden",
         "frame 1\nclear flags=7 colour=FF000000\n"
         "viewport fov=60.00 near=2.00 far=90000.0 x=0 y=0 width=640 height=480\n",
         1},
        {"fighter --planet --screen 1024x768",
         "viewport fov=60.00 near=0.60 far=90000.0 x=0 y=0 width=1024 height=768\n", 1},
        // Outside a game directory no planet loads: the surface pass draws nothing.
        {"command --planet --passes", "surface: no view\n", 1},
        {"foot --zoom 2", "viewport fov=42.50 near=0.60", 1},
        {"foot", "viewport fov=85.00 near=0.05", 1},
        {"foot --view 25", "viewport fov=60.00 near=2.00", 1},
        {"command --blank", "", 2},
        {"command --personnel --blank", "", 2},
        // A red flash fades over 500 ms from half its colour.
        {"command --flash 0 --frames 3 --frame-ms 250", "clear flags=7 colour=FF7F0000\n", 3},
        {"command --flash 0 --frames 3 --frame-ms 250", "clear flags=7 colour=FF3F0000\n", 3},
        {"command --flash 0 --frames 3 --frame-ms 250", "frame 3\nclear flags=7 colour=FF000000\n", 3},
        {"command --stats",
         "text \"v 0.03.24, inf ms,0.0 FPS\" x=640 y=0 placement=4 font=0 colour=15\n"
         "text \"offset_add:  0.00  0.00  0.00\" x=640 y=20 placement=4 font=0 colour=15\n"
         "text \"lgvo:  0.00  0.00  0.00\" x=640 y=40 placement=4 font=0 colour=15\n",
         1},
        {"fighter --stats --frames 53 --screen 800x600 --hud-hidden",
         "frame 27\nclear flags=7 colour=FF000000\n"
         "text \"v 0.03.24, 19.3 ms,51.9 FPS\" x=800 y=0 placement=4 font=0 colour=15\n",
         53},
        {"fighter --stats --frames 53 --hud-hidden",
         "frame 53\nclear flags=7 colour=FF000000\n"
         "text \"v 0.03.24, 20.0 ms,50.0 FPS\"",
         53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CommandResult r = run_tool(dir.path(), std::string("frame ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args << "\n" << r.out.substr(0, 2000);
        EXPECT_EQ(count_lines(r.out, "clear "), c.clears) << c.args;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    EXPECT_EQ(run_tool(dir.path(), "frame --help").status, 0);
    for (const char* bad : {"", "plane", "fighter --panels 8", "fighter --pages 1:2", "fighter --focus 3", "fighter --view 33", "fighter --view 31:7", "fighter --zoom 0",
                            "fighter --zoom x", "fighter --flash 4", "fighter --frames 0", "fighter --screen 640",
                            "fighter --bogus", "fighter --frames", "fighter extra"}) {
        CommandResult r = run_tool(dir.path(), std::string("frame ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
}

TEST(FrameCommand, PrintsTheCockpitsCaptionsIconsAndNotice)
{
    TempDir dir;
    struct Case {
        const char* args;
        const char* expected;
    } cases[] = {
        {"fighter --view 7", "clear flags=7 colour=FF000000\n"
                             "text \"COCKPIT_REAR_VIEW: FC-1\" x=1 y=440 placement=0 font=0 colour=15\nviewport"},
        {"fighter --view 31:4 --screen 1024x768",
         "text \"SPECTATOR VIEW COCKPIT_VIEW_OF FC-1\" x=1 y=710 placement=0 font=0 colour=15\n"
         "text \"REGION:bare/NONE/NONE/NONE\" x=1 y=729 placement=0 font=0 colour=15\n"
         "text \"HEADING: 000\" x=1 y=748 placement=0 font=0 colour=15\n"},
        // The capital ship's five status icons from 250 (no fire-control icon: the frame's ship does not
        // pass the fire-control test), the first two green.
        {"command", "x=250..277 y=326..338 texels x=128..160 y=72..84 colour=FF3FFF3F\n"},
        {"command", "x=362..389 y=326..338 texels x=64..96 y=104..116 colour=FF3F3FFF\n"},
        // The selected page's tab in yellow, the others in blue.
        {"command --pages 1:0:7", "x=201..220 y=377..389 texels x=130..157 y=136..148 colour=FFFFFF3F\n"},
        {"command --pages 1:0:7", "x=423..442 y=450..464 texels x=98..125 y=168..180 colour=FFFFFF3F\n"},
        {"command --notice Hello", "text \"Hello\" x=320 y=240 placement=265 font=0 colour=0\n"},
        {"fighter --groups 2 --bays 1", "text \"10\" x=174 y=300 placement=9 font=2 colour=0\n"},
        {"foot --groups 2", "text \"01/01/3000 00:00\" x=320 y=415 placement=8 font=0 colour=95\n"},
        // The gauge column's readings and the command buttons.
        {"command --groups 2 --reading 39", "text \"PWR:OFF  RLVL:    0\" x=118 y=119 placement=9 font=2 colour=79\n"
                                             "text \"NREACTOR\" x=27 y=119 placement=9 font=2 colour=10\n"},
        {"command --groups 2 --reading 39 --screen 1024x768",
         "text \"PWR:OFF  RLVL:    0\" x=188 y=189 placement=9 font=0 colour=79\n"
         "text \"NREACTOR\" x=43 y=189 placement=9 font=2 colour=10\n"},
        {"command --groups 2 --reading 103 --cloak-ms 90000",
         "text \"TIMER 0:01:30 ILVL:    0\" x=118 y=209 placement=9 font=2 colour=79\n"},
        {"fighter --groups 2 --reading 45 --gun-power 4", "text \"PWR:40%\" x=118 y=281 placement=9 font=2 colour=79\n"},
        {"fighter --groups 2 --reading 45 --gun-power 4 --armed", "text \"PWR:40%\" x=118 y=281 placement=9 font=2 colour=10\n"},
        {"shuttle --slot 32 --cheat --groups 1", "text \"CARGO\" x=611 y=245 placement=9 font=2 colour=40\n"
                                               "text \"CHEATS\" x=611 y=227 placement=9 font=2 colour=10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CommandResult r = run_tool(dir.path(), std::string("frame ") + c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out.substr(0, 3000);
    }
    // Hidden, the HUD draws neither texts nor sprites; without the window group no icons.
    for (const char* args : {"command --hud-hidden", "command --groups 4"}) {
        CommandResult r = run_tool(dir.path(), std::string("frame ") + args);
        EXPECT_EQ(r.out.find("y=326..338"), std::string::npos) << args;
    }
    EXPECT_EQ(count_lines(run_tool(dir.path(), "frame command --hud-hidden").out, "sprite "), 0);
    // A reading lasts one frame; without the cheat switch there is no CHEATS button.
    const std::string two = run_tool(dir.path(), "frame command --groups 3 --reading 39 --frames 2").out;
    EXPECT_EQ(count_lines(two, "text \"PWR:OFF"), 1);
    EXPECT_EQ(two.find("CHEATS"), std::string::npos);
    for (const char* args : {"command --slot 3", "fighter --slot 17", "command --reading 40", "fighter --gun-power 11"})
        EXPECT_EQ(run_tool(dir.path(), std::string("frame ") + args).status, 2) << args;
}

TEST(FrameCommand, SavesTheLastFrameDrawnOnTheOpenGLDevice)
{
    TempDir dir;
    CommandResult r = run_tool(dir.path(), "frame command --flash 1 --screen 320x240 --png shot.png");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dir / "shot.png", std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

TEST(FrameCommand, OnFootTheStripShowsTheWeaponTheArmourAndTheBottomBar)
{
    TempDir dir;
    CommandResult r = run_tool(dir.path(), "frame foot --groups 2 --commander VANCE --weapon 32 --armour 100 --fuel 30000 "
                                           "--status 'TAKING FIRE' --boxed");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("text \"CMDR VANCE ( 0 ) TDU\" x=3 y=415 placement=1 font=0 colour=95\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("text \" TAKING FIRE \" x=480 y=415 placement=265 font=0 colour=0\n"), std::string::npos)
        << r.out;
    // Without a commander record: no name, no rank; without the gauge group no strip.
    EXPECT_NE(run_tool(dir.path(), "frame foot --groups 2").out.find("text \"  ( 0 ) \" x=3 y=415"), std::string::npos);
    EXPECT_EQ(run_tool(dir.path(), "frame foot --commander VANCE").out.find("VANCE"), std::string::npos);
    for (const char* args : {"foot --weapon 37", "foot --weapon 5:10", "foot --commander ''", "foot --fuel -1"})
        EXPECT_EQ(run_tool(dir.path(), std::string("frame ") + args).status, 2) << args;
}

// The player's on-foot step with keys held, seen in the frame drawn after it: strafing left (A) heads for
// the left half of the first-person view and right (D) for the right half, whichever way the body faces;
// backing (S) heads straight away from the view's centre and A with D does not move.
TEST(FrameCommand, OnFootStrafeLeftMovesTowardTheLeftOfTheView)
{
    TempDir dir;
    struct Case {
        const char* look;
        const char* keys;
        int side; // -1 left of the centre column, 1 right, 0 on it
    };
    const Case cases[] = {
        {"1,0,0", "30", -1}, {"1,0,0", "32", 1},  {"0,1,0", "30", -1},   {"0,1,0", "32", 1},
        {"-1,-1,0", "30", -1}, {"-1,-1,0", "32", 1}, {"1,0,0", "31", 0},
    };
    for (const Case& c : cases) {
        const std::string args = std::string("frame foot --groups 2 --look ") + c.look + " --keys " + c.keys;
        const CommandResult r = run_tool(dir.path(), args);
        ASSERT_EQ(r.status, 0) << args;
        const std::size_t at = r.out.find(" toward ");
        ASSERT_NE(at, std::string::npos) << args << r.out;
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str() + at, " toward %d %d", &x, &y), 2) << args;
        EXPECT_EQ(y, 240) << args;
        EXPECT_EQ(x < 320 ? -1 : x > 320 ? 1 : 0, c.side) << args << " x " << x;
        // The step's caption is the status text that the strip draws.
        if (c.side != 0) {
            EXPECT_NE(r.out.find(c.side < 0 ? " LEFT\" x=480 y=415" : " RIGHT\" x=480 y=415"), std::string::npos)
                << args << r.out;
        }
    }
    const CommandResult both = run_tool(dir.path(), "frame foot --keys 30,32");
    EXPECT_NE(both.out.find("moves 0.000 0.000 0.000\n"), std::string::npos) << both.out;
    for (const char* args : {"command --keys 30", "foot --keys 0", "foot --keys 256", "foot --keys 30,"})
        EXPECT_EQ(run_tool(dir.path(), std::string("frame ") + args).status, 2) << args;
}

// Pictures of the gauge column with a reading and of the on-foot strip, drawn on GL in a game directory
// with the demo data's icons.
class FramePictures : public BuiltGameSuite {};

TEST_F(FramePictures, ColumnsAndTheOnFootStripMatchTheirReferences)
{
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {
        {"command_column", "command --groups 3 --reading 39 --reactor --armed"},
        {"fighter_column", "fighter --groups 3 --reading 41 --shield-power 5 --armed"},
        {"foot_strip", "foot --groups 2 --commander VANCE --weapon 5:23:4 --armour 100 --fuel 45000 "
                       "--status 'ON THE MOVE' --boxed"},
    };
    for (const Case& c : cases) {
        for (const char* size : {"640x480", "1024x768"}) {
            const std::string name = std::string(c.name) + "_" + size;
            SCOPED_TRACE(name);
            CommandResult r =
                run_tool(game->path(), std::string("frame ") + c.args + " --screen " + size + " --png " + name + ".png");
            ASSERT_EQ(r.status, 0);
            std::ifstream in(game->path() / (name + ".png"), std::ios::binary);
            const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Image picture;
            std::string error;
            ASSERT_TRUE(png_decode(file, picture, &error)) << error;
            const ImageLevel& level = picture.at(0, 0);
            std::vector<std::uint8_t> bgra(std::size_t(level.width) * level.height * 4);
            for (int y = 0; y < level.height; ++y)
                std::copy_n(level.data.data() + std::size_t(y) * level.row_pitch, std::size_t(level.width) * 4,
                            bgra.data() + std::size_t(y) * level.width * 4);
            const ReferenceResult result =
                compare_test_reference("tools", name, bgra.data(), level.width, level.height, 8, 200);
            EXPECT_TRUE(result.ok) << result.message;
        }
    }
}

TEST_F(FramePictures, TheOverlaysOfSourcesAheadArePrinted)
{
    struct Case {
        const char* args;
        const char* expected;
        int overlays;
    } cases[] = {
        {"--trail 5000:255", "overlay \"trail.tga\" colour=FFFCFCFC\n", 1},
        {"--trail 1:255", "overlay \"trail.tga\" colour=00000000\n", 1},
        {"--hit 0:0", "overlay \"15.tga\" colour=FFFFFFFF\n", 2},
        {"--hit 0:1500", "", 0},
        {"--hit 9:60", "overlay \"muzzle6.tga\"", 2},
        {"--hit 10:100", "overlay \"muzzle1b.tga\"", 2},
        {"--gun-beam", "beam \"boltflare.tga\"\n", 0},
        {"--tow", "overlay \"flare_blue_contrail.tga\" colour=FFFFFFFF\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CommandResult r = run_tool(game->path(), std::string("frame command --overlays ") + c.args);
        ASSERT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out.substr(0, 2000);
        const int overlays = count_lines(r.out, "overlay ");
        // The tractor beam goes to about half of the eight corners, two triangles each.
        if (c.overlays < 0) EXPECT_TRUE(overlays > 0 && overlays <= 16 && overlays % 2 == 0) << overlays;
        else EXPECT_EQ(overlays, c.overlays);
    }
    // Without --overlays nothing of them is printed.
    EXPECT_EQ(count_lines(run_tool(game->path(), "frame command --trail 5000:255").out, "overlay "), 0);
    for (const char* bad : {"--trail 5000", "--trail 1:256", "--hit 16:0", "--hit x:1"})
        EXPECT_EQ(run_tool(game->path(), std::string("frame command ") + bad).status, 2) << bad;
}

// The last frame of a run as B, G, R, A rows, compared with its reference picture.
void expect_frame_reference(const std::filesystem::path& dir, const std::string& area, const std::string& name)
{
    std::ifstream in(dir / (name + ".png"), std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image picture;
    std::string error;
    ASSERT_TRUE(png_decode(file, picture, &error)) << error;
    const ImageLevel& level = picture.at(0, 0);
    std::vector<std::uint8_t> bgra(std::size_t(level.width) * level.height * 4);
    for (int y = 0; y < level.height; ++y)
        std::copy_n(level.data.data() + std::size_t(y) * level.row_pitch, std::size_t(level.width) * 4,
                    bgra.data() + std::size_t(y) * level.width * 4);
    const ReferenceResult result = compare_test_reference(area, name, bgra.data(), level.width, level.height, 8, 200);
    EXPECT_TRUE(result.ok) << result.message;
}

// In the external view the player is the demo fighter with its model and its engine beam, which shows
// when the camera is turned off the beam's line.
TEST_F(FramePictures, TheDemoFighterFliesWithItsEngineTrailInTheExternalView)
{
    CommandResult r =
        run_tool(game->path(), "frame fighter --view 31 --chase 30,-15 --hud-hidden --png chase_view_trail.png");
    ASSERT_EQ(r.status, 0);
    expect_frame_reference(game->path(), "effects", "chase_view_trail");
    // Outside a game directory the craft stays the bare record without a model: nothing but black.
    TempDir bare;
    EXPECT_EQ(run_tool(bare.path(), "frame fighter --view 31 --chase 30,-15").status, 0);
    for (const char* bad : {"--chase 30", "--chase 30,x", "--chase 400,0", "--chase ,5"})
        EXPECT_EQ(run_tool(game->path(), std::string("frame fighter --view 31 ") + bad).status, 2) << bad;
}

// A demo fighter destroyed 300 ahead breaks up over the frames: its explosion points' effects and its
// fireballs are listed after every frame, and the last frame shows them.
TEST_F(FramePictures, ADemoFighterDestroyedAheadExplodesOverTheFrames)
{
    CommandResult r =
        run_tool(game->path(), "frame fighter --explode 300 --frames 40 --hud-hidden --png explode_ahead.png");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count_lines(r.out, "  effects live "), 40);
    // The break-up starts its fireballs in the first frame; they fill up and stay while the region runs.
    const std::size_t first = r.out.find("  effects live ");
    int effects = 0, emitters = 0, quads = 0;
    ASSERT_EQ(
        std::sscanf(r.out.c_str() + first, "  effects live %d emitters live %d quads %d", &effects, &emitters, &quads),
        3);
    EXPECT_GT(effects, 0);
    EXPECT_GT(emitters, 0);
    EXPECT_GT(quads, 0);
    const std::size_t last = r.out.rfind("  effects live ");
    int last_quads = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + last, "  effects live %d emitters live %d quads %d", &effects, &emitters,
                          &last_quads),
              3);
    EXPECT_GT(last_quads, quads);
    // Its explosion points are the demo's fighter explosion: a ring, smoke and the sparks that fly out.
    const std::string last_line = r.out.substr(last, r.out.find('\n', last) - last);
    for (const char* section : {"explosion.ShockWave.medium", "explosion.Smoke.medium", "explosion.Sparks.small"})
        EXPECT_NE(last_line.find(std::string(" ") + section), std::string::npos) << section << " in " << last_line;
    expect_frame_reference(game->path(), "effects", "explode_ahead");
    // Without --explode nothing is destroyed and nothing listed.
    EXPECT_EQ(count_lines(run_tool(game->path(), "frame fighter --frames 2").out, "  effects live "), 0);

    // A craft to destroy needs the demo data; a distance is above 0.
    TempDir bare;
    CommandResult outside = run_tool(bare.path(), "frame fighter --explode 300");
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.out, "");
    for (const char* bad : {"--explode 0", "--explode -5", "--explode x", "--explode"})
        EXPECT_EQ(run_tool(game->path(), std::string("frame fighter ") + bad).status, 2) << bad;
}

} // namespace
