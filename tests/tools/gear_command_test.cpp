// orvax-tool gear on the demo marine.
#include "support/built_game.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GearCommand : public BuiltGameSuite {};

// The lines of the output from the first one that starts with `head` up to the next step's line.
std::string block(const std::string& out, const std::string& head)
{
    const std::size_t at = out.find("\n" + head);
    if (at == std::string::npos) return "";
    std::size_t end = at + 1;
    while (true) {
        const std::size_t next = out.find('\n', end);
        if (next == std::string::npos || next + 1 >= out.size() || out[next + 1] != ' ') {
            return out.substr(at + 1, (next == std::string::npos ? out.size() : next) - at - 1);
        }
        end = next + 1;
    }
}

} // namespace

TEST_F(GearCommand, DrawReloadShotAndHolsterOnTheMarine)
{
    // The pistol (item 3, 309 its clips) drawn with two magazines, a shot, a mode-less cycle, the rifle.
    const CommandResult r = run_tool(game->path(), "gear --commander --stock 319=1,309=2,321=1 select 3 step 0.05 60 "
                                                   "fire step 0.05 10 select 5 step 0.05 50 posture 1 gait 6 death "
                                                   "step 0.1 20 save block.bin load block.bin");
    ASSERT_EQ(r.status, 0) << r.out;
    // The draw reloads: 0.2 s down, the reload sound halfway up, drawn after 0.2 s more.
    EXPECT_NE(r.out.find("select 3 -> 1\n  weapon 3 drawn 0 state 5 mode 0 loaded 12 loose 12 available 1 anim StandIdle\n"
                         "  sound draw.wav 0\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(block(r.out, "t=1.100").find("state 7 mode 0 loaded 12 loose 12 available 1 anim StandIdle\n"
                                           "  sound pistol_reload.wav 0"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("weapon 3 drawn 1 state 0 mode 0 loaded 12 loose 12 available 1 anim StandReadypst"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("fire -> 309\n  weapon 3 drawn 1 state 4 mode 0 loaded 11 loose 12 available 1"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  sound pistol_fire.wav 0\n"), std::string::npos) << "flat for the commander";
    // The rifle: holstered pistol goes to the hip, the rifle leaves the back for the hand.
    EXPECT_NE(r.out.find("  attach ~rholsterhip 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  attach ~rweapon 5"), std::string::npos) << r.out;
    // Crouching backwards at a run falls back to the run; the crouch's death is Die3.
    EXPECT_NE(r.out.find("gait 6 -> "), std::string::npos);
    EXPECT_NE(block(r.out, "gait 6").find("anim Run"), std::string::npos) << r.out;
    EXPECT_NE(block(r.out, "death -> 1").find("anim Die3"), std::string::npos) << r.out;
    // The saved block reads back: the weapon is empty after loading.
    EXPECT_NE(r.out.find("save block.bin -> 1\n"), std::string::npos);
    EXPECT_NE(block(r.out, "load block.bin -> 1").find("loaded 0"), std::string::npos) << r.out;
}

TEST_F(GearCommand, BadStepsAndStocksAreRefused)
{
    EXPECT_EQ(run_tool(game->path(), "gear --stock 462=1 select 3").status, 2);
    EXPECT_EQ(run_tool(game->path(), "gear jump").status, 2);
    EXPECT_EQ(run_tool(game->path(), "gear").status, 2);
}
