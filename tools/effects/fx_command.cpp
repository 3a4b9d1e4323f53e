// fx: the special-effects manager's shader effects on a device of their own: the hyperspace tunnel frame
// by frame, the beam passes, the constants the cloak and hyperjump programs receive, and what a device
// reset leaves of the manager's programs, textures and buffers. Run in a game directory.
#include "tools/common/tool_commands.h"

#include "core/resource_set.h"
#include "effects/model_effect_seams.h"
#include "effects/special_fx_manager.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "gfx/shader_program.h"
#include "hud/screen_batchers.h"
#include "models/mesh.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_core.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device_factory.h"
#include "tools/common/tool_numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kFxUsage[] =
    "usage: orvax-tool fx tunnel --request A:B --frames N --frame-ms M [--draws]\n"
    "       orvax-tool fx beams N [--depth Z] [--behind K]\n"
    "       orvax-tool fx cloak|hyperjump X,Y,Z T\n"
    "       orvax-tool fx reset [--without NAME]\n";

// Returns 2 so that a bad command line differs from a failed run, which returns 1.
int usage()
{
    std::fputs(kFxUsage, stderr);
    return 2;
}

// A recording device that keeps what the effects draw: the indexed draws from memory (the tunnel's
// layers) and the indexed buffer draws with the texture on stage 0 (the beams).
class FxRecordingDevice : public RecordingDevice {
  public:
    explicit FxRecordingDevice(const PresentParams& params) : RecordingDevice(params) {}

    // The radius is the distance of the draw's first vertex from the z axis, taken as the size of
    // the layer.
    struct MemoryDraw {
        float radius;
        std::uint32_t vertices, triangles;
    };
    struct BufferDraw {
        std::uint32_t texture, quads;
    };

    // Reads the first two floats of the vertex data as x and y, so it needs a format that starts
    // with the position. A first vertex at 3,4 gives radius 5. The call is then passed on, so the
    // base class still handles the draw.
    RenderResult DrawIndexedPrimitiveUP(std::uint32_t type, std::uint32_t min_index, std::uint32_t vertex_count,
                                        std::uint32_t primitive_count, const void* indices, int index_format,
                                        const void* vertices, std::uint32_t stride) override
    {
        const float* p = static_cast<const float*>(vertices);
        memory_draws.push_back({std::sqrt(p[0] * p[0] + p[1] * p[1]), vertex_count, primitive_count});
        return RecordingDevice::DrawIndexedPrimitiveUP(type, min_index, vertex_count, primitive_count, indices,
                                                       index_format, vertices, stride);
    }
    // The texture on stage 0 is noted at the moment of the draw, before a later call can change
    // it. Two triangles make a quad, so 12 primitives count as 6.
    RenderResult DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                      std::uint32_t vertex_count, std::uint32_t start_index,
                                      std::uint32_t primitive_count) override
    {
        buffer_draws.push_back({GetTexture(0).id, primitive_count / 2});
        return RecordingDevice::DrawIndexedPrimitive(type, base_vertex, min_index, vertex_count, start_index,
                                                     primitive_count);
    }

    std::vector<MemoryDraw> memory_draws;
    std::vector<BufferDraw> buffer_draws;
};

std::unique_ptr<RenderDevice> make_fx_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<FxRecordingDevice>(params);
}

std::string lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Takes a file out of every open resource set, as if the game directory did not have it.
void hide_file(const std::string& name)
{
    // Both names are lowered, so the case given on the command line does not matter. Only the open
    // sets' indexes in memory change, not the archives on disk, and erase returns the next
    // iterator so the walk goes on after a removal.
    const std::string key = lower(name);
    for (ResourceSet& set : resource_sets)
        for (auto it = set.index.begin(); it != set.index.end();)
            it = lower(it->first) == key ? set.index.erase(it) : std::next(it);
}

