// render-terrain: the ground of a planet drawn headless, with the batches, tiles and passes it drew.
#include "tools/terrain/render_terrain.h"
#include "tools/models/render_model.h"
#include "tools/common/tool_commands.h"

#include "core/game_random.h"
#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "gfx/viewport.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "terrain/cloud_layer.h"
#include "terrain/gas_giant.h"
#include "terrain/map_detail.h"
#include "terrain/sky_dome.h"
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_mesh.h"
#include "terrain/vertex_programs.h"
#include "terrain/water_surface.h"
#include "core/render_switches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

namespace {


// The triangle counter runs on across passes, so a pass is the difference: 1200 before and 1500
// now gives triangles=300.
std::string pass_line(const char* name, std::uint64_t before)
{
    return std::string("pass ") + name + " triangles=" + std::to_string(terrain_triangles_drawn - before);
}

// Trees, flocks and grass after the ground, as the surface view draws them; what they drew is listed
// with the layers' own lines, their passes after the others.
template <class Pass>
void draw_vegetation(TerrainEngine& e, std::vector<std::string>& lines, const Pass& pass)
{
    e.trees_enabled = e.grass_enabled = e.flocks_enabled = 1;
    e.tree_models = 0;
    // The pass callback comes from draw_surface: it sets the view again and appends the triangle
    // line to the passes list, while the summaries below go to lines.
    pass("trees", [&] { e.DrawTrees(); });
    pass("flocks", [&] { e.DrawFlocks(); });
    pass("grass", [&] { e.DrawGrass(); });
    int drawable = 0;
    for (const Tree& t : e.trees.trees) drawable += t.drawable;
    lines.push_back("trees drawable=" + std::to_string(drawable) + " near=" + std::to_string(e.trees.near.size()) +
                    " triangles=" + std::to_string(e.trees.triangles));
    lines.push_back("grass drawable=" + std::to_string(e.grass.drawable) + " triangles=" + std::to_string(e.grass.triangles));
    lines.push_back("flocks kinds=" + std::to_string(e.flocks.kinds_shown) + " drawn=" + std::to_string(e.flocks.drawn));
}

// Pads to eight digits, so 255 becomes 0x000000FF; that takes ten characters and the terminator,
// within the buffer.
std::string hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// The surface view's passes in its order and with its states, above or under the water: the sky with
// the sky matrix and no depth test, the far terrain above water, then the ground, the water and the
// clouds. The pass lines go to `passes`, the layers' own lines to `lines`.
void draw_surface(TerrainEngine& e, GfxDevice& g, const Matrix& view, std::vector<std::string>& lines,
                  std::vector<std::string>& passes)
{
    // Sets the view matrix again before drawing, so a layer that changed it cannot shift the next
    // one, and takes the counter just before the draw to measure this layer alone.
    const auto pass = [&](const char* name, auto draw) {
        g.SetWVM(view);
        const std::uint64_t before = terrain_triangles_drawn;
        draw();
        passes.push_back(pass_line(name, before));
    };
    // Height 0 counts as above the water here, while the backdrop further down asks for more than
    // 0.
    const bool above = e.viewer_y >= 0.0f;
    const bool giant = e.current_planet_type && e.current_planet_type->gaseous;
    // The fog has the colours the dome picked the frame before.
    if (above)
        g.SetFog(kFogLinear, 5000.0f, 60000.0f, 100.0f, sky_dome.fog_colour);
    else
        g.SetFog(kFogLinear, 0.0f, 5000.0f, 100.0f, sky_dome.underwater_fog_colour);
    g.SetState(kStateFogEnable, 1);

    // Without its translation the matrix only turns, so the sky stays centred on the viewer
    // however far the eye moves.
    Matrix sky = view;
    sky.ClearTranslation();
    g.PushWVM();
    // One and zero as blend factors would replace what is in the target rather than mix with it.
    g.SetState(kStateSrcBlend, kBlendOne);
    g.SetState(kStateDestBlend, kBlendZero);
    g.SetWVM(sky);
    // Each push in this function has its pop: a return added between them would leave the state
    // stack unbalanced for the next draw.
    g.PushState(kStateZEnable, 0);
    g.SetState(kStateAlphaBlend, 0);
    if (RenderDevice* r = g.render()) r->SetTexture(1, TextureHandle());
    g.SetPixelShader(-1);
    const std::uint64_t before_sky = terrain_triangles_drawn;
    e.DrawSkyDome();
    passes.push_back(pass_line("sky", before_sky));
    // Stars are points and so get a line with their own count instead of a triangle difference.
    passes.push_back("pass stars points=" + std::to_string(sky_dome.stars_drawn));
    g.PopState(kStateZEnable);
    g.PopWVM();
    const SkyDome& d = sky_dome;
    const PlanetType* type = e.current_planet_type;
    // The plain line covers a dome not yet created, no planet type, a type without a fog table and
    // a gaseous one; in the other cases the position in the sky table is printed as well.
    if (!d.created || !type || !type->has_fog_table || type->gaseous) {
        lines.push_back("sky plain fog=" + hex(d.fog_colour) + " dome=" + hex(d.dome_colour));
    } else {
        char position[32];
        // The step printed next to it is the whole part of the same number: 3.75 gives
        // position=3.7500 and step=3.
        std::snprintf(position, sizeof position, "%.4f", static_cast<double>(d.sky_table_position));
        lines.push_back(std::string("sky position=") + position +
                        " step=" + std::to_string(static_cast<int>(d.sky_table_position)) +
                        " stars=" + std::to_string(d.stars_drawn) + " fog=" + hex(d.fog_colour) +
                        " dome=" + hex(d.dome_colour) + " underwater=" + hex(d.underwater_fog_colour));
    }

    // A gas giant ends here, so its output has no ground, water, cloud or vegetation lines. The
    // return comes before the alpha-blend push, and the pushes made in this block are popped by
    // then.
    if (giant) {
        // No ground: the bands alone, with the sky matrix and no depth test, as the surface pass draws them.
        g.PushWVM();
        g.SetWVM(sky);
        g.PushState(kStateZEnable, 0);
        e.SetCommonStates(1);
        e.DrawGasGiant();
        g.PopState(kStateZEnable);
        g.PopWVM();
        const GasGiant& gas = gas_giant;
        char text[160];
        std::snprintf(text, sizeof text, "gas height=%.0f bands=%d,%d,%d,%d alpha=%d,%d,%d,%d",
                      static_cast<double>(gas.drawn_height), gas.drawn_bands[0], gas.drawn_bands[1],
                      gas.drawn_bands[2], gas.drawn_bands[3], gas.drawn_alpha[0], gas.drawn_alpha[1],
                      gas.drawn_alpha[2], gas.drawn_alpha[3]);
        lines.push_back(text);
        return;
    }
    if (e.viewer_y > 0.0f) pass("backdrop", [&] { e.DrawBackdrop(); });

    // The region's objects would come here, then the ground with alpha blending on.
    g.SetState(kStateZEnable, 1);
    g.SetState(kStateZWrite, 1);
    g.SetState(kStateLighting, 0);
    g.PushState(kStateAlphaBlend, 1);
    // The alpha test is switched on the render device directly, not through the state stack, so no
    // pop brings it back: it is turned on again by hand after the ground.
    if (RenderDevice* r = g.render()) r->SetRenderState(kRsAlphaTestEnable, 0);
    // The two branches order the layers differently. Above, the water comes first and the clouds
    // last; under water, the clouds come first and the water goes between terrain 2 and terrain 0.
    // Terrain 0 is drawn only in the lower branch.
    if (above) {
        e.SetCommonStates(3);
        g.PushState(kStateZEnable, 1);
        g.SetState(kStateZWrite, 1);
        g.SetState(kStateCullMode, kCullCcw);
        pass("water", [&] { e.DrawWater(); });
        g.SetState(kStateCullMode, kCullCcw);
        // Depth test and depth write are set again before the following layers, so each starts
        // from known states whatever the one before left.
        g.SetState(kStateZWrite, 1);
        g.SetState(kStateZEnable, 1);
        pass("terrain1", [&] { e.DrawTerrain(1); });
        g.SetState(kStateZWrite, 1);
        g.SetState(kStateZEnable, 1);
        pass("terrain2", [&] { e.DrawTerrain(2); });
        g.SetState(kStateZWrite, 1);
        g.SetState(kStateZEnable, 1);
        pass("detail", [&] { e.DrawDetail(); });
        // The clouds are tested against the ground's depth but write none, so the ground hides
        // them and they hide nothing drawn later by depth.
        g.SetState(kStateZWrite, 0);
        g.SetState(kStateFogEnable, 1);
        pass("clouds", [&] { e.DrawClouds(); });
        g.SetState(kStateZWrite, 1);
        g.PopState(kStateZEnable);
    } else {
        g.PushState(kStateZEnable, 1);
        // Drawn first and without depth writes, the clouds cannot hold back the ground and water
        // that follow.
        g.SetState(kStateZWrite, 0);
        g.SetState(kStateFogEnable, 1);
        pass("clouds", [&] { e.DrawClouds(); });
        g.SetState(kStateZWrite, 1);
        e.SetCommonStates(3);
        g.SetState(kStateCullMode, kCullCcw);
        pass("terrain1", [&] { e.DrawTerrain(1); });
        pass("terrain2", [&] { e.DrawTerrain(2); });
        g.SetState(kStateZWrite, 0);
        pass("water", [&] { e.DrawWater(); });
        g.SetState(kStateZWrite, 1);
        pass("terrain0", [&] { e.DrawTerrain(0); });
        pass("detail", [&] { e.DrawDetail(); });
        g.SetState(kStateZWrite, 0);
        g.PopState(kStateZEnable);
    }
    g.PopState(kStateAlphaBlend);
    g.SetState(kStateZWrite, 1);
    if (RenderDevice* r = g.render()) r->SetRenderState(kRsAlphaTestEnable, 1);
    // Runs after the alpha-blend pop and with the alpha test on again, so the vegetation does not
    // inherit the ground's blend setup.
    draw_vegetation(e, lines, pass);

    const WaterSurface& w = water_surface;
    lines.push_back(std::string("water drawn=") + (w.drew_far ? "1" : "0") + " far=" + (w.drew_far ? "1" : "0") +
                    " near=" + (w.drew_near ? "1" : "0") + " fixed=" + (w.fixed_function ? "1" : "0"));
    const CloudSurface& c = cloud_surface;
    // A program draw is named before the fixed-function flag is looked at, so "ps" wins if both
    // are set.
    const char* program = c.drew_with_program ? "ps" : c.fixed_function ? "fixed" : "none";
    // A negative texture index prints "-", which keeps the field filled for whoever reads the
    // line.
    lines.push_back(std::string("clouds drawn=") + (c.drew ? "1" : "0") + " program=" + program +
                    " texture=" + (c.texture >= 0 ? c.texture_name : std::string("-")));
    char shift[64];
    std::snprintf(shift, sizeof shift, "%d,%d", static_cast<int>(map_detail.shift_x), static_cast<int>(map_detail.shift_z));
    lines.push_back(std::string("backdrop drawn=") + (map_detail.drew ? "1" : "0") + " shift=" + shift);
}

// Prints the help and hands back status 2, so a caller can return it directly.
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
        // Fails when strtod consumed nothing, as on a letter, and on infinities and NaN, which
        // strtod accepts as numbers.
        if (end == p || !std::isfinite(v)) return false;
        out.push_back(v);
        p = end;
        // Steps over the separator to the next number: "640x480" with 'x' gives 640 and 480. A
        // different character after a number fails.
        if (*p == separator) ++p;
        else if (*p) return false;
    }
    return out.size() == count;
}

} // namespace

