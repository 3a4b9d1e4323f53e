// terrain load: a planet made current in the engine, the viewer moved about, craters pressed in, and
// the cells, window, heights and patches that result.
#include "tools/terrain/terrain_load_command.h"

#include "core/game_random.h"
#include "platform/image/png_codec.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reals separated by commas; false unless there are exactly `count`.
bool reals(const std::string& text, std::size_t count, std::vector<double>& out)
{
    out.clear();
    const char* p = text.c_str();
    // Each turn reads one number and steps over one comma. "1,2" gives two numbers; "1,,2" fails
    // because strtod takes nothing at the second comma, and "1 2" fails at the space.
    while (*p) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) return false;
        out.push_back(v);
        p = end;
        if (*p == ',') ++p;
        else if (*p) return false;
    }
    return out.size() == count;
}

// FNV-1a: xor the byte in, then multiply. The running hash comes in as an argument, so feeding one
// result into the next call hashes the pieces as if they lay end to end. Bytes are taken in memory
// order, so the result depends on the machine's byte order.
std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The standard start value of 64-bit FNV, from which both chains in terrain_hashes begin.
constexpr std::uint64_t fnv_basis = 0xCBF29CE484222325ull;

// computed_before is read and then moved on, so each call shows the cells computed since the last
// one: a counter going from 1000 to 1250 prints computed=250.
void print_state(const TerrainEngine& e, std::uint64_t& computed_before)
{
    std::printf("planet %s size=%d extent=%d textures=%d crater_codes=%d,%d,%d,%d\n", e.planet_name, e.planet_size,
                e.planet_extent, e.texture_count, e.crater_texture_codes[0], e.crater_texture_codes[1],
                e.crater_texture_codes[2], e.crater_texture_codes[3]);
    std::printf("viewer x=%.2f y=%.2f z=%.2f zone=%d,%d local=%.2f,%.2f zone_cell=%d,%d cell=%d,%d map=%d,%d "
                "ground=%.2f\n",
                e.viewer_origin_x, static_cast<double>(e.viewer_y), e.viewer_origin_z, e.viewer_zone_x, e.viewer_zone_z,
                static_cast<double>(e.viewer_local_x), static_cast<double>(e.viewer_local_z), e.viewer_zone_cell_x,
                e.viewer_zone_cell_z, e.viewer_cell_x, e.viewer_cell_z, e.viewer_map_x, e.viewer_map_z,
                static_cast<double>(e.ground_height));
    // Without a patch list both counts print as 0.
    const int patches = e.patch_list ? e.patch_list->patch_count : 0;
    const int vertices = e.patch_list ? e.patch_list->vertex_count : 0;
    std::printf("window origin=%d,%d patches=%d vertices=%d rebuilt=%d computed=%llu\n", e.window_origin_x,
                e.window_origin_z, patches, vertices, e.window_rebuilt,
                static_cast<unsigned long long>(e.cells_computed - computed_before));
    computed_before = e.cells_computed;
    const TerrainHashes h = terrain_hashes(e);
    std::printf("hash cells=%016llx colour=%016llx\n", static_cast<unsigned long long>(h.cells),
                static_cast<unsigned long long>(h.colour));
}

// Column and row count from the window's centre and may be negative. With a radius of 25, q is 26
// and the window is 52 patches wide, so -26 to 25 is valid, and patch 0,0 is entry 26 * 52 + 26 =
// 1378.
void print_patch(const TerrainEngine& e, int column, int row)
{
    const int q = e.window_radius + 1;
    const int c = column + q, r = row + q;
    // The test comes before the index is formed. A window that has no patch list yet is reported
    // in the same way as a place outside it.
    if (!e.patch_list || c < 0 || r < 0 || c >= 2 * q || r >= 2 * q) {
        std::printf("patch %d,%d outside the window\n", column, row);
        return;
    }
    const TerrainPatch& p = e.patch_list->patches[static_cast<std::size_t>(r * 2 * q + c)];
    std::printf("patch %d,%d base=%d tile=%d rot=%d layers=%d", column, row, p.base_texture, p.base_tile,
                p.base_rotation, p.layer_count);
    for (int k = 0; k < p.layer_count; ++k)
        std::printf(" layer=%d/%d/%d", p.layer_textures[k], p.layer_masks[k], p.layer_rotations[k]);
    std::printf("\n");
}