// The game directory's sets, a graphics device (recording, or GL for the programs) with the shader
// manager as its client, and the manual clock from 1000 ms; everything undone at the end.
class FxScope {
  public:
    // A failure leaves ok_ false and does not throw, so the destructor still runs and restores the
    // globals. Callers have to test ok() before using the device, which is null when the setup
    // could not be read.
    FxScope(bool gl, const std::string& hidden)
    {
        if (!resource_setup_read()) {
            std::fprintf(stderr, "orvax-tool fx: cannot read qxsetup.ini (run in a game directory)\n");
            return;
        }
        platform_clock_set_manual(1000);
        render_device_factory = gl ? platform_create_render_device : make_fx_recording;
        ShaderManager::RegisterDeviceClient();
        // The device opens the main and fallback sets.
        device_ = std::make_unique<GfxDevice>(0);
        gfx_device = device_.get();
        // Belongs between the device's construction, which opens the sets, and Create. Earlier
        // there would be no index entries to remove, and later the file might already have been
        // loaded.
        if (!hidden.empty()) hide_file(hidden);
        device_->SetDisplaySettings(1, 320, 240, 32, 2, 0);
        device_->SetTextureSources(archive_main, archive_fallback);
        ok_ = device_->Create(nullptr) == 1 && device_->render();
        if (!ok_) std::fprintf(stderr, "orvax-tool fx: no graphics device\n");
        if (ok_) {
            device_->default_texture_format = kFormatA8R8G8B8;
            if (!gl) static_cast<RecordingDevice*>(device_->render())->SetLogging(false);
        }
        SpecialFxManager::Instance()->ResetClock();
        SpecialFxManager::Instance()->ResetTunnelClock();
    }
    // The manager's beams and shaders are released first, while the device is still there. The
    // shader manager follows, then the device, and only then the global pointer, factory, clock
    // and archives.
    ~FxScope()
    {
        SpecialFxManager& fx = *SpecialFxManager::Instance();
        fx.ClearBeams();
        fx.ReleaseShaders();
        fx.ResetTunnelClock();
        if (device_) {
            ShaderManager& m = *ShaderManager::Instance();
            m.ReleaseShaders();
            m.Release();
            // The instance lives on after this scope, so it is overwritten with a fresh one and a
            // later scope does not start with its old state.
            m = ShaderManager();
            device_->Shutdown();
            device_.reset();
        }
        // Empty hooks replace the ones registered in the constructor, so the next device does not
        // call into the shader manager unless it is registered again.
        gfx_device_set_client(GfxDeviceClient::ShaderManager, GfxDeviceClientHooks());
        screen_batches_reset();
        gfx_device = nullptr;
        render_device_factory = platform_create_render_device;
        platform_clock_set_real();
        resource_close_all();
    }
    bool ok() const { return ok_; }
    GfxDevice& device() { return *device_; }
    // Null on the GL device. The tunnel and beam commands open their scope without GL and
    // therefore use the result without a test.
    FxRecordingDevice* recorder() { return dynamic_cast<FxRecordingDevice*>(device_->render()); }

  private:
    std::unique_ptr<GfxDevice> device_;
    bool ok_ = false;
};

// The callers' limits all fit an int, so the narrowing loses nothing. `out` keeps its default when
// the text is refused.
bool parse_int(const std::string& text, const char* what, std::int64_t lo, std::int64_t hi, int& out)
{
    std::int64_t n = 0;
    if (!tool_parse_int64(text, what, lo, hi, n)) return false;
    out = int(n);
    return true;
}

// Besides trailing characters and empty text, this refuses "inf" and "nan", so callers only have
// to check the range.
bool parse_float(const std::string& text, float& out)
{
    char* stop = nullptr;
    out = std::strtof(text.c_str(), &stop);
    return !text.empty() && *stop == '\0' && std::isfinite(out);
}

