// Replay driver for the fuzz targets when they are built without libFuzzer: runs a target on every
// file of the folders or files given, then on a fixed series of generated inputs (empty, short, random
// and bit-flipped copies of the corpus), so every reader gets a bounded smoke fuzz under the sanitizers.
// It is built with every target (fuzz/CMakeLists.txt renames their entry points and lists them in
// fuzz_targets.inc); its first argument names the target:
//   fuzz_replay <target> [corpus folders or files]
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using TestOneInput = int (*)(const std::uint8_t* data, std::size_t size);
using Initialize = int (*)(int* argc, char*** argv);

struct FuzzTarget {
    const char* name;
    TestOneInput test_one_input;
    Initialize initialize; // optional, as under libFuzzer: prepares the target and adjusts the arguments
};

} // namespace

#include "fuzz_targets.inc"

namespace {

TestOneInput test_one_input = nullptr;

std::uint32_t lcg_state = 12345;
std::uint32_t next_random()
{
    lcg_state = lcg_state * 1664525u + 1013904223u;
    return lcg_state >> 8;
}

void run(const std::vector<std::uint8_t>& bytes)
{
    // Copy into an exactly-sized heap block so the sanitizer catches any overread.
    std::vector<std::uint8_t> copy(bytes);
    test_one_input(copy.empty() ? nullptr : copy.data(), copy.size());
}

}  // namespace

int main(int argc, char** argv)
{
    const FuzzTarget* target = nullptr;
    for (const FuzzTarget& t : fuzz_targets)
        if (argc > 1 && std::strcmp(argv[1], t.name) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "usage: %s TARGET [CORPUS...]; the targets are:", argv[0]);
        for (const FuzzTarget& t : fuzz_targets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target's arguments follow its name, as if it were the program.
    argv[1] = argv[0];
    ++argv;
    --argc;
    test_one_input = target->test_one_input;
    if (target->initialize) target->initialize(&argc, &argv);
    std::vector<std::vector<std::uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue; // a libFuzzer flag
        std::error_code ec;
        std::filesystem::path p(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(p, ec)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p, ec)) {
            files.push_back(p);
        }
        for (auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (auto& c : corpus) run(c);
    run({});
    for (int n = 0; n < 2000; ++n) {
        std::vector<std::uint8_t> bytes;
        if (!corpus.empty() && n % 2 == 0) {
            bytes = corpus[next_random() % corpus.size()];
            int flips = 1 + next_random() % 8;
            for (int k = 0; k < flips && !bytes.empty(); ++k) bytes[next_random() % bytes.size()] ^= 1u << (next_random() % 8);
            if (next_random() % 4 == 0 && !bytes.empty()) bytes.resize(next_random() % bytes.size());
        } else {
            bytes.resize(next_random() % 512);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(next_random());
        }
        run(bytes);
    }
    std::printf("replayed %zu corpus inputs and 2001 generated inputs\n", corpus.size());
    return 0;
}
