// The overlays of the 3D view: trail puffs, hit and muzzle-flash sprites, sprite rounds, tractor beams
// and the hand-over of firing beam weapons.
#include "hud/view_overlays.h"

#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "core/vector.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/moving_object.h"
#include "dynamics/timed_node.h"
#include "effects/palette.h"
#include "effects/special_fx_manager.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/scene_draw.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Turns a region's trail marks, timed effect nodes, rounds, tow links and firing beams into
// textured triangles in view space, or, for the beams, into calls to the special-effects manager.
// draw_trails sets the render states and runs the passes in a fixed order; each pass walks a list
// of the region and moves its points through to_view. Rounds and beams find their picture through
// shot_texture_name, which caches names by definition index. Hit sprites are gathered and sorted
// by picture before drawing, and the player's own muzzle flashes can be moved to the muzzle of the
// first-person view model.
std::uint8_t diagnostic_hide_beams = 0;
std::uint8_t diagnostic_hide_shield_anims = 0;
BeamObserver beam_observer = nullptr;

namespace {

// Definition flags of rounds: drawn as a sprite, stretched from the round to its end point.
constexpr std::uint32_t DEFINITION_SPRITE = 0x40000u;
constexpr std::uint32_t DEFINITION_STRETCHED = 0x400u;

// A mark's full life; its puff fades over it.
constexpr std::int32_t kTrailLifeMs = 5000;
// Texture coordinates stop short of the picture's far edge.
constexpr float kTexEdge = 0.998f;
// Hit sprites: 16 kinds, 16 frames of the animated kinds.
constexpr int kSpriteKinds = 16;
constexpr int kSpriteFrames = 16;
// A tower chain longer than this is taken for a loop.
constexpr int kTowChainLimit = 64;

const char* const sprite_base_names[kSpriteKinds] = {
    "",        "",        "",        "",        "muzzle1",  "muzzle2",  "muzzle3",  "muzzle4",
    "muzzle5", "muzzle6", "muzzle1b", "muzzle2b", "muzzle3b", "muzzle4b", "muzzle5b", "muzzle6b",
};

Vector3d to_view(const Transform& camera, const Vector3d& world)
{
    // The origin comes off before the rotation and the camera's translation goes on after it, so
    // that translation is an offset along the view axes, not a place in the world.
    return camera.RotateVector(world.Minus(render_origin)).Plus(camera.translation);
}

Bitmap* load_picture(const char* name)
{
    return bitmap_load(name, kBitmapKindTga, 8888, 1);
}

WorldTexVertex vertex(const Vector3d& p, std::uint32_t colour, float u, float v)
{
    return WorldTexVertex{float(p.x), float(p.y), float(p.z), colour, u, v};
}

// Two triangles over a quad a, b, c, d with the picture's corners in that order.
void add_quad(WorldSpriteBatcher& batcher, const Vector3d& a, const Vector3d& b, const Vector3d& c,
              const Vector3d& d, std::uint32_t colour)
{
    // u runs from a to b and v from a to d, so callers choose the picture's direction by the order
    // of their corners. The two triangles share the diagonal a to c.
    const WorldTexVertex va = vertex(a, colour, 0.0f, 0.0f), vb = vertex(b, colour, kTexEdge, 0.0f),
                         vc = vertex(c, colour, kTexEdge, kTexEdge), vd = vertex(d, colour, 0.0f, kTexEdge);
    batcher.AddTriangle(&va, &vb, &vc);
    batcher.AddTriangle(&va, &vc, &vd);
}

// A diamond round a centre with two half axes, facing wherever the axes lie.
void add_diamond(WorldSpriteBatcher& batcher, const Vector3d& c, const Vector3d& a, const Vector3d& b,
                 std::uint32_t colour)
{
    // The picture's corners sit on the ends of the axes, not its sides: half axes (1,0,0) and
    // (0,1,0) give a square standing on its tip with a side of about 1.41.
    add_quad(batcher, c.Plus(a), c.Plus(b), c.Minus(a), c.Minus(b), colour);
}

// The unit vector across a direction and the view axis.
Vector3d across_view(const Vector3d& direction)
{
    // The cross product with z leaves no z part, so a strip widened along the result keeps its
    // width in the plane of the screen. For the direction (1,0,0) the result is (0,-1,0).
    return direction.Cross(Vector3d(0.0, 0.0, 1.0)).Normalized();
}

const ObjectDefinition* shot_definition(const MovingObject* shot, int& index)
{
    // A head definition goes before the round's own index. Both paths set index, which the caller
    // needs for the texture cache.
    if (shot->head_definition) {
        index = object_definition_index_of(shot->head_definition);
        return shot->head_definition;
    }
    index = shot->definition_index;
    return object_definition_at(index);
}

// The last SINGLEFRAME tag of a model tree, own tags before the children's.
const ModelNodeTag* last_singleframe(const ModelNode* node, int depth)
{
    // The depth limit ends the recursion on a tree that is too deep; nodes beyond it count as
    // having no tag.
    if (!node || depth > ModelNode::max_depth) return nullptr;
    const ModelNodeTag* found = nullptr;
    for (const ModelNodeTag* tag = node->tags; tag; tag = tag->next)
        if (tag->kind == TAG_SINGLEFRAME) found = tag;
    // A later child's find replaces an earlier one and the node's own, so the last tag in tree
    // order wins.
    for (int i = 0; i < node->ChildCount(); ++i)
        if (const ModelNodeTag* t = last_singleframe(node->GetChild(i), depth + 1)) found = t;
    return found;
}

// One hit sprite sorted for drawing.
struct SortedSprite {
    // kind * 16 + frame, so equal buckets share one picture: kind 2, frame 7 gives 39, and 39 / 16
    // and 39 % 16 give the two back.
    int bucket;
    // The half axes in view space. For the long flashes a is half the length and b half the width;
    // for the others they reach to the diamond's corners.
    Vector3d centre, a, b;
};

// Where the first-person view shows the muzzle of the player's weapon, in the coordinates the sprites
// are given in. The view does not draw his body, whose hand the rounds and their flashes leave from: it
// draws the view model before his eye, and his own flashes stand at that model's muzzle instead.
struct ViewMuzzle {
    bool shown = false;
    Vector3d position;
    Vector3d direction; // unit
};

// Leaves shown false when there is no view model or device, no gun tag, no invertible matrix or no
// usable direction; the flashes then stay at the object's own node positions.
ViewMuzzle first_person_muzzle()
{
    ViewMuzzle muzzle;
    ModelNode* weapon = first_person_weapon();
    if (!weapon || !gfx_device) return muzzle;
    const ModelNodeTag* tag = weapon->tags;
    while (tag && tag->kind != TAG_GUN) tag = tag->next;
    if (!tag) return muzzle;
    // The view model's world matrix is in the eye's axes; the world-view matrix takes the sprites there.
    Matrix eye, world_view, from_eye;
    weapon->GetWorldTM(eye);
    gfx_device->GetWVM(world_view);
    if (!from_eye.Inverse(world_view)) return muzzle;
    // Both tag points go through the same transforms as positions, so the translation cancels when
    // the direction is taken as their difference.
    const Vector p = from_eye.TransformVector(eye.TransformVector(tag->vectors[0]));
    const Vector q = from_eye.TransformVector(eye.TransformVector(tag->vectors[1]));
    muzzle.position = Vector3d(p.x, p.y, p.z);
    muzzle.direction = Vector3d(q.x - p.x, q.y - p.y, q.z - p.z).Normalized();
    // A unit vector has length 1, so half of that is a wide margin for telling a usable direction
    // from a vanished one.
    muzzle.shown = muzzle.direction.Length() > 0.5;
    return muzzle;
}

// The part of v across the unit direction d, at v's own length (some vector across d when v runs along it).
Vector3d across_at_length(const Vector3d& v, const Vector3d& d)
{
    const double length = v.Length();
    // Takes away the share of v along d and stretches the rest back to v's length: v (3,4,0) and d
    // (1,0,0) leave (0,4,0), which becomes (0,5,0).
    Vector3d across = v.Minus(d.Times(float(v.Dot(d)))).Normalized();
    // The helper axis is y unless d lies within about 26 degrees of it, then x. It is thus never
    // parallel to d, and the cross product cannot vanish.
    if (across.Length() < 0.5) across = d.Cross(std::abs(d.y) < 0.9 ? Vector3d(0.0, 1.0, 0.0) : Vector3d(1.0, 0.0, 0.0)).Normalized();
    return across.Times(float(length));
}

} // namespace

