// The sky's two files: one input holds a fog table and a star file, split at a line "%%%" (without
// one, the whole input is the fog table and the star file is empty). The dome is made from them on the
// recording device and drawn at a few times of the day, above and under the water.
#include "fuzz_support.h"
#include "gfx/gfx_device.h"
#include "platform/render/recording_device.h"
#include "terrain/sky_dome.h"
#include "terrain/terrain_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    auto device = std::make_unique<RecordingDevice>(params);
    device->SetLogging(false);
    return device;
}

GfxDevice* fuzz_device()
{
    static GfxDevice* device = [] {
        render_device_factory = make_recording;
        static GfxDevice d(0);
        d.SetDisplaySettings(1, 64, 64, 32, 2, 0);
        d.Create(nullptr);
        return &d;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), data ? size : 0);
    const std::size_t mark = input.find("\n%%%\n");
    static std::string fog, stars;
    fog = std::string(input.substr(0, mark));
    stars = mark == std::string_view::npos ? std::string() : std::string(input.substr(mark + 5));
    terrain_file_reader = [](const char* name, std::string& bytes) {
        if (std::strcmp(name, "f.raw") == 0) bytes = fog;
        else if (std::strcmp(name, "yale65.txt") == 0) bytes = stars;
        else return false;
        return true;
    };
    gfx_device = fuzz_device();
    static PlanetType type;
    static PlanetDef planet;
    type.has_fog_table = 1;
    std::strcpy(type.fog_table, "f");
    static TerrainEngine engine;
    engine.current_planet_type = &type;
    engine.current_planet = &planet;
    engine.day_length = 1440;
    sky_dome.Release();
    sky_dome.Create(engine, 12, 187500.0f);
    for (int minute : {0, 359, 360, 1080, 1439}) {
        engine.day_clock = minute;
        engine.viewer_y = minute == 359 ? -1.0f : 1.0f;
        engine.DrawSkyDome();
    }
    sky_dome.Release();
    terrain_file_reader = nullptr;
    gfx_device = nullptr;
    return 0;
}
