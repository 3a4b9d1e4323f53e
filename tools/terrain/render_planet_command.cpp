// render-planet: one planet drawn from space into a picture, on a graphics device of its own.
#include "core/angles.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/resource_set.h"
#include "core/transform.h"
#include "data/connect.h"
#include "dynamics/moving_object.h"
#include "effects/palette.h"
#include "effects/scene_lighting.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "hud/g2d.h"
#include "platform/image/pixel_format.h"
#include "platform/render/render_codes.h"
#include "terrain/planet_draw.h"
#include "terrain/planet_meshes.h"
#include "terrain/planets.h"
#include "tools/models/render_model.h"
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>


namespace {

const char* const usage =
    "usage: orvax-tool render-planet TEXTURE|- OUT.png [--lod L] [--radii IN,OUT] [--period P] [--minute M]\n"
    "         [--distance D] [--quality Q] [--cloud-map]\n"
    "  run in a game directory; TEXTURE names the planet picture (TEXTURE.tga), - draws it untextured\n";

// Splits at the first comma, so "100,300" gives 100 and 300. Text without a comma fails before
// either number is written, while a bad second number fails after the first is already stored; the
// caller stops on false.
bool parse_pair(const std::string& text, std::int64_t& a, std::int64_t& b)
{
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && tool_parse_int64(text.substr(0, comma), "radius", 0, 32767, a) &&
           tool_parse_int64(text.substr(comma + 1), "radius", 0, 32767, b);
}

} // namespace

