/*
 * Runs each selected GoogleTest case in a forked child and judges it by exit status and printed
 * result. The parent picks the names, keeps up to the allowed number of children alive, gathers
 * their output through one pipe each, and reaps, reports and removes each as its pipe closes or
 * its time runs out. In a child the runner returns to its caller with the filter narrowed to one
 * test. The list of live children is also reachable from the signal handler, so an interrupted run
 * can kill them.
 */
#include "support/case_processes.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kOption = "--orvax_case_processes";
constexpr std::string_view kTimeoutOption = "--orvax_case_timeout=";

// GoogleTest's glob: '*' any run of characters, '?' any one.
bool glob_matches(std::string_view pattern, std::string_view text)
{
    // After a mismatch the last star takes one more character and matching resumes behind it.
    // Pattern "*ab" on "aab" first tries the star as empty, fails at the second 'a', then restarts
    // at text position 1 and succeeds.
    size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool any_glob_matches(std::string_view patterns, std::string_view text)
{
    // Patterns are separated by colons; without a further colon, substr takes the whole rest, so
    // the last pattern is tried before giving up.
    while (true) {
        const size_t colon = patterns.find(':');
        if (glob_matches(patterns.substr(0, colon), text)) return true;
        if (colon == std::string_view::npos) return false;
        patterns.remove_prefix(colon + 1);
    }
}

// GoogleTest's filter: positive patterns, then optionally '-' and negative ones.
bool filter_selects(std::string_view filter, std::string_view full_name)
{
    // "A.*-A.Slow" selects all of A except A.Slow. "-A.Slow" has an empty positive part, which
    // stands for every test.
    const size_t dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    if (positive.empty()) positive = "*";
    if (!any_glob_matches(positive, full_name)) return false;
    return dash == std::string_view::npos || !any_glob_matches(filter.substr(dash + 1), full_name);
}

bool is_disabled(std::string_view suite, std::string_view name)
{
    // Two patterns in one: the prefix at the start, or after a slash as in the parameterised name
    // "Inst/DISABLED_Suite".
    return any_glob_matches("DISABLED_*:*/DISABLED_*", suite) || any_glob_matches("DISABLED_*:*/DISABLED_*", name);
}

std::vector<std::string> selected_tests()
{
    // Filters here because the counts below cover every registered test: GoogleTest applies its
    // own filter only once a run starts.
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool run_disabled = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> names;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int i = 0; i < suite.total_test_count(); ++i) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(i);
            const std::string full = std::string(test.test_suite_name()) + "." + test.name();
            if (!run_disabled && is_disabled(test.test_suite_name(), test.name())) continue;
            if (filter_selects(filter, full)) names.push_back(full);
        }
    }
    return names;
}

struct Child {
    std::string name;
    // Also the id of the child's process group, so the negated value signals the child and its
    // descendants.
    pid_t pid = -1;
    // The read end of the pipe that carries the child's stdout and stderr.
    int fd = -1;
    std::string output;
    std::chrono::steady_clock::time_point start;
    bool timed_out = false;
    // The folder every temporary folder of the child goes into (its TMPDIR): a child that ends the
    // process or is killed cannot remove its own, so this process removes it with the child.
    std::string folder;
};

// A global because a signal handler takes no argument of ours; null whenever this process has no
// children to end.
std::vector<Child>* running_children = nullptr;

// An interrupted run takes its children (and theirs: each child leads a process group) with it.
void end_children_and_reraise(int signal)
{
    if (running_children)
        for (const Child& child : *running_children) kill(-child.pid, SIGKILL);
    ::signal(signal, SIG_DFL);
    // With the default action restored, the process ends by the signal itself, and whoever started
    // it sees that in the status.
    raise(signal);
}

// Answers whether the child's output shows its test ran to a result; a child that matched no test
// (a name the filter syntax reads otherwise) must not pass silently.
bool output_shows_result(const Child& child)
{
    return child.output.find("[       OK ] " + child.name) != std::string::npos ||
           child.output.find("[  SKIPPED ] " + child.name) != std::string::npos;
}

std::string describe_status(int status)
{
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

} // namespace

CaseProcessOptions take_case_process_options(int& argc, char** argv)
{
    CaseProcessOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == kOption) {
            options.enabled = true;
        } else if (arg.substr(0, kOption.size() + 1) == std::string(kOption) + "=") {
            options.enabled = true;
            // atoi gives 0 for text that is no number, so "=0" and "=abc" both become one job.
            options.jobs = std::max(1, std::atoi(argv[i] + kOption.size() + 1));
        } else if (arg.substr(0, kTimeoutOption.size()) == kTimeoutOption) {
            options.timeout_seconds = std::max(1, std::atoi(argv[i] + kTimeoutOption.size()));
        } else {
            argv[kept++] = argv[i];
        }
    }
    // Keeps argv null-terminated after the removal; kept is at most argc, whose slot exists
    // already.
    argv[kept] = nullptr;
    argc = kept;
    return options;
}