// The returned pointer belongs to the cache entry. It stays good while other entries are added,
// but not once this index is given another model, so a caller that keeps the name must copy it.
const char* shot_texture_name(const ObjectDefinition* definition, int definition_index)
{
    if (!definition || definition_index < 0 ||
        static_cast<std::size_t>(definition_index) >= object_definitions.names.size())
        return nullptr;
    struct Entry {
        std::string model;
        std::string picture;
        bool found = false;
    };
    static std::map<int, Entry> cache;
    const std::string& model = object_definitions.names[std::size_t(definition_index)].model_file;
    auto it = cache.find(definition_index);
    // A definition table read again may give the index another model.
    if (it == cache.end() || it->second.model != model) {
        Entry entry;
        entry.model = model;
        const Group* group = group_find_by_model(model.c_str());
        // A model without a group or without the tag is stored too, with found false, so its tree
        // is not walked again on each draw.
        if (const ModelNodeTag* tag = group ? last_singleframe(group->model, 0) : nullptr) {
            entry.picture = tag->anim_name;
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF, which a plain char can hold.
            for (char& c : entry.picture) c = char(std::tolower(static_cast<unsigned char>(c)));
            entry.picture += ".tga";
            entry.found = true;
        }
        it = cache.insert_or_assign(definition_index, std::move(entry)).first;
    }
    return it->second.found ? it->second.picture.c_str() : nullptr;
}

