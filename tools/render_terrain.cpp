// render-terrain: the ground of a planet drawn headless, with the batches, tiles and passes it drew.
#include "tools/render_terrain.h"
#include "tools/render_model.h"
#include "tools/tool_commands.h"

#include "core/game_random.h"
#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "gfx/viewport.h"
#include "platform/image/pixel_format.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_mesh.h"
#include "terrain/vertex_programs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Fills resource slot 2, which the engine and the device both read from. An empty folder takes the
// set named in the game's setup; otherwise the loose files of the folder are used. False means
// that the setup could not be read, the folder is no directory or the opened handle is 0.
bool open_set(const std::string& folder)
{
    if (folder.empty()) {
        if (!resource_setup_read()) return false;
        resource_handles[2] = resource_open("RESLIB3.RES");
    } else {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::absolute(folder, ec);
        if (ec || !std::filesystem::is_directory(dir, ec)) return false;
        // The definition exists just long enough for resource_open to find it by name, and is
        // popped at once so that the list of definitions ends as it began.
        resource_definitions.push_back({"terrainpictures", {{dir.string() + "/", {"*.*"}}}});
        resource_handles[2] = resource_open("terrainpictures");
        resource_definitions.pop_back();
    }
    return resource_handles[2] != 0;
}

// The counter runs on through the whole picture, so a pass is measured by difference: with 500
// before and 740 now the line says triangles=240. The caller must read `before` ahead of the draw.
std::string pass_line(const char* name, std::uint64_t before)
{
    return std::string("pass ") + name + " triangles=" + std::to_string(terrain_triangles_drawn - before);
}

// Trees, flocks and grass after the ground, as the surface view draws them; what they drew is listed
// before the pass lines (from `first_pass` on).
template <class Pass>
void draw_vegetation(TerrainEngine& e, std::vector<std::string>& lines, const Pass& pass, std::size_t first_pass)
{
    e.trees_enabled = e.grass_enabled = e.flocks_enabled = 1;
    e.tree_models = 0;
    pass("trees", [&] { e.DrawTrees(); });
    pass("flocks", [&] { e.DrawFlocks(); });
    pass("grass", [&] { e.DrawGrass(); });
    int drawable = 0;
    for (const Tree& t : e.trees.trees) drawable += t.drawable;
    // These totals are read after the three draws, yet they are listed ahead of all pass lines, so
    // they are inserted at `first_pass` and not appended.
    const std::vector<std::string> counts = {
        "trees drawable=" + std::to_string(drawable) + " near=" + std::to_string(e.trees.near.size()) +
            " triangles=" + std::to_string(e.trees.triangles),
        "grass drawable=" + std::to_string(e.grass.drawable) + " triangles=" + std::to_string(e.grass.triangles),
        "flocks kinds=" + std::to_string(e.flocks.kinds_shown) + " drawn=" + std::to_string(e.flocks.drawn)};
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first_pass), counts.begin(), counts.end());
}

// The ground passes of the surface view in its order and with its states, above or under the water.
void draw_surface(TerrainEngine& e, GfxDevice& g, std::vector<std::string>& lines)
{
    // Depth write and depth test are switched on again for every pass, so that none depends on
    // what the one before it left. The draw runs between the two readings of the triangle counter.
    const auto pass = [&](const char* name, auto draw) {
        g.SetState(kStateZWrite, 1);
        g.SetState(kStateZEnable, 1);
        const std::uint64_t before = terrain_triangles_drawn;
        draw();
        lines.push_back(pass_line(name, before));
    };
    // The two pushes are undone at the end in reverse order: depth test first, then alpha
    // blending. A new return between them must pop both.
    g.PushState(kStateAlphaBlend, 1);
    if (RenderDevice* r = g.render()) r->SetRenderState(kRsAlphaTestEnable, 0);
    e.SetCommonStates(3);
    g.PushState(kStateZEnable, 1);
    g.SetState(kStateCullMode, kCullCcw);
    // A viewer below height 0 is under the water and gets one more ground pass, DrawTerrain(0),
    // between the second pass and the detail.
    if (e.viewer_y >= 0.0f) {
        pass("terrain1", [&] { e.DrawTerrain(1); });
        pass("terrain2", [&] { e.DrawTerrain(2); });
        pass("detail", [&] { e.DrawDetail(); });
    } else {
        pass("terrain1", [&] { e.DrawTerrain(1); });
        pass("terrain2", [&] { e.DrawTerrain(2); });
        pass("terrain0", [&] { e.DrawTerrain(0); });
        pass("detail", [&] { e.DrawDetail(); });
    }
    // The 3 and 4 are the numbers of ground passes in the branches above and must change with
    // them. With two lines listed before, a viewer above the water has 5 lines here and 5 - 3
    // gives index 2, the line of terrain1.
    const std::size_t first_pass = lines.size() - (e.viewer_y >= 0.0f ? 3 : 4);
    draw_vegetation(e, lines, pass, first_pass);
    g.PopState(kStateZEnable);
    g.PopState(kStateAlphaBlend);
}

