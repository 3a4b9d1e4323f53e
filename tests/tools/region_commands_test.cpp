// load-region over the built demo data: every region's group file loads and binds its content slots.
#include "tools/common/tool_commands.h"

#include "support/built_game.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(RegionCommands, EveryDemoRegionLoadsItsStatics)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));

    // The name is given in lower case and the region answers as TARSISZ, so the lookup ignores
    // case. Its five statics take slots 0 to 4, and the two gates are the last.
    CommandResult tarsis = run_tool(game.path(), "load-region tarsisz");
    EXPECT_EQ(tarsis.status, 0);
    EXPECT_EQ(tarsis.out.rfind("region 1 \"TARSISZ\"\ngroup \"TARSISZ.3DC\" points=0 statics=5 children=3", 0), 0u)
        << tarsis.out;
    EXPECT_NE(tarsis.out.find("static 0 id=1 at (0.0, 0.0, 0.0) radius=20000.0 group=\"body\" -> slot 0 "
                              "\"TarsisPrime\" type=1\n"),
              std::string::npos)
        << tarsis.out;
    EXPECT_NE(tarsis.out.find("-> slot 3 \"Oruna Gate\" type=4\n"), std::string::npos) << tarsis.out;
    EXPECT_NE(tarsis.out.find("-> slot 4 \"Earth Gate\" type=4\n"), std::string::npos) << tarsis.out;

    // This region's group is NULL.3DC, yet its one checked static, from the group "default", must
    // still bind to the landing field.
    CommandResult surface = run_tool(game.path(), "load-region 'TarsisPrime'");
    EXPECT_EQ(surface.status, 0);
    EXPECT_NE(surface.out.find("group \"NULL.3DC\""), std::string::npos) << surface.out;
    EXPECT_NE(surface.out.find("radius=500.0 group=\"default\" -> slot 0 \"Landing Field\" type=10\n"),
              std::string::npos)
        << surface.out;

    // For the other regions it is enough that they load and that the output reports no static as
    // having "no slot".
    for (const char* name : {"nulspace", "VELANZ", "ORUNAZ"}) {
        CommandResult run = run_tool(game.path(), std::string("load-region ") + name);
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.out.find("no slot"), std::string::npos) << run.out;
    }

    // A region that does not exist is a failure, status 1; a missing argument is a usage error,
    // status 2.
    EXPECT_EQ(run_tool(game.path(), "load-region Nowhere").status, 1);
    EXPECT_EQ(run_tool(game.path(), "load-region").status, 2);
}

} // namespace
