// The graphics device: construction, creation on the window, options, shutdown and destruction.
#include "gfx/gfx_device.h"

#include "gfx/adapter_modes.h"
#include "gfx/bitmap_font.h"
#include "gfx/null_message_sink.h"
#include "platform/image/pixel_format.h"
#include "platform/render/render_device_factory.h"
#include "platform/window.h"

#include <cmath>

// Builds, sets up and tears down the graphics device. The constructor only links the object into a
// chain; Create picks an adapter, device and mode, has the factory make the render device, and
// then fills in what depends on it: caps, description, supported formats, font, states and
// textures. That order matters, since each later step uses the render device or the format list.
// Shutdown releases the resources before the render device that made them, and the destructor runs
// it too.
GfxDevice* gfx_device = nullptr;
// Head of a list linked through `next_device`, newest device first; the constructor adds to it and
// the destructor unlinks.
GfxDevice* gfx_device_chain = nullptr;
std::uint32_t gfx_last_flip_time = 0;
// The id counters are global and not kept per device, so two devices do not hand out the same id,
// and a release does not give its id back.
int gfx_next_texture_id = 0;
int gfx_next_vertex_buffer_id = 0;
int gfx_next_index_buffer_id = 0;
int gfx_next_pixel_shader_id = 0;
// Create makes the render device through this pointer, so setting it beforehand swaps the back
// end. When it is null, Create fails with "no render device".
RenderDeviceFactory render_device_factory = platform_create_render_device;

namespace {

GfxDeviceClientHooks client_hooks[int(GfxDeviceClient::Count)];

// Indexed by vertex type, so the order is part of the meaning of each type number. The length 9 is
// repeated in the check of gfx_vertex_type_fvf and must change with it.
const std::uint32_t vertex_type_fvf[9] = {0x42, 0x142, 0x242, 0x112, 0x212, 0x44, 0x144, 0x252, 0x280312};

const char* depth_suffix(int format)
{
    switch (format) {
    case kFormatD16:
        return " (D16)";
    case kFormatD15S1:
        return " (D15S1)";
    case kFormatD24X8:
        return " (D24X8)";
    case kFormatD24S8:
        return " (D24S8)";
    case kFormatD24X4S4:
        return " (D24X4S4)";
    case kFormatD32:
        return " (D32)";
    default:
        return "";
    }
}

} // namespace

// Keeps a copy of the hooks, replacing the client's earlier set; a client outside the enum's range
// is ignored.
void gfx_device_set_client(GfxDeviceClient client, const GfxDeviceClientHooks& hooks)
{
    if (client >= GfxDeviceClient::EffectList && client < GfxDeviceClient::Count) client_hooks[int(client)] = hooks;
}

// Runs one hook of a client when it registered one.
void gfx_device_run_client(GfxDeviceClient client, int which)
{
    const GfxDeviceClientHooks& h = client_hooks[int(client)];
    // 0 selects `created`, 1 selects `release`, and other values select `restore`.
    void (*f)() = which == 0 ? h.created : which == 1 ? h.release : h.restore;
    if (f) f();
}

// 0 stands for an unknown type; buffer creation and DrawIndexedPrimitiveUP rely on it to refuse
// one.
std::uint32_t gfx_vertex_type_fvf(int type)
{
    return type >= 0 && type < 9 ? vertex_type_fvf[type] : 0;
}

int gfx_vertex_type_stride(int type)
{
    return int(render_fvf_vertex_size(gfx_vertex_type_fvf(type)));
}

// Only notes which of the first two adapters to use, as any nonzero number means the second, and
// joins the chain. Nothing exists on the device until Create.
GfxDevice::GfxDevice(int adapter) : adapter_choice(adapter != 0)
{
    static std::uint32_t serials = 0;
    serial = ++serials;
    next_device = gfx_device_chain;
    gfx_device_chain = this;
}

