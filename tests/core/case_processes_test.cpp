// The test main's run of each case in a forked process of its own (support/case_processes.h), run on
// this binary's own fixture cases below: they are disabled, so only these runs select them.
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// A forked child gets its own copy of this global, so a case run alone starts from 0. Two cases
// run in one process see 0 and then 1, and the second one fails.
int cases_run_in_this_process = 0;

TEST(DISABLED_CaseProcessFixtures, SeesFreshGlobalsFirst) { EXPECT_EQ(cases_run_in_this_process++, 0); }
TEST(DISABLED_CaseProcessFixtures, SeesFreshGlobalsSecond) { EXPECT_EQ(cases_run_in_this_process++, 0); }

TEST(DISABLED_CaseProcessFixtures, Fails)
{
    std::printf("what the failing case printed\n");
    ADD_FAILURE() << "the failure itself";
}

// Leaves with status 0 before the case has finished, which by status alone would look like a pass.
// The run below must report it as failed, with exit status 3.
TEST(DISABLED_CaseProcessFixtures, EndsTheProcess) { std::exit(0); }

TEST(DISABLED_CaseProcessFixtures, Overruns) { std::this_thread::sleep_for(std::chrono::seconds(60)); }

CommandResult run_fixtures(const std::string& arguments)
{
    // getpid() is evaluated in the test process, so the path names this very binary.
    // /proc/self/exe would instead name whichever process resolves the path.
    return run_command(".", "/proc/" + std::to_string(getpid()) + "/exe --gtest_also_run_disabled_tests " + arguments);
}

TEST(CaseProcesses, EachCaseRunsInAFreshProcessAndAFailureShowsItsNameAndOutput)
{
    // Whole, the second case sees the first one's count: the fixture tells the two runs apart.
    EXPECT_NE(run_fixtures("--gtest_filter='DISABLED_CaseProcessFixtures.SeesFreshGlobals*'").status, 0);

    // The part of the filter after the dash drops Overruns and leaves four cases: the two
    // SeesFreshGlobals cases pass, Fails and EndsTheProcess do not. Hence 2 passed and 2 failed
    // below.
    const CommandResult each =
        run_fixtures("--orvax_case_processes=2 --gtest_filter='DISABLED_CaseProcessFixtures.*-*.Overruns'");
    EXPECT_EQ(each.status, 1) << each.out;
    for (const char* expected : {
             "Running 4 tests, each in a process of its own",
             "[ PROCESS  ] DISABLED_CaseProcessFixtures.SeesFreshGlobalsFirst (",
             "[ PROCESS  ] DISABLED_CaseProcessFixtures.SeesFreshGlobalsSecond (",
             "what the failing case printed",
             "the failure itself",
             "[  FAILED  ] DISABLED_CaseProcessFixtures.Fails in a process of its own (exit status 1",
             "DISABLED_CaseProcessFixtures.EndsTheProcess ended the process",
             "[  FAILED  ] DISABLED_CaseProcessFixtures.EndsTheProcess in a process of its own (exit status 3",
             "[  PASSED  ] 2 tests.",
             "[  FAILED  ] 2 tests, listed below:",
         })
        EXPECT_NE(each.out.find(expected), std::string::npos) << expected << "\n" << each.out;
}

TEST(CaseProcesses, ACaseOverItsTimeIsKilledAndReported)
{
    const auto start = std::chrono::steady_clock::now();
    const CommandResult each = run_fixtures(
        "--orvax_case_processes --orvax_case_timeout=1 --gtest_filter=DISABLED_CaseProcessFixtures.Overruns");
    // The bound lies between the 1 s limit and the 60 s sleep, so it holds only if the case was
    // cut short, with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(each.status, 1) << each.out;
    EXPECT_NE(each.out.find("[  FAILED  ] DISABLED_CaseProcessFixtures.Overruns in a process of its own (killed after 1 s"),
              std::string::npos)
        << each.out;
}

} // namespace
