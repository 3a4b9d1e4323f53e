// Reading a large deflated member: `orvax-tool res-cat` against `unzip -p` on the same archive, and
// the in-process load that the game does. Reading is bound by inflate, so res-cat should stay within
// about 1.2 times the time of unzip -p.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVAX_TESTS=OFF -DORVAX_BENCH=ON
//   cmake --build build/bench && build/bench/bench/bench_res_cat
#include "core/resource_set.h"
#include "platform/file_write.h"
#include "tools/content/zip_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t member_size = 50u << 20;

// A game directory with one set, BIG.RES, over data/big.zip holding big.bin (50 MB, deflated).
const fs::path& game_dir()
{
    static fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "orvax-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        fs::path d = tmpl;
        // Text-like data that deflates about 3:1, so inflate does real work.
        std::string data;
        data.reserve(member_size);
        std::uint32_t x = 12345;
        while (data.size() < member_size) {
            x = x * 1103515245u + 12345u;
            data += "object " + std::to_string(x >> 12) + (x & 0x400 ? " hull 100 shield 75\n" : " cargo 12\n");
        }
        data.resize(member_size);
        ZipWriter zip;
        zip.Add("big.bin", data, ZipWriter::Method::Deflate);
        const auto& image = zip.Finish();
        fs::create_directories(d / "data");
        if (!write_file_atomic((d / "data/big.zip").string(), std::span<const std::uint8_t>(image)) ||
            !write_file_atomic((d / "qxsetup.ini").string(),
                               std::string_view("[RESOURCE]\narchive=BIG.RES\ndirectory=data\\big.zip\ninclude=*.*\n")))
            std::abort();
        return d;
    }();
    return dir;
}

void run_in_game_dir(benchmark::State& state, const std::string& command)
{
    std::string line = "cd '" + game_dir().string() + "' && " + command + " > /dev/null";
    for (auto _ : state) {
        if (std::system(line.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * member_size));
}

void BM_ResCat(benchmark::State& state)
{
    run_in_game_dir(state, std::string(ORVAX_TOOL_PATH) + " res-cat BIG.RES big.bin");
}

void BM_UnzipP(benchmark::State& state)
{
    run_in_game_dir(state, "unzip -p data/big.zip big.bin");
}

// The game's own path: find and inflate into the shared load buffer.
void BM_ResourceFindLoad(benchmark::State& state)
{
    fs::path old = fs::current_path();
    fs::current_path(game_dir());
    resource_setup_read();
    int handle = resource_open("BIG.RES");
    for (auto _ : state) {
        if (!resource_find_load(handle, "big.bin")) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * member_size));
    resource_close_all();
    fs::current_path(old);
}

} // namespace

BENCHMARK(BM_UnzipP)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ResCat)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ResourceFindLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(game_dir(), ec);
    return 0;
}
