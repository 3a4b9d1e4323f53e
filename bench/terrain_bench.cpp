// What the terrain costs on the demo planet (the game directory of build-content, its planet
// "tarsisprime"), on the recording device so that only the engine's own work is timed:
//   1. the window after a one-cell step of the viewer (the row of 256 cells, the patches, vertices,
//      batches and detail tiles that RefreshTerrain rebuilds), against a frame budget of 16.7 ms, target
//      at most a quarter of it;
//   2. a full re-centre (the 65536 cells and the window), target at most one frame budget;
//   3. both at window radius 10, 17 and 25: the cost at 25 at most (52 / 22)^2 = 5.6 times the cost at 10,
//      the growth of the patch count;
//   4. 10,000 ground-height queries (terrain_height) around the viewer, target at most 1 ms.
// Prints the milliseconds, each ratio and whether each target holds. One core, Release:
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVAX_TESTS=OFF -DORVAX_BENCH=ON
//   cmake --build build/bench && taskset -c 0 build/bench/bench/bench_terrain
#include "core/game_random.h"
#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "terrain/terrain_window.h"
#include "tools/terrain/render_terrain.h"
#include "tools/common/tool_commands.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr double frame_budget_ms = 16.7;
constexpr double cell_units = 800.0;
constexpr int height_queries = 10000;
const char* const planet = "tarsisprime";

std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

TerrainEngine* engine = nullptr;

// The planet loaded afresh at a window radius, the viewer 300 units over the ground at the map's centre.
TerrainEngine& load_at_radius(int radius)
{
    TerrainEngine& e = *engine;
    game_srand(1);
    e.window_radius = radius;
    e.LoadPlanet(planet, 1);
    const double centre = e.planet_extent / 2.0;
    e.SetViewer(centre, 0.0, centre);
    e.SetViewer(centre, e.ground_height + 300.0, centre);
    return e;
}

void BM_OneCellStep(benchmark::State& state)
{
    TerrainEngine& e = load_at_radius(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Along +x, one cell a step: every step enters a new column of cells.
        e.MoveViewer(static_cast<float>(cell_units), 0.0f, 0.0f);
        benchmark::DoNotOptimize(e.patch_list);
    }
    state.counters["patches"] = e.patch_list ? e.patch_list->patch_count : 0;
    state.counters["vertices"] = e.patch_list ? e.patch_list->vertex_count : 0;
}

void BM_Recentre(benchmark::State& state)
{
    TerrainEngine& e = load_at_radius(static_cast<int>(state.range(0)));
    const double centre = e.planet_extent / 2.0, far = 200000.0;
    bool away = false;
    for (auto _ : state) {
        // Farther than the re-centre distance each time: the whole ring of cells is computed again.
        away = !away;
        e.SetViewer(centre + (away ? far : 0.0), e.viewer_y, centre);
        benchmark::DoNotOptimize(e.cells_computed);
    }
}

void BM_HeightQueries(benchmark::State& state)
{
    TerrainEngine& e = load_at_radius(25);
    // World axes: x = H - terrain z, y = terrain x - H.
    const double h = e.planet_extent / 2.0;
    const double wx = h - e.viewer_origin_z, wy = e.viewer_origin_x - h;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < height_queries; ++i) {
            // A spiral out to 4000 units around the viewer.
            const double r = 0.4 * i, a = 0.01 * i;
            sum += terrain_height(wx + r * std::cos(a), wy + r * std::sin(a));
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_OneCellStep)->Arg(10)->Arg(17)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recentre)->Arg(10)->Arg(17)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeightQueries)->Unit(benchmark::kMillisecond);

// The console's lines, and each run's milliseconds an iteration kept by its name.
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                ms[run.benchmark_name()] = run.GetAdjustedRealTime(); // in the run's unit, milliseconds
        ConsoleReporter::ReportRuns(runs);
    }
};

const char* holds(bool ok)
{
    return ok ? "holds" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string tmpl = (fs::temp_directory_path() / "orvax-terrain-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    if (tool_build_content({tmpl}) != 0) return 1;
    const fs::path start = fs::current_path();
    fs::current_path(tmpl);

    int status = 1;
    render_device_factory = make_recording;
    auto device = std::make_unique<GfxDevice>(0);
    gfx_device = device.get();
    device->SetDisplaySettings(1, 1024, 768, 32, 2, 0);
    if (!open_terrain_set("") || device->Create(nullptr) != 1 || !device->render()) {
        std::fprintf(stderr, "bench_terrain: no terrain files or no graphics device\n");
    } else {
        device->SetTextureSources(0, resource_handles[2]);
        pte_init();
        engine = terrain_engine;
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        const auto get = [&](const std::string& name) {
            const auto it = collector.ms.find(name);
            return it == collector.ms.end() ? 0.0 : it->second;
        };
        std::printf("\nframe budget %.1f ms; cores online %ld\n", frame_budget_ms, sysconf(_SC_NPROCESSORS_ONLN));
        for (const int r : {10, 17, 25}) {
            const double step = get("BM_OneCellStep/" + std::to_string(r));
            const double centre = get("BM_Recentre/" + std::to_string(r));
            std::printf("radius %d: one-cell step %.3f ms (%.3f of the budget, target 0.25 %s); re-centre %.3f ms "
                        "(%.3f of the budget, target 1 %s)\n",
                        r, step, step / frame_budget_ms, holds(step <= frame_budget_ms / 4), centre,
                        centre / frame_budget_ms, holds(centre <= frame_budget_ms));
        }
        const double patch_growth = (52.0 / 22.0) * (52.0 / 22.0);
        for (const char* name : {"BM_OneCellStep", "BM_Recentre"}) {
            const double at10 = get(std::string(name) + "/10"), at25 = get(std::string(name) + "/25");
            const double growth = at10 > 0.0 ? at25 / at10 : 0.0;
            std::printf("%s: radius 25 against 10 %.2f times (patch count %.2f, %s)\n", name, growth, patch_growth,
                        holds(growth <= patch_growth));
        }
        const double heights = get("BM_HeightQueries");
        std::printf("%d terrain_height calls: %.3f ms (target 1 ms %s)\n", height_queries, heights, holds(heights <= 1.0));
        pte_free();
        status = 0;
    }
    device->Shutdown();
    device.reset();
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
    resource_close_all();
    fs::current_path(start);
    fs::remove_all(tmpl);
    benchmark::Shutdown();
    return status;
}
