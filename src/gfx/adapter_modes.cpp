/*
 * Builds the list of display adapters with the modes a device can use on each, and picks the
 * adapter to start on. Enumerate runs EnumerateAdapters and ends the process when nothing usable
 * is found. For each pixel format the enumeration settles a vertex processing behaviour through
 * ConfirmDevice and a depth format through ChooseDepthFormat, and only modes whose format passed
 * both are listed. All queries go through the global direct3d object, which is created on the
 * first run if none is set. The minimum depth and the current adapter are globals that the
 * enumeration overwrites.
 */
#include "gfx/adapter_modes.h"

#include "gfx/null_message_sink.h"
#include "platform/image/pixel_format.h"
#include "platform/render/display_modes.h"

#include <algorithm>
#include <cstdlib>

std::unique_ptr<DisplaySystem> direct3d;
AdapterModeList adapter_list;
// An index into the adapter list, not the display system's own number: adapters without a usable
// device are left out, so the two can differ. It stays -1 when no adapter has a windowed device.
int current_adapter = -1;
// The enumeration uses this as its search variable, so afterwards it holds the last depth tried
// and not the 16 set here.
int min_depth_bits = 16;
int min_stencil_bits = 8;

namespace {

class PlatformDisplaySystem : public DisplaySystem {
  public:
    int GetAdapterCount() override { return render_adapter_count(); }
    AdapterInfo GetAdapterIdentifier(int a) override
    {
        AdapterInfo info;
        render_adapter_info(a, &info);
        return info;
    }
    DisplayMode GetAdapterDisplayMode(int a) override { return GetAdapterIdentifier(a).desktop; }
    std::vector<DisplayMode> EnumAdapterModes(int a, int format) override { return render_adapter_modes(a, format); }
    DeviceCaps GetDeviceCaps(int, std::uint32_t) override { return DeviceCaps(); }
    // No format conversion is offered: the back buffer must have the adapter's format, either
    // 32-bit X8R8G8B8 or 16-bit R5G6B5.
    bool CheckDeviceType(int a, std::uint32_t type, int adapter_format, int back_buffer_format, bool) override
    {
        return a >= 0 && a < render_adapter_count() && type == kDeviceTypeHal && adapter_format == back_buffer_format &&
               (adapter_format == kFormatX8R8G8B8 || adapter_format == kFormatR5G6B5);
    }
    bool CheckDeviceFormat(int, std::uint32_t type, int, std::uint32_t usage, std::uint32_t, int format) override
    {
        if (type != kDeviceTypeHal) return false;
        if (usage & kUsageDepthStencil) return format == kFormatD24S8 || format == kFormatD24X8;
        return true;
    }
    bool CheckDepthStencilMatch(int, std::uint32_t, int, int, int depth_format) override
    {
        return depth_format == kFormatD24S8 || depth_format == kFormatD24X8;
    }
};

// Sorts by format, then width, then height. The refresh rate takes no part, as it is zeroed before
// the sort.
bool mode_less(const DisplayMode& a, const DisplayMode& b)
{
    if (a.format != b.format) return a.format < b.format;
    if (a.width != b.width) return a.width < b.width;
    return a.height < b.height;
}

} // namespace

std::unique_ptr<DisplaySystem> make_platform_display_system()
{
    return std::make_unique<PlatformDisplaySystem>();
}

// 0 means accepted, so as it stands the first behaviour tried for a format wins.
int AdapterModeList::ConfirmDevice(const DeviceCaps&, std::uint32_t, int)
{
    return 0;
}

// Takes the first candidate in table order that meets both minima and that the display system
// accepts. With a minimum of 24 depth and 8 stencil bits only D24S8 is left. On failure the output
// is 0, and a null depth_format just asks whether there is a match.
bool AdapterModeList::ChooseDepthFormat(int adapter, std::uint32_t device_type, int adapter_format, int* depth_format)
{
    struct Candidate {
        int format, depth, stencil;
    };
    static const Candidate candidates[] = {{kFormatD16, 16, 0},   {kFormatD15S1, 15, 1},   {kFormatD24X8, 24, 0},
                                           {kFormatD24S8, 24, 8}, {kFormatD24X4S4, 24, 4}, {kFormatD32, 32, 0}};
    if (depth_format) *depth_format = 0;
    for (const Candidate& c : candidates) {
        if (min_depth_bits > c.depth || min_stencil_bits > c.stencil) continue;
        if (!direct3d->CheckDeviceFormat(adapter, device_type, adapter_format, kUsageDepthStencil, kResourceSurface,
                                         c.format))
            continue;
        if (!direct3d->CheckDepthStencilMatch(adapter, device_type, adapter_format, adapter_format, c.format)) continue;
        if (depth_format) *depth_format = c.format;
        return true;
    }
    return false;
}

