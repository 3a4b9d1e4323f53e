// The object pass of the 3D view and the placement of objects from model nodes.
#include "hud/object_drawing.h"

#include "core/display_state.h"
#include "core/fatal_error.h"
#include "core/integer_math.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "crew/craft_readiness.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/moving_object.h"
#include "dynamics/wreck_textures.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "gfx/viewport.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/object_models.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "hud/world_pass.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <algorithm>
#include <new>

std::uint8_t glow_enabled = 1;
std::uint8_t diagnostic_hide_dynamic = 0;
std::uint8_t diagnostic_hide_lasers = 0;

namespace {

// Bits of WorldObject::flags the pass reads besides the layer bits.
constexpr std::uint32_t OBJECT_DRAWN_MARK = 0x1u; // cleared by the pass for every object
// Shots draw with lighting off unless they carry this bit; everything else is lit with or without
// it.
constexpr std::uint32_t OBJECT_ALWAYS_LIT = 0x10000u;
// A definition flag of objects drawn as sprites by the trail pass.
constexpr std::uint32_t DEFINITION_SPRITE = 0x40000u;

// Kept in the group's 16-bit flags once object_bounding_corners has filled the anchors, so the
// vertices are walked a single time per group.
constexpr std::int16_t GROUP_ANCHORS_DONE = 0x40;
// Slots 0 and 1 hold the box corners and 2 to 9 the anchors, so a group needs room for ten points
// before anchors can be written.
constexpr int kAnchorSlots = 10;

// A dynamic object carries its own definition pointer. A shot prefers its head definition and,
// lacking one, falls through to the table lookup by index. Callers test the result for null.
const ObjectDefinition* definition_of(const WorldObject* object)
{
    if (object->IsDynamic()) return static_cast<const DynamicObject*>(object)->definition;
    if (object->IsShot()) {
        const auto* shot = static_cast<const MovingObject*>(object);
        if (shot->head_definition) return shot->head_definition;
    }
    return object_definition_at(object->definition_index);
}

ModelNode* group_model(const WorldObject* object)
{
    return object->group ? object->group->model : nullptr;
}

// The camera sits in the player's own object in every view but the external ones.
bool camera_in_player(const WorldObject* object)
{
    return object == player_object && !external_view;
}

// The object's transform with its translation taken relative to the render origin.
Transform relative_transform(const WorldObject* object)
{
    Transform t = object->orientation;
    t.translation = object->position.Minus(render_origin);
    return t;
}

// The wreck's fill of its damage texture, 0..255, by the time it has left.
std::uint32_t wreck_fade(const DynamicObject* object, const ObjectDefinition* definition)
{
    // With a two-minute wreck the span is 120000 ms, so 60000 ms left gives about 127 and a full
    // span gives 255. The value falls towards 0 as the wreck runs out.
    const std::int32_t span = definition ? definition->wreck_minutes * 60000 : 0;
    return static_cast<std::uint32_t>(muldiv_saturating(255, object->wreck_ms, span)) & 0xFFu;
}

// The fill light of a dynamic object in space: none on its far side from the star, at most three
// quarters of the star's colour on the near side.
void update_fill_light(const WorldObject* object)
{
    // The scale 268435456 is 2^28. At or below minus that value the light is black. It then rises
    // linearly and reaches its maximum already at a dot product of 0, where the cap takes over.
    const Vector3d to_object = object->position.Minus(star_position).Normalized();
    const double dot = to_object.x * sun_direction.x + to_object.y * sun_direction.y + to_object.z * sun_direction.z;
    const std::int64_t d = static_cast<std::int64_t>(dot);
    std::uint32_t colour = 0xFF000000u;
    if (d > -268435456) {
        // The sum is taken in 64 bits and capped before the tripling, so m is at most 805306368
        // and fits 32 bits. Over 0x3FFFFFFF that is three quarters: a star component of 200 gives
        // about 150 at d = 0 and about 75 at d = -134217728.
        const std::int32_t m = static_cast<std::int32_t>(std::min<std::int64_t>(d + 268435456, 268435456) * 3);
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t level = static_cast<std::uint32_t>(muldiv_saturating(star_colour[c], m, 0x3FFFFFFF));
            // Component 0 lands in bits 16 to 23, component 1 in 8 to 15 and component 2 in the
            // lowest byte, below the opaque alpha set above.
            colour |= (level & 0xFFu) << (16 - 8 * c);
        }
    }
    // fill_light_colour remembers the last colour sent, so the device is called only on a change.
    // Code that sets this light's diffuse colour elsewhere must keep the variable in step.
    if (colour == fill_light_colour) return;
    fill_light_colour = colour;
    gfx_device->SetLightDiffuse(fill_light, colour);
}