void draw_smoke_trails(Region* region, const Transform& camera)
{
    Bitmap* picture = load_picture("trail.tga");
    if (!region || !picture) return;
    WorldSpriteBatcher batcher;
    batcher.SetBitmap(picture);
    for (RegionMark* mark = region->marks; mark; mark = static_cast<RegionMark*>(mark->next)) {
        const std::int32_t life = mark->remaining_ms;
        // Marks whose time has run out may still be in the list; they are passed over here, not
        // removed.
        if (life < 1) continue;
        // The mask keeps the index within 256 palette entries.
        const PaletteEntry& e = base_palette[std::size_t(mark->colour) & 0xFF];
        const auto level = [&](int six_bits) {
            // Palette levels have six bits, so times 4 brings 63 to 252; with 2500 ms left that
            // becomes 126. The result fits its byte only while life is no more than kTrailLifeMs.
            return std::uint32_t(muldiv_saturating(six_bits * 4, life, kTrailLifeMs)) & 0xFFu;
        };
        const std::uint32_t alpha = std::uint32_t(muldiv_saturating(255, life, kTrailLifeMs)) & 0xFFu;
        const std::uint32_t colour = alpha << 24 | level(e.r) << 16 | level(e.g) << 8 | level(e.b);
        // Corner 0 takes the picture's origin and corners 1 and 2 the ends of its two edges, so a
        // puff shows the half of the picture on one side of its diagonal.
        const WorldTexVertex second = vertex(to_view(camera, mark->corners[1]), colour, 0.0f, kTexEdge);
        const WorldTexVertex first = vertex(to_view(camera, mark->corners[0]), colour, 0.0f, 0.0f);
        const WorldTexVertex third = vertex(to_view(camera, mark->corners[2]), colour, kTexEdge, 0.0f);
        batcher.AddTriangle(&second, &first, &third);
    }
}