int AdapterModeList::EnumerateAdapters()
{
    enumerated = true;
    adapters.clear();
    current_adapter = -1;
    if (!direct3d) direct3d = make_platform_display_system();
    int count = direct3d->GetAdapterCount();
    for (int a = 0; a < count; ++a) {
        AdapterRecord adapter;
        adapter.identifier = direct3d->GetAdapterIdentifier(a);
        adapter.desktop = direct3d->GetAdapterDisplayMode(a);

        std::vector<DisplayMode> modes;
        // The desktop format must stay first: choices runs parallel to this list, and the windowed
        // test below reads choices[0].
        std::vector<int> formats{adapter.desktop.format};
        for (const DisplayMode& m : direct3d->EnumAdapterModes(a, kFormatX8R8G8B8)) {
            if (m.width < 640 || m.height < 400) continue;
            // Modes that differ only in refresh rate count as one: 1920x1080 at 60 and at 144 Hz
            // leave a single entry.
            bool seen = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& k) {
                return k.width == m.width && k.height == m.height && k.format == m.format;
            });
            if (seen) continue;
            DisplayMode kept = m;
            kept.refresh_rate = 0;
            modes.push_back(kept);
            if (std::find(formats.begin(), formats.end(), m.format) == formats.end()) formats.push_back(m.format);
        }
        std::sort(modes.begin(), modes.end(), mode_less);

        DeviceRecord device;
        device.device_type = kDeviceTypeHal;
        device.caps = direct3d->GetDeviceCaps(a, kDeviceTypeHal);
        device.type_name = "HAL";
        struct FormatChoice {
            bool confirmed = false;
            std::uint32_t behaviour = 0;
            int depth_format = 0;
        };
        std::vector<FormatChoice> choices(formats.size());
        for (std::size_t i = 0; i < formats.size(); ++i) {
            FormatChoice& c = choices[i];
            int f = formats[i];
            if (!direct3d->CheckDeviceType(a, kDeviceTypeHal, f, f, false)) continue;
            std::vector<std::uint32_t> tries;
            // Ordered by preference, from pure hardware down to software, since the loop below
            // stops at the first one confirmed. Software is tried whatever the caps say.
            if (device.caps.dev_caps & kDevCapsHwTransformAndLight) {
                if (device.caps.dev_caps & kDevCapsPureDevice)
                    tries.push_back(kCreateHardwareVertexProcessing | kCreatePureDevice);
                tries.push_back(kCreateHardwareVertexProcessing);
                tries.push_back(kCreateMixedVertexProcessing);
            }
            tries.push_back(kCreateSoftwareVertexProcessing);
            for (std::uint32_t b : tries) {
                if (ConfirmDevice(device.caps, b, f) == 0) {
                    c.confirmed = true;
                    c.behaviour = b;
                    break;
                }
            }
            if (!c.confirmed) continue;
            // The flag is used a second time: from here on it also requires a depth format, so a
            // format without one adds no modes.
            c.confirmed = false;
            // Deepest first. With the stencil minimum at 8, 32 finds nothing because D32 has no
            // stencil; 24 can then match D24S8, and min_depth_bits stays 24.
            for (int bits : {32, 24, 16}) {
                min_depth_bits = bits;
                if (ChooseDepthFormat(a, kDeviceTypeHal, f, &c.depth_format)) {
                    c.confirmed = true;
                    break;
                }
            }
        }
        for (const DisplayMode& m : modes)
            for (std::size_t i = 0; i < formats.size(); ++i)
                if (choices[i].confirmed && formats[i] == m.format)
                    device.modes.push_back(ModeRecord{int(m.width), int(m.height), m.format, choices[i].behaviour,
                                                      choices[i].depth_format});
        // Mode 0 remains the choice when the desktop's own mode is not in the list.
        device.current_mode = 0;
        for (std::size_t i = 0; i < device.modes.size(); ++i) {
            const ModeRecord& r = device.modes[i];
            if (r.width == int(adapter.desktop.width) && r.height == int(adapter.desktop.height) &&
                r.format == adapter.desktop.format) {
                device.current_mode = int(i);
                break;
            }
        }
        // A window shares the desktop's format, so only that format decides whether windowed use
        // is possible.
        if (choices[0].confirmed) device.can_render_windowed = device.windowed = true;
        // A device without modes is dropped, and with it the adapter, even if windowed use was
        // confirmed.
        if (!device.modes.empty()) adapter.devices.push_back(std::move(device));
        if (!adapter.devices.empty()) adapters.push_back(std::move(adapter));
    }
    // The first adapter with a windowed device wins; the loop condition ends the search once
    // current_adapter is set.
    for (std::size_t a = 0; a < adapters.size() && current_adapter < 0; ++a) {
        for (std::size_t d = 0; d < adapters[a].devices.size(); ++d) {
            if (adapters[a].devices[d].windowed) {
                adapters[a].chosen_device = int(d);
                current_adapter = int(a);
                break;
            }
        }
    }
    return int(adapters.size());
}

// Returns 0 or not at all: an empty list is logged and the process exits with code 1.
int AdapterModeList::Enumerate()
{
    if (EnumerateAdapters() == 0) {
        NullMessageSink::Log("No compatible devices found");
        std::exit(1);
    }
    return 0;
}
