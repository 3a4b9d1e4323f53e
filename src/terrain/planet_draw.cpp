// Drawing the planets of a space region from space.
#include "terrain/planet_draw.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/world_object.h"
#include "flight/region_transit.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "hud/g2d.h"
#include "models/mesh.h"
#include "platform/render/render_codes.h"
#include "terrain/planet_meshes.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cmath>

int player_planet_lod = 0;

namespace {

// Starting value for the search for the nearest ring point, returned unchanged when there are no
// points.
constexpr float no_ring_depth = 10000000000.0f;

// What the drawing of one planet needs.
struct PlanetSetup {
    const RegionContent* feature = nullptr;
    int slot = -1; // the cache slot of its picture; -1 without one
    bool has_rings = false;
    Matrix world;
};

const Region* linked_region(const RegionContent& feature)
{
    return feature.links && feature.link_count > 0 ? feature.links[0] : nullptr;
}

// The common preparation of both operations; false without a region feature.
bool prepare(WorldObject* object, bool textures, PlanetSetup& out)
{
    out.feature = object ? object_region_feature(object) : nullptr;
    if (!out.feature) return false;
    const RegionContent& feature = *out.feature;
    if (textures) {
        // A body without a surface region has no picture: it is drawn plain.
        if (const Region* region = linked_region(feature)) {
            // A cache slot counts when its key is this region and its picture is still there; the
            // loop ends at the first such slot.
            for (int k = 0; k < 4 && out.slot < 0; ++k)
                if (planet_texture_keys[k] == region && planet_texture_slots[k]) out.slot = k;
            // After a successful load the picture is taken from slot 0.
            if (out.slot < 0 && check_planet_textures(region)) out.slot = 0;
        }
    }
    // Equal inner and outer radii mean a body without rings.
    out.has_rings = feature.lower_range != feature.upper_range;
    // One set of ring radii serves all planets, so the rings are rebuilt whenever the planet now
    // being prepared has different ones. Drawing must therefore follow its own prepare, with no
    // other planet's in between.
    if (out.has_rings && (feature.lower_range != ring_radii[0] || feature.upper_range != ring_radii[1]))
        rebuild_planet_rings(feature.lower_range, feature.upper_range);
    const std::uint32_t angle = planet_rotation_angle(game_clock_minutes, game_clock_ms, feature.gate_parameter);
    planet_world_matrix(out.world, *object, angle);
    return true;
}

void draw_tile(Mesh& mesh, int material)
{
    // Skips materials the mesh has no range or no faces for.
    if (material < int(mesh.draw_ranges.size()) && mesh.draw_ranges[std::size_t(material)].face_count > 0)
        mesh.DrawRange(material);
}

} // namespace

std::uint32_t planet_rotation_angle(int minutes, int ms_left, std::uint32_t period)
{
    if (period == 0) return 0; // no period: the planet does not turn
    const std::int64_t p = period;
    // The second modulo brings negative minutes into 0..p-1: minute -1 with a period of 1440
    // becomes 1439.
    const std::int64_t m = ((std::int64_t(minutes) % p) + p) % p;
    // ms_left counts down within the minute. Minute 10 with 15000 left is 600000 + 45000 = 645000
    // ms.
    const double elapsed = double(m * 60000 + (60000 - std::int64_t(ms_left)));
    // The factor is about 2^32 / 60000, the angle per millisecond for a period of one minute.
    // Minute 720 of 1440 with 60000 ms left gives 2147483671, just over half a turn.
    const double turn = std::trunc(double(71582.7890625f) * elapsed / double(p));
    const std::int64_t whole = std::int64_t(turn);
    // The factor is slightly too large, so the very end of a period passes 2^32: 4294967343 wraps
    // to 47. Going through 64 bits keeps that conversion defined.
    return std::uint32_t(std::uint64_t(whole) & 0xFFFFFFFFu);
}

void planet_world_matrix(Matrix& out, const WorldObject& object, std::uint32_t angle)
{
    Transform t;
    t.RotateZ(angle);
    // The mesh has a fixed radius, so this ratio brings it to the object's size. The scaling also
    // stretches the normals, which is why draw_planet turns on their normalizing.
    const float s = object.radius / planet_mesh_radius;
    for (auto& row : t.rotation)
        for (float& v : row) v *= s;
    t.translation = object.position.Minus(render_origin);
    matrix_from_orientation(out, t);
}

float planet_setup_transform(WorldObject* object, int check_textures, const Transform& camera)
{
    PlanetSetup setup;
    if (!prepare(object, check_textures != 0, setup)) return -1.0f;
    Matrix view;
    matrix_from_orientation_transposed(view, camera);
    // Takes the ring points straight from mesh space to the camera's view space, where z is the
    // depth.
    const Matrix to_view = view.Product(setup.world);
    float nearest = no_ring_depth;
    for (const Vector& p : ring_points) nearest = std::min(nearest, to_view.TransformVector(p).z);
    // Ring points nearer than 100, or behind the camera, give 100. That keeps the result apart
    // from the -1 used for a missing feature.
    return std::max(nearest, 100.0f);
}

