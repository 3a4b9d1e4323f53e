// dump-definitions, run by the built orvax-tool in a built demo game directory.
#include "tools/common/tool_commands.h"

#include "core/file_digest.h"
#include "support/built_game.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Runs dump-definitions for eleven kinds of definition data in a laid-out demo game, then on files
// given by path. The helpers run the command and count its lines; the test looks for one known
// line per kind and a least number of lines. The second half writes its own stamped files to show
// when a file is accepted or refused.
CommandResult dump(const std::filesystem::path& where, const std::string& args)
{
    return run_tool(where, "dump-definitions " + args);
}

// Counts newlines, so a last line without one would not be counted.
size_t line_count(const std::string& s)
{
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

} // namespace

TEST(DumpDefinitionFiles, PrintsEveryKindOfTheDemo)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));
    // min_lines catches a dump that stops early although the expected line was already printed.
    struct Case {
        const char* kind;
        const char* expected; // a line the dump holds
        size_t min_lines;
    } cases[] = {
        {"entity", "caste=INSURGENT career=PLANETARY SUPPORT PILOT race=VESPERON types=SPACE SUPERIORITY FIGHTER\n", 2},
        {"assets", "fc=Raptor,Raptor,Lance,Lance sc=Shuttle,Shuttle oc=\n", 4},
        {"systems", "106 name=HULL/ARMOR fields=", 107},
        {"items", "25 name=MEDPAK category=MEDICAL price=150", 462},
        {"loadouts", "0 items=277,277,277,277,269,269,9999,9999,9999,9999\n", 1},
        {"itemmgr", "3 model=m310.3d item=319 ", 37},
        {"fpgear", "career=COMMANDER profile=Sidearm standard=medpak:2x25;rations:2x26 ", 1},
        {"bases", "3 name=TARSIS DOCK location=TARSISZ race=TERRAN affiliation=EARTHCOM ", 1},
        {"navchart", "location 0 name=TARSIS DOCK station=1 price_level=2 kind=CM", 3},
        {"navdata", "0 name=TARSIS code=100\n", 1},
        {"soundfx", "2 voice=JXV002 text=HULL BREACH ON DECK %d\n", 1},
    };
    for (const auto& c : cases) {
        CommandResult r = dump(game.path(), c.kind);
        EXPECT_EQ(r.status, 0) << c.kind;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.kind << ":\n" << r.out;
        EXPECT_GE(line_count(r.out), c.min_lines) << c.kind;
    }
    // The dumps must not leave a debug log behind in the game directory.
    EXPECT_FALSE(std::filesystem::exists(game / "jxpapidebug.log"));

    // A stamped file given by path; a damaged or missing one is refused.
    std::string body = "0,ANYWHERE,7\n$\n";
    // The call leaves its result in md5_digest_text, which both writes below read, so it has to
    // come after the body is final and before them. The digest covers the body without the stamp
    // line.
    md5_digest_of_body(body.data(), body.size());
    game.write("mine.ini", std::string(md5_digest_text, 32) + "\n" + body);
    // One added space under the old stamp is enough to make the digest wrong.
    game.write("damaged.ini", std::string(md5_digest_text, 32) + "\n" + body + " ");
    CommandResult direct = dump(game.path(), "navdata mine.ini");
    EXPECT_EQ(direct.status, 0);
    // The $ line closes the table and is not printed as an entry.
    EXPECT_EQ(direct.out, "0 name=ANYWHERE code=7\n");
    EXPECT_EQ(dump(game.path(), "navdata damaged.ini").status, 1);
    EXPECT_EQ(dump(game.path(), "navdata missing.ini").status, 1);
    // An unknown kind is a usage error with status 2, unlike the refused files above, which give
    // 1.
    EXPECT_EQ(dump(game.path(), "nothing").status, 2);
}