// Fills resource slot 2 from the game's own archive, or from a loose folder when one is named.
// False means the setup, the folder or the open failed.
bool open_terrain_set(const std::string& folder)
{
    if (folder.empty()) {
        if (!resource_setup_read()) return false;
        resource_handles[2] = resource_open("RESLIB3.RES");
    } else {
        std::error_code ec;
        // The error_code forms report a bad path as false instead of throwing.
        const std::filesystem::path dir = std::filesystem::absolute(folder, ec);
        if (ec || !std::filesystem::is_directory(dir, ec)) return false;
        // The folder gets a temporary definition so that resource_open can find it by name. It is
        // removed straight after the open, so repeated calls do not pile up definitions.
        resource_definitions.push_back({"terrainfolder", {{dir.string() + "/", {"*.*"}}}});
        resource_handles[2] = resource_open("terrainfolder");
        resource_definitions.pop_back();
    }
    return resource_handles[2] != 0;
}

// Draws one picture and returns its pixels and lines in result, or false with the reason in error.
// Global state it changes (engine pointer, random state, switches, clock) is saved first and put
// back at the end, also when the planet does not load.
bool render_terrain(const RenderTerrainOptions& o, RenderTerrainResult& result, std::string& error)
{
    result = RenderTerrainResult();
    if (!open_terrain_set(o.set_folder)) {
        error = "cannot open the terrain files" + (o.set_folder.empty() ? std::string() : " in " + o.set_folder);
        // Closes what the attempt may have opened, since the common teardown at the end is not
        // reached from here.
        resource_close_all();
        return false;
    }
    auto device = std::make_unique<GfxDevice>(0);
    gfx_device = device.get();
    // The flocks' models draw through the shader manager's programs, made when the device is created.
    ShaderManager::RegisterDeviceClient();
    device->SetDisplaySettings(1, o.width, o.height, 32, 2, 0);
    // The render device is asked for only if Create returned 1. On failure the whole drawing block
    // is skipped, but the teardown below still runs.
    bool ok = device->Create(nullptr) == 1 && device->render();
    if (!ok) {
        // A null or empty text becomes "unknown", so the error always names something.
        const char* why = device->GetLastErrorText();
        error = std::string("no graphics device: ") + (why && *why ? why : "unknown");
    }
    TerrainEngine& e = terrain_engine_object();
    TerrainEngine* const previous = terrain_engine;
    if (ok) {
        device->default_texture_format = kFormatA8R8G8B8;
        device->SetTextureSources(0, resource_handles[2]);
        // The generator is seeded with 1 so that the same options draw the same picture; the state
        // kept here is put back so that the caller's random sequence goes on undisturbed.
        const std::uint32_t rand_state = game_rand_state();
        game_srand(1);
        // The surface layers' settings at their defaults.
        std::uint8_t switches[RENDER_SWITCH_COUNT];
        // The whole switch table is copied, not only the entries changed below, and is restored
        // after the engine's shutdown.
        std::copy(std::begin(render_switches), std::end(render_switches), switches);
        render_switches[SWITCH_PTE_OCEAN_DETAIL_MESH] = render_switches[SWITCH_PTE_OCEAN_DETAIL_TEXTURE] = 1;
        render_switches[SWITCH_PTE_CLOUD_PLANE] = 1;
        render_switches[SWITCH_PTE_GROUND_DETAIL_MESH] = render_switches[SWITCH_PTE_GROUND_DETAIL_TEXTURE] = 1;
        render_switches[SWITCH_PTE_NO_CLOUD_SHADER] = render_switches[SWITCH_PTE_NO_OCEAN_SHADER] = 0;
        terrain_engine = &e;
        // Each picture starts as a fresh game would: no colours picked, no water drift, no backdrop.
        sky_dome = SkyDome();
        map_detail = MapDetail();
        std::fill(std::begin(water_bump_matrix), std::end(water_bump_matrix), 0.0f);
        water_fade = 0.0f;
        // The clouds scroll with the millisecond clock: a picture is taken at its 0.
        const bool manual_clock = platform_clock_is_manual();
        // A clock the caller already set to manual is left alone, and the same flag decides at the
        // end whether real time is turned back on.
        if (!manual_clock) platform_clock_set_manual(0);
        // The settings as the frame copies them, before the engine's start probes the device.
        water_surface.fixed_function = render_switches[SWITCH_PTE_NO_OCEAN_SHADER];
        cloud_surface.fixed_function = render_switches[SWITCH_PTE_NO_CLOUD_SHADER];
        e.terrain_resource_set = resource_handles[2];
        e.Init();
        e.window_radius = o.radius;
        // A missing planet only clears ok: the engine shutdown and the restores after this block
        // are still needed.
        if (!e.LoadPlanet(o.planet.c_str(), 1)) {
            error = "no planet " + o.planet;
            ok = false;
        } else {
            // A negative weather or day clock leaves the engine's own value in place.
            if (o.weather >= 0) e.SetWeather(o.weather);
            if (o.day_clock >= 0) e.SetDayClock(o.day_clock);
            const double centre = e.planet_extent / 2.0;
            const double x = o.at_given ? o.x : centre, z = o.at_given ? o.z : centre;
            double y = o.y;
            if (!o.at_given) {
                // The viewer is first moved over the centre at its present height so that
                // ground_height belongs to that spot; the eye then goes 300 above it. Ground at
                // 120 gives y = 420. With a given position, this step is skipped.
                e.SetViewer(x, e.viewer_y, z);
                y = e.ground_height + 300.0;
            }
            e.refresh_pending = 1;
            e.SetViewer(x, y, z);
            // Forced after the final SetViewer, so the batches and tiles counted below belong to
            // the place that is drawn.
            e.refresh_forced = 1;
            e.RefreshTerrain(1);
            // The viewer's height is its own: a camera asked below the ground stays lifted by SetViewer.
            const TerrainBatchSet& b = e.terrain_batches;
            // Three indices make a triangle, so 500 triangles are listed as 1500 indices.
            result.lines.push_back("batches base=" + std::to_string(b.base_count) + " overlay=" +
                                   std::to_string(b.overlay_count) + " vertices=" + std::to_string(b.vertex_total) +
                                   " indices=" + std::to_string(b.triangle_total * 3));
            int shore = 0;
            for (const TransitionTile& t : detail_layer.tiles) shore += t.is_shore_tile;
            // The 9 is the number of tiles assumed in the detail layer: two shore tiles print
            // land=7.
            result.lines.push_back("tiles shore=" + std::to_string(shore) + " land=" + std::to_string(9 - shore));

            GfxDevice& g = *device;
            // One frame of the surface into `lines` (a frame drawn only to be lost passes a scratch list).
            const auto draw_frame = [&](std::vector<std::string>& lines) {
            Viewport v;
            v.width = o.width;
            v.height = o.height;
            v.field_of_view = 60.0f;
            v.near_distance = 1.0f;
            v.far_distance = 250000.0f;
            g.SetViewport(0, v);
            g.SelectViewport(0);
            g.SetPerspective(60.0f, 1.0f, 250000.0f);
            g.BeginScene();
            // Only the low 24 bits of the sky colour are kept and the alpha is made opaque:
            // 0x12345678 clears to 0xFF345678.
            const std::uint32_t sky = 0xFF000000u | (e.sky_colour & 0x00FFFFFFu);
            g.SetClearValue(1, &sky);
            g.Clear(kClearTarget | kClearZBuffer | kClearStencil);
            g.SetState(kStateFogEnable, 0);
            g.SetState(kStateLighting, 0);
            g.SetState(kStateZFunc, kCmpLessEqual);
            // The engine draws in a frame whose origin is the corner of the viewer's cell, with z
            // running against the terrain's z.
            const float yaw = o.yaw * 0.017453292f, pitch = o.pitch * 0.017453292f;
            const Vector eye(e.viewer_cell_offset_x, e.viewer_y, -e.viewer_cell_offset_z);
            // Yaw 0 and pitch 0 look along +z, yaw 90 along +x, and a positive pitch looks up.
            const Vector look(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
            g.LoadIdentityMWM();
            const Matrix view = look_at_lh(eye, eye.Plus(look), Vector(0.0f, 1.0f, 0.0f));
            g.SetWVM(view);
            // Starts the count afresh for this frame; pass_line then works with differences, so
            // the passes do not need to reset it.
            terrain_triangles_drawn = 0;
            // The grass's wind starts where the game's does, so that a picture does not depend on earlier draws.
            const float wind = grass_time;
            grass_time = 90.0f;
            // One frame: the colours the dome picks are taken as those of the frame before for the fog.
            sky_dome.ChooseColours(e);
            std::vector<std::string> passes;
            draw_surface(e, g, view, lines, passes);
            // Pass lines are gathered apart and added last, so they follow the layers' summaries
            // in the output.
            lines.insert(lines.end(), passes.begin(), passes.end());
            grass_time = wind;
            g.EndScene();
            };
            if (o.device_loss) {
                // A frame, then the device lost and given back as after a switch away from the game:
                // the picture is the frame drawn after the reset.
                std::vector<std::string> lost;
                draw_frame(lost);
                g.render()->SimulateDeviceLoss();
                g.render()->SimulateDeviceRestore();
                // If the reset fails, ok goes false and the second frame is not drawn; control
                // still falls through to the restores.
                if (!g.Reset()) {
                    error = "the device was not reset";
                    ok = false;
                }
            }
            if (ok) draw_frame(result.lines);
            // Read while the device is still up; the teardown below destroys it.
            read_back_buffer_bgra(*g.render(), result.width, result.height, result.bgra);
        }
        // The engine is shut down before its switches, clock and random state are put back, so it
        // ends under the settings it ran with.
        e.Shutdown();
        std::copy(std::begin(switches), std::end(switches), render_switches);
        if (!manual_clock) platform_clock_set_real();
        terrain_engine = previous;
        game_rand_set_state(rand_state);
    }
    ShaderManager& shaders = *ShaderManager::Instance();
    shaders.ClearQueues();
    shaders.ReleaseShaders();
    shaders.Release();
    // Empty hooks replace the shader manager's registration before the device shuts down, as its
    // shaders have just been released.
    gfx_device_set_client(GfxDeviceClient::ShaderManager, GfxDeviceClientHooks());
    device->Shutdown();
    device.reset();
    gfx_device = nullptr;
    resource_close_all();
    return ok;
}

// Options may stand anywhere; the first bare word is the planet and the second the picture.
// Returns 2 for bad arguments and 1 when drawing, writing or flushing fails.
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
            // These three must be whole numbers: 2.5 is refused, and the limit of 1e9 keeps the
            // cast within an int.
            if (!numbers(args[++i], ',', 1, n) || n[0] != std::floor(n[0]) || std::fabs(n[0]) > 1e9) return usage();
            (a == "--radius" ? o.radius : a == "--day-clock" ? o.day_clock : o.weather) = static_cast<int>(n[0]);
        } else if (a == "--screen" && has_value) {
            // Each side must lie in 16..4096. The cast drops a fraction, so 640.5 becomes 640.
            if (!numbers(args[++i], 'x', 2, n) || n[0] < 16 || n[1] < 16 || n[0] > 4096 || n[1] > 4096) return usage();
            o.width = static_cast<int>(n[0]), o.height = static_cast<int>(n[1]);
        } else if (a.rfind("--", 0) == 0) {
            // Catches unknown options and also known ones that stand last without their value,
            // since has_value kept those out of the branches above.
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
    // Printed before the picture is written, so the lines are available even if the file cannot
    // be.
    for (const std::string& line : result.lines) std::printf("%s\n", line.c_str());
    if (!write_png_file(out, result.bgra, result.width, result.height)) {
        std::fprintf(stderr, "render-terrain: cannot write %s\n", out.c_str());
        return 1;
    }
    // A flush that fails, as on a full disk, turns into status 1 instead of passing as success
    // with lost output.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
