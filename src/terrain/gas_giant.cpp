// The gas giant's cloud bands, the sky plane of planets with a gas giant in their sky, and the gas
// giant's scrolling map texture.
#include "terrain/gas_giant.h"

#include "core/debug_log.h"
#include "core/game_random.h"
#include "platform/render/render_codes.h"
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

GasGiant gas_giant;

namespace {

bool is_gas_giant(const TerrainEngine& e)
{
    return e.current_planet_type && e.current_planet_type->gaseous;
}

// The planet type's flag is tested first, so a planet is never both a gas giant and one with a sky
// plane.
bool has_sky_plane(const TerrainEngine& e)
{
    return !is_gas_giant(e) && e.current_planet && e.current_planet->gaseous;
}

// Keeps a scroll within 0..512.
float wrap_scroll(float s)
{
    // One step is enough only while a scroll moves by less than 512 per call.
    if (s > 512.0f) s -= 512.0f;
    if (s < 0.0f) s += 512.0f;
    return s;
}

float wrap_offset(float o)
{
    // Dropping 100 whole repeats leaves a repeating texture looking the same and keeps the float
    // small.
    if (o > 100.0f) o -= 100.0f;
    if (o < -100.0f) o += 100.0f;
    return o;
}

// A map coordinate wrapped by 255 as often as it takes to land in the 256 of a layer.
int wrap_map(int v)
{
    while (v > 255) v -= 255;
    while (v < 0) v += 255;
    return v;
}

} // namespace

void GasGiant::LoadMap(const TerrainEngine& engine)
{
    const std::string bytes = terrain_read_required(engine, "gasmap.ref");
    if (bytes.size() != map_size) debug_printf("gasmap.ref holds %zu bytes, not %zu\n", bytes.size(), map_size);
    // The map gets its full size whatever the file holds: a short file leaves zeros at the end, a
    // long one is cut.
    map.assign(map_size, 0);
    std::memcpy(map.data(), bytes.data(), std::min(bytes.size(), map_size));
}

void GasGiant::InitPlane()
{
    struct Corner {
        float x, z;
        std::uint32_t colour;
        float tu, tv;
    };
    // Corners 0, 1, 6 and 7 are the clear outer rim and 2 to 5 the opaque centre. Texture
    // coordinates follow position, 7.5 repeats over 16000 units, so the inner corner 3200 units in
    // lies at 1.5.
    static constexpr Corner corners[8] = {
        {-8000, -8000, 0x00FFFFFF, 0, 0},     {8000, -8000, 0x00FFFFFF, 7.5f, 0},
        {-4800, -4800, 0xFFFFFFFF, 1.5f, 1.5f}, {4800, -4800, 0xFFFFFFFF, 6.0f, 1.5f},
        {-4800, 4800, 0xFFFFFFFF, 1.5f, 6.0f},  {4800, 4800, 0xFFFFFFFF, 6.0f, 6.0f},
        {-8000, 8000, 0x00FFFFFF, 0, 7.5f},     {8000, 8000, 0x00FFFFFF, 7.5f, 7.5f},
    };
    for (int j = 0; j < 8; ++j) {
        SkyPlaneVertex& v = plane_template[j];
        v.x = corners[j].x;
        v.y = 0.0f;
        v.z = corners[j].z;
        v.colour = corners[j].colour;
        v.tu = corners[j].tu;
        v.tv = corners[j].tv;
        plane[j] = v;
    }
    scroll_a = scroll_b = 0.0f;
}

void GasGiant::MakeBand(int i, const char* texture_name, float speed_v, float speed_u, std::uint32_t colour,
                        std::uint8_t alpha, std::uint8_t loader_byte, int repeat)
{
    if (i < 0 || i >= band_capacity) return;
    SkyBand& b = bands[i];
    // The new id replaces the old one without letting it go, so ReleaseTexture must run before a
    // band is made again.
    b.texture = TerrainLoadAlphaTexture((std::string(texture_name ? texture_name : "") + ".tga").c_str(), 1);
    b.loader_byte = loader_byte;
    b.alpha = alpha;
    b.colour = colour;
    b.index = float(i);
    b.speed_v = speed_v;
    b.speed_u = speed_u;
    // Integer division: repeat 7 gives scale 1 and 12 gives 2, while anything below 5 gives 0 and
    // puts all corners on one texture point.
    b.scale = repeat / 5;
    b.offset_v = float(game_rand() / 100);
    b.offset_u = float(game_rand() / 100);
    b.flash = 0;
    b.flash_step = 1;
    // This holds the highest index, not a count, which is why ReleaseTexture loops with <=.
    band_count = std::max(band_count, i);
}