GfxDevice::~GfxDevice()
{
    while (CountEnabledLights() > 0) DeleteLight(lights.begin()->first);
    // Walking with a pointer to the link itself lets the head and a later entry be unlinked in the
    // same way.
    for (GfxDevice** p = &gfx_device_chain; *p; p = &(*p)->next_device) {
        if (*p == this) {
            *p = next_device;
            break;
        }
    }
    Shutdown();
    fonts.clear();
    current_font = nullptr;
    // Each state's stack should be back to its single base entry, and the matrix stacks to 0;
    // anything else means a push without its pop, which is logged but does not stop the
    // destruction.
    for (int i = 0; i < kCachedStateCount; ++i)
        if (states[i].stack.size() != 1)
            NullMessageSink::LogFormat("States stack is not empty! item %d - %d entries left", i,
                                       int(states[i].stack.size()));
    if (pm_top != 0) NullMessageSink::LogWithNumber("PM Stack is not empty! entries left: ", pm_top);
    if (mwm_top != 0) NullMessageSink::LogWithNumber("MWM Stack is not empty! entries left: ", mwm_top);
    if (wvm_top != 0) NullMessageSink::LogWithNumber("WVM Stack is not empty! entries left: ", wvm_top);
}

// Keeps only the latest failure; a later success does not clear it.
void GfxDevice::StoreError(RenderResult r)
{
    last_error_ = render_result_text(r);
    has_error_ = true;
}

// Null until a first error is stored. The text belongs to the device and may change or move with
// the next error, so copy it to keep it.
const char* GfxDevice::GetLastErrorText()
{
    return has_error_ ? last_error_.c_str() : nullptr;
}

const char* GfxDevice::GetDeviceDescription()
{
    return description.c_str();
}

bool GfxDevice::HasCompatibleAdapter()
{
    return !adapter_list.empty();
}

