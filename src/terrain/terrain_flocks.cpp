// Flocks: animals, birds and fish of the climate's flock set wander around the viewer, each kind's first
// member leading and the others following it; ground flocks turn away from trees and from each other.
// Each member is drawn as its kind's animated model.
#include "terrain/terrain_engine.h"

#include "core/game_random.h"
#include "gfx/gfx_device.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Side of a terrain cell. A member's x and z count from the corner of the viewer's cell, so its
// world place is viewer_zone_cell times 800 plus x or z.
constexpr float cell_units = 800.0f;

// Brings a heading back into one turn: 370 becomes 10, -5 becomes 355. The loops take one pass per
// full turn, so this suits small overshoots.
float wrap_degrees(float h)
{
    while (h >= 360.0f) h -= 360.0f;
    while (h < 0.0f) h += 360.0f;
    return h;
}

float radians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

void load_model(FlockKind& kind)
{
    // Returning early makes this cheap to call before each use. While the pointer stays null, each
    // later call tries the file again.
    if (kind.model) return;
    const std::string file = std::string(kind.model_name) + ".3d";
    kind.model = ModelNode::CreateFromFile(file.c_str(), nullptr, false);
}

bool ground_kind(const FlockKind* kind)
{
    return kind && kind->type == 0;
}

} // namespace

// Takes the position after the step, not before it. The first tree in list order within radius + 2
// decides, not the nearest: radius 2 means closer than 4 units. The sign is rewritten for each
// tree looked at, so it only means something when the result is true.
bool TreeObstacleHit(const std::vector<TreeObstacle>& trees, double x, double z, double step_x, double step_z,
                     double radius, int& sign)
{
    for (const TreeObstacle& t : trees) {
        const double dz = t.z - z, dx = t.x - x;
        sign = dz >= step_z && dx <= step_x ? 1 : -1;
        if (std::sqrt(dx * dx + dz * dz) < radius + 2.0) return true;
    }
    return false;
}

bool FlockObstacleHit(const std::vector<FlockObstacle>& obstacles, double x, double z, double, double, double radius,
                      float heading, int& sign)
{
    for (const FlockObstacle& o : obstacles) {
        const double dx = o.x - x, dz = o.z - z;
        // Other members get a wider berth than trees: radius 2 gives 6 units here. Without a hit
        // the sign is left as the caller set it.
        if (std::sqrt(dx * dx + dz * dz) >= radius + 4.0) continue;
        if (heading < 90.0f && o.heading > 270.0f)
            sign = -1;
        else if ((heading > 270.0f && o.heading < 90.0f) || heading > o.heading)
            sign = 1;
        else
            sign = -1;
        return true;
    }
    return false;
}

void TerrainEngine::InitFlocks()
{
    for (const std::unique_ptr<FlockKind>& kind : flock_kinds.storage) {
        // Models come with the kinds' store, which deletes them.
        delete kind->model;
        // Clearing the pointer lets load_model create the model anew at the next draw, and keeps
        // the deleted one from being used.
        kind->model = nullptr;
    }
    FlockState& f = flocks;
    f.members.assign(flock_member_count, FlockMember{});
    for (FlockMember& m : f.members) {
        m.kind = flock_kinds.first;
        m.x = static_cast<float>(game_rand() % 3200000) / 1000.0f;
        m.z = static_cast<float>(game_rand() % 3200000) / 1000.0f;
        m.heading = static_cast<float>(game_rand() % 360);
        m.y = 0.0f;
        m.needs_placement = 1;
        m.spread_done = 0;
    }
    f.obstacles.clear();
    // A frame adds at most one obstacle per member, so this capacity lasts and the list does not
    // reallocate while drawing.
    f.obstacles.reserve(flock_member_count);
    f.clock_started = false;
    f.kinds_shown = f.drawn = 0;
    f.last_cell_x = f.last_cell_z = 0;
}

