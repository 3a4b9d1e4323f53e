// The main of every test binary: GoogleTest's own, every test in a fresh working folder of its own, a
// guard against a test that ends the process, and the run of each test in a forked process of its own
// (support/case_processes.h).
// A test that reaches std::exit (a quit message read by the message pump, a fatal path) would end the
// run early with that status, 0 for a quit, and every test after it would never run: the guard turns
// such an exit into a failure that names the test. Death tests end their own child processes, which
// the guard leaves alone.
#include "support/case_processes.h"
#include "support/temp_dir.h"
#include "support/object_ends.h"
#include "support/sound_requests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

bool tests_running = false;

void refuse_exit_during_tests()
{
    if (!tests_running || ::testing::internal::InDeathTestChild()) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n[  FAILED  ] %s.%s ended the process; the tests after it did not run\n",
                 test ? test->test_suite_name() : "(between tests)", test ? test->name() : "");
    std::fflush(stderr);
    std::_Exit(3);
}

// A death test's child started afresh (the "threadsafe" style runs the binary again for the one test)
// ends by exiting in the middle of its test: neither the test's folder nor its fixtures' go with it. Such
// a child makes every temporary folder inside one of its own (TMPDIR), which goes at that exit.
std::unique_ptr<TempDir> death_test_child_folders;

void remove_death_test_child_folders()
{
    death_test_child_folders.reset();
}

void keep_death_test_child_folders_together(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) continue;
        death_test_child_folders = std::make_unique<TempDir>();
        setenv("TMPDIR", death_test_child_folders->path().c_str(), 1);
        std::atexit(remove_death_test_child_folders);
        return;
    }
}

// Each test starts in an empty folder of its own, so the files the game writes to its working folder
// (logs, saved games, settings) never land in the checkout or in the next test; the folder goes with
// the test.
class FreshWorkingFolder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        folder_ = std::make_unique<TempDir>();
        cwd_ = std::make_unique<ScopedCwd>(folder_->path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        cwd_.reset();
        folder_.reset();
    }

    std::unique_ptr<TempDir> folder_;
    std::unique_ptr<ScopedCwd> cwd_;
};

} // namespace

int main(int argc, char** argv)
{
    const CaseProcessOptions case_processes = take_case_process_options(argc, argv);
    keep_death_test_child_folders_together(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorkingFolder);
    record_sound_requests();
    record_object_ends();
    std::atexit(refuse_exit_during_tests);
    // With --orvax_case_processes this process only forks: each child comes back here to run one test.
    if (case_processes.enabled && !GTEST_FLAG_GET(list_tests)) {
        const int result = run_cases_in_processes(case_processes);
        if (result >= 0) return result;
    }
    tests_running = true;
    const int result = RUN_ALL_TESTS();
    tests_running = false;
    return result;
}