// Answers 2, the exit code for a bad command line, so that the parser can return it directly;
// failures of the work itself answer 1.
int usage()
{
    std::fprintf(stderr, "usage: orvax-tool render-terrain PLANET OUT.png [--set DIR] [--at XT,YT,ZT] [--yaw DEG] "
                         "[--pitch DEG] [--radius R]\n"
                         "                  [--screen WxH] [--day-clock C] [--weather L]\n");
    return 2;
}

// Numbers separated by `separator`; false unless there are exactly `count` and nothing else.
bool numbers(const std::string& text, char separator, std::size_t count, std::vector<double>& out)
{
    out.clear();
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // No progress by strtod means that there is no number at this place; infinities and NaN
        // are refused too, since callers cast the values or use them as positions. "640x480" with
        // 'x' gives 640 and 480.
        if (end == p || !std::isfinite(v)) return false;
        out.push_back(v);
        p = end;
        if (*p == separator) ++p;
        else if (*p) return false;
    }
    return out.size() == count;
}

} // namespace

// Opens the files, creates a device, loads the planet, places the viewer, builds the batches,
// draws and reads the picture back. Once the device object exists, a failure only clears `ok` and
// runs on to the common teardown, so the globals set on the way are put back on every path.
bool render_terrain(const RenderTerrainOptions& o, RenderTerrainResult& result, std::string& error)
{
    result = RenderTerrainResult();
    if (!open_set(o.set_folder)) {
        error = "cannot open the terrain files" + (o.set_folder.empty() ? std::string() : " in " + o.set_folder);
        resource_close_all();
        return false;
    }
    auto device = std::make_unique<GfxDevice>(0);
    gfx_device = device.get();
    // The flocks' models draw through the shader manager's programs, made when the device is created.
    ShaderManager::RegisterDeviceClient();
    device->SetDisplaySettings(1, o.width, o.height, 32, 2, 0);
    bool ok = device->Create(nullptr) == 1 && device->render();
    if (!ok) {
        const char* why = device->GetLastErrorText();
        error = std::string("no graphics device: ") + (why && *why ? why : "unknown");
    }
    TerrainEngine& e = terrain_engine_object();
    TerrainEngine* const previous = terrain_engine;
    if (ok) {
        device->default_texture_format = kFormatA8R8G8B8;
        device->SetTextureSources(0, resource_handles[2]);
        // A fixed seed makes whatever the engine draws from the game's random numbers repeat from
        // run to run; the caller's random state is put back at the end.
        const std::uint32_t rand_state = game_rand_state();
        game_srand(1);
        terrain_engine = &e;
        e.terrain_resource_set = resource_handles[2];
        e.Init();
        // The radius and detail switches are set after Init and before LoadPlanet, so that they
        // are in force when the planet is loaded.
        e.window_radius = o.radius;
        e.ground_detail_mesh = e.ground_detail_texture = 1;
        if (!e.LoadPlanet(o.planet.c_str(), 1)) {
            error = "no planet " + o.planet;
            ok = false;
        } else {
            // A negative weather or day clock means that none was asked for, and the engine keeps
            // its own.
            if (o.weather >= 0) e.SetWeather(o.weather);
            if (o.day_clock >= 0) e.SetDayClock(o.day_clock);
            const double centre = e.planet_extent / 2.0;
            const double x = o.at_given ? o.x : centre, z = o.at_given ? o.z : centre;
            double y = o.y;
            // Without --at the viewer is first put at the centre, so that ground_height is that of
            // the centre, and then lifted 300 above it: ground at 120 gives a height of 420. The
            // second SetViewer below uses that height.
            if (!o.at_given) {
                e.SetViewer(x, e.viewer_y, z);
                y = e.ground_height + 300.0;
            }
            e.refresh_pending = 1;
            e.SetViewer(x, y, z);
            e.refresh_forced = 1;
            // The batches must be rebuilt for the final viewer before their counts are listed and
            // the ground is drawn.
            e.RefreshTerrain(1);
            // The viewer's height is its own: a camera asked below the ground stays lifted by SetViewer.
            const TerrainBatchSet& b = e.terrain_batches;
            // The batches count triangles, and each takes three indices: 100 triangles are listed
            // as 300 indices.
            result.lines.push_back("batches base=" + std::to_string(b.base_count) + " overlay=" +
                                   std::to_string(b.overlay_count) + " vertices=" + std::to_string(b.vertex_total) +
                                   " indices=" + std::to_string(b.triangle_total * 3));
            // The detail layer is taken as nine tiles; those not marked as shore are counted as
            // land, so 4 shore tiles leave 5 land.
            int shore = 0;
            for (const TransitionTile& t : detail_layer.tiles) shore += t.is_shore_tile;
            result.lines.push_back("tiles shore=" + std::to_string(shore) + " land=" + std::to_string(9 - shore));

            GfxDevice& g = *device;
            Viewport v;
            v.width = o.width;
            v.height = o.height;
            v.field_of_view = 60.0f;
            v.near_distance = 1.0f;
            v.far_distance = 40000.0f;
            g.SetViewport(0, v);
            g.SelectViewport(0);
            // Field of view, near and far repeat the values put in the viewport above; change both
            // together.
            g.SetPerspective(60.0f, 1.0f, 40000.0f);
            g.BeginScene();
            // Only the low 24 bits of the sky colour are kept and the alpha is made opaque:
            // 0x00336699 clears to 0xFF336699.
            const std::uint32_t sky = 0xFF000000u | (e.sky_colour & 0x00FFFFFFu);
            g.SetClearValue(1, &sky);
            g.Clear(kClearTarget | kClearZBuffer | kClearStencil);
            g.SetState(kStateFogEnable, 0);
            g.SetState(kStateLighting, 0);
            g.SetState(kStateZFunc, kCmpLessEqual);
            // The engine draws in a frame whose origin is the corner of the viewer's cell, with z
            // running against the terrain's z.
            const float yaw = o.yaw * 0.017453292f, pitch = o.pitch * 0.017453292f;
            // The eye's z is negated for the turned axis, while x and height carry over. Yaw 0
            // with pitch 0 looks along (0,0,1), yaw 90 along (1,0,0), and a positive pitch looks
            // up.
            const Vector eye(e.viewer_cell_offset_x, e.viewer_y, -e.viewer_cell_offset_z);
            const Vector look(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
            g.LoadIdentityMWM();
            g.SetWVM(look_at_lh(eye, eye.Plus(look), Vector(0.0f, 1.0f, 0.0f)));
            terrain_triangles_drawn = 0;
            // The grass's wind starts where the game's does, so that a picture does not depend on earlier draws.
            const float wind = grass_time;
            grass_time = 90.0f;
            draw_surface(e, g, result.lines);
            grass_time = wind;
            g.EndScene();
            // The pixels are copied out after the scene has ended and before the device is shut
            // down, as they go with it.
            read_back_buffer_bgra(*g.render(), result.width, result.height, result.bgra);
        }
        // The engine shuts down while terrain_engine still points to it and the device still
        // exists; only then is the earlier pointer put back.
        e.Shutdown();
        terrain_engine = previous;
        game_rand_set_state(rand_state);
    }
    // The shaders belong to the device and are released before it goes. Empty hooks then replace
    // the shader manager's, so that the device's shutdown no longer calls into it.
    ShaderManager& shaders = *ShaderManager::Instance();
    shaders.ClearQueues();
    shaders.ReleaseShaders();
    shaders.Release();
    gfx_device_set_client(GfxDeviceClient::ShaderManager, GfxDeviceClientHooks());
    device->Shutdown();
    device.reset();
    gfx_device = nullptr;
    // Closed last, after the engine and the device that were given the handle in slot 2.
    resource_close_all();
    return ok;
}

// The first bare word is the planet and the second the output file; options may stand anywhere
// among them. Answers 0 when done, 1 when drawing or writing failed and 2 for a bad command line.
int tool_render_terrain(const ToolArgs& args)
{
    RenderTerrainOptions o;
    std::string out;
    std::vector<double> n;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--set" && has_value) {
            o.set_folder = args[++i];
        } else if (a == "--at" && has_value) {
            if (!numbers(args[++i], ',', 3, n)) return usage();
            o.at_given = true;
            o.x = n[0], o.y = n[1], o.z = n[2];
        } else if ((a == "--yaw" || a == "--pitch") && has_value) {
            if (!numbers(args[++i], ',', 1, n)) return usage();
            (a == "--yaw" ? o.yaw : o.pitch) = static_cast<float>(n[0]);
        } else if ((a == "--radius" || a == "--day-clock" || a == "--weather") && has_value) {
            // The value must be whole and within 1e9 either way, so that the cast to int is exact:
            // 300 passes, 2.5 does not. The call to numbers comes first because n[0] exists only
            // when it succeeds.
            if (!numbers(args[++i], ',', 1, n) || n[0] != std::floor(n[0]) || std::fabs(n[0]) > 1e9) return usage();
            (a == "--radius" ? o.radius : a == "--day-clock" ? o.day_clock : o.weather) = static_cast<int>(n[0]);
        } else if (a == "--screen" && has_value) {
            if (!numbers(args[++i], 'x', 2, n) || n[0] < 16 || n[1] < 16 || n[0] > 4096 || n[1] > 4096) return usage();
            o.width = static_cast<int>(n[0]), o.height = static_cast<int>(n[1]);
        } else if (a.rfind("--", 0) == 0) {
            // Reached by unknown options and also by a known one standing last, without its value.
            return usage();
        } else if (o.planet.empty()) {
            o.planet = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return usage();
        }
    }
    if (o.planet.empty() || out.empty()) return usage();
    RenderTerrainResult result;
    std::string error;
    if (!render_terrain(o, result, error)) {
        std::fprintf(stderr, "render-terrain: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& line : result.lines) std::printf("%s\n", line.c_str());
    if (!write_png_file(out, result.bgra, result.width, result.height)) {
        std::fprintf(stderr, "render-terrain: cannot write %s\n", out.c_str());
        return 1;
    }
    // Output is buffered, so a failed write to stdout may show only at the flush; it is answered
    // as 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