// Sets height, speed and heading afresh. DrawFlocks calls it when a member has wrapped round the
// viewer's square or the viewer has jumped, and x and z must be final by then because the height
// is read from them.
void TerrainEngine::PlaceFlockMember(FlockMember& m, const FlockKind& kind)
{
    const float g = HeightAt(static_cast<float>(viewer_zone_cell_x) * cell_units + m.x,
                             static_cast<float>(viewer_zone_cell_z) * cell_units + m.z);
    switch (kind.type) {
    case 0:
        m.y = g;
        break;
    case 1:
        m.y = g + static_cast<float>(kind.altitude) + static_cast<float>(game_rand() % 15);
        if (m.y < 5.0f) m.y = g + 5.0f;
        break;
    case 2:
        // Starts from 20 below to 19 above the viewer's height, then is held to at most 5 and kept
        // from lying under the ground.
        m.y = (viewer_y - 20.0f) + static_cast<float>(game_rand() % 40);
        if (m.y > 5.0f) m.y = 5.0f;
        if (m.y < g) m.y = g + 5.0f;
        break;
    default:
        m.y = g + 0.5f + static_cast<float>(game_rand() % 200) / 100.0f;
        break;
    }
    m.needs_placement = 0;
    m.visible = 1;
    // At least 1, since a remainder by 0 is undefined when both speeds are equal. With speeds 20
    // and 50, n is 30 and the result runs from 0.020 to 0.049 units a step.
    const int n = std::max(1, static_cast<int>(std::trunc(kind.max_speed - kind.min_speed)));
    m.speed = (kind.min_speed + static_cast<float>(game_rand() % n)) / 1000.0f;
    // Only a heading of exactly 0 is drawn again, so a member that merely wrapped keeps its
    // course.
    if (m.heading == 0.0f) m.heading = static_cast<float>(game_rand() % 360);
    m.turn_factor = kind.turn_factor;
    m.turn_rate = 0.0f;
    m.avoid_turn = 0.0f;
}

namespace {

// A random walk: separate draws nudge the rate up or down by 1, each about once in `chance` calls,
// and a rarer one pulls it back towards 0. The clamp bounds how sharply a member can ever turn.
void turn_rate_step(FlockMember& m, int chance, float limit)
{
    if (game_rand() % chance == 1) m.turn_rate += 1.0f;
    if (game_rand() % chance == 2) m.turn_rate -= 1.0f;
    if (game_rand() % 200 == 3) {
        if (m.turn_rate > 0.0f)
            m.turn_rate -= 1.0f;
        else if (m.turn_rate < 0.0f)
            m.turn_rate += 1.0f;
    }
    m.turn_rate = std::clamp(m.turn_rate, -limit, limit);
}

} // namespace

// The step of a moved member: free for other kinds, around trees and other members for ground kinds.
static void flock_step(TerrainEngine& e, FlockMember& m)
{
    // Heading 0 runs along +x and 90 along +z. The speed is not scaled by time, so this is the
    // distance for one call.
    float sx = std::cos(radians(m.heading)) * m.speed;
    float sz = std::sin(radians(m.heading)) * m.speed;
    if (!ground_kind(m.kind)) {
        m.x += sx;
        m.z += sz;
        return;
    }
    int sign = 1;
    // Trees come first: a tree hit leaves the other members untested. A hit does not stop the
    // member, it only steers it, and only a hit on another member halves the step.
    if (TreeObstacleHit(e.trees.near, m.x + sx, m.z + sz, sx, sz, 2.0, sign)) {
        m.avoid_turn = static_cast<float>(sign) * 50.0f;
    } else if (FlockObstacleHit(e.flocks.obstacles, m.x + sx, m.z + sz, sx, sz, 2.0, m.heading, sign)) {
        m.avoid_turn = static_cast<float>(sign) * 50.0f;
        sx *= 0.5f;
        sz *= 0.5f;
    }
    m.x += sx;
    m.z += sz;
    // The turn fades by 10 a call, starting with the call that set it. One hit leaves 40, then 30,
    // 20, 10 and 0; at 0.01 degrees each that bends the path by 0.4 + 0.3 + 0.2 + 0.1 = 1 degree.
    if (m.avoid_turn > 0.0f)
        m.avoid_turn -= 10.0f;
    else if (m.avoid_turn < 0.0f)
        m.avoid_turn += 10.0f;
}

void TerrainEngine::MoveFlockLeader(FlockMember& m)
{
    turn_rate_step(m, 90, 9.0f);
    m.heading = wrap_degrees(m.heading + m.avoid_turn * 0.01f + m.turn_rate * 0.001f * m.turn_factor);
    flock_step(*this, m);
}

