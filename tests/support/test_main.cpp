// The main of every test binary: GoogleTest's own, and a guard against a test that ends the process.
// A test that reaches std::exit (a quit message read by the message pump, a fatal path) would end the
// run early with that status, 0 for a quit, and every test after it would never run: the guard turns
// such an exit into a failure that names the test. Death tests end their own child processes, which
// the guard leaves alone.
#include "support/sound_requests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    record_sound_requests();
    std::atexit(refuse_exit_during_tests);
    tests_running = true;
    const int result = RUN_ALL_TESTS();
    tests_running = false;
    return result;
}
