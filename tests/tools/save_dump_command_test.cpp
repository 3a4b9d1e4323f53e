// orvax-tool scenario --save and save-dump over the built demo data: the saved game written after the
// start, listed, restored by the next start and written again byte for byte; damaged copies refused
// with their message. A career continued from its commander file (--profile) and saved again.
#include "tools/common/tool_commands.h"

#include "support/built_game.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool with its standard error on the captured output.
CommandResult run_tool_with_errors(const std::filesystem::path& where, const std::string& args)
{
    return run_command(where, "{ '" + tool_path() + "' " + args + " 2>&1; }");
}

TEST(SaveDumpCommand, SaveRestoreDumpAndDamage)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));
    const std::filesystem::path save = game / "save" / "player.sav";

    const CommandResult first = run_tool(game.path(), "scenario cmdr_R0000 --save");
    ASSERT_EQ(first.status, 0) << first.out;
    const std::string saved = read_text(save);
    ASSERT_FALSE(saved.empty());

    const CommandResult dump = run_tool(game.path(), "save-dump");
    ASSERT_EQ(dump.status, 0) << dump.out;
    for (const char* line : {"  header\n", "  region state 1 TARSISZ\n", "  contents\n", "  craft definition ",
                             "  object definition ", "  events\n", "  waypoints\n", "  trailer\n"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;

    // The next start restores the file; saving again writes the same bytes.
    const CommandResult again = run_tool(game.path(), "scenario cmdr_R0000 --save");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(read_text(save), saved);
    EXPECT_NE(again.out.find("object 2053 \"TARSIS DOCK\""), std::string::npos) << again.out;

    // A cut copy: save-dump names the offset and the reason.
    {
        std::ofstream cut(game / "cut.sav", std::ios::binary);
        cut.write(saved.data(), static_cast<std::streamsize>(saved.size() / 2));
    }
    const CommandResult damaged = run_tool_with_errors(game.path(), "save-dump cut.sav");
    EXPECT_EQ(damaged.status, 1) << damaged.out;
    EXPECT_NE(damaged.out.find("Save file Corrupt, unexpected end of file at byte "), std::string::npos) << damaged.out;

    // A damaged saved game ends the start with the message and status 1; the file stays as it was.
    std::string bad = saved;
    const std::size_t marker = dump.out.find("(marker at ");
    ASSERT_NE(marker, std::string::npos);
    bad[std::stoul(dump.out.substr(marker + 11))] = 'X';
    {
        std::ofstream out(save, std::ios::binary | std::ios::trunc);
        out.write(bad.data(), static_cast<std::streamsize>(bad.size()));
    }
    const CommandResult refused = run_tool_with_errors(game.path(), "scenario cmdr_R0000 --save");
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.out.find("Save file Corrupt, missing object marker"), std::string::npos) << refused.out;
    EXPECT_EQ(read_text(save), bad);
}

// A career of the demo mission (not an instant action, so its world is saved), as profile 0.
constexpr const char* career_script = "class KSTRIDER.3D\n"
                                      "new-game 33\n"
                                      "default-gamer\n"
                                      "set scenario_file cmdr_R0000\n"
                                      "set start_region TARSISZ\n"
                                      "set asset_class KAVRENSTRIDER\n"
                                      "set primary_launch_base Tarsis\n"
                                      "set dock_location TARSIS DOCK\n"
                                      "set race 1\n"
                                      "set caste 0\n"
                                      "save 0\n";

TEST(SaveDumpCommand, ACareerContinuedAndSavedAgainIsTheSameFile)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));
    std::ofstream(game / "career.txt") << career_script;
    const CommandResult made = run_tool(game.path(), "commander-script career.txt");
    ASSERT_EQ(made.status, 0) << made.out;
    const std::filesystem::path file = game / "save" / "player0.sgd";

    // The first start has no world saved and begins the mission; its file then holds the world.
    const CommandResult begun = run_tool(game.path(), "scenario --profile 0 --save");
    ASSERT_EQ(begun.status, 0) << begun.out;
    const std::string first = read_text(file);
    std::ofstream(game / "check.txt") << "check-save save/player0.sgd\n";
    const CommandResult checked = run_tool(game.path(), "commander-script check.txt");
    ASSERT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.find(" world 0 bytes"), std::string::npos) << checked.out;

    // The next start restores record and world; saved with no frame between, the file is the same.
    const CommandResult again = run_tool(game.path(), "scenario --profile 0 --save");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_TRUE(read_text(file) == first) << "the career's file changed when it was saved again";

    // A profile without a file is refused and nothing is written.
    const CommandResult none = run_tool_with_errors(game.path(), "scenario --profile 3 --save");
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_NE(none.out.find("profile 3 refused: cannot read the file"), std::string::npos) << none.out;
    EXPECT_FALSE(std::filesystem::exists(game / "save" / "player3.sgd"));
    const CommandResult bad = run_tool_with_errors(game.path(), "scenario --profile 10");
    EXPECT_EQ(bad.status, 2) << bad.out;
}

} // namespace
