// The dump and language subcommands, run by the built orvax-tool in a built demo game directory.
#include "tools/common/tool_commands.h"

#include "support/built_game.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "tools/content/write_connect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs the dump, lng, route and kind-rules commands and looks for known lines in what they print.
// The dump and route tests first lay out the demo game in a temporary directory, which the
// commands then read as their working directory; kind-rules runs in an empty one. Long dumps are
// searched for single lines, while short answers are compared whole. The route test also builds a
// small galaxy file in memory and passes it by path.
TEST(DefinitionCommands, DumpTheBuiltDemoData)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));

    CommandResult defs = run_tool(game.path(), "dump-defs");
    EXPECT_EQ(defs.status, 0);
    EXPECT_NE(defs.out.find("1 kind=24 model=KSTRIDER.3D name=\"Kavrenstrider capital ship\"\n"), std::string::npos)
        << defs.out;

    CommandResult regions = run_tool(game.path(), "dump-regions");
    EXPECT_EQ(regions.status, 0);
    // rfind with position 0 can match only at the start, so region 0 has to be the first line
    // printed.
    EXPECT_EQ(regions.out.rfind("0 \"nulspace\" kind=0 contents=0\n", 0), 0u) << regions.out;
    EXPECT_NE(regions.out.find("[3 gate \"Velan Gate\" -> 2]"), std::string::npos) << regions.out;

    CommandResult classes = run_tool(game.path(), "dump-classes");
    EXPECT_EQ(classes.status, 0);
    EXPECT_NE(classes.out.find("11 FIGHTER abstract parents=CRAFT "
                               "subclasses=RAPTOR_FIGHTER,LANCE_INTERCEPTOR,INTERCEPTOR_MK2\n"),
              std::string::npos)
        << classes.out;
    // A marine's items and the item its item classes name.
    EXPECT_NE(classes.out.find("161 PERSON_MARINE_SFORCE concrete def=66 parents=- var25=(ITEM_BMP9_RIFLE,"
                               "ITEM_DTR4A_RIFLE,ITEM_M310_PISTOL) var26=((2,ITEM_GRENADES_F)) "),
              std::string::npos)
        << classes.out;
    EXPECT_NE(classes.out.find("400 ITEM_BMP9_RIFLE abstract parents=- subclasses=- var29=(324)\n"), std::string::npos)
        << classes.out;

    // English wins over German for the keys it has.
    EXPECT_EQ(run_tool(game.path(), "lng ERROR_LOADING 1").out, "Error loading\n");
    // An unknown key is not an error: the key itself is printed, so a missing text stays visible.
    CommandResult missing = run_tool(game.path(), "lng NO_SUCH_KEY");
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out, "NO_SUCH_KEY\n");
    for (int language = 1; language <= 4; ++language)
        EXPECT_EQ(run_tool(game.path(), "lng ERROR_LOADING " + std::to_string(language)).status, 0) << language;
    EXPECT_EQ(run_tool(game.path(), "lng KEY 7").status, 255) << "no LANG7.LNG in the demo: fatal";

    // Outside a game directory the dumps say so.
    TempDir empty;
    EXPECT_NE(run_tool(empty.path(), "dump-defs").status, 0);
}

} // namespace

namespace {

// Routes are asked for by name in either case and by region index. The exit status tells a search
// without result (1) from a name that matches no region (2).
TEST(RouteCommand, RoutesOfTheDemoAndOfAGivenFile)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));
    CommandResult route = run_tool(game.path(), "route velanz ORUNAZ");
    EXPECT_EQ(route.status, 0);
    EXPECT_EQ(route.out, "hops 2\n0 1 2 1 \"Tarsis Gate\"\n1 4 1 3 \"Oruna Gate\"\n");
    // By index, and too short a limit.
    EXPECT_EQ(run_tool(game.path(), "route 2 3").out, route.out);
    // The route found above has 2 hops, yet a limit of 2 refuses it, so the limit has to be larger
    // than the hop count. The failed search prints 33 hops.
    CommandResult short_limit = run_tool(game.path(), "route VELANZ ORUNAZ --limit 2");
    EXPECT_EQ(short_limit.status, 1);
    EXPECT_EQ(short_limit.out, "hops 33\nno route\n");
    EXPECT_EQ(run_tool(game.path(), "route VELANZ Nowhere").status, 2);

    // A galaxy of its own: a planet entry is no way into the planet's surface.
    ConnectRegionSource a, b, nul;
    // Regions are numbered by their place in the list given to connect_write: A is 0 and B is 1,
    // which is the number in entry.links. A's first_content_id matches the id of its one entry.
    a.name = "A";
    a.first_content_id = 10;
    b.name = "B";
    b.kind = 1;
    b.related = 0;
    ConnectContentSource entry;
    entry.id = 10;
    entry.type = 1;
    entry.links = {1};
    entry.name = "Entry";
    entry.gate_text = "B surface";
    // This copies the entry, so its fields have to be filled in before this line.
    a.contents = {entry};
    nul.name = "nulspace";
    const auto image = connect_write({a, b, nul});
    // Building the string from a range keeps zero bytes, which a C string would cut off at.
    game.write("galaxy.dat", std::string(image.begin(), image.end()));
    CommandResult none = run_tool(game.path(), "route A B --connect galaxy.dat");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "hops 33\nno route\n");
}

// Checks the tail of the kind-rules line for six kinds, and that kind 43 is refused with status 2.
TEST(KindRulesCommand, HomeBaseSurfaceBaseListAndAcquisition)
{
    TempDir here;
    // A rule starts with a space, so it can't match inside a longer field name, and ends with a
    // newline, so a list with extra members fails. Kind 19 shows a gap: career 2 is not in its
    // list.
    const struct {
        int kind;
        const char* rule;
    } cases[] = {{5, " home_base=25 rtb_steps=3,8,7 acquire_slot=- acquire_careers=-\n"},
                 {19, " home_base=11 rtb_steps=0,1,2,5 acquire_slot=16 acquire_careers=0,1,3,4,5,6,7,8\n"},
                 {20, " acquire_slot=32 acquire_careers=0,1,2,3,4,5,6,7,8,9\n"},
                 {24, " home_base=43 rtb_steps=4 acquire_slot=- acquire_careers=-\n"},
                 {27, " acquire_slot=- acquire_careers=0,3,4,5,6,7,8\n"},
                 {40, " home_base=43 rtb_steps=6 acquire_slot=- acquire_careers=-\n"}};
    for (const auto& c : cases) {
        const CommandResult rules = run_tool(here.path(), "kind-rules " + std::to_string(c.kind));
        EXPECT_EQ(rules.status, 0);
        // The space after the number keeps kind 5 from matching a line for kind 50.
        EXPECT_EQ(rules.out.rfind("kind " + std::to_string(c.kind) + " ", 0), 0u) << rules.out;
        EXPECT_NE(rules.out.find(c.rule), std::string::npos) << rules.out;
    }
    EXPECT_EQ(run_tool(here.path(), "kind-rules 43").status, 2);
}

} // namespace