void draw_hit_sprites(Region* region, const Transform& camera)
{
    if (!region) return;
    // Static so that its storage is reused from frame to frame. It must start empty, and the
    // function must not be entered again while it runs.
    static std::vector<SortedSprite> sorted;
    sorted.clear();
    const ViewMuzzle view_muzzle = first_person_muzzle();
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        const Transform& r = o->orientation;
        // Only the player's object has its flashes moved, and only while the view model offers a
        // muzzle.
        const bool own_at_view = view_muzzle.shown && o == player_object;
        for (const TimedNode* n = o->timed_nodes; n; n = n->next) {
            // The kind indexes the pictures: anything else is not a sprite of ours.
            if (n->kind < 0 || n->kind >= kSpriteKinds) continue;
            const int kind = n->kind;
            const std::int32_t t = n->countdown_ms;
            int frame = 0;
            if (kind < 4) {
                // Sixteen frames over the last 1500 ms, counted from the time left: t = 1499 gives
                // frame 0, 750 gives 7 and 0 gives 15. At 1500 or more the frame is negative and
                // the sprite is not drawn. The product is taken in 64 bits so that a large t
                // cannot overflow.
                const std::int64_t f = 15 - std::int64_t(16) * t / 1500;
                if (f < 0 || f >= kSpriteFrames) continue;
                frame = int(f);
            }
            // Kinds 4 on are muzzle flashes.
            const bool at_view_muzzle = own_at_view && kind >= 4;
            SortedSprite s;
            s.bucket = kind * kSpriteFrames + frame;
            s.centre = at_view_muzzle ? view_muzzle.position : to_view(camera, o->position.Plus(r.RotateVector(n->position)));
            // These two kinds lie along the screen's own axes at a fixed size, so they face the
            // viewer however the object is turned.
            if (kind == 2 || kind == 3) {
                s.a = Vector3d(0.0, n->size, 0.0);
                s.b = Vector3d(n->size, 0.0, 0.0);
            } else if (kind >= 10) {
                // A long flash grows for 117.1875 ms and shrinks to nothing at 125 ms.
                float half = n->size * 0.5f;
                // t counts down from 125, so the first branch is the long decline and the second
                // the short rise. At t = 120 the factor is 80 / 125 = 0.64, at t = 117 it is about
                // 0.998, and from there it falls evenly to 0.
                if ((125 - t) * 16 >= 125) half *= float(t) / 117.1875f;
                else half *= float((125 - t) * 16) / 125.0f;
                const Vector3d along =
                    at_view_muzzle ? view_muzzle.direction : camera.RotateVector(r.RotateVector(n->vectors[0]));
                s.a = along.Times(half);
                s.b = across_view(along).Times(half);
                // Moves the centre forward by half the length, so the flash starts at the muzzle
                // and reaches out from it instead of straddling it.
                s.centre = s.centre.Plus(s.a);
            } else {
                // The scale is 1 with 125 ms left and 0.2 with 25 ms left, so a flash of kinds 4
                // to 9 shrinks evenly to nothing.
                const float scale = float(t) / 125.0f;
                s.a = camera.RotateVector(r.RotateVector(n->vectors[0])).Times(scale);
                s.b = camera.RotateVector(r.RotateVector(n->vectors[1])).Times(scale);
                // Across the view model's bore, at the flash's own size and roll.
                if (at_view_muzzle) {
                    // The length is taken before b is replaced. The new b is built from a and the
                    // bore, which makes the two axes square to each other and to the bore.
                    const double b_length = s.b.Length();
                    s.a = across_at_length(s.a, view_muzzle.direction);
                    s.b = view_muzzle.direction.Cross(s.a).Normalized().Times(float(b_length));
                }
            }
            sorted.push_back(s);
        }
    }
    if (sorted.empty()) return;
    // Brings sprites of one picture together so that each is loaded and set once per run; the
    // stable sort keeps list order within a picture.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SortedSprite& x, const SortedSprite& y) { return x.bucket < y.bucket; });
    // Without depth writes the sprites cannot cut pieces out of one another. The device must exist
    // by now; draw_trails returns early without one.
    gfx_device->PushState(kStateZWrite, 0);
    {
        // The inner scope ends the batcher's life before the depth-write state is popped.
        WorldSpriteBatcher batcher;
        // No bucket is negative, so the first sprite always loads its picture.
        int bound = -1;
        Bitmap* picture = nullptr;
        for (const SortedSprite& s : sorted) {
            const int kind = s.bucket / kSpriteFrames, frame = s.bucket % kSpriteFrames;
            if (s.bucket != bound) {
                bound = s.bucket;
                char name[32];
                if (kind < 4) std::snprintf(name, sizeof name, "%s%02d.tga", sprite_base_names[kind], frame);
                else std::snprintf(name, sizeof name, "%s.tga", sprite_base_names[kind]);
                picture = load_picture(name);
                if (picture) batcher.SetBitmap(picture);
            }
            // A picture that failed to load is not asked for again within its bucket; its sprites
            // are skipped.
            if (!picture) continue;
            if (kind >= 10) {
                // The picture's v runs from the muzzle end to the tip, and u across the flash.
                add_quad(batcher, s.centre.Minus(s.a).Minus(s.b), s.centre.Minus(s.a).Plus(s.b),
                         s.centre.Plus(s.a).Plus(s.b), s.centre.Plus(s.a).Minus(s.b), 0xFFFFFFFFu);
            } else {
                add_diamond(batcher, s.centre, s.a, s.b, 0xFFFFFFFFu);
            }
        }
    }
    gfx_device->PopState(kStateZWrite);
    sorted.clear();
}