// Returns 2 for bad arguments and 1 when the setup, the device or the picture fails. Once the
// device object exists, failures only set status, so that the teardown at the end still runs.
int tool_render_planet(const ToolArgs& args)
{
    if (args.size() < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string texture = args[0], out = args[1];
    std::int64_t lod = 0, inner = 0, outer = 0, period = 1440, minute = 0, quality = 2;
    std::int64_t distance = 3;
    bool cloud_map = false, ok = true;
    // Stops at the first bad option. The ++i takes the option's value along with it; an option
    // that needs a value but stands last fails has_value and ends in the final else, as an unknown
    // one does.
    for (std::size_t i = 2; i < args.size() && ok; ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--lod" && has_value) ok = tool_parse_int64(args[++i], "lod", 0, 7, lod);
        else if (a == "--radii" && has_value) ok = parse_pair(args[++i], inner, outer);
        else if (a == "--period" && has_value) ok = tool_parse_int64(args[++i], "period", 0, 0x7fffffff, period);
        else if (a == "--minute" && has_value) ok = tool_parse_int64(args[++i], "minute", 0, 0x7fffffff, minute);
        else if (a == "--distance" && has_value) ok = tool_parse_int64(args[++i], "distance", 2, 1000, distance);
        else if (a == "--quality" && has_value) ok = tool_parse_int64(args[++i], "quality", 0, 2, quality);
        else if (a == "--cloud-map") cloud_map = true;
        else ok = false;
    }
    if (!ok) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool: cannot read qxsetup.ini (run in a game directory)\n");
        return 1;
    }
    resource_handles[2] = resource_open("RESLIB3.RES");
    tool_use_game_settings();
    // Set after tool_use_game_settings so that the command line has the last word: without
    // --cloud-map the setting is false.
    game_config.SetBool("ExtPlanetCloudMap", cloud_map);
    fill_sine_table();
    palette_load(nullptr, 0); // the ring picture is one grey byte a pixel, through the palette

    constexpr int width = 320, height = 240;
    constexpr float radius = 10000.0f;
    int status = 0;
    auto device = std::make_unique<GfxDevice>(0);
    // The global only borrows the device; the unique_ptr owns it, so the global is cleared once
    // the device is gone.
    gfx_device = device.get();
    ShaderManager::RegisterDeviceClient();
    device->SetDisplaySettings(1, width, height, 32, 2, 0);
    // A failure here does not return: the shader manager, device and resources below still have to
    // be released.
    if (device->Create(nullptr) != 1 || !device->render()) {
        std::fprintf(stderr, "orvax-tool render-planet: no graphics device\n");
        status = 1;
    } else {
        device->default_texture_format = kFormatA8R8G8B8;
        ShaderManager::Instance()->SetQuality(int(quality));
        // The lighting object is shared, so its direction is kept here and put back after the
        // picture.
        const Vector saved_light = SceneLighting::Instance()->light_direction;
        SceneLighting::Instance()->SetDirection(Vector(-0.6f, -0.3f, 0.75f));

        // The body: a planet content of a space region linked to a surface region named for the picture.
        Region space, surface;
        Region* link = &surface;
        surface.surface_text1 = surface.surface_text2 = texture.c_str();
        RegionContent content;
        content.type = content_planet;
        // parse_pair limits both radii to 0..32767, which is what makes the narrowing to 16 bits
        // lossless.
        content.lower_range = std::int16_t(inner);
        content.upper_range = std::int16_t(outer);
        content.gate_parameter = std::uint32_t(period);
        // With "-" the content keeps no link, so the planet has no surface region to take a
        // picture from. The link, regions and content are locals that the body points into, so
        // they must outlive the draw.
        if (texture != "-") {
            content.links = &link;
            content.link_count = 1;
        }
        space.contents = &content;
        space.content_count = 1;
        MovingObject body;
        body.flags = OBJECT_WORLD;
        body.region = &space;
        body.position = Vector3d(0.0, 0.0, 0.0);
        body.radius = radius;
        game_clock_minutes = int(minute);
        game_clock_ms = 60000;

        // The camera: D radii away along the view axis, a little above the ring plane.
        Transform camera;
        // 0.26 and 0.97 are close to the cosine and sine of 75 degrees, so this is a turn about
        // the x axis.
        const float turned[3][3] = {{1, 0, 0}, {0, 0.26f, -0.97f}, {0, 0.97f, 0.26f}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) camera.rotation[r][c] = turned[r][c];
        // With the default distance of 3 and the radius of 10000, the camera stands 30000 from the
        // body's centre.
        const double d = double(distance) * radius;
        camera.translation = Vector3d(0.0, 0.0, d);
        render_origin = Vector3d();

        const float near_distance = planet_setup_transform(&body, texture != "-" ? 1 : 0, camera);
        Viewport v;
        v.width = width;
        v.height = height;
        v.field_of_view = 60.0f;
        // The planet's near distance is used with a tenth to spare if it lies between 0 and d;
        // otherwise half of d serves. For d = 30000, a near distance of 20000 gives a plane at
        // 18000, an unusable one gives 15000, and the far plane is at 120000.
        v.near_distance = near_distance > 0.0f && near_distance < float(d) ? near_distance * 0.9f : float(d) * 0.5f;
        v.far_distance = float(d) * 4.0f;
        device->SetViewport(0, v);
        device->SelectViewport(0);
        device->BeginScene();
        const std::uint32_t black = 0xff000000u;
        device->SetClearValue(1, &black);
        device->Clear(kClearTarget | kClearZBuffer | kClearStencil);
        device->SetState(kStateFogEnable, 0);
        Matrix view;
        matrix_from_orientation_transposed(view, camera);
        device->LoadIdentityMWM();
        device->SetWVM(view);
        // Without a texture the level is forced to 0, whatever --lod said; the line printed below
        // applies the same rule, so it names the level really drawn.
        draw_planet(&body, texture == "-" ? 0 : int(lod), texture == "-" ? 0 : 1);
        device->EndScene();

        std::printf("planet lod=%d colour=%d,%d,%d angle=%u near=%g\n", texture == "-" ? 0 : int(lod),
                    planet_colour[0], planet_colour[1], planet_colour[2],
                    planet_rotation_angle(game_clock_minutes, game_clock_ms, content.gate_parameter),
                    double(near_distance));
        int w = 0, h = 0;
        std::vector<std::uint8_t> bgra;
        read_back_buffer_bgra(*device->render(), w, h, bgra);
        // An empty read-back counts as a failed write, so no picture is written without pixels.
        if (bgra.empty() || !write_png_file(out, bgra, w, h)) {
            std::fprintf(stderr, "orvax-tool render-planet: cannot write %s\n", out.c_str());
            status = 1;
        }
        // The planet's textures and bitmaps are freed while the device that drew with them still
        // exists.
        planet_textures_free();
        planet_texture_cache_clear();
        bitmap_free_all();
        free_bitmap_texture_cache();
        SceneLighting::Instance()->SetDirection(saved_light);
    }
    // Reached with or without a device. Shaders are released before the device shuts down, and the
    // global pointer is cleared after the device is destroyed.
    ShaderManager& m = *ShaderManager::Instance();
    m.ClearQueues();
    m.ReleaseShaders();
    m.Release();
    device->Shutdown();
    device.reset();
    gfx_device = nullptr;
    resource_close_all();
    return status;
}
