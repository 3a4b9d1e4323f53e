/*
 * Rewrites a libFuzzer command line so that it still holds once the process has moved to a
 * temporary folder, and sets the fatal-error trap during static initialisation. Path values go
 * through absolute or absolute_list while the starting folder is still current, since relative
 * paths resolve against it; only then does the working directory change. The new argument strings,
 * their pointer array and the scratch folder are static, so argv stays valid after the return and
 * the folder goes at normal process exit.
 */
#include "fuzz_support.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

const bool trap_set = [] {
    set_fatal_error_trap(true);
    return true;
}();

// libFuzzer flags whose value is a file or folder (or, for -seed_inputs, a comma-separated list).
constexpr std::string_view path_flags[] = {"artifact_prefix", "exact_artifact_path", "dict",
                                           "merge_control_file", "features_dir", "data_flow_trace",
                                           "stop_file", "mutation_graph_file", "seed_inputs"};

std::string absolute(std::string_view path)
{
    if (path.empty()) return std::string(path);
    std::error_code ec;
    const auto full = std::filesystem::absolute(std::filesystem::path(path), ec);
    return ec ? std::string(path) : full.string();
}

// The loop condition is <= so that an empty last item is visited too: from /w, "a,b" gives
// "/w/a,/w/b" and "a," gives "/w/a,".
std::string absolute_list(std::string_view list)
{
    std::string out;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        if (!out.empty()) out += ',';
        out += absolute(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

struct ScratchDir {
    std::filesystem::path path;
    ~ScratchDir()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

} // namespace

void fuzz_enter_scratch_dir(int* argc, char*** argv)
{
    static ScratchDir scratch;
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    if (!scratch.path.empty()) return;

    std::error_code ec;
    bool artifact_prefix = false;
    args.clear();
    for (int i = 0; i < *argc; ++i) {
        std::string_view arg = (*argv)[i];
        if (i == 0 || arg.empty()) {
            args.emplace_back(arg);
        } else if (arg[0] != '-') {
            args.push_back(absolute(arg));
        } else {
            const std::size_t eq = arg.find('=');
            // An argument without '=' gets an empty name, which matches no flag, so past this test
            // eq is a real position.
            const std::string_view name = arg.substr(1, eq == std::string_view::npos ? 0 : eq - 1);
            bool is_path = false;
            for (std::string_view flag : path_flags) is_path = is_path || name == flag;
            if (!is_path) {
                args.emplace_back(arg);
                continue;
            }
            std::string_view value = arg.substr(eq + 1);
            if (name == "artifact_prefix") artifact_prefix = true;
            // A leading '@' stays in front and only the path behind it is resolved: "@list.txt"
            // becomes "@/w/list.txt".
            std::string full = name == "seed_inputs" && !value.starts_with('@') ? absolute_list(value)
                               : value.starts_with('@')                       ? "@" + absolute(value.substr(1))
                                                                              : absolute(value);
            // A prefix that names a folder keeps its final separator.
            if (value.ends_with('/') && !full.ends_with('/')) full += '/';
            args.push_back("-" + std::string(name) + "=" + full);
        }
    }
    if (!artifact_prefix) {
        const auto here = std::filesystem::current_path(ec);
        // Joining with "" adds the final separator, because libFuzzer puts the file name straight
        // after the prefix.
        if (!ec) args.push_back("-artifact_prefix=" + (here / "").string());
    }

    std::string dir = (std::filesystem::temp_directory_path(ec) / "orvax-fuzz-XXXXXX").string();
    // mkdtemp fills in the X characters in place. If it fails, scratch.path stays empty, the
    // working directory is unchanged and nothing is removed at exit.
    if (mkdtemp(dir.data())) {
        scratch.path = dir;
        std::filesystem::current_path(scratch.path, ec);
    }

    pointers.clear();
    // Pointers are taken only after the last push into args, as growth of the vector moves the
    // strings and would leave earlier pointers stale.
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}
