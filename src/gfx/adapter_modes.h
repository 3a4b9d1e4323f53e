#pragma once
#include "platform/render/render_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the display system offers, in the terms the enumeration asks for. The process's one system is
// `direct3d`; tests put their own in its place.
class DisplaySystem {
  public:
    virtual ~DisplaySystem() = default;
    virtual int GetAdapterCount() = 0;
    virtual AdapterInfo GetAdapterIdentifier(int adapter) = 0;
    virtual DisplayMode GetAdapterDisplayMode(int adapter) = 0;
    // The full-screen modes of one format.
    virtual std::vector<DisplayMode> EnumAdapterModes(int adapter, int format) = 0;
    virtual DeviceCaps GetDeviceCaps(int adapter, std::uint32_t device_type) = 0;
    virtual bool CheckDeviceType(int adapter, std::uint32_t device_type, int adapter_format, int back_buffer_format,
                                 bool windowed) = 0;
    virtual bool CheckDeviceFormat(int adapter, std::uint32_t device_type, int adapter_format, std::uint32_t usage,
                                   std::uint32_t resource_type, int format) = 0;
    virtual bool CheckDepthStencilMatch(int adapter, std::uint32_t device_type, int adapter_format,
                                        int render_target_format, int depth_format) = 0;
};

// The display system over the window system's displays (platform/render/display_modes.h), able to draw in
// X8R8G8B8 and R5G6B5 with a 24-bit depth and 8-bit stencil buffer.
std::unique_ptr<DisplaySystem> make_platform_display_system();

// One full-screen mode of a device: size, back-buffer format, the vertex-processing flags to create
// the device with and the depth-stencil format.
struct ModeRecord {
    int width = 0;
    int height = 0;
    int format = 0;
    std::uint32_t behaviour = 0;
    int depth_format = 0;
};

struct DeviceRecord {
    std::uint32_t device_type = kDeviceTypeHal;
    DeviceCaps caps;
    std::string type_name = "HAL";
    bool can_render_windowed = false;
    std::vector<ModeRecord> modes;
    int current_mode = 0; // the desktop mode's record, else 0
    bool windowed = false;
    std::uint32_t multisample = kMultisampleNone;
};

struct AdapterRecord {
    AdapterInfo identifier;
    DisplayMode desktop;
    std::vector<DeviceRecord> devices;
    int chosen_device = 0;
};

class AdapterModeList {
  public:
    // Fills the list from `direct3d` (made from the window system when none is set). Ends the process
    // with exit code 1 when no adapter has a usable device. Answers 0.
    int Enumerate();
    // The enumeration alone: the number of adapters kept.
    int EnumerateAdapters();
    // Accepts every vertex-processing choice (answers 0).
    int ConfirmDevice(const DeviceCaps& caps, std::uint32_t behaviour, int format);
    // The first depth-stencil format with at least min_depth_bits and min_stencil_bits that the adapter
    // can use with the format; false (and 0) when none.
    bool ChooseDepthFormat(int adapter, std::uint32_t device_type, int adapter_format, int* depth_format);

    bool empty() const { return adapters.empty(); }
    std::size_t size() const { return adapters.size(); }
    AdapterRecord& operator[](std::size_t i) { return adapters[i]; }

    std::vector<AdapterRecord> adapters;
    bool enumerated = false;
};

extern std::unique_ptr<DisplaySystem> direct3d;
extern AdapterModeList adapter_list;
extern int current_adapter;
extern int min_depth_bits;
extern int min_stencil_bits;