// The size is fixed, so bgra must hold 256 * 256 * 4 = 262144 bytes.
bool write_picture(const std::string& path, const std::vector<std::uint8_t>& bgra)
{
    const std::vector<std::uint8_t> png = png_encode(bgra.data(), 256, 256);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && !png.empty() && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // The order matters: a null file is never passed to fclose, and an open one is closed even
    // when the write failed.
    if (!f || std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "terrain: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The colour map and the cells' heights in grey (sea level middle grey), both scrolled so that the
// window's centre cell lies in the middle of the picture, z rows downwards.
bool write_pictures(const TerrainEngine& e, const std::string& colour_path, const std::string& cells_path)
{
    // One buffer serves both pictures, since each loop sets all four bytes of every pixel.
    std::vector<std::uint8_t> bgra(256 * 256 * 4);
    const auto ring = [&e](int c, int r) {
        // The maps are rings of 256, and the mask wraps negative values as well: with an origin of
        // 10, picture column 0 gives -118, which becomes 138. Column 128 gives the origin itself.
        return std::pair{(c + e.window_origin_x - 128) & 255, (r + e.window_origin_z - 128) & 255};
    };
    if (!colour_path.empty()) {
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                const auto [i, j] = ring(c, r);
                const std::uint32_t v = e.terrain_colour_map[static_cast<std::size_t>(j * 256 + i)];
                std::uint8_t* p = &bgra[static_cast<std::size_t>((r * 256 + c) * 4)];
                // The lowest byte goes out first, so 0x00102030 is stored as 0x30, 0x20, 0x10. The
                // top byte is dropped and alpha is set to 255.
                p[0] = static_cast<std::uint8_t>(v), p[1] = static_cast<std::uint8_t>(v >> 8);
                p[2] = static_cast<std::uint8_t>(v >> 16), p[3] = 255;
            }
        if (!write_picture(colour_path, bgra)) return false;
    }
    if (!cells_path.empty()) {
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                const auto [i, j] = ring(c, r);
                // Cells are indexed with x first, i * 256 + j, while the colour map uses j * 256 +
                // i; mixing them up would turn one picture on its diagonal against the other.
                const float h = e.terrain_cells[static_cast<std::size_t>(i * 256 + j)].height;
                // One grey step is 64 units: a height of 640 gives 138. White is reached at 8128
                // and black at -8192, and heights beyond are clamped.
                const int grey = std::max(0, std::min(255, 128 + static_cast<int>(h / 64.0f)));
                std::uint8_t* p = &bgra[static_cast<std::size_t>((r * 256 + c) * 4)];
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(grey);
                p[3] = 255;
            }
        if (!write_picture(cells_path, bgra)) return false;
    }
    return true;
}

} // namespace

TerrainHashes terrain_hashes(const TerrainEngine& e)
{
    TerrainHashes h{fnv_basis, fnv_basis};
    // The members are hashed one by one instead of the whole cell, so that padding and the cell's
    // other members have no part in the result. The order is part of the hash too, so changing it
    // changes the printed values.
    for (const TerrainCell& c : e.terrain_cells) {
        h.cells = fnv1a(h.cells, &c.height, sizeof c.height);
        h.cells = fnv1a(h.cells, &c.texture, sizeof c.texture);
        h.cells = fnv1a(h.cells, &c.tile, sizeof c.tile);
    }
    h.colour = fnv1a(h.colour, e.terrain_colour_map.data(), e.terrain_colour_map.size() * sizeof(std::uint32_t));
    return h;
}