// Whether a dynamic object is hidden from this draw.
bool dynamic_hidden(const DynamicObject* object, bool strict)
{
    const int effect = visibility_effect_mode(object);
    // The strict test lets a revealed object through first. After that it hides radar-hidden
    // objects, those running effect 3, and those whose cloak state is 2 with the timer run out, so
    // an object still cloaking is drawn. The loose test below hides an object as soon as an
    // effect, a cloak state or a beam action is present.
    if (strict) {
        if (object->reveal) return false;
        return object->radar_hidden() || effect == 3 || (object->cloak_state == 2 && object->cloak_timer_ms == 0);
    }
    return effect != 0 || object->cloak_state != 0 || object->action == ACTION_BEAM_UP ||
           object->action == ACTION_BEAM_DOWN;
}

// A wreck-leaving object draws without its glow.
void clear_glow(ModelNode* instance)
{
    // Both values outlive the call, so the caller must save them first and put them back after the
    // draw, as draw_object_model does.
    glow_enabled = 0;
    instance->glow_level = 0.0f;
}

// Sets up the blend of the damage texture over the model's own surface. The texture must be bound
// to stage 1. The cull mode and alpha blend set here are undone by the caller's PopState calls,
// and the caller switches stage 1 off again itself.
void set_wreck_stages(std::uint32_t fade)
{
    GfxDevice& d = *gfx_device;
    // The multiplication copies the fade byte into all four channels, so 0x80 becomes 0x80808080.
    // Stage 1 blends by the factor's alpha: 255 shows the damage texture alone, 0 the surface from
    // stage 0 alone.
    d.SetTextureFactor(fade * 0x01010101u);
    d.SetState(kStateCullMode, 3);
    d.SetTextureStageState(1, kTssAlphaOp, kTopSelectArg1);
    d.SetTextureStageState(1, kTssAlphaArg1, kTaTexture);
    d.SetTextureStageState(1, kTssColorOp, kTopBlendFactorAlpha);
    d.SetTextureStageState(1, kTssColorArg1, kTaTexture);
    d.SetTextureStageState(1, kTssColorArg2, kTaCurrent);
    d.SetTextureStageState(1, kTssTexCoordIndex, 0);
    d.SetTextureStageState(2, kTssColorOp, kTopDisable);
    d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d.SetTextureStageState(0, kTssColorArg2, kTaCurrent);
    d.SetPixelShader(-1);
    d.SetState(kStateAlphaBlend, 1);
    d.SetState(kStateSrcBlend, 5);
    d.SetState(kStateDestBlend, 6);
    d.SetState(kStateZEnable, 1);
    d.SetState(kStateZWrite, 1);
}

} // namespace

int visibility_effect_mode(const WorldObject* object)
{
    const int mode = object && object->model ? object->model->timed_mode : 0;
    return mode >= 2 && mode <= 5 ? mode : 0;
}

// The record is filled anew on each call, so a change of screen size or field of view reaches
// viewport 0 with the next call.
void select_depth_viewport(Viewport& record, float near_distance, float far_distance)
{
    record.x = 0;
    record.y = 0;
    record.width = screen_width;
    record.height = screen_height;
    record.orthographic = 0;
    record.field_of_view = view_fov;
    record.near_distance = near_distance;
    record.far_distance = far_distance;
    gfx_device->SetViewport(0, record);
    gfx_device->SelectViewport(0);
}

