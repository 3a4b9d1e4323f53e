// Replay driver for the fuzz targets when they are built without libFuzzer: runs the target on every
// file of the folders or files given, then on a fixed series of generated inputs (empty, short, random
// and bit-flipped copies of the corpus), so every reader gets a bounded smoke fuzz under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as under libFuzzer: a target may prepare itself and adjust the arguments first.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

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
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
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