// Reads all options before it touches the engine, so a bad one returns 2 with no planet loaded.
// The pictures come last and show the state after all steps.
int terrain_load_run(TerrainEngine& e, const std::string& planet, const std::vector<std::string>& options)
{
    std::uint32_t seed = 1;
    int radius = 25;
    std::string colour_path, cells_path;
    struct Step {
        char kind;
        std::vector<double> v;
    };
    // Steps change the engine and run in the order given; queries wait until all steps are done,
    // wherever they stood. `--height 5,5 --crater 5,5,3` therefore prints the height after the
    // crater.
    std::vector<Step> steps, queries;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& o = options[i];
        // Every option takes a value, so a last one without it is refused before its name is
        // looked at.
        if (i + 1 >= options.size()) {
            std::fprintf(stderr, "terrain load: %s needs a value\n", o.c_str());
            return 2;
        }
        const std::string& value = options[++i];
        std::vector<double> v;
        // Fills v and prints the complaint itself, so the callers only have to return 2.
        const auto need = [&](std::size_t count) {
            if (reals(value, count, v)) return true;
            std::fprintf(stderr, "terrain load: %s takes %zu numbers separated by commas, not %s\n", o.c_str(), count,
                         value.c_str());
            return false;
        };
        if (o == "--seed") {
            seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (o == "--radius") {
            radius = std::atoi(value.c_str());
        } else if (o == "--colour-map") {
            colour_path = value;
        } else if (o == "--cells") {
            cells_path = value;
        } else if (o == "--at" || o == "--move") {
            if (!need(3)) return 2;
            steps.push_back({o == "--at" ? 'a' : 'm', v});
        } else if (o == "--crater") {
            if (!need(3)) return 2;
            steps.push_back({'c', v});
        } else if (o == "--height" || o == "--patch") {
            if (!need(2)) return 2;
            queries.push_back({o == "--height" ? 'h' : 'p', v});
        } else {
            std::fprintf(stderr, "terrain load: unknown option %s\n", o.c_str());
            return 2;
        }
    }

    // Seed and radius are set before the planet is loaded so that the load already runs with them.
    // The default seed of 1 starts each run from the same random state.
    game_srand(seed);
    e.window_radius = radius;
    // Taken before the load, so that the first state line counts the cells the load computed.
    std::uint64_t computed = e.cells_computed;
    const bool matched = e.LoadPlanet(planet.c_str(), 1);
    // Falling back to the first planet is only reported; it does not change the exit status.
    if (!matched) std::printf("no planet %s: the first one loaded\n", planet.c_str());
    print_state(e, computed);
    for (const Step& s : steps) {
        if (s.kind == 'a') {
            e.SetViewer(s.v[0], s.v[1], s.v[2]);
        } else if (s.kind == 'm') {
            // Moves are relative to where the viewer is now, so they add up: --at 100,50,200
            // followed by --move 10,0,-20 asks for 110,50,180.
            e.SetViewer(e.viewer_origin_x + s.v[0], e.viewer_y + s.v[1], e.viewer_origin_z + s.v[2]);
        } else {
            // Uses the name of the planet that was loaded, which differs from the one asked for
            // after a fallback. The radius is cut to a whole number, 3.9 to 3, and the refresh
            // comes before the state is printed.
            e.AddCrater(e.planet_name, s.v[0], s.v[1], static_cast<int>(s.v[2]));
            e.RefreshTerrain(1);
        }
        print_state(e, computed);
    }
    for (const Step& q : queries) {
        if (q.kind == 'h')
            std::printf("height %.2f,%.2f %.2f\n", q.v[0], q.v[1], static_cast<double>(e.HeightAtWorld(q.v[0], q.v[1])));
        else
            print_patch(e, static_cast<int>(q.v[0]), static_cast<int>(q.v[1]));
    }
    // An empty path skips its picture and counts as success, so without picture options this gives
    // 0.
    return write_pictures(e, colour_path, cells_path) ? 0 : 1;
}
