// The world pass of the 3D view: the scene lights with the planets' day and night, the depth ranges of
// the objects and the bodies, and the space scene (bodies, objects, queued quads, trails) or the
// planet-surface scene.
#include "hud/world_pass.h"

#include "audio/sound.h"
#include "core/display_state.h"
#include "core/fast_sqrt.h"
#include "core/integer_math.h"
#include "core/matrix.h"
#include "core/render_switches.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/moving_object.h"
#include "data/object_definitions.h"
#include "effects/scene_lighting.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "gfx/viewport.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "hud/surface_pass.h"
#include "hud/weather.h"
#include "hud/view_overlays.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "terrain/planet_draw.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <cmath>
#include <limits>

std::int32_t current_life_state = -128;
std::int32_t fill_light = -1;
std::uint32_t fill_light_colour = 0;
std::int32_t star_colour[3] = {255, 255, 255};
Vector3d star_position;
std::uint8_t diagnostic_hide_planets = 0;
float object_depth_near = 0.0f, object_depth_far = 0.0f;
float body_depth_near = 0.0f, body_depth_far = 0.0f;
std::int32_t bodies_detailed = 0;

namespace {

constexpr float kFarLimit = 2000000.0f;

// Materials of the celestial bodies: planets and bodies with a surface shine, moons do not.
RenderMaterial body_material(bool shiny)
{
    RenderMaterial m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {0.1f, 0.1f, 0.1f, 1};
    if (shiny) m.specular = {0.5f, 0.5f, 0.5f, 1};
    m.power = shiny ? 20.0f : 0.0f;
    return m;
}
const RenderMaterial shiny_body = body_material(true);
const RenderMaterial dull_body = body_material(false);

// A world point in view space.
Vector3d to_view(const Transform& camera, const Vector3d& world)
{
    return camera.RotateVector(world.Minus(render_origin)).Plus(camera.translation);
}

// A body's radius: its own, scaled by its feature's percentage when the feature's two sizes differ.
float body_radius(const WorldObject* object, const RegionContent* feature)
{
    float radius = object->radius;
    if (feature && feature->lower_range != feature->upper_range) radius = radius * feature->upper_range / 100.0f;
    return radius;
}

// A round drawn as a sprite stretched from its position to its end point.
bool is_stretched_sprite(const MovingObject* shot)
{
    const ObjectDefinition* definition =
        shot->head_definition ? shot->head_definition : object_definition_at(shot->definition_index);
    constexpr std::uint32_t stretched_sprite = 0x40000u | 0x400u;
    return definition && (definition->flags & stretched_sprite) == stretched_sprite;
}

// The player's own object shows from outside only in the external views.
bool shows_player(const WorldObject* object)
{
    return object != player_object || external_view != 0;
}

std::uint32_t grey_level(std::int32_t level, std::uint32_t alpha)
{
    const auto l = static_cast<std::uint32_t>(level) & 0xFFu;
    return alpha | l << 16 | l << 8 | (l & ~1u);
}

void set_lights(GfxDevice& device, Region* region)
{
    if (sun_light < 0) {
        sun_light = device.CreateLight();
        if (fill_light < 0) fill_light = device.CreateLight();
    }
    if (sun_light < 0) return;
    SceneLighting* scene = SceneLighting::Instance();
    const bool zero = sun_direction.x == 0 && sun_direction.y == 0 && sun_direction.z == 0;
    const Vector direction = zero ? Vector(0.0f, 0.0f, 1.0f)
                                  : Vector(-float(sun_direction.x), -float(sun_direction.y), -float(sun_direction.z));
    device.SetLightType(sun_light, kLightDirectional);
    device.SetLightDirection(sun_light, direction);
    device.SetLightRange(sun_light, std::sqrt(std::numeric_limits<float>::max()));
    const bool specular_on = specular_switch != 0;
    if (region->planet_surface == 0) {
        device.SetLightSpecular(sun_light, specular_on ? 0x00FFFFFFu : 0u);
        device.SetLightAmbient(sun_light, 0xFF7F7F7Fu);
        device.SetLightDiffuse(sun_light, 0xFFFFFFFEu);
    } else {
        Vector3d eye;
        camera_position(eye);
        int minutes = 720;
        if (!local_planet_time(region, eye.x, eye.y, eye.z, minutes)) minutes = 720;
        const DaylightLevels l = daylight_levels(minutes, specular_on);
        scene->ambient_colour[0] = float(l.ambient * 2.01 / 255.0);
        scene->ambient_colour[1] = float(l.ambient * 1.98 / 255.0);
        scene->ambient_colour[2] = float(l.ambient * 1.98 / 255.0);
        device.SetLightAmbient(sun_light, grey_level(l.ambient, 0xFF000000u));
        device.SetLightDiffuse(sun_light, grey_level(l.diffuse, 0xFF000000u));
        device.SetLightSpecular(sun_light, grey_level(l.specular, 0));
    }
    device.SetLightAttenuation(sun_light, 1.0f, 0.0f, 0.0f);
    device.SetLightPosition(sun_light, Vector(0.0f, 0.0f, 0.0f));
    device.SetLightFalloff(sun_light, 0.0f);
    device.EnableLight(sun_light, true);
    scene->SetDirection(Vector(-direction.x, -direction.y, -direction.z));

    if (fill_light < 0) return;
    device.SetLightType(fill_light, kLightDirectional);
    device.SetLightRange(fill_light, std::sqrt(std::numeric_limits<float>::max()));
    device.SetLightAmbient(fill_light, 0);
    fill_light_colour = 0xFF000000u | std::uint32_t(star_colour[0] & 0xFF) << 16 |
                        std::uint32_t(star_colour[1] & 0xFF) << 8 | std::uint32_t(star_colour[2] & 0xFF);
    device.SetLightDiffuse(fill_light, fill_light_colour);
    device.SetLightSpecular(fill_light, 0);
    device.SetLightAttenuation(fill_light, 1.0f, 0.0f, 0.0f);
    device.SetLightPosition(fill_light, Vector(float(star_position.x), float(star_position.y), float(star_position.z)));
    device.SetLightFalloff(fill_light, 0.0f);
    device.EnableLight(fill_light, region->planet_surface == 0);
}

// The level of detail of a body near the camera: the first level counted down from 7 whose distance in
// radii the body lies beyond; 0 within two radii.
int body_detail_level(const Vector3d& view, float radius)
{
    static constexpr double levels[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    for (int i = 7; i >= 1; --i)
        if (!vec3_inside_radius(view, levels[i] * radius)) return i;
    return 0;
}

void draw_space(GfxDevice& device, Region* region)
{
    static Viewport bodies_viewport;
    static Viewport features_viewport;
    device.ForgetQueuedQuads();
    weather_suspend(true);
    sound_set_rain(0.0f);
    sound_set_wind(0.0f);
    bool first_viewport = true;

    compute_depth_ranges(region, camera_transform);
    Matrix view;
    matrix_from_orientation_transposed(view, camera_transform);
    device.PushWVM();
    device.SetWVM(view);

    const Matrix identity;
    const std::int32_t saved_life_state = current_life_state;
    for (WorldObject* o = region_first_object(region); o; o = region_next_object(region)) {
        if (!(o->flags & OBJECT_WORLD)) continue;
        const RegionContent* feature = object_region_feature(o);
        if (!feature) continue;
        const int kind = feature->type;
        if (feature_kind_is_base(kind)) {
            const Vector3d v = to_view(camera_transform, o->position);
            const float radius = body_radius(o, feature);
            if (first_viewport) {
                select_depth_viewport(bodies_viewport, body_depth_near * 0.95f, body_depth_far * 1.05f);
                first_viewport = false;
            }
            if (diagnostic_hide_planets) continue;
            if (!device.IsSphereVisible(identity, Vector(float(v.x), float(v.y), float(v.z)), radius, 0.0f)) continue;
            set_material(kind == content_moon ? &dull_body : &shiny_body);
            if (bodies_detailed < 4 && vec3_inside_radius(v, 80.0 * radius)) {
                draw_planet(o, body_detail_level(v, radius), 1);
                ++bodies_detailed;
            } else {
                draw_planet(o, 0, 0);
            }
            continue;
        }
        if ((kind == 10 || kind == 12) && view_mode != VIEW_FLEET_COMMAND) continue;
        if (kind >= content_jump_gate && kind <= content_hazard) continue;
        if (first_viewport) {
            select_depth_viewport(features_viewport, body_depth_near * 0.95f, body_depth_far * 1.05f);
            first_viewport = false;
        }
        Transform t = o->orientation;
        t.translation = o->position.Minus(render_origin);
        Transform::Compose(t, camera_transform, t);
        current_life_state = o->life_state;
        if (current_life_state != LIFE_WRECK && o->group && o->group->model) {
            // The transform already holds the camera.
            device.PushWVM();
            device.LoadIdentityWVM();
            draw_object_model(region, o, t, true, true, true);
            device.PopWVM();
        }
    }
    current_life_state = saved_life_state;
    device.PopWVM();

    // The objects get the viewport of their own depth range even when bodies took viewport 0 first:
    // with the bodies' range, everything nearer than the nearest body would be clipped away.
    bool objects_first_viewport = true;
    draw_region_objects(region, camera_transform, objects_first_viewport);

    device.PushWVM();
    device.SetWVM(view);
    device.DrawQueuedQuads();
    device.PopWVM();
    draw_trails(region, camera_transform);
}

void draw_surface(GfxDevice& device, Region* region)
{
    weather_suspend(false);
    // Doubles are computed at their full 53 bits here, which the surface's long distances need.
    draw_planet_surface(region, camera_transform);
    device.SetState(kStateFogEnable, 0);
}

} // namespace

DaylightLevels daylight_levels(int minutes, bool specular_on)
{
    DaylightLevels l;
    const std::int32_t t = minutes;
    if (t < 300 || t > 1260) {
        l.night = 65536;
    } else if (t < 480) {
        l.day = l.specular_weight = muldiv_saturating(65536, t - 300, 180);
        l.night = 65536 - l.day;
    } else if (t <= 1080) {
        l.day = l.specular_weight = 65536;
    } else {
        l.night = muldiv_saturating(65536, t - 1080, 180);
        l.day = l.specular_weight = 65536 - l.night;
    }
    l.diffuse = muldiv_saturating(l.day, 255, 65536);
    l.ambient = muldiv_saturating(l.night, -47, 65536) + 63;
    l.specular = specular_on ? muldiv_saturating(l.specular_weight, 255, 65536) : 0;
    return l;
}

bool in_front_of_view(const Vector3d& position, float radius)
{
    return position.z + radius >= 0.0;
}

void extend_depth_range(const Vector3d& position, float radius)
{
    const float d = fast_sqrt(float(position.x * position.x + position.y * position.y + position.z * position.z));
    if (d - radius < object_depth_near) object_depth_near = d - radius;
    if (d + radius > object_depth_far && d + radius < kFarLimit) object_depth_far = d + radius;
}

int compute_depth_ranges(Region* region, const Transform& camera)
{
    object_depth_near = body_depth_near = std::numeric_limits<float>::max();
    object_depth_far = body_depth_far = 0.0f;
    for (WorldObject* o = region ? region_first_object(region) : nullptr; o; o = region_next_object(region)) {
        if (!(o->flags & (OBJECT_WORLD | OBJECT_TRAIL))) continue;
        const RegionContent* feature = object_region_feature(o);
        const int kind = feature ? feature->type : -1;
        if (feature && feature_kind_is_base(kind)) {
            const Vector3d v = to_view(camera, o->position);
            const float radius = body_radius(o, feature);
            if (!in_front_of_view(v, radius)) continue;
            const double d = v.Length();
            body_depth_near = std::min(body_depth_near, float((d - radius) * 0.5));
            body_depth_far = std::max(body_depth_far, float(d + radius));
            if (feature->lower_range != feature->upper_range) {
                const float near_distance = planet_setup_transform(o, 1, camera);
                if (near_distance != -1.0f && near_distance < body_depth_near) body_depth_near = near_distance;
            }
            continue;
        }
        if (feature && (kind < content_jump_gate || kind > content_hazard)) continue;
        if (!o->group || !o->group->model || !shows_player(o)) continue;
        const Vector3d v = to_view(camera, o->position);
        if (in_front_of_view(v, o->radius)) extend_depth_range(v, o->radius * 1.3f);
        // A stretched sprite round reaches back to where its move began; rounds are placed in the world.
        if (o->IsShot() && is_stretched_sprite(static_cast<const MovingObject*>(o))) {
            const Vector3d end = to_view(camera, static_cast<const MovingObject*>(o)->sweep_start);
            if (in_front_of_view(end, o->radius)) extend_depth_range(end, o->radius * 1.3f);
        }
    }
    object_depth_near -= 500.0f;
    object_depth_far += 500.0f;
    // An empty range ends at near 1 too: the far-away test comes first.
    if (object_depth_near >= kFarLimit) object_depth_near = 0.1f;
    if (object_depth_near <= 1.0f) object_depth_near = 1.0f;
    if (view_mode == VIEW_ON_FOOT && player_object && player_object->on_foot && player_object->weapon_in_hand) {
        const int item = fp_current_weapon(player_object->fp_character);
        if (item >= 0 && item <= 29 && object_depth_near > 0.1f) object_depth_near = 0.1f;
    }
    // The weapon the first-person view holds before the eye lies nearer than any object.
    const FpCharacter* own = player_object && player_object->on_foot ? player_object->fp_character : nullptr;
    if (view_mode == VIEW_ON_FOOT && !external_view && own && own->first_person && own->view_model &&
        object_depth_near > 0.1f)
        object_depth_near = 0.1f;
    if (object_depth_far < 1.0f) object_depth_far = 1.0f;
    // No body in front leaves the near value at its start; it becomes 100 as a close one does.
    if (body_depth_near <= 100.0f || body_depth_near == std::numeric_limits<float>::max()) body_depth_near = 100.0f;
    return 0;
}

void draw_screen_effects(Region* region)
{
    if (!gfx_device || !region) return;
    GfxDevice& device = *gfx_device;
    // The model drawing leaves states on the render device for whoever draws next; the layers over the
    // scene (effects, cockpit, HUD) get the pixel states they had before the pass, and the device's
    // cached states are sent again on their next use.
    RenderDevice* render = device.render();
    StateBlockHandle saved;
    if (render && render->CreateStateBlock(kStateBlockPixelState, &saved) != kRenderOk) saved = StateBlockHandle();
    ShaderManager::Instance()->ClearQueues();
    set_material_forget();
    device.PushState(kStateLighting, 1);
    set_lights(device, region);
    bodies_detailed = 0;
    if (region->planet_surface == 0) draw_space(device, region);
    else draw_surface(device, region);
    device.PopState(kStateLighting);
    if (saved.id) {
        render->ApplyStateBlock(saved);
        render->Release(saved);
        for (CachedState& state : device.states) state.sent = -1;
        // The fog's range and colour are pixel states too: the block put the device's back, so the
        // next frame's fog is sent even when it repeats this one's.
        device.fog_unsent = true;
    }
}