// Creates the device for `win` and returns 1, or -1 on failure. Adapters are enumerated only on
// first use. In a window the back buffer takes the size of the client area; otherwise it takes the
// display size, with the best matching mode for its format.
int GfxDevice::Create(PlatformWindow* win)
{
    if (!adapter_list.enumerated) adapter_list.Enumerate();
    window = win;
    std::size_t choice = adapter_choice ? 1 : 0;
    if (choice >= adapter_list.size() || adapter_list[choice].devices.empty()) {
        NullMessageSink::Log("Can't create D3D device\nD3D Returned error: no such adapter");
        return -1;
    }
    AdapterRecord& adapter = adapter_list[choice];
    DeviceRecord& device = adapter.devices[std::size_t(adapter.chosen_device)];
    if (device.modes.empty()) return -1;

    int client_w = 0, client_h = 0;
    if (window) platform_window_client_size(window, client_w, client_h);
    bool windowed = !full_screen && device.can_render_windowed;
    const ModeRecord* mode = nullptr;
    int bb_width, bb_height;
    if (windowed) {
        mode = &device.modes[std::size_t(device.current_mode)];
        bb_width = window ? client_w : display_width;
        bb_height = window ? client_h : display_height;
    } else {
        bb_width = display_width;
        bb_height = display_height;
        // Among modes of the right size, the first is kept as a fallback and the search goes on
        // for the wanted format: with 16 bits, a mode of format 23 wins over an earlier one of the
        // same size.
        int wanted = display_bits == 16 ? 23 : display_bits == 24 ? 20 : 22;
        for (const ModeRecord& m : device.modes) {
            if (m.width != bb_width || m.height != bb_height) continue;
            if (!mode) mode = &m;
            if (m.format == wanted) {
                mode = &m;
                break;
            }
        }
        // A size that no mode has still gets its back buffer, in the desktop's format: the window
        // system shows it in the closest display mode.
        if (!mode) mode = &device.modes[std::size_t(device.current_mode)];
        // No size at all (a window was asked of a device that cannot render in one): the mode's.
        if (bb_width < 1 || bb_height < 1) bb_width = mode->width, bb_height = mode->height;
    }
    // A window without a client area reports 0, so the back buffer is kept at 1 x 1 at least.
    if (bb_width < 1) bb_width = 1;
    if (bb_height < 1) bb_height = 1;

    present_params = PresentParams();
    present_params.back_buffer_width = std::uint32_t(bb_width);
    present_params.back_buffer_height = std::uint32_t(bb_height);
    present_params.back_buffer_format = mode->format;
    // Multisampling is used only in full screen; SetMultiSampleType follows the same rule.
    present_params.multisample = windowed ? kMultisampleNone : device.multisample;
    present_params.windowed = windowed;
    present_params.auto_depth_stencil = true;
    present_params.depth_stencil_format = mode->depth_format;
    device_width = bb_width;
    device_height = bb_height;

    std::string error = "no render device";
    render_ = render_device_factory ? render_device_factory(window, present_params, &error) : nullptr;
    if (!render_) {
        NullMessageSink::LogWithText("Can't create D3D device\nD3D Returned error: ", error.c_str());
        // The factory reports text and no result code, so the error is stored directly and not
        // through StoreError.
        last_error_ = error;
        has_error_ = true;
        return -1;
    }
    caps = render_->GetCaps();

    description = device.type_name;
    bool hal = device.device_type == kDeviceTypeHal;
    std::uint32_t b = mode->behaviour;
    // The pure case is tested first because it also has the hardware bit set and would otherwise
    // be named plain "hw vp".
    if ((b & kCreatePureDevice) && (b & kCreateHardwareVertexProcessing))
        description += hal ? " (pure hw vp)" : " (simulated pure hw vp)";
    else if (b & kCreateHardwareVertexProcessing)
        description += hal ? " (hw vp)" : " (simulated hw vp)";
    else if (b & kCreateMixedVertexProcessing)
        description += hal ? " (mixed vp)" : " (simulated mixed vp)";
    else if (b & kCreateSoftwareVertexProcessing)
        description += " (sw vp)";
    if (hal) description += ": " + adapter.identifier.description;
    NullMessageSink::LogWithText("Device: ", description.c_str());
    // Added after the log line, so the log shows the description without the depth format.
    description += depth_suffix(mode->depth_format);

    // ChooseTextureFormat picks only from this list, so it has to be filled before a texture is
    // made. The plain formats are tried as one run of numbers; the DXT codes lie outside it and
    // are listed one by one.
    supported_formats.clear();
    for (int f = kFormatR8G8B8; f <= kFormatX4R4G4B4; ++f)
        if (render_ok(render_->CheckFormat(0, kResourceTexture, f))) supported_formats.push_back(f);
    for (int f : {kFormatDXT1, kFormatDXT2, kFormatDXT3, kFormatDXT4, kFormatDXT5})
        if (render_ok(render_->CheckFormat(0, kResourceTexture, f))) supported_formats.push_back(f);

    scene_level = 0;
    int font = CreateFont("Arial", 12, 1);
    auto f = fonts.find(font);
    current_font = f != fonts.end() ? f->second : nullptr;

    Reset();
    // The fog cache starts as it always did: its first values are not sent until they change.
    fog_unsent = false;
    SetInitialStates();

    black_surface = saved_target = saved_depth = SurfaceHandle();
    rendering_to_texture = false;
    LoadTextureDB();
    gfx_device_run_client(GfxDeviceClient::ShaderManager, 0);
    return 1;
}

// Frees what is left and ends with the render device, since the releases go through it. The maps
// and handles are emptied on the way, so the destructor can call it again after an explicit
// shutdown.
int GfxDevice::Shutdown()
{
    SetTexture(-1, 0);
    bool first = true;
    // Reference counts and kTexKeepRecord are ignored here: each record left is logged and erased,
    // including one whose device objects are already gone.
    while (!textures.empty()) {
        TextureRecord& t = textures.begin()->second;
        if (first) NullMessageSink::Log("Following textures were freed only at driver deinitialization:\n");
        first = false;
        NullMessageSink::LogFormat("%s : (%dx%d)", t.name.c_str(), t.width, t.height);
        if (render_) {
            if (t.texture) render_->Release(t.texture);
            if (t.surface) render_->Release(t.surface);
        }
        textures.erase(textures.begin());
    }
    for (auto& [id, vb] : vertex_buffers)
        if (render_ && vb.buffer) render_->Release(vb.buffer);
    vertex_buffers.clear();
    for (auto& [id, ib] : index_buffers)
        if (render_ && ib.buffer) render_->Release(ib.buffer);
    index_buffers.clear();
    for (auto& [id, ps] : pixel_shaders)
        if (render_ && ps.shader) render_->Release(ps.shader);
    pixel_shaders.clear();
    for (auto& [id, font] : fonts) delete font;
    fonts.clear();
    current_font = nullptr;
    if (render_) {
        for (SurfaceHandle* s : {&black_surface, &saved_target, &saved_depth})
            if (*s) render_->Release(*s);
    }
    black_surface = saved_target = saved_depth = SurfaceHandle();
    rendering_to_texture = false;
    render_.reset();
    return 0;
}