// Decides whether and how one object is shown, then draws its model instance under two transforms:
// `view` on the MWM stack and the world matrix of the group's model on the instance. Device states
// changed by push are popped again, and the glow values are saved and restored around the draw.
void draw_object_model(Region* region, WorldObject* object, const Transform& view, bool lit, bool second, bool strict)
{
    if (!gfx_device || !object) return;
    GfxDevice& device = *gfx_device;
    // Each way out below this point has to call g2d_end_flat when `lit` is false, including the
    // early return for hidden objects.
    if (!lit) g2d_begin_flat();
    const ObjectDefinition* definition = definition_of(object);
    // `forced` lets an object draw whatever its life state and keeps its mesh flag. It is set for
    // persons, for definitions that leave a wreck, and for those with wreck time while
    // current_life_state is LIFE_DEAD. That variable must therefore be set before the call, as
    // draw_region_objects does.
    bool forced = false;
    DynamicObject* dynamic = object->IsDynamic() ? static_cast<DynamicObject*>(object) : nullptr;
    bool grenade = false;
    if (dynamic) {
        forced = definition && definition_is_person(definition);
        grenade = definition && definition->IsGrenade();
        if (dynamic_hidden(dynamic, strict)) {
            if (!lit) g2d_end_flat();
            return;
        }
        if (definition && definition->wreck_minutes != 0 && current_life_state == LIFE_DEAD) forced = true;
        if (definition && definition->LeavesWreck()) forced = true;
    }
    ModelNode* instance = model_instance_get(object);

    device.PushMWM();
    device.LoadIdentityMWM();
    Matrix placement;
    matrix_from_orientation(placement, view);
    device.SetMWM(placement);

    if (instance && (object->life_state < 33 || forced)) {
        // From life state 1 up to 32 the model still draws, but without its mesh flag unless
        // forced. An object at 33 or above draws only when forced.
        if (object->life_state > 0 && !forced) second = false;
        if (dynamic && region && region->planet_surface == 0 && fill_light >= 0) update_fill_light(object);

        const bool unlit = !dynamic && object->IsShot();
        const bool lighting = (object->flags & OBJECT_ALWAYS_LIT) != 0 || !unlit;
        device.PushState(kStateLighting, lighting ? 1 : 0);
        device.PushState(kStateAlphaBlend, 0);

        // Read before clear_glow can change them; the restore after the draw keeps a wreck from
        // switching off the glow of the objects that follow.
        const std::uint8_t saved_glow = glow_enabled;
        const float saved_glow_level = instance->glow_level;
        if (ModelNode* node = group_model(object)) {
            Matrix world;
            node->GetWorldTM(world);
            instance->SetWorldTM(world);
        }
        device.PushState(kStateCullMode, 2);

        const bool leaves_wreck = definition && definition->LeavesWreck();
        // Objects that are not dynamic get slot -1, which rules out the wreck path. That path
        // needs both remaining wreck time and a slot of 0 or more.
        const int slot = dynamic ? dynamic->damage_texture_slot : -1;
        const bool wreck_texture = dynamic && dynamic->wreck_ms != 0 && slot >= 0;
        const float detail = grenade ? 64.0f : 2.0f;
        if (wreck_texture) {
            // A slot of 4 or above, or an empty one, binds texture -1 but still goes through the
            // wreck stages.
            const Bitmap* texture = slot < 4 ? damage_texture_slots[slot] : nullptr;
            device.SetTexture(texture ? texture->texture_id : -1, 1);
            set_wreck_stages(wreck_fade(dynamic, definition));
            if (leaves_wreck) clear_glow(instance);
            instance->Draw(strict, second, detail, 0);
        } else {
            if (leaves_wreck) clear_glow(instance);
            instance->Draw(strict, second, detail, 1);
        }
        glow_enabled = saved_glow;
        instance->glow_level = saved_glow_level;

        set_material_forget();
        if (wreck_texture) {
            // Unbinds the damage texture and closes stage 1, so the next model is not blended with
            // this wreck's texture.
            device.SetTexture(-1, 1);
            device.SetTextureStageState(1, kTssColorOp, kTopDisable);
        }
        device.PopState(kStateCullMode);
        // Effects that hang from the instance follow the object's placement.
        instance->SetWorldTM(placement);
        device.PopState(kStateAlphaBlend);
        device.PopState(kStateLighting);
    }
    device.PopMWM();
    if (!lit) g2d_end_flat();
}

// The weapon in the player's hand, seen from his own eye in the first-person view: its view model is
// drawn in the eye's own axes at the place the gear record keeps (view_matrix and the weapon's motion),
// so it turns with the view. The sight view (a zoom) shows no weapon.
ModelNode* first_person_weapon()
{
    ShipRecord* player = player_object;
    // The zoom is compared exactly: any value other than 1.0 hides the weapon. The view model
    // returned at the end may itself be null, so callers test the result.
    if (!player || !player->on_foot || external_view || view_mode != VIEW_ON_FOOT || weapon_zoom != 1.0f) return nullptr;
    FpCharacter* c = player->fp_character;
    if (!c || !c->first_person || c->weapon < 0 || c->death_playing || c->death_done) return nullptr;
    return c->view_model;
}