void draw_shot_sprites(Region* region, const Transform& camera)
{
    if (!region) return;
    WorldSpriteBatcher batcher;
    for (MovingObject* shot = region->shots; shot; shot = static_cast<MovingObject*>(shot->next)) {
        int index = 0;
        // The index comes back with the definition because the texture cache is keyed by it.
        const ObjectDefinition* definition = shot_definition(shot, index);
        if (!definition || !(definition->flags & DEFINITION_SPRITE)) continue;
        const char* name = shot_texture_name(definition, index);
        Bitmap* picture = name ? load_picture(name) : nullptr;
        if (!picture) continue;
        batcher.SetBitmap(picture);
        const Vector3d p = to_view(camera, shot->position);
        if (definition->flags & DEFINITION_STRETCHED) {
            // Rounds are placed in the world: a stretched one reaches back to where its move began.
            const Vector3d q = to_view(camera, shot->sweep_start);
            // The side vector is one radius long, so the strip is two radii wide, the same as the
            // distance between opposite corners of an unstretched round.
            const Vector3d side = across_view(q.Minus(p)).Times(shot->radius);
            add_quad(batcher, p.Minus(side), p.Plus(side), q.Plus(side), q.Minus(side), 0xFFFFFFFFu);
        } else {
            add_diamond(batcher, p, Vector3d(shot->radius, 0.0, 0.0), Vector3d(0.0, shot->radius, 0.0), 0xFFFFFFFFu);
        }
    }
}

void draw_tractor_beams(Region* region, const Transform& camera)
{
    if (!region) return;
    Bitmap* picture = load_picture("flare_blue_contrail.tga");
    if (!picture) return;
    WorldSpriteBatcher batcher;
    batcher.SetBitmap(picture);
    for (DynamicObject* d = region->objects; d; d = next_dynamic(d)) {
        WorldObject* towed = d->towed;
        // The link must hold from both ends: a towed object that names another tower, or none,
        // gets no beam from this one.
        if (!towed || !towed->IsDynamic() || static_cast<DynamicObject*>(towed)->towed_by != d) continue;
        // The beam fades with the first object up the tow chain whose model runs a visibility effect.
        int alpha = 255;
        bool shown = true;
        const WorldObject* o = d;
        // The walk starts at the tower itself and goes up through whatever tows it. The first
        // non-zero mode ends it, even one that changes neither alpha nor shown.
        for (int step = 0; o && step < kTowChainLimit; ++step) {
            const int mode = visibility_effect_mode(o);
            if (mode != 0) {
                const float p = o->model->GetTimedEffectProgress();
                // Mode 2 fades out and mode 5 fades in: at progress 0.25 they give 191 and 63.
                // Modes 3 and 4 hide the beam altogether.
                if (mode == 2) alpha = int((1.0f - p) * 255.0f);
                else if (mode == 5) alpha = int(p * 255.0f);
                else if (mode == 3 || mode == 4) shown = false;
                break;
            }
            o = o->IsDynamic() ? static_cast<const DynamicObject*>(o)->towed_by : nullptr;
        }
        if (!shown) continue;
        // The multiplication below copies alpha into all four bytes, 191 (0xBF) becoming
        // 0xBFBFBFBF. A value outside 0 to 255 would spill into the neighbouring bytes.
        alpha = std::clamp(alpha, 0, 255);
        const std::uint32_t colour = std::uint32_t(alpha) * 0x01010101u;

        ModelNode* node = towed->group ? towed->group->model : nullptr;
        if (!node) continue;
        // Must run for this object before the points are read, as the array is held by the group
        // and not by the object.
        object_bounding_corners(towed, node, nullptr);
        const Vector3d* corners = towed->group->points;
        // The loop below reads points 2 to 9, so the array needs room for ten.
        if (!corners || towed->group->points_capacity < 10) continue;
        const Vector3d b = to_view(camera, d->position);
        // This is half a strip's width: a radius of 40 gives 1, so the strip is 2 wide.
        const float width = towed->radius * 0.025f;
        // One strip for each of eight corners, meeting at the tower's position. Every corner takes
        // one random number, whether its strip is drawn or not.
        for (int i = 2; i < 10; ++i) {
            // Half of the corners each frame, drawn at random.
            if (game_rand() & 1) continue;
            const Vector3d a = to_view(camera, towed->position.Plus(towed->orientation.RotateVector(corners[i])));
            const Vector3d delta = b.Minus(a);
            const Vector3d axis = std::abs(delta.y) >= std::abs(delta.x) ? Vector3d(0.0, 1.0, 0.0) : Vector3d(1.0, 0.0, 0.0);
            const Vector3d side = delta.Cross(axis).Normalized().Times(width);
            add_quad(batcher, a.Minus(side), a.Plus(side), b.Plus(side), b.Minus(side), colour);
        }
    }
}