void TerrainEngine::MoveFlockFollower(FlockMember& m, const FlockMember& leader)
{
    // The wide limit of 900 is scaled by 0.01 below, so the rate is worth at most 9 degrees.
    turn_rate_step(m, 100, 900.0f);
    // Ground kinds add the turn to their own heading, so it builds up from call to call. The
    // others take the leader's heading plus an offset of up to 9 degrees, which keeps them from
    // drifting off its course.
    if (ground_kind(m.kind))
        m.heading = wrap_degrees(m.heading + m.turn_rate * 0.01f + m.avoid_turn * 0.01f);
    else
        m.heading = wrap_degrees(leader.heading + m.turn_rate * 0.01f);
    flock_step(*this, m);
}

// A sequence of -1 picks 2 for a moving member and 1 for a still one. The model belongs to the
// kind, so the change shows on all members that share it.
void TerrainEngine::SetFlockAnimation(FlockMember& m, FlockKind& kind, int sequence)
{
    load_model(kind);
    if (sequence == -1) sequence = m.speed > 0.0f ? 2 : 1;
    if (kind.model) kind.model->PlaySequence(sequence, 1);
}

void TerrainEngine::DrawFlocks()
{
    FlockState& f = flocks;
    f.kinds_shown = f.drawn = 0;
    if (!flocks_enabled || f.members.empty()) return;

    // True when any of the nine cells around the viewer has a texture above 31. It hides ground
    // kinds and lifts type 1 kinds further down. The mask with 255 wraps the cell index, so -1
    // becomes 255.
    bool near_site = false;
    if (!terrain_cells.empty())
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                if (CellAt((viewer_zone_cell_x + di) & 255, (viewer_zone_cell_z + dj) & 255).texture > 31)
                    near_site = true;

    const std::uint32_t now = platform_clock_ms();
    // Seconds since the last draw. The first draw has no earlier time to subtract and uses a token
    // millisecond.
    const float dt = f.clock_started ? static_cast<float>(now - f.last_ms) * 0.001f : 0.001f;
    f.last_ms = now;
    f.clock_started = true;
    for (const std::unique_ptr<FlockKind>& kind : flock_kinds.storage) {
        if (!kind->model) {
            load_model(*kind);
            if (kind->model) kind->model->PlaySequence(1, 1);
        }
        // Advanced once per kind, not per member, because the members share the model and would
        // otherwise speed it up.
        if (kind->model) kind->model->UpdateMatrices(dt);
    }

    GfxDevice* d = gfx_device;
    if (d) {
        SetCommonStates(11);
        d->SetState(kStateAlphaBlend, 1);
        d->SetState(kStateSrcBlend, kBlendSrcAlpha);
        d->SetState(kStateDestBlend, kBlendInvDestAlpha);
        d->SetState(kStateZWrite, 1);
        d->SetTextureFactor(sky_colour);
    }
    // The shift below corrects by one cell only. After a longer move the old places mean nothing,
    // so every member reached is placed again.
    const bool jump = std::abs(viewer_cell_x - f.last_cell_x) > 1 || std::abs(viewer_cell_z - f.last_cell_z) > 1;
    const FlockSet* set = climate_flock_set;
    // Leaves before the states are pushed; from there on the code must run through to the matching
    // pops.
    if (!set) return;

    if (d) {
        d->PushState(kStateLighting, 1);
        d->PushState(kStateSpecular, 1);
        d->PushState(kStateAmbient, static_cast<int>(0x3F3F3F3Fu));
        if (trees.light >= 0) d->EnableLight(trees.light, true);
    }
    f.obstacles.clear();
    std::size_t m = 0;
    const float ground_here = HeightAt(viewer_local_x, viewer_local_z);
    const int kinds = std::min<int>(set->flock_kind_count, flock_set_kind_limit);
    for (int k = 0; k < kinds && m < f.members.size(); ++k) {
        FlockKind* kind = set->flock_kinds[k];
        if (!kind) continue;
        if (kind->type == 2 ? viewer_y > 0.0f : viewer_y <= 0.0f) continue;
        ++f.kinds_shown;
        // A kind without a range still keeps its members in a square of 2 around the viewer.
        const float range = static_cast<float>(std::max(kind->range, 1));
        const bool ground = kind->type == 0;
        float ox = 0.0f, oz = 0.0f;
        std::size_t leader = m;
        for (int member = 0; member < kind->members && m < f.members.size(); ++member) {
            FlockMember& fm = f.members[m];
            if (member == 0) {
                leader = m;
                // One sign serves both axes, so a ground group is moved 100 to 199 units along x
                // and z in the same direction, away from the viewer's square centre or its
                // opposite side.
                const float s = game_rand() % 2 == 1 ? -1.0f : 1.0f;
                if ((!fm.spread_done || jump) && ground) {
                    ox = static_cast<float>(game_rand() % 100 + 100) * s;
                    oz = static_cast<float>(game_rand() % 100 + 100) * s;
                }
            }
            // When the viewer enters another cell the origin moves by 800, and this cancels it:
            // going from cell 11 to 10, x = 5 becomes 805, the same world place.
            if (viewer_cell_x < f.last_cell_x)
                fm.x += cell_units;
            else if (viewer_cell_x > f.last_cell_x)
                fm.x -= cell_units;
            if (viewer_cell_z < f.last_cell_z)
                fm.z += cell_units;
            else if (viewer_cell_z > f.last_cell_z)
                fm.z -= cell_units;
            // Folds a coordinate into the square around the viewer. With centre 400 and range 300,
            // 720 exceeds 700 and becomes 120, on the far side, where the ground differs and the
            // member needs placing.
            const auto wrap = [&](float& v, float centre) {
                while (v > centre + range) {
                    v -= 2.0f * range;
                    fm.needs_placement = 1;
                }
                while (v < centre - range) {
                    v += 2.0f * range;
                    fm.needs_placement = 1;
                }
            };
            wrap(fm.x, viewer_cell_offset_x);
            wrap(fm.z, viewer_cell_offset_z);
            if (fm.needs_placement || jump) PlaceFlockMember(fm, *kind);
            switch (kind->type) {
            case 0:
                fm.y = HeightAt(static_cast<float>(viewer_zone_cell_x) * cell_units + fm.x,
                                static_cast<float>(viewer_zone_cell_z) * cell_units + fm.z);
                fm.visible = near_site ? 0 : 1;
                if (fm.y < 0.0f) fm.visible = 0;
                break;
            case 1:
                if (fm.y < 5.0f) fm.y = static_cast<float>(game_rand() % 40 + 5);
                if (near_site && ground_here + 500.0f > fm.y)
                    fm.y = ground_here + 500.0f + static_cast<float>(game_rand() % 40);
                break;
            case 2:
                if (fm.y > -5.0f) fm.y = -static_cast<float>(game_rand() % 40) - 5.0f;
                break;
            default:
                break;
            }
            if ((!fm.spread_done || jump) && ground) {
                fm.x += ox;
                fm.z += oz;
                fm.spread_done = 1;
            }
            if (!fm.visible) continue;
            if (member == 0)
                MoveFlockLeader(fm);
            else
                MoveFlockFollower(fm, f.members[leader]);
            // Added after the move, so a member never meets itself in the list and steers only
            // around those handled earlier in the frame.
            if (ground)
                f.obstacles.push_back(FlockObstacle{fm.x, fm.y, fm.z, fm.heading, kind, static_cast<std::int32_t>(m)});
            if (d) {
                Matrix turn;
                turn.RotateLocalY(fm.heading + 90.0f);
                d->SetMWM(turn);
                d->PushWVM();
                Matrix view;
                d->GetWVM(view);
                // The drawn space has z reversed against the terrain's, hence the minus.
                view.SetTranslation(view.TransformVector(Vector(fm.x, fm.y, -fm.z)));
                d->SetWVM(view);
                load_model(*kind);
                if (kind->model) kind->model->Draw(true, true, 2.0f, 1);
                d->PopWVM();
            }
            ++m;
            ++f.drawn;
        }
    }
    if (d) {
        if (trees.light >= 0) d->EnableLight(trees.light, false);
    }
    // Updated only after the members were shifted, since both the shift and the jump test compare
    // against the previous draw's cell.
    f.last_cell_x = viewer_cell_x;
    f.last_cell_z = viewer_cell_z;
    if (d) {
        // Popped in the reverse order of the pushes.
        d->PopState(kStateAmbient);
        d->PopState(kStateSpecular);
        d->PopState(kStateLighting);
        d->LoadIdentityMWM();
    }
}
