// orvax-tool emitter: an impact's sparks fading and retiring, a small node's enlarged fireball, and the
// refused arguments.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the emitter command and checks its header line, its step log and the colours of its quads.
// One test follows a burst of sparks from birth to removal; the other covers further kinds, their
// options and the refused arguments. The helper needs the newline after the text, so a step line
// that goes on with "retired" does not match the plain form.
bool has(const std::string& out, const std::string& line)
{
    return out.find(line + "\n") != std::string::npos;
}

// Steps are 300 ms apart, so step 4 is 900 ms after the first and the sparks still live. Step 5 is
// at 1200 ms, past their one second: the emitter retires there and is gone a step later.
TEST(EmitterCommand, ShockwaveSparksFadeAndRetireAfterOneSecond)
{
    TempDir dir;
    const CommandResult r = run_tool(dir.path(), "emitter shockwave --frames 6 --frame-ms 300 --particles");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line :
         {"emitter shockwave capacity 50 texture - extent 1 1 1 children 0",
          "step 1 clock 1000 live 50 quads 50 spin 0.000", "step 4 clock 1900 live 50 quads 50 spin 0.000",
          "step 5 clock 2200 live 0 quads 0 spin 0.000 retired", "step 6 gone"})
        EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
    // The first spark of each step: white, alpha falling with its life.
    std::vector<std::string> first;
    // Keeps the lines of quad 0. Steps 5 and 6 draw no quads, so four lines remain.
    std::istringstream in(r.out);
    for (std::string line, last; std::getline(in, line); last = line)
        if (line.rfind("  q 0 ", 0) == 0) first.push_back(line);
    // Alpha is the life left times 255, cut to a whole number: 0.7 gives 178.5 and so B2, 0.1
    // gives 25.5 and so 19.
    EXPECT_EQ(first, (std::vector<std::string>{"  q 0 colour 0xFFFFFFFF", "  q 0 colour 0xB2FFFFFF",
                                               "  q 0 colour 0x65FFFFFF", "  q 0 colour 0x19FFFFFF"}));
}

TEST(EmitterCommand, KindsAndArguments)
{
    TempDir dir;
    const CommandResult small = run_tool(dir.path(), "emitter fireball --box 8.6314,7.083,0.2 --frames 1");
    ASSERT_EQ(small.status, 0) << small.out;
    EXPECT_TRUE(has(small.out, "emitter fireball capacity 100 texture - extent 50 50 0.878537 children 1")) << small.out;
    // With no frames to run, the header is still printed and can be checked.
    const CommandResult large = run_tool(dir.path(), "emitter destruction --large --frames 0");
    EXPECT_TRUE(has(large.out, "emitter destruction capacity 100 texture - extent 1 1 1 children 1")) << large.out;
    // The 30 frames of 100 ms have to outlast the timed emitter, or no step would say retired.
    const CommandResult node = run_tool(dir.path(), "emitter node --timed --capacity 25 --frames 30 --frame-ms 100");
    EXPECT_TRUE(has(node.out, "emitter node capacity 25 texture - extent 1 1 1 children 0")) << node.out;
    EXPECT_NE(node.out.find(" retired\n"), std::string::npos) << "a timed node emitter ends\n" << node.out;

    EXPECT_EQ(run_tool(dir.path(), "emitter smoke").status, 1);
    // Capacity 0 and 16385 are both out of range. A missing kind is a usage error with status 2,
    // while the unknown kind above gives 1.
    for (const char* bad : {"emitter", "emitter node --capacity 0", "emitter node --capacity 16385",
                            "emitter fireball --box 1,2", "emitter fireball --eye-distance -5", "emitter tag --nope"})
        EXPECT_EQ(run_tool(dir.path(), bad).status, 2) << bad;
}

} // namespace