int fx_tunnel(const ToolArgs& args)
{
    // With last at -1 no frame lies in the range, so without --request the tunnel is never asked
    // for.
    int first = 0, last = -1, frames = 0, frame_ms = 20;
    bool draws = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool value = i + 1 < args.size();
        bool ok = true;
        if (a == "--draws") {
            draws = true;
        } else if (a == "--request" && value) {
            const std::string& v = args[++i];
            const std::size_t colon = v.find(':');
            // Both ends count: "5:8" requests frames 5, 6, 7 and 8. A reversed range such as "8:5"
            // is accepted and requests none.
            ok = colon != std::string::npos && parse_int(v.substr(0, colon), "request", 0, 1000000, first) &&
                 parse_int(v.substr(colon + 1), "request", 0, 1000000, last);
        } else if (a == "--frames" && value) {
            ok = parse_int(args[++i], "frames", 0, 1000000, frames);
        } else if (a == "--frame-ms" && value) {
            ok = parse_int(args[++i], "frame-ms", 0, 60000, frame_ms);
        } else {
            ok = false;
        }
        if (!ok) return usage();
    }
    FxScope scope(false, "");
    if (!scope.ok()) return 1;
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    GfxDevice& g = scope.device();
    FxRecordingDevice* rec = scope.recorder();
    for (int f = 1; f <= frames; ++f) {
        // Frame 1 runs at 1000 ms; with the default of 20 ms, frame 3 runs at 1040.
        platform_clock_set_manual(1000 + std::uint32_t(f - 1) * std::uint32_t(frame_ms));
        if (f >= first && f <= last) fx.RequestHyperspaceTunnel(Matrix());
        // Emptied for each frame, so an empty list after the draw means that this frame drew no
        // tunnel.
        rec->memory_draws.clear();
        g.BeginScene();
        fx.DrawHyperspaceTunnel();
        g.EndScene();
        char shade[16] = "none";
        // A shade of 0 or less keeps the text "none".
        if (fx.last_flash_shade > 0) std::snprintf(shade, sizeof shade, "%d", fx.last_flash_shade);
        std::printf("frame %d tunnel %s shade %s scroll %.0f\n", f, rec->memory_draws.empty() ? "no" : "drawn", shade,
                    fx.tunnel_scroll_ms);
        if (draws)
            for (const FxRecordingDevice::MemoryDraw& d : rec->memory_draws)
                std::printf("  draw radius %.0f vertices %u triangles %u\n", double(d.radius), d.vertices,
                            d.triangles);
    }
    return 0;
}

