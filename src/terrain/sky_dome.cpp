// The sky dome and the stars of a planet surface.
#include "terrain/sky_dome.h"

#include "data/load_failure.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Builds and draws the sky: a shallow cap of triangles in one colour per frame, with points for
// stars laid over it. Create reads the stars, then the planet type's colour table, then builds the
// mesh in memory and copies it to device buffers; `created` is set last and gates the drawing.
// DrawSkyDome has ChooseColours turn the local time of day into a table position, draws the dome
// in the resulting colour, and uses the same position to decide whether DrawStars runs.
SkyDome sky_dome;

namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr int max_line = 1024;

std::uint32_t opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// hhmmss.s (or ddmmss) to hours (degrees): each part truncated toward zero, so that a negative value
// has negative parts.
double sexagesimal(double v)
{
    // 63015 splits into 6, 30 and 15, giving 6 + 0.5 + 0.004167 = 6.504167; -63015 gives the same
    // value negated.
    const double whole = std::trunc(v / 10000.0);
    const double minutes = std::trunc((v - whole * 10000.0) / 100.0);
    const double seconds = v - whole * 10000.0 - minutes * 100.0;
    return whole + minutes / 60.0 + seconds / 3600.0;
}

// Clears one stage's texture, so that an earlier draw's texture does not stay bound under
// flat-coloured geometry. Does nothing without a render device.
void unbind(int stage)
{
    if (RenderDevice* r = gfx_device ? gfx_device->render() : nullptr)
        r->SetTexture(static_cast<std::uint32_t>(stage), TextureHandle());
}

} // namespace

void SkyDome::SetColourTable(const std::uint8_t* bytes, std::size_t size)
{
    // The fourth byte of an entry is not read, and channels missing from a cut-off last entry
    // become 0: 6 bytes fill entry 0 and give entry 1 its red and green.
    size = std::min<std::size_t>(size, table_entries * 4);
    for (std::size_t e = 0; e * 4 < size; ++e) {
        std::uint8_t rgb[3] = {};
        for (std::size_t k = 0; k < 3 && e * 4 + k < size; ++k) rgb[k] = bytes[e * 4 + k];
        colour_table[e] = opaque(rgb[0], rgb[1], rgb[2]);
    }
}

