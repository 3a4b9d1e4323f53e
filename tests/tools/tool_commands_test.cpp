/*
 * Checks the built demo game and the tools around it, mostly by running the built programs as
 * child processes and comparing their output and exit status. The BuiltGame tests use the game
 * directory held by the suite, either as the working directory of a command or, in the first test,
 * as that of the test process itself. That first test also fills process-wide resource state and
 * empties it before it ends. The last two tests need no built game: one starts the game program in
 * an empty folder, the other calls the content builder directly on two temporary trees.
 */
#include "support/built_game.h"
#include "tools/common/tool_commands.h"
#include "tools/content/build_tree.h"

#include "core/file_digest.h"
#include "core/resource_set.h"
#include "platform/file_write.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

// An absolute path does not depend on the working directory, which differs between the commands
// below.
const std::string tool = std::string(ORVAX_BINARY_DIR) + "/tools/orvax-tool";

// Adds nothing of its own; the name groups the tests, while the `game` directory comes from the
// base suite.
class BuiltGame : public BuiltGameSuite {};

} // namespace

TEST_F(BuiltGame, EverySetOfTheStartUpOpens)
{
    // The setup reader takes no path, so the process has to stand in the game directory for it to
    // find its file. The guard puts the old directory back at the end of the test.
    ScopedCwd cwd(game->path());
    ASSERT_TRUE(resource_setup_read());
    const char* sets[] = {"RESLIB1A.RES", "RESLIB1B.RES", "RESLIB1C.RES", "RESLIB1D.RES", "RESLIB1E.RES",
                          "RESLIB2.RES",  "RESLIB3.RES",  "RESLIB4.RES",  "RESLIB5A.RES", "RESLIB5B.RES",
                          "RESLIB5C.RES", "RESLIB5D.RES", "RESLIB5E.RES"};
    for (const char* name : sets) {
        int h = resource_open(name);
        EXPECT_NE(h, 0) << name;
        // A handle alone could belong to an empty set, so each must also yield a first file for
        // the widest pattern.
        EXPECT_NE(resource_find_first(h, "*"), nullptr) << name << " has files";
    }
    // The language file is stamped by the builder.
    std::string lng;
    ASSERT_TRUE(read_file("ENGLISH.LNG", lng));
    // The result for a good stamp is the stamp's length, 33: the 32 hex digits of an MD5 and one
    // more character. An unstamped file gives -1, as DigestCommands shows.
    EXPECT_EQ(md5_verify_buffer(lng.data(), lng.size()), 33);
    resource_close_all();
    // The definitions are global and would otherwise carry over into later tests of the same
    // process.
    resource_definitions.clear();
}

TEST_F(BuiltGame, ResourceCommands)
{
    CommandResult ls = run_command(game->path(), tool + " res-ls RESLIB2.RES");
    EXPECT_EQ(ls.status, 0);
    EXPECT_NE(ls.out.find("reslib2.txt\n"), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("dlight_2_0_hi.vsh\n"), std::string::npos) << ls.out; // program files, by base name
    // The quotes keep the shell from expanding the pattern. A capital R finds the lower-case
    // reslib2.txt, so matching ignores case, and comparing the whole output shows that no other
    // name matches.
    ls = run_command(game->path(), tool + " res-ls RESLIB2.RES 'R*'");
    EXPECT_EQ(ls.status, 0);
    EXPECT_EQ(ls.out, "reslib2.txt\n");
    ls = run_command(game->path(), tool + " res-ls reslib1a.res 'RE*'"); // the sounds are R*.WAV
    EXPECT_EQ(ls.status, 0);
    EXPECT_EQ(ls.out, "reslib1.txt\n");
    EXPECT_EQ(run_command(game->path(), tool + " res-ls NO-SUCH.RES").status, 1);
    // The set exists, but the parent folder has no setup file to define it, so opening it fails.
    EXPECT_EQ(run_command(game->path().parent_path(), tool + " res-ls RESLIB2.RES").status, 1) << "no qxsetup.ini";

    std::string loose;
    ASSERT_TRUE(read_file((game->path() / "data/loose/loose.txt").string(), loose));
    // The folder and drive in front of the name exist nowhere: the lookup goes by base name and
    // ignores case, and the file in data/loose is what comes back, byte for byte.
    CommandResult cat = run_command(game->path(), tool + " res-cat RESLIB1C.RES 'C:\\Somewhere\\LOOSE.TXT'");
    EXPECT_EQ(cat.status, 0);
    EXPECT_EQ(cat.out, loose);
    EXPECT_EQ(run_command(game->path(), tool + " res-cat RESLIB2.RES absent.txt").status, 1);
}

