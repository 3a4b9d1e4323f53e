// Decoding a 2048x2048 DXT5 DDS file with its whole mip chain into 32-bit pixels, against the
// reference block decoder given the same blocks. Both write into output buffers made once, and both
// run on one thread (the game has one). After the benchmarks a paired timing prints the ratio; the
// exit status is 1 when ours takes more than 1.5 times as long or gives other pixels.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <squish.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/image/dds_codec.h"
#include "platform/image/dxt.h"
#include "platform/image/image.h"
#include "platform/image/pixel_format.h"

namespace {

constexpr int kSize = 2048;

// A DDS file of random DXT5 blocks (every block is valid; both alpha modes occur).
const std::vector<uint8_t>& dds_file()
{
    static const std::vector<uint8_t> file = [] {
        Image img;
        img.format = kFormatDXT5;
        img.levels = image_full_chain(kSize, kSize);
        uint32_t state = 12345;
        for (int level = 0; level < img.levels; ++level) {
            const int s = image_mip_size(kSize, level);
            ImageLevel lv = image_level_make(kFormatDXT5, s, s);
            for (auto& b : lv.data) {
                state = state * 1664525u + 1013904223u;
                b = static_cast<uint8_t>(state >> 24);
            }
            img.surfaces.push_back(std::move(lv));
        }
        return dds_encode(img);
    }();
    return file;
}

// One 32-bit buffer per level, made once.
std::vector<std::vector<uint8_t>>& outputs()
{
    static std::vector<std::vector<uint8_t>> out = [] {
        std::vector<std::vector<uint8_t>> v;
        for (int level = 0; level < image_full_chain(kSize, kSize); ++level) {
            const size_t s = static_cast<size_t>(image_mip_size(kSize, level));
            v.emplace_back(s * s * 4);
        }
        return v;
    }();
    return out;
}

// Ours: parse the file, then decode every level.
size_t decode_ours()
{
    Image img;
    if (!dds_decode(dds_file(), img)) std::abort();
    auto& out = outputs();
    for (size_t i = 0; i < img.surfaces.size(); ++i) {
        const ImageLevel& lv = img.surfaces[i];
        if (!dxt_decode(kFormatDXT5, lv.data.data(), lv.data.size(), lv.width, lv.height, out[i].data())) std::abort();
    }
    return img.surfaces.size();
}

// The reference: the blocks of the same file, level by level.
struct Reference {
    Image img;
    Reference() { dds_decode(dds_file(), img); }
    size_t run()
    {
        auto& out = outputs();
        for (size_t i = 0; i < img.surfaces.size(); ++i) {
            const ImageLevel& lv = img.surfaces[i];
            squish::DecompressImage(out[i].data(), lv.width, lv.height, lv.data.data(), squish::kDxt5);
        }
        return img.surfaces.size();
    }
};

Reference& reference()
{
    static Reference r;
    return r;
}

void BM_DecodeDdsFile(benchmark::State& state)
{
    dds_file();
    for (auto _ : state) benchmark::DoNotOptimize(decode_ours());
}
BENCHMARK(BM_DecodeDdsFile)->Unit(benchmark::kMillisecond);

void BM_ReferenceDecode(benchmark::State& state)
{
    Reference& r = reference();
    for (auto _ : state) benchmark::DoNotOptimize(r.run());
}
BENCHMARK(BM_ReferenceDecode)->Unit(benchmark::kMillisecond);

// For information: the whole texture path into a new 32-bit picture (allocation included).
void BM_DecodeDdsToNewImage(benchmark::State& state)
{
    for (auto _ : state) {
        Image img, bgra;
        dds_decode(dds_file(), img);
        image_convert(img, kFormatA8R8G8B8, bgra);
        benchmark::DoNotOptimize(bgra.surfaces.data());
    }
}
BENCHMARK(BM_DecodeDdsToNewImage)->Unit(benchmark::kMillisecond);

template <typename F> double best_of(int runs, F f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    omp_set_num_threads(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Interleaved so that both see the same machine load; the best of each counts.
    double ours = 1e30, ref = 1e30;
    for (int round = 0; round < 10; ++round) {
        ours = std::min(ours, best_of(3, decode_ours));
        ref = std::min(ref, best_of(3, [] { return reference().run(); }));
    }
    // For information only: the reference with its own worker threads.
    omp_set_num_threads(omp_get_num_procs());
    const double threaded = best_of(10, [] { return reference().run(); });
    std::printf("reference on %d threads: %.2f ms (not compared)\n", omp_get_num_procs(), threaded);

    // Both must give the same pixels (the reference writes R, G, B, A; ours B, G, R, A).
    std::vector<std::vector<uint8_t>> mine;
    decode_ours();
    mine = outputs();
    reference().run();
    size_t differ = 0;
    for (size_t l = 0; l < mine.size(); ++l)
        for (size_t i = 0; i < mine[l].size(); i += 4) {
            const uint8_t* a = &mine[l][i];
            const uint8_t* b = &outputs()[l][i];
            if (a[0] != b[2] || a[1] != b[1] || a[2] != b[0] || a[3] != b[3]) ++differ;
        }
    std::printf("pixels that differ from the reference: %zu\n", differ);

    const double ratio = ours / ref;
    std::printf("DXT5 2048x2048 DDS with mips: ours %.2f ms, reference %.2f ms, ratio %.2f (limit 1.50): %s\n", ours,
                ref, ratio, ratio <= 1.5 ? "within" : "OVER");
    return ratio <= 1.5 && differ == 0 ? 0 : 1;
}
