#pragma once
// A graphics device over a RecordingDevice in a game directory of its own whose resource sets are
// plain folders: RESLIB4.RES (four/), RESLIB2.RES (two/), RESLIB1A.RES (one/, the main set) and
// RESLIB3.RES (three/). Pictures are written into them as TGA files.
#include "game/game_main.h"
#include "core/resource_set.h"
#include "gfx_test_device.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"
#include "platform/image/dds_codec.h"
#include "platform/image/tga_codec.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>
#include <vector>

// width x height pixels (0xAARRGGBB, rows top down) as packed B, G, R, A bytes.
inline std::vector<std::uint8_t> bgra_of(const std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : argb)
        out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
    return out;
}

// A picture whose pixel (x, y) is a colour made of its position, so that copies can be checked.
inline std::vector<std::uint32_t> numbered_pixels(int w, int h, std::uint32_t alpha = 0xff000000u)
{
    std::vector<std::uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.push_back(alpha | std::uint32_t(x * 16) << 16 | std::uint32_t(y * 16) << 8 | 0x40);
    return p;
}

// The bytes of a DDS cube map whose six faces of edge x edge texels are filled with `argb`.
inline std::string cube_file(int edge, std::uint32_t argb)
{
    Image cube;
    cube.format = cube.source_format = kFormatA8R8G8B8;
    cube.kind = ImageKind::kCube;
    cube.faces = 6;
    for (int f = 0; f < 6; ++f) {
        ImageLevel level = image_level_make(kFormatA8R8G8B8, edge, edge);
        for (std::size_t i = 0; i < level.data.size(); i += 4)
            for (int c = 0; c < 4; ++c) level.data[i + std::size_t(c)] = std::uint8_t(argb >> (8 * c));
        cube.surfaces.push_back(std::move(level));
    }
    std::vector<std::uint8_t> bytes = dds_encode(cube);
    return std::string(bytes.begin(), bytes.end());
}

class TextureFilesTest : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        cwd = std::make_unique<ScopedCwd>(dir.path());
        resource_setup_parse("[RESOURCE]\n"
                             "archive=RESLIB4.RES\ndirectory=four\\\ninclude=*.*\n"
                             "archive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n"
                             "archive=RESLIB1A.RES\ndirectory=one\\\ninclude=*.*\n"
                             "archive=RESLIB3.RES\ndirectory=three\\\ninclude=*.*\n",
                             dir.path().string());
    }
    void TearDown() override
    {
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
        resource_close_all();
        resource_definitions.clear();
        cwd.reset();
    }

    // Writes a TGA picture into a set's folder; the sets must be reindexed (or opened) afterwards.
    void picture(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb)
    {
        std::vector<std::uint8_t> bytes = tga_encode(bgra_of(argb).data(), w, h);
        dir.write(path, std::string(bytes.begin(), bytes.end()));
    }
    void picture(const std::string& path, int w, int h) { picture(path, w, h, numbered_pixels(w, h)); }

    // The device over the folders, with the main and RESLIB3 sets as its texture sources.
    GfxDevice& open(int width = 640, int height = 480)
    {
        GfxDevice& d = make(width, height);
        d.SetTextureSources(resource_open("RESLIB1A.RES"), resource_open("RESLIB3.RES"));
        gfx_device = &d;
        return d;
    }

    // The level-0 pixels of a texture of the device as 0xAARRGGBB values.
    std::vector<std::uint32_t> pixels(int id)
    {
        int format = 0, pitch = 0;
        void* bits = device->LockTexture(id, &format, &pitch);
        std::vector<std::uint32_t> out;
        if (!bits) return out;
        int w = device->GetTextureWidth(id), h = device->GetTextureHeight(id);
        std::vector<std::uint8_t> bgra(std::size_t(w) * h * 4);
        pixels_to_bgra(format, static_cast<std::uint8_t*>(bits), std::size_t(pitch) * h, std::size_t(pitch), w, h,
                       bgra.data());
        device->UnlockTexture(id);
        for (std::size_t i = 0; i < bgra.size(); i += 4)
            out.push_back(std::uint32_t(bgra[i]) | std::uint32_t(bgra[i + 1]) << 8 | std::uint32_t(bgra[i + 2]) << 16 |
                          std::uint32_t(bgra[i + 3]) << 24);
        return out;
    }

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};