// The fire of a burning craft adds its light with the vertex alpha alone, so the texture's colour is all
// that shapes a spark: every fire glow must be black at its rim, where a coloured rim shows as a square.
TEST_F(BuiltGame, FireTexturesOfBurningCraftAreBlackAtTheRim)
{
    for (int n = 1; n <= 10; ++n) {
        // Numbers 6 to 10 carry an extra "s", so the names run from particle_fire5.tga to
        // particle_fire6s.tga.
        const std::string name = "particle_fire" + std::to_string(n) + (n >= 6 ? "s" : "") + ".tga";
        CommandResult cat = run_command(game->path(), tool + " res-cat RESLIB4.RES " + name);
        ASSERT_EQ(cat.status, 0) << name;
        // An uncompressed 32-bit picture with no identification field: 18 header bytes, then BGRA texels.
        ASSERT_GE(cat.out.size(), 18u + 4u * 64u * 64u) << name;
        // Type 2 is an uncompressed true-colour TGA and byte 16 is its depth in bits. The texel
        // arithmetic below holds only for this layout, hence the assertions.
        ASSERT_EQ(cat.out[2], 2) << name;
        ASSERT_EQ(cat.out[16], 32) << name;
        // Both sizes are little-endian byte pairs. The casts matter where char is signed: a byte
        // of 0x80 or more would otherwise turn negative and spoil the combined value.
        const int width = static_cast<unsigned char>(cat.out[12]) | static_cast<unsigned char>(cat.out[13]) << 8;
        const int height = static_cast<unsigned char>(cat.out[14]) | static_cast<unsigned char>(cat.out[15]) << 8;
        // Leaves out the fourth byte, alpha, because a rim texel counts as black whatever its
        // alpha. Texel (1, 0), for example, starts at byte 22.
        const auto rgb = [&](int x, int y) {
            const std::size_t at = 18 + 4 * (std::size_t(y) * std::size_t(width) + std::size_t(x));
            return (static_cast<unsigned char>(cat.out[at]) | static_cast<unsigned char>(cat.out[at + 1]) << 8 |
                    static_cast<unsigned char>(cat.out[at + 2]) << 16);
        };
        // Three corners and the middles of row 0 and column 0. The first entry is spelled as a
        // pair so that the type of the list can be deduced.
        for (const auto& [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width / 2, 0}, {0, height / 2}})
            EXPECT_EQ(rgb(x, y), 0) << name << " at " << x << "," << y;
        // Without this check a wholly black picture would pass.
        EXPECT_GT(rgb(width / 2, height / 2), 0) << name << " glows in the middle";
    }
}

TEST_F(BuiltGame, DigestCommands)
{
    TempDir dir;
    dir.write("Items.ini", "item 1\n$\n");
    // The file is Items.ini on disk, but the commands name it in other cases. Reading it back
    // under its real name proves that the stamp went into that file and not into a new one beside
    // it.
    CommandResult stamp = run_command(dir.path(), tool + " stamp ITEMS.INI");
    EXPECT_EQ(stamp.status, 0);
    ASSERT_EQ(stamp.out.size(), 33u);
    std::string after;
    ASSERT_TRUE(read_file((dir / "Items.ini").string(), after));
    // The printed stamp is exactly what was put in front, and the old text follows unchanged.
    EXPECT_EQ(after, stamp.out + "item 1\n$\n");
    CommandResult verify = run_command(dir.path(), tool + " verify items.ini");
    EXPECT_EQ(verify.status, 0);
    EXPECT_EQ(verify.out, "33\n");

    dir.write("plain.ini", "not stamped\n");
    verify = run_command(dir.path(), tool + " verify plain.ini");
    // An unstamped file still prints its result, -1, but the status tells a script that the check
    // failed.
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out, "-1\n");
    EXPECT_EQ(run_command(dir.path(), tool + " verify absent.ini").status, 1);
    EXPECT_EQ(run_command(dir.path(), tool + " stamp absent.ini").status, 1);
}