void GasGiant::AnimateBand(int index, const float viewer_move[3])
{
    if (index < 0 || index >= band_capacity) return;
    SkyBand& b = bands[index];
    // Viewer movement along z drives v and along x drives u, 25600 units shifting the texture by
    // one repeat, on top of the band's own drift.
    b.offset_v -= viewer_move[2] / 25600.0f + b.speed_v;
    b.offset_u += viewer_move[0] / 25600.0f + b.speed_u;
    // The map scroll is shared by all bands, so in one frame it advances once for each band
    // DrawGasGiant animates.
    scroll_a = wrap_scroll(scroll_a + b.speed_v * 5.0f);
    scroll_b = wrap_scroll(scroll_b + b.speed_u * 5.0f);
    b.offset_v = wrap_offset(b.offset_v);
    b.offset_u = wrap_offset(b.offset_u);
}

void GasGiant::UpdateMap(const TerrainEngine& engine, int texture)
{
    // Without a loaded map nothing is mixed or written, so LoadMap must come first.
    if (map.size() < map_size) return;
    int sx = int(scroll_b), sz = int(scroll_a);
    if (sx > 255) sx -= 256;
    if (sz > 255) sz -= 256;
    // The second layer moves at half the scroll, so the two slide across each other: at scroll_b
    // 300 the first starts at column 44 and the second at 150.
    const int half_x = int(scroll_b / 2.0f), half_z = int(scroll_a / 2.0f);
    map_pixels.resize(256 * 256);
    for (int i = 0; i < 256; ++i) {
        const int z1 = wrap_map(sz + i), z2 = wrap_map(half_z + i);
        for (int j = 0; j < 256; ++j) {
            const int x1 = wrap_map(sx + j), x2 = wrap_map(half_x + j);
            // Each 512-byte row holds the first layer in columns 0 to 255 and the second from 256
            // on. Greys 200 and 100 average to 150, which a tint of 50 then brings to 100.
            const int g = (map[std::size_t(z1 * 512 + x1)] + map[std::size_t(z2 * 512 + 256 + x2)]) >> 1;
            const std::uint32_t r = std::uint32_t((g + engine.planet_tint_r) >> 1) & 0xFF;
            const std::uint32_t gr = std::uint32_t((g + engine.planet_tint_g) >> 1) & 0xFF;
            const std::uint32_t bl = std::uint32_t((g + engine.planet_tint_b) >> 1) & 0xFF;
            map_pixels[std::size_t(i * 256 + j)] = 0xFF000000u | r << 16 | gr << 8 | bl;
        }
    }
    if (texture >= 0) TextureWritePixels(texture, map_pixels.data());
}

void GasGiant::ReleaseTexture(const TerrainEngine& engine)
{
    // The test reads the engine's current planet, so the call must come while that is still the
    // planet the bands were made for.
    if (!is_gas_giant(engine) && !has_sky_plane(engine)) return;
    // Every band loaded its texture once: each load is let go.
    for (int i = 0; i <= band_count && i < band_capacity; ++i) {
        if (bands[i].texture >= 0) TerrainReleaseTexture(bands[i].texture);
        bands[i].texture = -1;
    }
}