namespace {

void draw_first_person_weapon(ModelNode* weapon)
{
    GfxDevice& device = *gfx_device;
    g2d_begin_flat();
    // The model's placement is already in the eye's axes.
    device.PushWVM();
    // The region pass still has the camera on this stack. The identity replaces it for the weapon
    // alone, and the pop at the end brings the camera back.
    device.LoadIdentityWVM();
    device.PushMWM();
    device.LoadIdentityMWM();
    device.PushState(kStateLighting, 1);
    device.PushState(kStateAlphaBlend, 0);
    device.PushState(kStateCullMode, 2);
    weapon->Draw(true, true, 2.0f, 1);
    set_material_forget();
    device.PopState(kStateCullMode);
    device.PopState(kStateAlphaBlend);
    device.PopState(kStateLighting);
    device.PopMWM();
    device.PopWVM();
}

} // namespace

// Draws in three steps under one camera matrix: ordinary objects, then the region's features, then
// the weapon in the player's hand. The three share first_viewport, so whichever draws first sets
// the depth range. On return, a flag still set tells the caller that nothing selected it.
void draw_region_objects(Region* region, const Transform& camera, bool& first_viewport)
{
    if (!gfx_device || !region) return;
    GfxDevice& device = *gfx_device;
    static Viewport objects_viewport;
    static Viewport features_viewport;

    device.PushWVM();
    Matrix view;
    // For a pure rotation the transpose is the inverse, which is what turns world axes into the
    // camera's.
    matrix_from_orientation_transposed(view, camera);
    device.SetWVM(view);
    Vector3d eye;
    camera_position(eye);
    group_sort_by_depth(region, eye, camera);

    // current_life_state is shared with draw_object_model, which reads it when deciding on wrecks.
    // Both loops overwrite it per object, so the caller's value is put back after them.
    const std::int32_t saved_life_state = current_life_state;
    for (WorldObject* o = region_first_object(region); o; o = region_next_object(region)) {
        // Cleared ahead of the skips below, so objects that are not drawn lose the mark too.
        o->flags &= ~OBJECT_DRAWN_MARK;
        bool second = true;
        // When the camera sits in the player's own object, its mesh flag is kept only if
        // naval_oc_has_mount says so.
        if (camera_in_player(o)) second = naval_oc_has_mount(player_object);
        if (!(o->flags & OBJECT_WORLD)) continue;
        if (o->IsDynamic() && diagnostic_hide_dynamic) continue;
        if (o->IsShot()) {
            const ObjectDefinition* definition = definition_of(o);
            if (diagnostic_hide_lasers || (definition && (definition->flags & DEFINITION_SPRITE))) continue;
        }
        // Region features are left to the second loop. An object without a group model is skipped
        // as well, since it has no world matrix to draw under.
        if (object_region_feature(o) || o->life_state == LIFE_WRECK || !group_model(o)) continue;
        g2d_begin_flat();
        // The planes get a five percent margin on either side: depths of 100 and 1000 become 95
        // and 1050, so objects at the limits are not clipped.
        if (first_viewport) {
            select_depth_viewport(objects_viewport, object_depth_near * 0.95f, object_depth_far * 1.05f);
            first_viewport = false;
        }
        current_life_state = o->life_state;
        draw_object_model(region, o, relative_transform(o), true, second, true);
    }

    for (WorldObject* o = region_first_object(region); o; o = region_next_object(region)) {
        if (!(o->flags & OBJECT_WORLD) || o->IsDynamic() || o->IsShot()) continue;
        const int kind = region_feature_kind(o);
        // The range test relies on the order of the content constants: a new kind is drawn here
        // only if it lies between content_jump_gate and content_hazard, both included.
        if (kind < content_jump_gate || kind > content_hazard) continue;
        if (o->life_state == LIFE_WRECK || !group_model(o)) continue;
        if (first_viewport) {
            select_depth_viewport(features_viewport, object_depth_near * 0.95f, object_depth_far * 1.05f);
            first_viewport = false;
        }
        current_life_state = o->life_state;
        draw_object_model(region, o, relative_transform(o), true, true, true);
    }
    current_life_state = saved_life_state;
    if (ModelNode* weapon = first_person_weapon()) {
        if (first_viewport) {
            select_depth_viewport(objects_viewport, object_depth_near * 0.95f, object_depth_far * 1.05f);
            first_viewport = false;
        }
        draw_first_person_weapon(weapon);
    }

    device.PopWVM();
    // A negative index means there is no such light to switch off.
    if (sun_light >= 0) device.EnableLight(sun_light, false);
    if (fill_light >= 0) device.EnableLight(fill_light, false);
}