TEST_F(BuiltGame, DumpShadersListsTheSetOfTheDevice)
{
    // The newer set, whole, with the best normaliser.
    CommandResult newer = run_command(game->path(), tool + " dump-shaders");
    EXPECT_EQ(newer.status, 0);
    for (const char* line :
         {"shader_path 2\n", "envmap envmap_2_0_hi.vsh vs_2_0 ps_2_0 mesh\n",
          "full_screen_glow2 glowFullScreen8Tap_2_0.vsh vs_1_1 ps_2_0 full-screen\n", "pos pos.vsh vs_1_1 - mesh\n",
          "specular_add none\n", "normaliser normalizer_512.dds 512x512\n", "cloud_map loaded\n"})
        EXPECT_NE(newer.out.find(line), std::string::npos) << line << newer.out;
    // The word may not occur anywhere in the listing, which also covers the roles not named above.
    EXPECT_EQ(newer.out.find(" empty"), std::string::npos) << newer.out;

    // The older set, as a card of shader model 1.1 gets it, and what its cloud role sets.
    CommandResult older =
        run_command(game->path(), "ORVAX_SHADER_MODEL=1.1 " + tool + " dump-shaders --quality 0 --apply planet_cloud");
    // The variable set in front of the command reaches that one process only. With it and quality
    // 0 the tool reports path 0 and the 128 normaliser, where the first run had path 2 and 512.
    EXPECT_EQ(older.status, 0);
    for (const char* line :
         {"shader_path 0\n", "specular_add specularAdd_1_1.vsh vs_1_1 ps_1_1 mesh\n",
          "dlight_spec dlight_1_1_hi.vsh vs_1_1 ps_1_1 mesh\n", "normaliser normalizer_128.dds 128x128\n",
          "apply planet_cloud\n", "set pixel ambient 0.5 0.5 0.5 1\n", "set vertex cloudTime ", "stage 1 cloud map\n"})
        EXPECT_NE(older.out.find(line), std::string::npos) << line << older.out;
    EXPECT_EQ(older.out.find(" empty"), std::string::npos) << older.out;

    EXPECT_EQ(run_command(game->path(), tool + " dump-shaders --apply shiny").status, 2);
    EXPECT_EQ(run_command(game->path().parent_path(), tool + " dump-shaders").status, 1) << "no qxsetup.ini";
}

TEST(GameStart, MissingSetupFileEndsWithMinusOne)
{
    TempDir dir;
    CommandResult r = run_command(dir.path(), std::string(ORVAX_BINARY_DIR) + "/src/app/orvax -w1 -n");
    // An exit status keeps only the low eight bits, so the -1 of the test's name arrives as 255.
    EXPECT_EQ(r.status, 255);
}

TEST(BuildContent, RebuildsOverAnOlderLayout)
{
    // A staged tree with an archive and a folder (the demo data has both at these places) written over a
    // game directory an older builder left: the archive as a folder, and a file where the folder goes now.
    TempDir stage, game;
    // A folder whose name ends in .zip stands for an archive, so its files become members of one
    // file in the game directory.
    stage.write("data/reslib1.zip/reslib1.txt", "members");
    stage.write("data/models/box.txt", "a model");
    game.write("data/reslib1.zip/stale.txt", "old");
    game.write("data/models", "not a folder");
    ASSERT_TRUE(build_content_tree(stage.path(), game.path()));
    // A regular file here means that the old folder of this name, with stale.txt in it, had to be
    // removed first.
    EXPECT_TRUE(std::filesystem::is_regular_file(game / "data/reslib1.zip"));
    EXPECT_TRUE(std::filesystem::is_directory(game / "data/models"));
    std::string model;
    EXPECT_TRUE(read_file((game / "data/models/box.txt").string(), model));
    EXPECT_EQ(model, "a model");
}