// Level 1 means no multisampling and becomes type 0, level 3 becomes type 6, and other levels are
// passed as they are. A type that the device does not support changes nothing. In a window the
// setting stays at none, though Reset still runs.
void GfxDevice::SetMultiSampleType(int level)
{
    std::uint32_t type = level == 1 ? 0u : level == 3 ? 6u : std::uint32_t(level);
    if (!render_ || render_failed(render_->CheckMultisample(type))) return;
    present_params.multisample = present_params.windowed ? kMultisampleNone : type;
    Reset();
}

// Builds a 256-step ramp, the same for all three colours, and sends it. `gamma` is stored even
// when there is no render device yet.
void GfxDevice::SetGamma(float value)
{
    gamma = value;
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        std::uint16_t v;
        if (value == 1.0f) {
            // An exact straight line: 255 * 257 is 65535. The formula below divides by 256 and
            // would end at 65279 for the same gamma.
            v = std::uint16_t(i * 257);
        } else {
            // With gamma 2, step 128 gives 0.25 * 65535 + 0.5, cut to 16384. A negative gamma
            // makes step 0 infinite, which the next line limits to 65535; a value that is not a
            // number becomes 0.
            double e = std::pow(i / 256.0, double(value)) * 65535.0 + 0.5;
            v = std::uint16_t(e >= 65535.0 ? 65535.0 : e < 0.0 || e != e ? 0.0 : e);
        }
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
    }
    if (render_) render_->SetGammaRamp(ramp);
}

bool GfxDevice::SetHardwareTL(bool)
{
    return true;
}

bool GfxDevice::SetSpecularLighting(bool on)
{
    if (render_) render_->SetRenderState(kRsSpecularEnable, on ? 1 : 0);
    return true;
}

void GfxDevice::SetCompressedTextures(bool on)
{
    compressed_textures = on;
}

bool GfxDevice::UsesCompressedTextures()
{
    return compressed_textures;
}

namespace {
// The second lowest byte is the major version and the lowest the minor, read as tenths: 0x0104
// gives 1.4 and 0x0200 gives 2.0. The upper half of the word is ignored.
float shader_version(std::uint32_t word)
{
    return float((word >> 8) & 0xff) + float(word & 0xff) / 10.0f;
}
} // namespace

float GfxDevice::GetPixelShaderVersion()
{
    return shader_version(caps.pixel_shader_version);
}

float GfxDevice::GetVertexShaderVersion()
{
    return shader_version(caps.vertex_shader_version);
}

bool GfxDevice::SupportsPixelShaders()
{
    return GetPixelShaderVersion() >= 1.0f;
}

int GfxDevice::GetAvailableTextureMem()
{
    return render_ ? int(render_->GetAvailableTextureMem()) : -1;
}

// Finds a texture's size by loading it and releasing it again. On failure it returns false and
// leaves `width` and `height` untouched.
bool gfx_texture_size(const char* name, int& width, int& height)
{
    if (!gfx_device) return false;
    int texture = gfx_device->LoadTexture(name, 0, 8, 0, 0);
    if (texture < 0) return false;
    width = gfx_device->GetTextureWidth(texture);
    height = gfx_device->GetTextureHeight(texture);
    // The sizes are read first, because this release may erase the record.
    gfx_device->ReleaseTexture(texture);
    return true;
}