// Walks the node tree and gathers extreme vertices into the group's points. A null matrix marks
// the outer call, which prepares the slots and sets the done flag. Recursive calls always pass a
// matrix, so they skip both steps and add to the same slots.
void object_bounding_corners(WorldObject* object, ModelNode* node, const Matrix* matrix)
{
    if (!object || !node) return;
    Group* group = object->group;
    if (!group) return;
    if (!matrix) {
        if (group->flags & GROUP_ANCHORS_DONE) return;
        if (group->points_capacity < kAnchorSlots) {
            // The box corners in slots 0 and 1 stay where they are.
            auto* block = new (std::nothrow) Vector3d[kAnchorSlots];
            if (!block) out_of_memory("g2d", __LINE__);
            for (int i = 0; i < group->points_capacity && group->points; ++i) block[i] = group->points[i];
            delete[] group->points;
            group->points = block;
            group->points_capacity = kAnchorSlots;
        }
        // The box and sweep box marks are dropped along with the old anchors, so they no longer
        // count as made. The anchors restart at zero, which means extremes are measured outward
        // from the model's origin.
        group->flags = static_cast<std::int16_t>(group->flags & ~(GROUP_BOX_DONE | GROUP_BOX_VALID));
        group->sweep_boxes_made = false;
        for (int i = 2; i < kAnchorSlots; ++i) group->points[i] = Vector3d();
    }
    for (int i = 0; i < node->ChildCount(); ++i) {
        ModelNode* child = node->GetChild(i);
        if (!child) continue;
        Matrix offset;
        child->GetOffsetTM(offset);
        object_bounding_corners(object, child, &offset);
    }
    if (const Mesh* mesh = node->GetMesh()) {
        const Matrix identity;
        const Matrix& m = matrix ? *matrix : identity;
        Vector3d* slots = group->points;
        for (int v = 0; v < mesh->vertex_count; ++v) {
            float p[3];
            mesh->GetVertexPosition(v, p);
            const Vector t = Vector(p[0], p[1], p[2]).TransformedBy(m);
            const Vector3d g(t.z, -t.x, t.y);
            // Slots 2 to 7 keep the highest and lowest x, y and z in that order. A vertex enters
            // at most one slot, the first it beats: one that raises the highest x is not tried for
            // y or z. Slot 8 takes the last vertex that beat none, and slot 9 stays zero. A model
            // point (1, 2, 3) arrives here as (3, -1, 2).
            if (g.x > slots[2].x) slots[2] = g;
            else if (g.x < slots[3].x) slots[3] = g;
            else if (g.y > slots[4].y) slots[4] = g;
            else if (g.y < slots[5].y) slots[5] = g;
            else if (g.z > slots[6].z) slots[6] = g;
            else if (g.z < slots[7].z) slots[7] = g;
            else slots[8] = g;
        }
    }
    // Set last and by the outer call alone. Later outer calls return at once, so a changed model
    // gets new anchors only after this flag is cleared.
    if (!matrix) group->flags = static_cast<std::int16_t>(group->flags | GROUP_ANCHORS_DONE);
}

void object_set_from_node_transform(ModelNode* node, WorldObject* object)
{
    if (!node || !object) return;
    Matrix a, b;
    node->GetWorldTM(a);
    node->GetOffsetTM(b);
    const double t[3] = {a.m[3][0], a.m[3][1], a.m[3][2]};
    double w[3];
    // The node's world translation is turned by the rotation rows of its offset matrix; the
    // offset's own translation plays no part.
    for (int j = 0; j < 3; ++j) w[j] = t[0] * b.m[0][j] + t[1] * b.m[1][j] + t[2] * b.m[2][j];
    // The second and third axes change places between the model's frame and the world's.
    constexpr int swap[3] = {0, 2, 1};
    Transform& r = object->orientation;
    // Transposes the matrix and swaps axes 1 and 2 in one step: rotation[0][1] comes from
    // a.m[2][0], and rotation[1][2] from a.m[1][2].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.rotation[i][j] = a.m[swap[j]][swap[i]];
    r.RotateZ(0x80000000u);
    // For w = (1, 2, 3) the position is (-3, 1, 2). The anchors' mapping would give (3, -1, 2);
    // the opposite signs in x and y amount to a half turn about z. The transform's translation is
    // then set to match, so the two copies of the position agree.
    object->position = Vector3d(-w[2], w[0], w[1]);
    r.translation = object->position;
}