// In the parent, 0 means every test passed, 1 that some failed, and 2 that a system call the
// runner depends on failed.
int run_cases_in_processes(const CaseProcessOptions& options)
{
    const std::vector<std::string> names = selected_tests();
    std::vector<Child> children;
    running_children = &children;
    ::signal(SIGINT, end_children_and_reraise);
    ::signal(SIGTERM, end_children_and_reraise);
    std::vector<std::string> failures;
    const auto run_start = std::chrono::steady_clock::now();
    std::printf("[==========] Running %zu tests, each in a process of its own.\n", names.size());
    std::fflush(stdout);

    size_t next = 0;
    // Goes on after the last test has started until every child is reaped.
    while (next < names.size() || !children.empty()) {
        while (next < names.size() && static_cast<int>(children.size()) < options.jobs) {
            int pipe_fds[2];
            if (pipe(pipe_fds) != 0) {
                std::perror("pipe");
                return 2;
            }
            // mkdtemp overwrites the six X's in place, so the string then holds the real folder
            // name.
            std::string folder = (std::filesystem::temp_directory_path() / "orvax-case-XXXXXX").string();
            if (!mkdtemp(folder.data())) {
                std::perror("mkdtemp");
                return 2;
            }
            // Text still buffered at the fork would be copied into the child and printed twice.
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                return 2;
            }
            if (pid == 0) {
                // Parent and child both set the group, so it exists whichever runs first and a
                // later kill of the group finds it.
                setpgid(0, 0);
                ::signal(SIGINT, SIG_DFL);
                ::signal(SIGTERM, SIG_DFL);
                for (const Child& other : children) close(other.fd);
                // The inherited list lies in this function's frame, which the child is about to
                // leave.
                running_children = nullptr;
                close(pipe_fds[0]);
                dup2(pipe_fds[1], STDOUT_FILENO);
                dup2(pipe_fds[1], STDERR_FILENO);
                close(pipe_fds[1]);
                setenv("TMPDIR", folder.c_str(), 1);
                GTEST_FLAG_SET(filter, names[next]);
                // The parent has already decided about disabled tests; without this a chosen one
                // would not run in its child.
                GTEST_FLAG_SET(also_run_disabled_tests, true);
                GTEST_FLAG_SET(shuffle, false);
                GTEST_FLAG_SET(repeat, 1);
                // Children would otherwise each write the same report file.
                GTEST_FLAG_SET(output, "");
                return -1;
            }
            setpgid(pid, pid);
            // While the parent held a write end, read would never report the end of the output.
            close(pipe_fds[1]);
            children.push_back(
                Child{names[next], pid, pipe_fds[0], {}, std::chrono::steady_clock::now(), false, std::move(folder)});
            ++next;
        }

        std::vector<pollfd> fds;
        for (const Child& child : children) fds.push_back(pollfd{child.fd, POLLIN, 0});
        // Wakes at least once a second, so a silent child's time limit is still checked.
        const int ready = poll(fds.data(), fds.size(), 1000);
        if (ready < 0 && errno != EINTR) {
            std::perror("poll");
            return 2;
        }
        const auto now = std::chrono::steady_clock::now();
        // Backwards, because erasing entry i shifts only those behind it: fds[i] and children[i]
        // still match for the indices left to visit.
        for (size_t i = children.size(); i-- > 0;) {
            Child& child = children[i];
            bool ended = false;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                // One read per round; output beyond the buffer waits for the next poll. Zero means
                // every copy of the write end is closed, including those held by the child's own
                // descendants.
                const ssize_t got = read(child.fd, buffer, sizeof buffer);
                if (got > 0) child.output.append(buffer, static_cast<size_t>(got));
                else if (got == 0 || errno != EINTR) ended = true;
            }
            if (!ended && now - child.start > std::chrono::seconds(options.timeout_seconds)) {
                kill(-child.pid, SIGKILL);
                child.timed_out = true;
                ended = true;
            }
            if (!ended) continue;
            close(child.fd);
            int status = 0;
            // Retries when a signal interrupts the wait, so that the status is real and no zombie
            // stays behind.
            while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
            std::error_code ec;
            std::filesystem::remove_all(child.folder, ec);
            const long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - child.start).count());
            // Exit status 0 is not enough: a test that calls exit(0) halfway leaves no result line
            // and counts as failed.
            const bool passed = !child.timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                                output_shows_result(child);
            if (passed) {
                std::printf("[ PROCESS  ] %s (%ld ms)\n", child.name.c_str(), ms);
            } else {
                const std::string why = child.timed_out ? "killed after " + std::to_string(options.timeout_seconds) + " s"
                                        : WIFEXITED(status) && WEXITSTATUS(status) == 0
                                            ? "ended without a result: it ended the process early or matched no test"
                                            : describe_status(status);
                std::printf("[ PROCESS  ] %s: its own process's output follows\n%s", child.name.c_str(),
                            child.output.c_str());
                // Keeps the failure line at the start of a line when the output stops in the
                // middle of one.
                if (!child.output.empty() && child.output.back() != '\n') std::printf("\n");
                std::printf("[  FAILED  ] %s in a process of its own (%s, %ld ms)\n", child.name.c_str(), why.c_str(), ms);
                failures.push_back(child.name);
            }
            std::fflush(stdout);
            // Comes last, since it invalidates the child reference used above.
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // The list goes out of scope on return, so the handler must no longer reach it.
    running_children = nullptr;
    const long total_ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - run_start).count());
    std::printf("[==========] %zu tests, each in a process of its own (%ld ms total)\n", names.size(), total_ms);
    std::printf("[  PASSED  ] %zu tests.\n", names.size() - failures.size());
    if (!failures.empty()) {
        std::printf("[  FAILED  ] %zu tests, listed below:\n", failures.size());
        for (const std::string& name : failures) std::printf("[  FAILED  ] %s\n", name.c_str());
    }
    std::fflush(stdout);
    return failures.empty() ? 0 : 1;
}