int fx_beams(const ToolArgs& args)
{
    int count = 0, behind = 0;
    float depth = 100.0f;
    bool ok = args.size() >= 2 && parse_int(args[1], "beams", 0, 100000, count);
    for (std::size_t i = 2; ok && i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool value = i + 1 < args.size();
        if (a == "--depth" && value)
            ok = parse_float(args[++i], depth) && std::fabs(depth) < 1e7f;
        else if (a == "--behind" && value)
            ok = parse_int(args[++i], "behind", 0, 100000, behind);
        else
            ok = false;
    }
    if (!ok) return usage();
    FxScope scope(false, "");
    if (!scope.ok()) return 1;
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    GfxDevice& g = scope.device();
    FxRecordingDevice* rec = scope.recorder();
    // A fan of beams across the view, each running 200 units deeper than it starts.
    for (int i = 0; i < count; ++i) {
        // Spreads the beams over 20 columns from x -95 to 95 in steps of 10; beam 20 starts again
        // at -95.
        const float x = float(i % 20) * 10.0f - 95.0f;
        // The first `behind` beams start at z -50 whatever the depth is, but still end where the
        // others do. With depth 100 they run from -50 to 300.
        const float start_z = i < behind ? -50.0f : depth;
        // Halving x narrows the fan toward its far end: a beam that starts at -95 ends at -47.5.
        const Vector end(x * 0.5f, 20.0f, depth + 200.0f);
        fx.AddBeam(Vector(x, -20.0f, start_z), end, end, Matrix());
    }
    // The recorder notes device handles, so this looks through the device's texture records for
    // the one that owns the handle. An unknown handle gives "-", which matches neither name below.
    const auto name = [&](std::uint32_t handle) -> std::string {
        for (const auto& [id, t] : g.textures)
            if (t.texture.id == handle) return t.name;
        return "-";
    };
    for (const bool glow : {false, true}) {
        // Both passes draw the same beams, so the list is emptied to keep the main pass out of the
        // glow pass's counts.
        rec->buffer_draws.clear();
        g.BeginScene();
        fx.DrawBeams(glow);
        g.EndScene();
        std::string line = std::string("pass ") + (glow ? "glow" : "main");
        for (const char* texture : {"beam18.tga", "flare7.bmp"}) {
            int quads = 0;
            std::string sizes;
            for (const FxRecordingDevice::BufferDraw& d : rec->buffer_draws)
                if (name(d.texture) == texture) {
                    // Keeps the total and also each draw's share, which shows how the quads were
                    // split into batches. Draws of 500 and 12 print as "ribbons 512 draws 500 12",
                    // and no draws as "ribbons 0 draws none".
                    quads += int(d.quads);
                    sizes += " " + std::to_string(d.quads);
                }
            // The label hangs on the first letter of the texture name, so another texture in the
            // list would need its own case.
            line += std::string(texture[0] == 'b' ? " ribbons " : " flares ") + std::to_string(quads) + " draws" +
                    (sizes.empty() ? " none" : sizes);
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

// The values of a named constant of a program stage, or empty.
std::vector<float> constant(RenderHandle program, const char* name)
{
    // A device not built on RenderDeviceCore and a program it cannot find both give an empty list,
    // which the caller prints as "-".
    auto* core = dynamic_cast<RenderDeviceCore*>(gfx_device->render());
    const Resource* r = core ? core->Find(program.id) : nullptr;
    if (!r) return {};
    // The index maps a name to a place in named_constants, where the values are kept. An unknown
    // name also gives an empty list.
    const auto it = r->named_constant_index.find(name);
    return it == r->named_constant_index.end() ? std::vector<float>() : r->named_constants[it->second].values;
}

int fx_program(const ToolArgs& args)
{
    const bool hyperjump = args[0] == "hyperjump";
    float extent[3], t = 0.0f;
    bool ok = args.size() == 3 && parse_float(args[2], t);
    // args[1] is read only once the count is known to be right. The conditional yields a temporary
    // string, and binding it to the reference keeps it alive to the end of the function.
    const std::string& box = ok ? args[1] : std::string();
    std::size_t at = 0;
    for (int i = 0; ok && i < 3; ++i) {
        const std::size_t end = box.find(',', at);
        // The first two numbers need a comma after them and the third must have none, so exactly
        // three are accepted, each from 0 to below 1e6.
        ok = (i < 2) == (end != std::string::npos) &&
             parse_float(box.substr(at, end == std::string::npos ? std::string::npos : end - at), extent[i]) &&
             extent[i] >= 0.0f && extent[i] < 1e6f;
        at = end + 1;
    }
    if (!ok) return usage();
    FxScope scope(true, "");
    if (!scope.ok()) return 1;
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    const std::unique_ptr<ShaderProgram>& program = hyperjump ? fx.hyperjump_program : fx.cloak_program;
    // A missing program is reported before anything is drawn. The scope's destructor still undoes
    // the device on this return.
    if (!program || program->IsEmpty()) {
        std::fprintf(stderr, "orvax-tool fx: the %s program is missing\n", args[0].c_str());
        return 1;
    }
    Mesh mesh;
    for (int i = 0; i < 3; ++i) {
        // Centres the box on the origin: an extent of 10 runs from -5 to 5.
        mesh.box_min[i] = -extent[i] / 2.0f;
        mesh.box_max[i] = extent[i] / 2.0f;
    }
    if (hyperjump)
        draw_hyperjump_mesh(t, &mesh, Matrix());
    else
        draw_cloaked_mesh(t, &mesh, Matrix());
    // The constants are read after the draw call above, so they show what the program holds once
    // the effect has set it up.
    const RenderHandle vs = program->vertex_shader;
    const std::vector<float> blend = constant(vs, "blendParams");
    auto text = [](float v) {
        char s[32];
        std::snprintf(s, sizeof s, "%g", double(v));
        return std::string(s);
    };
    std::string line = "blendParams";
    // Always prints four places. A constant with only two values ends in "- -", and a missing one
    // gives four dashes.
    for (std::size_t i = 0; i < 4; ++i) line += " " + (i < blend.size() ? text(blend[i]) : std::string("-"));
    // The same names are looked up for both programs, and one that the program does not have
    // prints "-".
    for (const char* name : {"outerRadius", "time_A", "time", "time_B"}) {
        const std::vector<float> v = constant(vs, name);
        line += std::string(" ") + name + " " + (v.empty() ? std::string("-") : text(v[0]));
    }
    if (hyperjump) {
        const std::vector<float> d = constant(vs, "direction");
        // Only the first component is tested, so this is "yes" when it is present and not zero.
        line += std::string(" direction ") + (!d.empty() && d[0] != 0.0f ? "yes" : "no");
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

int fx_reset(const ToolArgs& args)
{
    std::string hidden;
    // Accepts the bare command or --without with exactly one name; any other shape gets the usage.
    if (args.size() == 3 && args[1] == "--without")
        hidden = args[2];
    else if (args.size() != 1)
        return usage();
    FxScope scope(false, hidden);
    if (!scope.ok()) return 1;
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    GfxDevice& g = scope.device();
    // Made before the loss, so that the reset has programs to bring back or drop.
    fx.CreateShaders();
    g.render()->SimulateDeviceLoss();
    g.render()->SimulateDeviceRestore();
    // The loss and the restore must both come before this call, which does the device's recovery
    // that the report below looks at.
    if (!g.Reset()) {
        std::fprintf(stderr, "orvax-tool fx: the device reset failed\n");
        return 1;
    }
    const auto yes = [](bool b) { return b ? "yes" : "no"; };
    const auto texture = [&](int id) {
        const TextureRecord* r = g.GetTextureRecord(id);
        // A record alone is not enough, since it can exist without holding a texture or surface. A
        // missing record also counts as no.
        return r && (r->texture || r->surface);
    };
    std::printf("cloak program %s hyperjump program %s hspace.png %s hjFlare.png %s bolt.png %s beam buffers %s\n",
                yes(fx.cloak_program && !fx.cloak_program->IsEmpty()),
                yes(fx.hyperjump_program && !fx.hyperjump_program->IsEmpty()), yes(texture(fx.tunnel_texture)),
                yes(texture(fx.flare_texture)), yes(texture(fx.bolt_texture)),
                yes(fx.beam_capacity > 0 && g.GetVertexBufferCount(fx.beam_vertex_buffer) > 0 &&
                    g.GetIndexBufferCount(fx.beam_index_buffer) > 0));
    return 0;
}

} // namespace

// The first word picks the command, and each command gets the full list, so its own arguments
// start at index 1. Help that was asked for goes to stdout with 0, while an empty or unknown
// command prints the same text to stderr with 2.
int tool_fx(const ToolArgs& args)
{
    if (args.empty()) return usage();
    const std::string& what = args[0];
    if (what == "--help") {
        std::fputs(kFxUsage, stdout);
        return 0;
    }
    if (what == "tunnel") return fx_tunnel(args);
    if (what == "beams") return fx_beams(args);
    if (what == "cloak" || what == "hyperjump") return fx_program(args);
    if (what == "reset") return fx_reset(args);
    return usage();
}