void draw_weapon_beams(Region* region, const Transform& camera)
{
    if (!region) return;
    WorldSpriteBatcher batcher;
    // Holds a copy of the text, so the comparison does not rest on a pointer into the texture
    // cache.
    std::string previous;
    Matrix camera_matrix;
    matrix_from_orientation(camera_matrix, camera);
    for (DynamicObject* d = region->objects; d; d = next_dynamic(d)) {
        const ObjectDefinition* definition = d->definition;
        if (!definition) continue;
        // Turrets and guns share one loop: negative numbers are turrets, with -1 as turret 0 and
        // -3 as turret 2, and the others are gun points. Three turrets and two guns run from -3 to
        // 1.
        for (int i = -definition->turret_count; i < definition->gun_count; ++i) {
            int beam_definition = 0;
            Vector3d start, end;
            if (i < 0) {
                if (!d->turrets) continue;
                const Turret& t = d->turrets[-i - 1];
                if (t.beam_ms == 0) continue;
                beam_definition = t.round_definition;
                start = t.beam_start;
                end = t.beam_end;
            } else {
                // In the command craft's front view the player's own gun beams are left out; his
                // turrets' beams are not.
                if (!d->gun_points || (d == player_object && view_mode == VIEW_COMMAND_CRAFT)) continue;
                const GunPoint& g = d->gun_points[i];
                if (g.fire_ms == 0) continue;
                beam_definition = g.definition_index;
                start = g.start;
                end = g.end;
            }
            const char* name = shot_texture_name(object_definition_at(beam_definition), beam_definition);
            if (!name) continue;
            if (previous != name) {
                previous = name;
                if (Bitmap* picture = load_picture(name)) batcher.SetBitmap(picture);
            }
            const Vector3d a = to_view(camera, start), b = to_view(camera, end);
            const Vector va(float(a.x), float(a.y), float(a.z)), vb(float(b.x), float(b.y), float(b.z));
            // Comes after SetBitmap, so that the observer gets the picture chosen for this beam.
            // The batcher receives no triangles in this function. The observer is called even when
            // there is no effects manager.
            if (beam_observer) beam_observer(world_textured_batch.bitmap);
            if (SpecialFxManager* fx = SpecialFxManager::Instance()) fx->AddBeam(va, vb, vb, camera_matrix);
        }
    }
}

void draw_trails(Region* region, const Transform& camera)
{
    if (!gfx_device || !region) return;
    GfxDevice& device = *gfx_device;
    set_material(g2d_default_material());
    device.PushState(kStateLighting, 0);
    device.PushState(kStateCullMode, 1);
    device.PushState(kStateAlphaBlend, 1);
    device.PushState(kStateSrcBlend, 5);
    device.PushState(kStateDestBlend, 2);
    device.PushState(kStateZEnable, 1);
    // Depth is written only in a region with a planet surface; the hit sprites switch it off for
    // themselves in either case.
    device.PushState(kStateZWrite, region->planet_surface != 0 ? 1 : 0);
    device.PushMWM();
    // The vertices are already in view space, so a model matrix left from the objects would move
    // them a second time.
    device.LoadIdentityMWM();
    g2d_begin_flat();

    draw_smoke_trails(region, camera);
    if (!diagnostic_hide_beams) draw_weapon_beams(region, camera);
    if (!diagnostic_hide_shield_anims) draw_hit_sprites(region, camera);
    if (!diagnostic_hide_lasers) draw_shot_sprites(region, camera);
    draw_tractor_beams(region, camera);

    // The states come off in the reverse of the order they were pushed.
    device.PopMWM();
    device.PopState(kStateZWrite);
    device.PopState(kStateZEnable);
    device.PopState(kStateDestBlend);
    device.PopState(kStateSrcBlend);
    device.PopState(kStateAlphaBlend);
    device.PopState(kStateCullMode);
    device.PopState(kStateLighting);
}
