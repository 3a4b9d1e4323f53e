#pragma once

// Runs every selected test of the binary in a process of its own, cheaply: the process that has
// started (static constructors run, GoogleTest initialised, no test run yet) forks one child per test,
// and each child runs that test alone through the normal main, exit path included. A child starts with
// the globals as a freshly started process has them, without a new exec or a new sanitizer start-up.
//
// Turned on by --orvax_case_processes (one child at a time) or --orvax_case_processes=N (up to N at
// once); the option is taken out of argv. GoogleTest's own filter (--gtest_filter) and
// --gtest_also_run_disabled_tests choose the tests. Each test prints one line; a failing test's whole
// output follows its line, and the end lists the failures. A test that takes longer than
// --orvax_case_timeout=S seconds (default 600) is killed and reported as failed.
struct CaseProcessOptions {
    bool enabled = false;
    int jobs = 1;
    int timeout_seconds = 600;
};

// Takes the runner's options out of argv (before InitGoogleTest, so that a death test's re-executed
// child never sees them).
CaseProcessOptions take_case_process_options(int& argc, char** argv);

// Runs the selected tests in children. Answers -1 in a child, which then runs its one test as a normal
// run (its filter is set); in the parent, answers the status the binary exits with.
int run_cases_in_processes(const CaseProcessOptions& options);