void draw_planet(WorldObject* object, int level, int textured)
{
    const RegionContent* feature = object ? object_region_feature(object) : nullptr;
    if (!feature || !gfx_device) return;
    // Stored before the clamp and before the later exits, so it keeps the level as requested even
    // if nothing gets drawn.
    if (player_object && planet_data_of_object(player_object) == feature) player_planet_lod = level;
    planet_init();
    // Forgets the regions of emptied slots before prepare looks for a matching key.
    for (int k = 0; k < 4; ++k)
        if (!planet_texture_slots[k]) planet_texture_keys[k] = nullptr;
    level = std::clamp(level, 0, planet_lod_count - 1);
    PlanetSetup setup;
    if (!prepare(object, textured != 0, setup) || !planet_meshes[level]) return;
    Mesh& mesh = *planet_meshes[level];
    Bitmap* picture = setup.slot >= 0 ? planet_texture_slots[setup.slot] : nullptr;
    // The tile loop indexes eight tiles, so a picture with fewer is treated as none.
    if (picture && int(picture->tiles.size()) < 8) picture = nullptr;
    const int rings = setup.has_rings ? 1 : 0;

    GfxDevice& g = *gfx_device;
    ShaderManager& shaders = *ShaderManager::Instance();
    // All early returns lie above this point; from here on each push needs its pop at the end.
    g.PushMWM();
    g.SetMWM(setup.world);
    g.PushState(kStateLighting, 1);
    g.PushState(kStateAlphaBlend, 0);
    // Without rings the sphere neither tests nor writes depth. With rings it does both, so that
    // ring parts behind the sphere stay hidden.
    g.PushState(kStateZEnable, rings);
    g.PushState(kStateZWrite, rings);
    g.PushState(kStateCullMode, kCullCw);
    g.PushState(kStateNormalizeNormals, 1);

    // One bind serves all eight tiles, as the loop binds nothing without a picture.
    if (!picture) bind_bitmap_texture(flat_planet_bitmap, nullptr);
    const bool cloud_map = config_ext_planet_cloud_map();
    for (int r = 0; r < 8; ++r) {
        if (picture) {
            bitmap_touch(picture);
            Bitmap* tile = picture->tiles[std::size_t(r)];
            // A failed bind is tried once more, and the tile is drawn whatever the second result.
            if (!bind_bitmap_texture(tile, nullptr)) bind_bitmap_texture(tile, nullptr);
        }
        if (cloud_map) shaders.ApplyPlanetCloudShader(r);
        else shaders.ApplyPlanetShader();
        // Set again after the shader is applied, so each tile is drawn opaque and with the same
        // culling.
        g.SetState(kStateAlphaBlend, 0);
        g.SetState(kStateCullMode, kCullCw);
        draw_tile(mesh, r);
        shaders.EndPlanetShader();
    }

    if (shaders.GetQuality() != 0) {
        // The rim glow: the far side of the sphere, in the picture's average colour.
        shaders.SetRimColor(float(planet_colour[0]) / 255.0f, float(planet_colour[1]) / 255.0f,
                            float(planet_colour[2]) / 255.0f);
        for (int r = 0; r < 8; ++r) {
            g.SetState(kStateZEnable, 0);
            // The opposite culling to the first pass, which leaves the faces that pass dropped.
            g.SetState(kStateCullMode, kCullCcw);
            shaders.ApplyPlanetGlowShader();
            draw_tile(mesh, r);
            shaders.EndPlanetGlowShader();
        }
        // Brings the depth states back for the rings, since the glow loop switched the depth test
        // off.
        g.SetState(kStateZFunc, kCmpLessEqual);
        g.SetState(kStateZEnable, rings);
        g.SetState(kStateZWrite, rings);
    }

    g.PopState(kStateNormalizeNormals);
    g.SetState(kStateZEnable, 1);
    g.SetState(kStateZWrite, 1);
    g.SetTextureStageState(1, kTssColorOp, kTopDisable);
    g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);

    if (setup.has_rings) {
        g.SetState(kStateLighting, 0);
        g.SetState(kStateAlphaBlend, 1);
        // Adds the ring colour, weighted by its alpha, to what is already there, so rings can only
        // brighten. Culling is off because the flat rings must show from above and below.
        g.PushState(kStateSrcBlend, kBlendSrcAlpha);
        g.PushState(kStateDestBlend, kBlendOne);
        g.PushState(kStateCullMode, kCullNone);
        bind_bitmap_texture(ring_bitmap, nullptr);
        shaders.ApplyPosShader();
        draw_tile(mesh, planet_ring_material);
        shaders.EndPosShader();
        g.PopState(kStateCullMode);
        g.PopState(kStateDestBlend);
        g.PopState(kStateSrcBlend);
        // The rest of the scene ignores the planet's depth.
        g.Clear(kClearZBuffer);
    }

    g.SetTextureStageState(0, kTssColorOp, kTopModulate);
    // Pops mirror the pushes in reverse order and undo the plain SetState changes made to these
    // states in between.
    g.PopState(kStateCullMode);
    g.PopState(kStateZWrite);
    g.PopState(kStateZEnable);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateLighting);
    g.PopMWM();
}

// Looks the setting up on each call; draw_planet asks once per planet, ahead of the tile loop.
bool config_ext_planet_cloud_map()
{
    return game_config.GetBool("ExtPlanetCloudMap");
}
