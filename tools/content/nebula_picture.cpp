// The nebula skies of the demo's space regions.
#include "tools/content/nebula_picture.h"

#include "gfx/sky_cube.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Paints one face of a sky cube as opaque pixels. draw_nebula_face turns each pixel centre into a
// unit direction, takes the cloud density there from clouds, and adds tint, warm cores and stars.
// clouds sums layers of noise3, which blends lattice values that hash3 derives from integer
// coordinates and a seed. No state is kept, so equal arguments give an equal picture. Clouds
// depend on direction alone, while stars depend on the pixel's position and the face.
std::uint32_t hash3(int x, int y, int z, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B9u;
    for (std::uint32_t v : {std::uint32_t(x), std::uint32_t(y), std::uint32_t(z)}) {
        h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
    }
    return h;
}

float lattice(int x, int y, int z, std::uint32_t seed)
{
    return float(hash3(x, y, z, seed) & 0xffff) / 65535.0f;
}

// The slope is 0 at t = 0 and t = 1, so neighbouring noise cells join without a visible crease;
// 0.25 becomes about 0.16.
float smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in 0..1 over space.
float noise3(float x, float y, float z, std::uint32_t seed)
{
    // floor is needed because directions have negative parts: -0.3 falls in cell -1 with fraction
    // 0.7, where a plain cast would give cell 0 and a negative fraction.
    const int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
    const float fx = smooth(x - float(ix)), fy = smooth(y - float(iy)), fz = smooth(z - float(iz));
    float corners[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) corners[a][b][c] = lattice(ix + a, iy + b, iz + c, seed);
    const auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
    const float x00 = lerp(corners[0][0][0], corners[1][0][0], fx), x10 = lerp(corners[0][1][0], corners[1][1][0], fx);
    const float x01 = lerp(corners[0][0][1], corners[1][0][1], fx), x11 = lerp(corners[0][1][1], corners[1][1][1], fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

float clouds(float x, float y, float z, std::uint32_t seed)
{
    // The amplitudes 0.5, 0.25 and so on add up to 0.96875, so the sum stays below 1.
    float sum = 0.0f, amplitude = 0.5f, scale = 1.0f;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * noise3(x * scale, y * scale, z * scale, seed + std::uint32_t(octave));
        amplitude *= 0.5f;
        scale *= 2.03f;
    }
    return sum;
}

} // namespace

bool draw_nebula_face(const char* suffix, std::uint32_t tint, std::uint32_t seed, int width, int height,
                      std::vector<std::uint32_t>& argb)
{
    // A null or unknown suffix leaves face at -1, and the function returns before argb is touched.
    int face = -1;
    for (int f = 0; f < 6; ++f)
        if (suffix && std::strcmp(suffix, sky_cube_face_suffixes[f]) == 0) face = f;
    if (face < 0 || width < 1 || height < 1) return false;
    const float tr = float(tint >> 16 & 0xff), tg = float(tint >> 8 & 0xff), tb = float(tint & 0xff);
    const SkyFaceCorner* c = sky_cube_corners[face];
    argb.assign(std::size_t(width) * std::size_t(height), 0xff000000u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The point of the cube's face this texel shows, from the corners' texture coordinates.
            const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            float d[3] = {};
            for (int k = 0; k < 4; ++k) {
                const float wu = c[k].u ? u : 1.0f - u, wv = c[k].v ? v : 1.0f - v;
                d[0] += wu * wv * float(c[k].x);
                d[1] += wu * wv * float(c[k].y);
                d[2] += wu * wv * float(c[k].z);
            }
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (float& e : d) e /= length;
            // A band of thick clouds with thin wisps around it, and a second, warmer colour in the cores.
            const float band = std::exp(-std::pow((d[1] + 0.35f * d[0]) * 2.2f, 2.0f));
            // Sums up to 0.42 leave clear space, and those above about 0.8 are solid gas.
            const float gas = std::clamp((clouds(d[0] * 2.5f, d[1] * 2.5f, d[2] * 2.5f, seed) - 0.42f) * 2.6f, 0.0f, 1.0f);
            const float density = gas * (0.25f + 0.75f * band);
            // Cores need a density above 0.45; far from the band the density is about a quarter at
            // most, so none form there.
            const float core = std::clamp((density - 0.45f) * 2.0f, 0.0f, 1.0f);
            float r = tr * density * 0.8f + 255.0f * core * 0.35f;
            float g = tg * density * 0.8f + 160.0f * core * 0.25f;
            float b = tb * density * 0.8f + 120.0f * core * 0.2f;
            // Stars: a few bright points, fewer where the gas is thick.
            const std::uint32_t h = hash3(x, y, face, seed ^ 0x5bd1e995u);
            if ((h & 1023u) < 3u && density < 0.6f) {
                const float shine = 120.0f + float(h >> 24) / 2.0f;
                r = std::max(r, shine);
                g = std::max(g, shine);
                b = std::max(b, shine + 20.0f);
            }
            // Starlight can push blue to 267.5; without the clamp that would spill into the green
            // bits.
            const auto byte = [](float value) { return std::uint32_t(std::clamp(value, 0.0f, 255.0f)); };
            argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                0xff000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
        }
    return true;
}