void SkyDome::SetStars(const char* text, std::size_t size)
{
    raw_stars.clear();
    raw_star_count = 0;
    std::size_t at = 0;
    char line[max_line];
    while (at < size && raw_star_count < star_capacity) {
        // A line is read up to 1023 characters; the rest of a longer one is read as the next line.
        std::size_t n = 0;
        // One character is kept back for the terminator that sscanf needs. Only accepted lines
        // count toward the capacity.
        while (at < size && n < max_line - 1) {
            const char c = text[at++];
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = '\0';
        float ra = 0.0f, dec = 0.0f, mag = 0.0f;
        if (std::sscanf(line, "%f %f %f", &ra, &dec, &mag) != 3) continue;
        // "%f" also accepts "nan" and "inf", which would give points without a usable position.
        if (!std::isfinite(ra) || !std::isfinite(dec) || !std::isfinite(mag)) continue;
        raw_stars.push_back({ra, dec, mag});
        ++raw_star_count;
    }
    // star_count cannot pass raw_star_count, itself capped at the size `stars` is created with, so
    // the writes below need no bounds check.
    star_count = 0;
    for (const RawStar& s : raw_stars) {
        // Right ascension is in hours, 24 to a full turn, hence 15 degrees each; declination is in
        // degrees already.
        const double alpha = sexagesimal(s.right_ascension) * 15.0 * 0.0174532925199433;
        const double delta = sexagesimal(s.declination) * 0.0174532925199433;
        // Lower magnitudes are brighter: 4.0 gives 128 and is dropped, 3.0 gives 160, and 0.0
        // gives 256, held to 255.
        const double brightness = std::trunc((8.0 - static_cast<double>(s.magnitude)) * 32.0);
        if (!(brightness > 128.0)) continue;
        const std::uint32_t b = brightness > 255.0 ? 255u : static_cast<std::uint32_t>(brightness);
        DomeVertex& p = stars[static_cast<std::size_t>(star_count++)];
        p = DomeVertex();
        p.x = static_cast<float>(50.0 * std::cos(delta) * std::cos(alpha));
        p.y = static_cast<float>(50.0 * std::cos(delta) * std::sin(alpha));
        p.z = static_cast<float>(50.0 * std::sin(delta));
        p.colour = opaque(b, b, b);
    }
}

void SkyDome::LoadStars(const TerrainEngine& engine)
{
    std::string text;
    if (!terrain_read_file(engine, "yale65.txt", text)) data_load_fatal("Cannot find file SkyDome Star File", 1);
    SetStars(text.data(), text.size());
}

// Vertex 0 is the top, then come `slices / 2` rings of `slices` vertices, then one nadir vertex
// that closes the underside. Ring k, column j sits at 1 + k * s + j, and the index code relies on
// that order.
void SkyDome::BuildMesh()
{
    const int s = slices, rings = slices / 2;
    const double rho = radius;
    // Both divisions are in whole degrees: 20 slices give 18 degrees per column and 9 / 4 = 2.25
    // degrees per ring, so ten rings reach 22.5 degrees from the top.
    const double a = static_cast<double>(360 / s) / degrees_per_radian;
    const double e = static_cast<double>(90 / rings) / 4.0 / degrees_per_radian;
    top_height = radius;
    // At the last ring the cosine terms cancel, which leaves the rim at y = -13 - 1000 = -1013
    // whatever the radius; the top vertex does not take the drop of 1000.
    const double base = -rho * std::cos(rings * e) - 13.0;
    vertex_count = rings * s + 2;
    vertices.assign(static_cast<std::size_t>(vertex_count), DomeVertex());
    vertices[0].y = static_cast<float>(base + top_height);
    vertices[0].u = vertices[0].v = -0.5f;
    for (int k = 0; k < rings; ++k) {
        const double theta = (k + 1) * e;
        const double r = rho * std::sin(theta);
        const double y = base + rho * std::cos(theta) - 1000.0;
        for (int j = 0; j < s; ++j) {
            const int index = 1 + k * s + j;
            const double phi = index * a;
            DomeVertex& v = vertices[static_cast<std::size_t>(index)];
            v.x = static_cast<float>(r * std::cos(phi));
            v.y = static_cast<float>(y);
            v.z = static_cast<float>(r * std::sin(phi));
            v.u = v.x / 200.0f - 0.5f;
            v.v = v.z / 200.0f - 0.5f;
        }
    }
    const int nadir = rings * s + 1;
    DomeVertex& n = vertices[static_cast<std::size_t>(nadir)];
    n.y = -radius / 2.0f;
    n.colour = 0xff5588ffu;
    n.u = n.v = -0.5f;

    indices.clear();
    // Indices are 16 bits wide, so the highest one, rings * s + 1, must not exceed 65535.
    const auto tri = [this](int p, int q, int r) {
        for (int i : {p, q, r}) indices.push_back(static_cast<std::uint16_t>(i));
    };
    // A column gets one top triangle, two for each gap between rings and one bottom triangle. The
    // two halves of a quad wind in opposite directions, so the dome has to be drawn with culling
    // off.
    for (int j = 1; j < s; ++j) {
        tri(0, j, j + 1);
        for (int m = 0; m <= rings - 2; ++m) {
            tri(j + m * s, j + m * s + 1, j + s + m * s);
            tri(j + m * s + 1, j + s + m * s, j + s + m * s + 1);
        }
        tri(j + (rings - 1) * s + 1, nadir, j + (rings - 1) * s);
    }
    // Closes the seam: column s joins column 1 again, which j + 1 in the loop above cannot reach.
    tri(0, s, 1);
    for (int m = 0; m <= rings - 2; ++m) {
        tri(s + m * s, m * s + 1, 2 * s + m * s);
        tri(m * s + 1, 2 * s + m * s, s + m * s + 1);
    }
    tri((rings - 1) * s + 1, nadir, rings * s);
    // Must agree with `indices`, since Create sizes the index buffer from it: 4 slices make 2
    // rings, 10 vertices, 16 triangles and 48 indices.
    triangle_count = 2 * rings * s;
}

void SkyDome::Create(const TerrainEngine& engine, int slice_count, float sphere_radius)
{
    if (!gfx_device || !gfx_device->IsDirect3D()) return;
    slices = slice_count;
    radius = sphere_radius;
    // Stars are read before the fog table is checked, so a planet type without a table still needs
    // the star file.
    LoadStars(engine);
    const PlanetType* type = engine.current_planet_type;
    if (!type || !type->has_fog_table) return;
    std::string table;
    const std::string name = std::string(type->fog_table) + ".raw";
    if (!terrain_read_file(engine, name.c_str(), table)) data_load_fatal("Cannot find file SkyDome LUT", 1);
    SetColourTable(reinterpret_cast<const std::uint8_t*>(table.data()), table.size());
    // Two columns and two rings at least, or the mesh has no ring pair to close.
    if (slices < 4) return;
    // Sets vertex_count and triangle_count, which size the buffers below.
    BuildMesh();

    GfxDevice& g = *gfx_device;
    // Earlier buffers go first, because their ids are about to be overwritten. If only one of the
    // new buffers can be made, the second Release frees it and leaves `created` at 0.
    Release();
    index_buffer = g.CreateIndexBuffer(3 * triangle_count);
    vertex_buffer = g.CreateVertexBuffer(vertex_count, 1, 0);
    if (index_buffer < 0 || vertex_buffer < 0) {
        Release();
        return;
    }
    if (void* v = g.LockVertexBuffer(vertex_buffer, 0, vertex_count, 0)) {
        std::memcpy(v, vertices.data(), sizeof(DomeVertex) * vertices.size());
        g.UnlockVertexBuffer(vertex_buffer);
    }
    if (std::uint16_t* i = g.LockIndexBuffer(index_buffer, 0, 3 * triangle_count)) {
        std::memcpy(i, indices.data(), sizeof(std::uint16_t) * indices.size());
        g.UnlockIndexBuffer(index_buffer);
    }
    created = 1;
}

void SkyDome::Release()
{
    if (!gfx_device) return;
    if (vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(vertex_buffer);
    if (index_buffer >= 0) gfx_device->ReleaseIndexBuffer(index_buffer);
    vertex_buffer = index_buffer = -1;
    created = 0;
}

// Draws each star as one point in its own vertex colour, by switching stage 0 to its second
// argument, the diffuse colour. That setting stays in place afterwards.
void SkyDome::DrawStars()
{
    if (!gfx_device || star_count <= 0) return;
    unbind(0);
    gfx_device->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    gfx_device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    gfx_device->DrawPrimitiveUP(stars.data(), star_count, static_cast<int>(sizeof(DomeVertex)),
                                kFvfXyz | kFvfDiffuse | kFvfTex1, kPrimPointList);
    stars_drawn = star_count;
}

bool SkyDome::ChooseColours(const TerrainEngine& engine)
{
    const PlanetType* type = engine.current_planet_type;
    const PlanetDef* planet = engine.current_planet;
    // A plain sky ignores time, weather and depth. Its tint has a zero alpha byte, and
    // underwater_fog_colour keeps its last value.
    if (!type || !type->has_fog_table || type->gaseous) {
        fog_colour = planet ? planet->fog_color : 0u;
        dome_colour = planet ? (static_cast<std::uint32_t>(planet->tint[0]) << 16) |
                                   (static_cast<std::uint32_t>(planet->tint[1]) << 8) | planet->tint[2]
                             : 0u;
        return false;
    }
    // The sky of the place where the viewer stands: the local time the ground is lit by, not the
    // planet's own clock, which runs up to half a day apart from it away from the map's middle.
    const int minute =
        engine.day_length > 0
            ? static_cast<int>(static_cast<long long>(engine.LocalDayClock()) * 1440 / engine.day_length)
            : 0;
    // A step is 1440 / 512 = 2.8125 minutes, shifted by a quarter day. Minute 0 lands on 128, 360
    // on 256 and 720 on 384; 1200 gives 554.7, wrapped to 43.7. Positions under 256 therefore run
    // from about minute 1080 round to 360, the hours in which DrawSkyDome shows stars.
    sky_table_position = static_cast<float>(minute) / 2.8125f + 128.0f;
    if (sky_table_position < 0.0f) sky_table_position += 512.0f;
    if (sky_table_position > 511.0f) sky_table_position -= 511.0f;
    // A day clock outside the day still reads inside the table.
    const int step = std::clamp(static_cast<int>(sky_table_position), 0, 511);
    // Fog and dome colours alternate in the table, so step 384 reads entries 768 and 769.
    fog_colour = colour_table[static_cast<std::size_t>(2 * step)];
    dome_colour = colour_table[static_cast<std::size_t>(2 * step + 1)];
    const std::uint32_t red = (dome_colour >> 16) & 0xFF, green = (dome_colour >> 8) & 0xFF, blue = dome_colour & 0xFF;
    // Below height 0 the dome keeps its table colour and a darker fog is derived from it: 210,
    // 170, 90 become 60, 53, 30. Otherwise the weather's sky_b is taken off each dome channel,
    // while fog_colour stays undimmed.
    if (engine.viewer_y < 0.0f) {
        underwater_fog_colour = 0xFF000000u | (static_cast<std::uint32_t>(red / 3.5) << 16) |
                                (static_cast<std::uint32_t>(green / 3.2) << 8) | (blue / 3);
    } else {
        const int dim = engine.current_weather.sky_b;
        const auto lower = [dim](std::uint32_t c) {
            return static_cast<std::uint32_t>(std::clamp(static_cast<int>(c) - dim, 0, 255));
        };
        dome_colour = opaque(lower(red), lower(green), lower(blue));
    }
    return true;
}

void TerrainEngine::DrawSkyDome()
{
    SkyDome& d = sky_dome;
    // Cleared ahead of the early returns, so a frame without stars reports 0. While no dome exists
    // ChooseColours is skipped too, and the fog colours keep their last values.
    d.stars_drawn = 0;
    if (!d.created || !gfx_device) return;
    GfxDevice& g = *gfx_device;
    if (!d.ChooseColours(*this)) {
        g.SetTextureFactor(d.dome_colour);
        g.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        g.SetTextureStageState(0, kTssColorArg1, kTaTFactor);
        g.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        g.SetTextureStageState(0, kTssAlphaOp, kTopDisable);
        g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
        g.SetTextureStageState(1, kTssColorOp, kTopDisable);
        g.SetState(kStateSrcBlend, kBlendSrcAlpha);
        g.SetState(kStateDestBlend, kBlendInvSrcAlpha);
        g.SetState(kStateZWrite, 0);
        g.SetState(kStateCullMode, kCullNone);
        g.DrawIndexedVBFixed(d.vertex_buffer, 0, d.vertex_count, d.index_buffer, 0, d.triangle_count,
                             kPrimTriangleList);
        terrain_triangles_drawn += static_cast<std::uint64_t>(d.triangle_count);
        return;
    }
    unbind(0);
    unbind(1);
    // Stage 0 passes on the texture factor alone, so the vertex colours of the mesh do not show.
    g.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssColorArg1, kTaTFactor);
    g.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    g.SetTextureStageState(0, kTssAlphaOp, kTopDisable);
    g.SetTextureStageState(1, kTssColorOp, kTopDisable);
    g.SetTextureFactor(d.dome_colour);
    // With depth test and depth writes off, the dome paints over what is already there and leaves
    // no depth behind, so it has to come before the terrain. These states are still set on return.
    g.SetState(kStateZEnable, 0);
    g.SetState(kStateAlphaBlend, 0);
    if (RenderDevice* r = g.render()) r->SetRenderState(kRsAlphaTestEnable, 0);
    g.SetState(kStateSrcBlend, kBlendSrcAlpha);
    g.SetState(kStateDestBlend, kBlendInvSrcAlpha);
    g.SetState(kStateZWrite, 0);
    g.SetState(kStateCullMode, kCullNone);
    ShaderManager& shaders = *ShaderManager::Instance();
    if (shaders.pos && !shaders.pos->IsEmpty()) {
        shaders.ApplyPosShader();
        g.DrawIndexedVB(d.vertex_buffer, 0, d.vertex_count, d.index_buffer, 0, d.triangle_count, kPrimTriangleList);
    } else {
        // Without the shader manager's programs the fixed pipeline transforms the dome the same way.
        g.DrawIndexedVBFixed(d.vertex_buffer, 0, d.vertex_count, d.index_buffer, 0, d.triangle_count,
                             kPrimTriangleList);
    }
    terrain_triangles_drawn += static_cast<std::uint64_t>(d.triangle_count);
    // Stars follow the dome because, without a depth test, the later draw wins. The type named
    // MOON shows them at all hours. The type is not null here, since ChooseColours returned true.
    if (d.sky_table_position < 256.0f || std::strcmp(current_planet_type->name, "MOON") == 0) d.DrawStars();
}