void TerrainEngine::DrawGasGiant()
{
    if (!terrain_visible) return;
    GasGiant& gas = gas_giant;
    SetCommonStates(2);
    // The clamp is written back, so it limits the viewer's own height and not just the drawing.
    viewer_y = std::clamp(viewer_y, 400.0f, 20000.0f);
    const float h = viewer_y;
    // At height 1050 the viewer is 50 units above level 5, so f is 50 and bands 5 to 8 are drawn
    // at -250, -50, 150 and 350 relative to the viewer.
    const int whole = int(h) / GasGiant::band_spacing;
    const int c = std::max(3, std::min(whole, gas.band_count - 3));
    const float f = h - float(whole * GasGiant::band_spacing);
    const bool sky_plane = has_sky_plane(*this);
    gas.drawn_height = h;

    for (int i = 0; i < 4; ++i) {
        const int index = c + i;
        gas.drawn_bands[i] = index;
        if (index < 0 || index >= GasGiant::band_capacity) continue;
        SkyBand& band = gas.bands[index];
        TerrainSetTexture(band.texture, 0);
        SetCommonStates(2);
        gas.AnimateBand(index, viewer_last_move);

        // A running flicker moves by its step; past 100 a negated random step is drawn, and
        // falling below 0 returns it to the calm 0, the one state from which a new flicker can
        // start.
        if (band.flash != 0) {
            band.flash += band.flash_step;
            if (band.flash > 100) band.flash_step = -(game_rand() % 5);
            if (band.flash < 0) band.flash = 0;
        }
        // The floor of 1 prevents a division by zero; a remainder by 1 is never 1, so no flicker
        // starts then.
        const int divisor = gas.flash_divisor > 0 ? gas.flash_divisor : 1;
        if (game_rand() % divisor == 1 && band.flash == 0) {
            band.flash = 1;
            band.flash_step = game_rand() % 5;
        }

        int a = band.alpha + band.flash;
        if (a < 0) a = 1;
        if (a > 255) a = 255;
        const float y = float(GasGiant::band_spacing * i - GasGiant::band_spacing) - f;
        const float above_ground = y + h - ground_height;
        // Near the ground the sky plane thins out: 100 units up, an alpha of 190 becomes 74.
        if (sky_plane && above_ground < 255.0f) a = int(above_ground * float(a) / 255.0f);
        // Even and odd planes fade in opposition. With f at 50 they get 0.75 and 0.25; as f nears
        // 200 the lowest plane reaches 0, so it can drop out when the next level begins and the
        // others move down one place without a jump.
        const float fade = (i % 2 == 0 ? 200.0f - f : f) / 200.0f;
        const int alpha = int(fade * float(a));
        gas.drawn_alpha[i] = alpha;

        const std::uint32_t inner = std::uint32_t(std::clamp(alpha, 1, 255)) << 24;
        for (int j = 0; j < 8; ++j) {
            SkyPlaneVertex& v = gas.plane[j];
            // Values are taken from the untouched template each time, so scale and offset never
            // build up in the working plane.
            const SkyPlaneVertex& t = gas.plane_template[j];
            v.y = y;
            const bool outer = j == 0 || j == 1 || j == 6 || j == 7;
            v.colour = (band.colour & 0x00FFFFFFu) | (outer ? 0u : inner);
            v.tu = float(band.scale) * t.tu + band.offset_u;
            v.tv = float(band.scale) * t.tv + band.offset_v;
        }
        for (const auto& face : GasGiant::faces) {
            SkyPlaneVertex quad[4];
            for (int k = 0; k < 4; ++k) quad[k] = gas.plane[face[k]];
            TerrainDrawQuad(quad, kPrimTriangleFan);
        }
    }
}

void TerrainEngine::MakeSkyBands()
{
    GasGiant& gas = gas_giant;
    const bool giant = is_gas_giant(*this);
    gas.band_count = 0;
    sky_band_count = 0;
    gas.flash_divisor = giant ? 300 : 100;
    const char* name = giant && current_planet ? current_planet->sky_name : "skyplane";
    for (int i = 0; i < GasGiant::band_capacity; ++i) {
        // Falls from 189 at band 0 to 126 at band 254. It serves as the alpha, and away from a gas
        // giant also sets the drift speed.
        const int brightness = 190 * (255 - i / 3) / 256;
        const float speed = giant ? float(256 - i) : float(brightness);
        const int repeat = game_rand() % 10 + 5;
        gas.MakeBand(i, name, 0.00001f * speed, 0.00002f * speed, 0xBEBEBEu, std::uint8_t(brightness), 1, repeat);
        ++sky_band_count;
    }
}
