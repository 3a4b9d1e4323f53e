#include "dynamics/collisions.h"

#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/damage.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/hit_effects.h"
#include "dynamics/model_geometry.h"
#include "dynamics/motion_helpers.h"
#include "effects/scenery.h"
#include "flight/person_ai.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

std::int32_t collision_pairs_tested = 0;
std::int32_t collision_pairs_close = 0;
bool near_miss = false;
bool collision_grid_enabled = true;
bool collision_table_mending = true;
bool collision_pair_reject = true;
void (*collision_pair_observer)(DynamicObject* a, DynamicObject* b) = nullptr;

void collision_counters_clear()
{
    collision_pairs_tested = 0;
    collision_pairs_close = 0;
}

namespace {

constexpr std::uint32_t DEFINITION_PLANET_LOOK_AHEAD = 0x20u;
constexpr std::uint32_t DEFINITION_NEVER_COLLIDES = 0x800u;
constexpr std::uint32_t DEFINITION_WEAPON = 0x4000u;
constexpr std::uint32_t DEFINITION_PLATFORM = 0x10000u;
constexpr std::uint32_t DEFINITION_NO_HIT_EFFECT = 0x400000u;

constexpr unsigned NO_BEAM_OR_STRIKE_DAMAGE = 0x3000000u;
constexpr unsigned NO_DAMAGE_BY_PERSONS = 0x4000000u;

constexpr int KIND_BALLISTIC_PROOF = 4; // ballistic shots pass objects of this kind
constexpr int KIND_MINE = 10;

// Counts the passes, so that an object relinked further down the list during a pass (a landing) is not
// taken a second time.
std::uint32_t pass_count = 0;

const ObjectDefinition* definition_of(const MovingObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d ? d->definition : o->head_definition;
}

bool has_flag(const MovingObject* o, std::uint32_t flag)
{
    const ObjectDefinition* d = definition_of(o);
    return d && (d->flags & flag) != 0;
}

bool is_weapon(const MovingObject* o)
{
    return has_flag(o, DEFINITION_WEAPON);
}

int kind_code(const MovingObject* o)
{
    const ObjectDefinition* d = definition_of(o);
    return d ? d->kind : -1;
}

bool is_grenade(const MovingObject* o)
{
    const ObjectDefinition* d = definition_of(o);
    return d && d->IsGrenade();
}

bool is_walking(const DynamicObject* o)
{
    return o->action == ACTION_WALK_AHEAD || o->action == ACTION_WALK_REV_BACK || o->action == ACTION_WALK_REV_LEFT ||
           o->action == ACTION_WALK_REV_RIGHT;
}

bool pauses_or_turns(const DynamicObject* o)
{
    return o->action == ACTION_WALK_PAUSE || o->action == ACTION_WALK_TURN_LEFT || o->action == ACTION_WALK_TURN_RIGHT;
}

// Pass 1: who takes part.
bool takes_part(const DynamicObject* o)
{
    if (o->life_state == LIFE_WRECK) return false;
    if (o->action == ACTION_BEAM_UP || o->action == ACTION_BEAM_DOWN) return false;
    if (o->anomaly_link && !o->towed_by) return false;
    if (has_flag(o, DEFINITION_NEVER_COLLIDES)) return false;
    if (o->mission == MISSION_OTS_TARGET_LOCK) return false;
    return o->life_state == LIFE_ACTIVE || !is_weapon(o);
}

// The box of a motion from `a` to `b`, widened.
struct Box {
    double lo[3];
    double hi[3];
};

Box motion_box(const Vector3d& a, const Vector3d& b, double widen)
{
    const double pa[3] = {a.x, a.y, a.z};
    const double pb[3] = {b.x, b.y, b.z};
    Box box;
    for (int i = 0; i < 3; ++i) {
        box.lo[i] = std::min(pa[i], pb[i]) - widen;
        box.hi[i] = std::max(pa[i], pb[i]) + widen;
    }
    return box;
}

bool boxes_overlap(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.hi[i] < b.lo[i] || b.hi[i] < a.lo[i]) return false;
    return true;
}

// The frame's motions of the region's objects in list order, kept in one array so that the pair and shot
// searches run over hot data instead of the objects themselves. A table stands for the list only while
// nothing moved: every response that may move, add or relink an object marks it stale, and the next
// search builds it again from the list. Its storage is kept from frame to frame.
// Everything of an object a row of the motion table is made from (the definitions themselves stay as they
// are while the pass runs), besides the target the row keeps itself: a row whose object still shows the
// same, bit for bit, is still right.
struct MotionSource {
    Vector3d from; // sweep_start
    Vector3d to;   // previous_position
    const ObjectDefinition* definition;
    const ObjectDefinition* own_definition; // definition: whether the object is a weapon
    float radius;
    std::uint32_t moving_flags; // the OBJECT_DYNAMIC and OBJECT_SHOT bits
    std::uint8_t state_flags;   // COLLISION_TAKES_PART
};

MotionSource source_of(const DynamicObject* o)
{
    MotionSource source;
    source.from = o->sweep_start;
    source.to = o->previous_position;
    source.definition = o->head_definition;
    source.own_definition = o->definition;
    source.radius = o->radius;
    source.moving_flags = o->flags & (OBJECT_DYNAMIC | OBJECT_SHOT);
    source.state_flags = o->state_flags & COLLISION_TAKES_PART;
    return source;
}

// What the searches' box tests read of a row comes first, in one cache line of its own.
struct alignas(64) Motion {
    double lo[3]; // the bounds of the motion from sweep_start to previous_position
    double hi[3];
    double shot_widen; // what the shot search widens the object's box by
    double reach;      // at least half the widest pair distance collision_test_pair can use, and rounding
    DynamicObject* object;
    // What the pair reject reads besides: the object's target, twice its extent (its radius, a mine's
    // grown by 50), the room for rounding, and whether it is a weapon other than a grenade.
    const WorldObject* target;
    double extent2;
    double rounding;
    bool takes_part;
    bool armed;
    MotionSource source; // what the row was made from
};

struct MotionTable {
    Region* region = nullptr;
    bool current = false;
    // Something ran that may have moved, added or relinked objects: before the next search the table is
    // checked against the list and mended where it differs.
    bool unchecked = false;
    std::vector<Motion> rows;
    // How many rows before each row take part (one entry more than rows).
    std::vector<std::uint32_t> taking_part_before;
};

MotionTable motions;

// A hash grid over the motion table, made on demand after each rebuild of the table, so that a search
// visits only the rows near what it looks for instead of every row. Each row is entered in every cell its
// box widened by its reach touches; a cell's rows are kept in table order. It is only ever a superset:
// the searches apply their exact tests to what it gives, and rows it cannot place (a bound that is not a
// number, or a box spanning many cells) are handed to every search. Hash collisions only add rows.
struct CellRange {
    std::int64_t lo[3];
    std::int64_t hi[3];
};

struct MotionGrid {
    bool current = false;
    double cell = 1.0;
    double per_cell = 1.0; // 1 / cell
    std::vector<std::uint32_t> bucket_start; // bucket b's rows are entries[bucket_start[b] .. bucket_start[b + 1])
    std::vector<std::uint32_t> entries;
    std::vector<std::uint32_t> everywhere; // rows handed to every search, in table order
    std::vector<CellRange> ranges;         // per row; unused for the rows of `everywhere`
    std::vector<std::uint8_t> placed;      // per row: in the cells (1) or everywhere (0)
    std::vector<std::uint32_t> seen;       // per row: the last search that took it
    std::uint32_t search = 0;
    std::vector<std::uint32_t> found; // the rows of the last search, ascending
    std::vector<double> reaches;      // scratch of the build
};

MotionGrid grid;

constexpr std::int64_t GRID_MAX_SPAN = 8; // cells per axis beyond which a box is handed to every search
constexpr double GRID_MAX_INDEX = 1.0e12;  // cell indices stay far inside 64-bit integers

// The cells of a box widened by `widen` (per_cell: the cells per unit of length), with room for the
// rounding of the exact tests; false when the box cannot be placed. A bound's cell is its product with
// per_cell rounded down: whatever that rounding, a larger bound never lands in a lower cell, so two boxes
// that meet share a cell.
bool cell_range(const double lo[3], const double hi[3], double widen, double per_cell, CellRange& out)
{
    widen = std::max(widen, 0.0); // a negative widening only shrinks what is looked for; NaN stays NaN
    for (int i = 0; i < 3; ++i) {
        const double room = widen + 1e-3 + 1e-7 * (std::fabs(lo[i]) + std::fabs(hi[i]) + widen);
        const double a = std::floor((lo[i] - room) * per_cell);
        const double b = std::floor((hi[i] + room) * per_cell);
        // Also false for a NaN or infinite bound: no comparison with one holds.
        if (!(a >= -GRID_MAX_INDEX && b <= GRID_MAX_INDEX && b - a < static_cast<double>(GRID_MAX_SPAN))) return false;
        out.lo[i] = static_cast<std::int64_t>(a);
        out.hi[i] = static_cast<std::int64_t>(b);
    }
    return true;
}

std::uint32_t cell_bucket(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t mask)
{
    const std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                            static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                            static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull;
    return static_cast<std::uint32_t>((h ^ (h >> 29)) & mask);
}

template <typename Visit>
void for_each_cell(const CellRange& r, Visit&& visit)
{
    for (std::int64_t x = r.lo[0]; x <= r.hi[0]; ++x)
        for (std::int64_t y = r.lo[1]; y <= r.hi[1]; ++y)
            for (std::int64_t z = r.lo[2]; z <= r.hi[2]; ++z) visit(x, y, z);
}

void build_grid(const std::vector<Motion>& rows)
{
    const std::size_t n = rows.size();
    grid.ranges.resize(n);
    grid.placed.assign(n, 0);
    grid.everywhere.clear();
    if (grid.seen.size() < n) grid.seen.resize(n, grid.search);
    // The cell edge: four times the middle reach, so that a typical widened box touches one or two cells
    // per axis.
    grid.reaches.clear();
    for (const Motion& m : rows)
        if (std::isfinite(m.reach)) grid.reaches.push_back(m.reach);
    double cell = 64.0;
    if (!grid.reaches.empty()) {
        auto middle = grid.reaches.begin() + static_cast<std::ptrdiff_t>(grid.reaches.size() / 2);
        std::nth_element(grid.reaches.begin(), middle, grid.reaches.end());
        cell = std::max(cell, 4.0 * *middle);
    }
    grid.cell = cell;
    grid.per_cell = 1.0 / cell;

    std::size_t cells = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Motion& m = rows[k];
        CellRange& r = grid.ranges[k];
        if (!cell_range(m.lo, m.hi, std::max(m.reach, m.shot_widen), grid.per_cell, r)) {
            grid.everywhere.push_back(static_cast<std::uint32_t>(k));
            continue;
        }
        grid.placed[k] = 1;
        cells += static_cast<std::size_t>((r.hi[0] - r.lo[0] + 1) * (r.hi[1] - r.lo[1] + 1) * (r.hi[2] - r.lo[2] + 1));
    }
    std::uint32_t buckets = 64;
    while (buckets < 2 * cells) buckets *= 2;
    const std::uint32_t mask = buckets - 1;
    grid.bucket_start.assign(buckets + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (grid.placed[k])
            for_each_cell(grid.ranges[k], [&](std::int64_t x, std::int64_t y, std::int64_t z) {
                ++grid.bucket_start[cell_bucket(x, y, z, mask) + 1];
            });
    for (std::uint32_t b = 0; b < buckets; ++b) grid.bucket_start[b + 1] += grid.bucket_start[b];
    grid.entries.resize(cells);
    // Filled in table order, so each bucket lists its rows ascending; bucket_start ends as each bucket's end.
    for (std::size_t k = 0; k < n; ++k)
        if (grid.placed[k])
            for_each_cell(grid.ranges[k], [&](std::int64_t x, std::int64_t y, std::int64_t z) {
                grid.entries[grid.bucket_start[cell_bucket(x, y, z, mask)]++] = static_cast<std::uint32_t>(k);
            });
    for (std::uint32_t b = buckets; b > 0; --b) grid.bucket_start[b] = grid.bucket_start[b - 1];
    grid.bucket_start[0] = 0;
    grid.current = true;
}

// The rows near the box lo..hi widened by `widen` that `keep` keeps, ascending, in grid.found: of the rows
// kept, a superset of those whose own box widened by the larger of its reach and its shot widening
// overlaps it. `keep` is asked once per row met. False when the box cannot be placed: then every row is a
// candidate.
template <typename Keep>
bool rows_near(const std::vector<Motion>& rows, const double lo[3], const double hi[3], double widen, Keep&& keep)
{
    CellRange r;
    if (!cell_range(lo, hi, widen, grid.per_cell, r)) return false;
    if (++grid.search == 0) {
        std::fill(grid.seen.begin(), grid.seen.end(), 0u);
        grid.search = 1;
    }
    std::vector<std::uint32_t>& found = grid.found;
    found.clear();
    // The grid's arrays keep their places while a search runs.
    const std::uint32_t search = grid.search;
    std::uint32_t* const seen = grid.seen.data();
    const std::uint32_t* const entries = grid.entries.data();
    const std::uint32_t* const bucket_start = grid.bucket_start.data();
    const Motion* const row = rows.data();
    const std::uint32_t mask = static_cast<std::uint32_t>(grid.bucket_start.size() - 2);
    auto take = [&](std::uint32_t k) {
        if (seen[k] == search) return;
        seen[k] = search;
        if (keep(row[k])) found.push_back(k);
    };
    for_each_cell(r, [&](std::int64_t x, std::int64_t y, std::int64_t z) {
        const std::uint32_t b = cell_bucket(x, y, z, mask);
        const std::uint32_t end = bucket_start[b + 1];
        for (std::uint32_t e = bucket_start[b]; e < end; ++e) take(entries[e]);
    });
    for (std::uint32_t k : grid.everywhere) take(k);
    if (found.size() > 1) std::sort(found.begin(), found.end());
    return true;
}

Motion motion_of(DynamicObject* o)
{
    Motion m;
    m.object = o;
    const double pa[3] = {o->sweep_start.x, o->sweep_start.y, o->sweep_start.z};
    const double pb[3] = {o->previous_position.x, o->previous_position.y, o->previous_position.z};
    double magnitude = 0.0;
    for (int i = 0; i < 3; ++i) {
        m.lo[i] = std::min(pa[i], pb[i]);
        m.hi[i] = std::max(pa[i], pb[i]);
        magnitude = std::max({magnitude, std::fabs(pa[i]), std::fabs(pb[i])});
    }
    m.shot_widen = 1.1 * o->radius;
    // The pair distance is twice the sum of the radii (a mine's grown by 50), at most four times more; the
    // test compares in single precision, hence the room for its rounding.
    const double extent = static_cast<double>(o->radius) + (object_is_mine_kind(o) ? 50.0 : 0.0);
    m.target = o->target;
    m.extent2 = 2.0 * extent;
    m.rounding = 1.0 + 1e-6 * magnitude;
    m.reach = 4.0 * m.extent2 + m.rounding;
    m.armed = is_weapon(o) && !is_grenade(o);
    m.takes_part = (o->state_flags & COLLISION_TAKES_PART) != 0;
    m.source = source_of(o);
    return m;
}

bool same_motion(const Motion& a, const Motion& b)
{
    // Bit for bit, so that a bound that is not a number matches itself.
    return a.object == b.object && a.takes_part == b.takes_part && a.target == b.target && a.armed == b.armed &&
           std::memcmp(&a.extent2, &b.extent2, sizeof a.extent2) == 0 &&
           std::memcmp(&a.rounding, &b.rounding, sizeof a.rounding) == 0 && std::memcmp(a.lo, b.lo, sizeof a.lo) == 0 &&
           std::memcmp(a.hi, b.hi, sizeof a.hi) == 0 &&
           std::memcmp(&a.shot_widen, &b.shot_widen, sizeof a.shot_widen) == 0;
}

// Whether the row still stands for its object as it is: made from the same values it would be made from
// now (motion_of gives the same row for the same values). The places compare bit for bit, so that one
// that is not a number matches itself.
// Every field is compared, without early exits: nearly every row checked is still right.
bool row_still_right(const Motion& row, const DynamicObject* o)
{
    const MotionSource& was = row.source;
    const auto differ = [](double a, double b) {
        std::uint64_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x ^ y;
    };
    std::uint64_t d = differ(o->sweep_start.x, was.from.x) | differ(o->sweep_start.y, was.from.y) |
                      differ(o->sweep_start.z, was.from.z) | differ(o->previous_position.x, was.to.x) |
                      differ(o->previous_position.y, was.to.y) | differ(o->previous_position.z, was.to.z);
    std::uint32_t radius_now, radius_was;
    std::memcpy(&radius_now, &o->radius, sizeof radius_now);
    std::memcpy(&radius_was, &was.radius, sizeof radius_was);
    d |= radius_now ^ radius_was;
    d |= (o->flags & (OBJECT_DYNAMIC | OBJECT_SHOT)) ^ was.moving_flags;
    d |= static_cast<std::uint8_t>(o->state_flags & COLLISION_TAKES_PART) ^ was.state_flags;
    return d == 0 && o->head_definition == was.definition && o->definition == was.own_definition &&
           o->target == row.target;
}

// A row whose motion changed while the grid stands: the grid keeps it in its old cells, and when the new
// box reaches beyond them it is handed to every search as well, so the grid stays a superset.
void grid_row_changed(std::size_t k, const Motion& m)
{
    if (!grid.current || !grid.placed[k]) return;
    CellRange r;
    const CellRange& old = grid.ranges[k];
    if (cell_range(m.lo, m.hi, std::max(m.reach, m.shot_widen), grid.per_cell, r)) {
        bool inside = true;
        for (int i = 0; i < 3; ++i) inside = inside && r.lo[i] >= old.lo[i] && r.hi[i] <= old.hi[i];
        if (inside) return;
    }
    grid.placed[k] = 0;
    const auto at = std::lower_bound(grid.everywhere.begin(), grid.everywhere.end(), static_cast<std::uint32_t>(k));
    grid.everywhere.insert(at, static_cast<std::uint32_t>(k));
}

// Asks for what a row is made from of an object the walk along the list reaches a few steps later: the
// walk follows each object's link and would otherwise wait for each object in turn. Only a hint: nothing
// is read.
constexpr std::size_t FETCH_AHEAD = 8;
void fetch_source_ahead(const DynamicObject* o)
{
    __builtin_prefetch(&o->next);
    __builtin_prefetch(&o->radius);
    __builtin_prefetch(&o->head_definition);
    __builtin_prefetch(&o->sweep_start);
    __builtin_prefetch(&o->previous_position.z);
    __builtin_prefetch(&o->state_flags);
}

// The same for what the pass's own walks over the list read of each object.
void fetch_pass_fields_ahead(const DynamicObject* o)
{
    __builtin_prefetch(&o->velocity);
    __builtin_prefetch(&o->life_state);
    __builtin_prefetch(&o->action);
    __builtin_prefetch(&o->mission);
    __builtin_prefetch(&o->anomaly_link);
    __builtin_prefetch(&o->towed_by);
    __builtin_prefetch(&o->state_flags);
    __builtin_prefetch(&o->collision_vector);
    __builtin_prefetch(&o->collision_pass);
    __builtin_prefetch(&o->gun_points);
    __builtin_prefetch(&o->turrets);
    __builtin_prefetch(&o->definition);
}

// The table against the region's list after something may have changed it: false when the list no
// longer holds the table's objects in the table's order; otherwise the rows whose motion changed are
// made again (far cheaper than building the table and its grid anew after every contact).
bool mend_motions(Region* region)
{
    // The table keeps its size while it is mended.
    std::vector<Motion>& table = motions.rows;
    Motion* const rows = table.data();
    const std::size_t n = table.size();
    std::size_t k = 0;
    bool part_changed = false;
    // The table's objects all lived when it was made, and none leaves memory during the pass.
    for (std::size_t i = 0; i < FETCH_AHEAD && i < n; ++i) fetch_source_ahead(rows[i].object);
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o), ++k) {
        if (k + FETCH_AHEAD < n) fetch_source_ahead(rows[k + FETCH_AHEAD].object);
        if (k >= n || rows[k].object != o) return false;
        if (row_still_right(rows[k], o)) continue;
        const Motion m = motion_of(o);
        if (same_motion(m, rows[k])) continue;
        part_changed = part_changed || m.takes_part != rows[k].takes_part;
        grid_row_changed(k, m);
        rows[k] = m;
    }
    if (k != n) return false;
    if (part_changed)
        for (std::size_t i = 0; i < n; ++i)
            motions.taking_part_before[i + 1] = motions.taking_part_before[i] + (rows[i].takes_part ? 1u : 0u);
    return true;
}

const std::vector<Motion>& current_motions(Region* region)
{
    if (motions.current && motions.region == region && motions.unchecked) {
        motions.unchecked = false;
        if (!mend_motions(region)) motions.current = false;
    }
    if (!motions.current || motions.region != region) {
        motions.unchecked = false;
        // The rows are made again in place: the old ones, most often the same objects in the same order,
        // tell which objects to fetch ahead (a row whose object has gone costs only the fetch).
        std::vector<Motion>& rows = motions.rows;
        const std::size_t old_count = rows.size();
        motions.taking_part_before.assign(1, 0);
        std::size_t k = 0;
        for (std::size_t i = 0; i < FETCH_AHEAD && i < old_count; ++i) fetch_source_ahead(rows[i].object);
        for (DynamicObject* o = region->objects; o; o = next_dynamic(o), ++k) {
            if (k + FETCH_AHEAD < old_count) fetch_source_ahead(rows[k + FETCH_AHEAD].object);
            if (k < rows.size())
                rows[k] = motion_of(o);
            else
                rows.push_back(motion_of(o));
            motions.taking_part_before.push_back(motions.taking_part_before.back() + (rows[k].takes_part ? 1u : 0u));
        }
        rows.resize(k);
        motions.region = region;
        motions.current = true;
        grid.current = false;
    }
    return motions.rows;
}

// The table with its grid.
const std::vector<Motion>& current_motions_with_grid(Region* region)
{
    const std::vector<Motion>& rows = current_motions(region);
    if (!grid.current) build_grid(rows);
    return rows;
}

void motions_stale()
{
    motions.current = false;
}

// After a response that may have moved, added or relinked objects of the region.
void motions_unchecked()
{
    if (collision_table_mending)
        motions.unchecked = true;
    else
        motions.current = false;
}

// Whether a pair lies too far apart on some axis for collision_test_pair to find anything, as collide_pair
// would call it: the cheap reject before the pair's rules and the exact test. The pair distance is twice
// the sum of the extents, three times more when a weapon (not a grenade) takes part, four times when
// neither does and both have the same target. A NaN bound never rejects.
bool too_far_apart(const Motion& a, const Motion& b)
{
    const double times = a.armed || b.armed ? 3.0 : a.target && a.target == b.target ? 4.0 : 1.0;
    const double room = times * (a.extent2 + b.extent2) * (1.0 + 1e-6) + a.rounding + b.rounding;
    for (int i = 0; i < 3; ++i)
        if (b.lo[i] - a.hi[i] > room || a.lo[i] - b.hi[i] > room) return true;
    return false;
}

// The shot search's box test of c against the probe's box, as motion_box(c's motion, 1.1 x radius) gives it.
bool shot_box_overlaps(const Box& probe, const Motion& c)
{
    for (int i = 0; i < 3; ++i)
        if (probe.hi[i] < c.lo[i] - c.shot_widen || c.hi[i] + c.shot_widen < probe.lo[i]) return false;
    return true;
}

float squared_distance_single(const Vector3d& a, const Vector3d& b)
{
    const float x = static_cast<float>(a.x - b.x);
    const float y = static_cast<float>(a.y - b.y);
    const float z = static_cast<float>(a.z - b.z);
    return x * x + y * y + z * z;
}

Vector3d world_normal()
{
    return from_model_axes(Vector3d(contact_normal.x, contact_normal.y, contact_normal.z));
}

// The object a probe's motion (sweep_start to previous_position) crosses whose centre lies nearest the
// probe's start, with the contact; null when it crosses none.
struct Strike {
    DynamicObject* object = nullptr;
    Vector3d point;
    Vector3d normal;
};

enum class Candidates { beam_of_gun, beam_of_turret, shot };

bool shot_passes(const MovingObject* shot, const DynamicObject* c)
{
    if (c == shot->home || c->life_state != LIFE_ACTIVE) return true;
    if ((shot->flags & OBJECT_BALLISTIC) && kind_code(c) == KIND_BALLISTIC_PROOF) return true;
    return is_weapon(c) && kind_code(c) != KIND_MINE;
}

Strike nearest_strike(Region* region, MovingObject* probe, Candidates candidates, const DynamicObject* owner)
{
    const Box probe_box = motion_box(probe->sweep_start, probe->previous_position, 1.1 * probe->radius);
    float best = 1152921504606846976.0f; // (2^30)^2
    Strike strike;
    if (candidates == Candidates::shot) {
        // The same search over the motion table: the box test first, as it reads no object.
        const std::vector<Motion>& rows = current_motions_with_grid(region);
        collision_pairs_tested += static_cast<std::int32_t>(rows.size());
        // The grid hands on only the rows whose box meets the probe's.
        const auto meets = [&](const Motion& m) { return shot_box_overlaps(probe_box, m); };
        const bool near = collision_grid_enabled && rows_near(rows, probe_box.lo, probe_box.hi, 0.0, meets);
        const std::size_t count = near ? grid.found.size() : rows.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Motion& m = rows[near ? grid.found[i] : i];
            if (!shot_box_overlaps(probe_box, m)) continue;
            DynamicObject* c = m.object;
            if (shot_passes(probe, c)) continue;
            ++collision_pairs_close;
            const float q = squared_distance_single(c->position, probe->sweep_start);
            if (q > best) continue;
            if (!sweep_test_object(c, probe, c->sweep_start, 1, false, 0.0f)) continue;
            strike.object = c;
            strike.point = contact_point;
            strike.normal = world_normal();
            best = q;
        }
        if (strike.object) contact_point = strike.point;
        return strike;
    }
    for (DynamicObject* c = region->objects; c; c = next_dynamic(c)) {
        if (c->life_state != LIFE_ACTIVE || (candidates == Candidates::beam_of_gun && c == owner)) continue;
        ++collision_pairs_tested;
        if (!boxes_overlap(probe_box, motion_box(c->sweep_start, c->previous_position, 1.1 * c->radius))) continue;
        const float q = squared_distance_single(c->position, probe->sweep_start);
        if (q > best) continue;
        ++collision_pairs_close;
        if (!sweep_test_object(c, probe, c->sweep_start, 1, false, 0.0f)) continue;
        strike.object = c;
        strike.point = contact_point;
        strike.normal = world_normal();
        best = q;
    }
    if (strike.object) contact_point = strike.point;
    return strike;
}

// A beam as a probe of the given radius from start to end.
Strike beam_strike(Region* region, float radius, const Vector3d& start, const Vector3d& end, Candidates candidates,
                   const DynamicObject* owner)
{
    MovingObject probe;
    probe.flags = OBJECT_SHOT;
    probe.radius = radius;
    probe.head_definition = nullptr;
    probe.sweep_start = start;
    probe.previous_position = end;
    return nearest_strike(region, &probe, candidates, owner);
}

std::int32_t beam_rate(int definition_index)
{
    if (definition_index < 0 || definition_index >= static_cast<int>(object_definitions.table.size())) return 0;
    return object_definitions.table[static_cast<std::size_t>(definition_index)].BeamDamageRate();
}

// A beam struck c: the frame's share of the rate, and a hit effect at most every 50 ms.
void beam_hits(DynamicObject* owner, DynamicObject* c, const Strike& strike, std::int32_t rate, const char* weapon,
               std::int32_t& effect_timer)
{
    if (!(object_kind_flags(c) & NO_BEAM_OR_STRIKE_DAMAGE))
        damage_object(c, muldiv_saturating(frame_ms, rate, 1000) + 1, owner, weapon, 0, 0);
    if (effect_timer != 0) return;
    effect_timer = 50;
    if (!object_is_person(owner)) show_shield_hit(c, strike.point, strike.normal.Normalized(), 0);
}

// The beams of a's gun points; whether one struck something.
bool gun_beams(Region* region, DynamicObject* a)
{
    const ObjectDefinition* def = a->definition;
    if (!a->gun_points || !def) return false;
    bool struck = false;
    const int count = std::min<int>(def->gun_count, static_cast<int>(def->gun_points.size()));
    for (int i = 0; i < count; ++i) {
        GunPoint& gun = a->gun_points[i];
        if (gun.fire_ms == 0) continue;
        const Strike strike = beam_strike(region, 10.0f, gun.start, gun.end, Candidates::beam_of_gun, a);
        if (!strike.object) continue;
        struck = true;
        gun.end = strike.point;
        beam_hits(a, strike.object, strike, beam_rate(gun.definition_index), "beam", gun.hold_ms);
    }
    return struck;
}

// The beams of a's turrets; whether one struck something.
bool turret_beams(Region* region, DynamicObject* a)
{
    const ObjectDefinition* def = a->definition;
    if (!a->turrets || !def) return false;
    bool struck = false;
    const int count = std::min<int>(def->turret_count, static_cast<int>(def->turret_points.size()));
    for (int i = 0; i < count; ++i) {
        Turret& turret = a->turrets[i];
        if (turret.beam_ms == 0) continue;
        const Strike strike =
            beam_strike(region, 1.0f, turret.beam_start, turret.beam_end, Candidates::beam_of_turret, a);
        if (!strike.object) continue;
        struck = true;
        if (strike.object == a) {
            // The turret shot its own ship: the beam stops and the turret waits before it looks again.
            turret.beam_ms = 0;
            turret.target = nullptr;
            turret.retarget_ms = def->gun_reload_ms + 1000;
            continue;
        }
        turret.beam_end = strike.point;
        beam_hits(a, strike.object, strike, beam_rate(turret.round_definition), "turret beam", turret.hold_ms);
    }
    return struck;
}

// Pass 2 for one pair: the rules that keep a pair apart, the test and the response by the pair's kind;
// whether the pair touched (and so went to its response).
bool collide_pair(DynamicObject* a, DynamicObject* b)
{
    const bool weapon_a = is_weapon(a);
    const bool weapon_b = is_weapon(b);
    // A weapon never meets its home, a craft closing in on its target (docking) never meets the target.
    if (weapon_a ? b == a->home : (b == a->target && a->action == ACTION_COLLIDE)) return false;
    if (weapon_b ? a == b->home : (a == b->target && b->action == ACTION_COLLIDE)) return false;
    if ((a->towed == b && b->towed_by == a) || (b->towed == a && a->towed_by == b)) return false;
    const int kind = (weapon_a && !is_grenade(a) ? 1 : 0) + (weapon_b && !is_grenade(b) ? 2 : 0);
    if (kind == 3 && kind_code(a) != KIND_MINE && kind_code(b) != KIND_MINE) return false;
    if (object_is_anchored(a) && object_is_anchored(b)) return false;

    bool hit;
    if (kind != 0) {
        int mode = 1;
        const float struck_radius = kind == 1 ? b->radius : a->radius;
        if (kind != 3) {
            if (struck_radius > 250.0f)
                mode = 2;
            else if (struck_radius < 50.0f)
                mode = 0;
        }
        // A weapon aimed elsewhere, or one that barely moves, needs the model test.
        if (weapon_a && (a->target != b || vec3_inside_radius(a->velocity, 50.0))) mode = 2;
        if (weapon_b && (b->target != a || vec3_inside_radius(b->velocity, 50.0))) mode = 2;
        hit = collision_test_pair(a, b, mode, false, false);
    } else {
        const bool coarse = !has_flag(a, DEFINITION_PLATFORM) && !has_flag(b, DEFINITION_PLATFORM);
        if (a->target && a->target == b->target) {
            hit = collision_test_pair(a, b, 2, true, coarse);
            if (near_miss) spread_aim_points(a, b);
        } else {
            hit = collision_test_pair(a, b, 2, false, coarse);
        }
    }
    if (!hit) return false;

    switch (kind) {
    case 0: resolve_contact(a, b); break;
    case 1:
        collision_impulse(b, a);
        weapon_hits_object(a, b);
        break;
    case 2:
        collision_impulse(a, b);
        weapon_hits_object(b, a);
        break;
    default:
        if (a->home == b->home && kind_code(a) == kind_code(b)) break;
        weapon_hits_object(a, nullptr);
        weapon_hits_object(b, nullptr);
        break;
    }
    return true;
}

// Pass 2 for a against every other object taking part, in list order. Only the rows the grid finds near a
// are visited (all of them when a cannot be placed); a row passed over is one the cheap reject would have
// turned away, whose only trace is near_miss left false.
void collide_with_all(Region* region, DynamicObject* a)
{
    Motion mine = motion_of(a);
    const std::vector<Motion>* rows = &current_motions_with_grid(region);
    // The grid hands on only the rows the cheap reject lets through (never a's own): those it holds back
    // are passed over as the rejected are.
    const auto close = [&](const Motion& m) { return !too_far_apart(mine, m); };
    bool near = collision_grid_enabled && rows_near(*rows, mine.lo, mine.hi, mine.reach, close);
    std::size_t next_row = 0; // the rows before it are done
    // The rows from next_row up to `row` that take part were passed over.
    auto pass_over_until = [&](std::size_t row) {
        if (motions.taking_part_before[row] != motions.taking_part_before[next_row]) near_miss = false;
    };
    for (std::size_t i = 0;; ++i) {
        const std::size_t k = near ? (i < grid.found.size() ? grid.found[i] : rows->size()) : i;
        if (k >= rows->size()) break;
        if (near) pass_over_until(k);
        next_row = k + 1;
        const Motion& m = (*rows)[k];
        if (m.object == a || !m.takes_part) continue;
        if (too_far_apart(mine, m)) {
            near_miss = false;
            continue;
        }
        DynamicObject* b = m.object;
        if (collision_pair_observer) collision_pair_observer(a, b);
        if (!collide_pair(a, b)) continue;
        // The contact may have moved or relinked a and b: the walk goes on behind b as the list stands.
        motions_unchecked();
        rows = &current_motions_with_grid(region);
        mine = motion_of(a);
        const auto at = std::find_if(rows->begin(), rows->end(), [b](const Motion& r) { return r.object == b; });
        if (at == rows->end()) {
            for (DynamicObject* c = next_dynamic(b); c; c = next_dynamic(c))
                if (c != a && (c->state_flags & COLLISION_TAKES_PART)) {
                    if (collision_pair_observer) collision_pair_observer(a, c);
                    collide_pair(a, c);
                }
            motions_unchecked();
            return;
        }
        next_row = static_cast<std::size_t>(at - rows->begin()) + 1;
        near = collision_grid_enabled && rows_near(*rows, mine.lo, mine.hi, mine.reach, close);
        if (near)
            i = static_cast<std::size_t>(std::lower_bound(grid.found.begin(), grid.found.end(), next_row) -
                                         grid.found.begin());
        else
            i = next_row;
        --i; // the loop's step brings it back
    }
    if (near) pass_over_until(rows->size());
}

// Pass 3 for a shot that struck v.
void shot_strikes(DynamicObject* v, MovingObject* s, const Strike& strike)
{
    const ObjectDefinition* shot_def = s->head_definition;
    const bool fired_by_person = s->home && object_is_person(s->home);
    const bool no_effect = (shot_def && (shot_def->flags & DEFINITION_NO_HIT_EFFECT)) || fired_by_person;
    if (debug_level > 2 || !no_effect) show_shield_hit(v, strike.point, strike.normal.Normalized(), 0);
    unsigned mask = NO_BEAM_OR_STRIKE_DAMAGE;
    if (fired_by_person && !(shot_def && (shot_def->flags & DEFINITION_WEAPON))) mask |= NO_DAMAGE_BY_PERSONS;
    if (!(object_kind_flags(v) & mask)) damage_object(v, muldiv_saturating(frame_ms, s->damage, 1000) + 1, s->home, "laser", 0, 0);
    if (is_walking(v)) ai_walk_back_off(v);
    if (is_weapon(v)) {
        weapon_hits_object(v, nullptr);
    } else if (s->flags & DEBRIS_PARTICLE) {
        collide_ship_asteroid(v, s);
        spawn_object_fragment(s);
    } else {
        collision_impulse(v, s);
    }
    jink(v);
    debris_hits_object(v, s);
}

// On a planet surface a craft that keeps to the ground looks four times its speed ahead along its nose
// and, with the "-A" switch, starts steering round b when that line meets b's box. It never decides the
// pair's result.
void planet_look_ahead(MovingObject* first, MovingObject* second, float d)
{
    if (!debug_flag_A || !first->region || !first->region->planet_surface) return;
    DynamicObject* a = as_dynamic(first);
    DynamicObject* b = as_dynamic(second);
    if (!a || !b) return;
    if (!a->previous_position.Minus(b->previous_position).IsWithinRadius(4.0 * d)) return;
    if (is_weapon(a) || !(a->position.z - b->position.z < d)) return;
    if (has_flag(b, DEFINITION_PLANET_LOOK_AHEAD) && !b->on_ground) return;
    if (object_is_person(a) && object_is_person(b)) return;
    if (!has_flag(a, DEFINITION_PLANET_LOOK_AHEAD)) return;
    if (a->velocity.x == 0.0 && a->velocity.y == 0.0) return;
    if (a->nav_mode == NAV_AVOID_COLLISION_TURN || a->nav_mode == NAV_AVOID_FOLLOW) return;
    MovingObject probe;
    probe.flags = OBJECT_SHOT;
    probe.radius = a->radius;
    probe.head_definition = nullptr;
    probe.sweep_start = a->position;
    probe.previous_position =
        a->position.Plus(matrix_column(a->orientation.rotation, 0).Times(4.0f * static_cast<float>(a->velocity.Length())));
    if (sweep_test_object(b, &probe, b->sweep_start, 1, true, 1.5f * a->radius)) start_collision_avoidance(a, b);
}

// The interval test: the endpoints of the shorter motion against the box of the other, widened by d.
bool intervals_apart(const MovingObject* a, const MovingObject* b, float d)
{
    const Vector3d ma = a->previous_position.Minus(a->sweep_start);
    const Vector3d mb = b->previous_position.Minus(b->sweep_start);
    const MovingObject* shorter = ma.Dot(ma) <= mb.Dot(mb) ? a : b;
    const MovingObject* other = shorter == a ? b : a;
    const Vector3d& s0 = shorter->sweep_start;
    const Vector3d& s1 = shorter->previous_position;
    const Vector3d& o0 = other->sweep_start;
    const Vector3d& o1 = other->previous_position;
    const double p0[3] = {s0.x, s0.y, s0.z}, p1[3] = {s1.x, s1.y, s1.z};
    const double q0[3] = {o0.x, o0.y, o0.z}, q1[3] = {o1.x, o1.y, o1.z};
    for (int i = 0; i < 3; ++i) {
        const float lo = static_cast<float>(std::min(q0[i], q1[i])) - d;
        const float hi = static_cast<float>(std::max(q0[i], q1[i])) + d;
        const float e0 = static_cast<float>(p0[i]);
        const float e1 = static_cast<float>(p1[i]);
        if ((e0 < lo && e1 < lo) || (e0 > hi && e1 > hi)) return true;
    }
    return false;
}

} // namespace

bool collision_test_pair(MovingObject* a, MovingObject* b, int mode, bool same_target, bool coarse)
{
    near_miss = false;
    float d = a->radius + b->radius;
    bool mine_pair = false;
    if (object_is_mine_kind(a) && b->IsDynamic() && b != a->home) {
        d += 50.0f;
        mine_pair = true;
    }
    if (object_is_mine_kind(b) && a->IsDynamic() && a != b->home) {
        d += 50.0f;
        mine_pair = true;
    }
    d *= 2.0f;
    if (mode == 0) d *= 3.0f;
    if (same_target) d *= 4.0f;

    planet_look_ahead(a, b, d);
    if (intervals_apart(a, b, d)) return false;

    // Closest approach of the relative motion over the frame.
    Vector3d r0 = a->sweep_start.Minus(b->sweep_start);
    const Vector3d dr = a->previous_position.Minus(b->previous_position).Minus(r0);
    if (dr.x != 0.0 || dr.y != 0.0 || dr.z != 0.0) {
        const double s = -dr.Dot(r0);
        if (s > 0.0) r0.Add(dr.Times(static_cast<float>(std::min(1.0, s / dr.Dot(dr)))));
    }
    if (!r0.IsWithinRadius(d)) return false;

    near_miss = true;
    contact_point = a->sweep_start.Minus(r0);
    const Vector3d n = to_model_axes(contact_point.Minus(a->sweep_start).Normalized());
    contact_normal = Vector(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
    if (mine_pair || mode == 0 || mode == 1) return true;

    // The smaller one's motion against the larger one's model.
    if (a->IsDynamic() && b->IsDynamic() && b->radius > a->radius)
        return sweep_test_object(b, a, b->sweep_start, 0, coarse, 0.0f);
    return sweep_test_object(a, b, a->sweep_start, 0, coarse, 0.0f);
}

void shot_hits_debris(MovingObject* s, MovingObject* debris)
{
    const ObjectDefinition* shot_def = s->head_definition;
    if (s->damage == 0 || (shot_def && (shot_def->flags & DEFINITION_NEVER_COLLIDES)) || s->home == debris) return;
    if ((s->flags & OBJECT_BALLISTIC) && kind_code(debris) == KIND_BALLISTIC_PROOF) return;
    if (is_weapon(debris) && kind_code(debris) != KIND_MINE) return;
    if (!collision_test_pair(debris, s, 2, false, false)) return;
    const Vector3d point = contact_point;
    const Vector3d normal = world_normal();

    DynamicObject* t = as_dynamic(debris);
    if (!t) t = spawn_object_fragment(debris);
    if (!t) return;
    contact_point = point;
    if (debug_level > 2 || !(shot_def && (shot_def->flags & DEFINITION_NO_HIT_EFFECT)))
        show_shield_hit(t, point, normal.Normalized(), 0);
    if (is_walking(t)) ai_walk_back_off(t);
    if (is_weapon(t)) {
        weapon_hits_object(t, nullptr);
    } else if (s->flags & DEBRIS_PARTICLE) {
        collide_ship_asteroid(t, s);
        spawn_object_fragment(s);
    } else {
        collision_impulse(t, s);
    }
    jink(t);
    debris_hits_object(t, s);
}

void collide_region_objects(Region* region)
{
    if (!region) return;

    // Pass 1: who takes part, and the direction each object moves in. The table of the region's last pass
    // most often lists the same objects in the same order: its rows tell which objects to fetch ahead
    // (a row whose object has gone costs only the fetch).
    const std::size_t hints = motions.region == region ? motions.rows.size() : 0;
    std::size_t k = 0;
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o), ++k) {
        if (k + FETCH_AHEAD < hints) fetch_pass_fields_ahead(motions.rows[k + FETCH_AHEAD].object);
        o->state_flags &= static_cast<std::uint8_t>(~(COLLISION_TAKES_PART | COLLISION_MOVED));
        o->collision_vector = o->velocity.Normalized();
        if (takes_part(o)) o->state_flags |= COLLISION_TAKES_PART;
    }

    // Pass 2: pairs and beams. A landing may relink the lander right behind its carrier: the walk goes
    // on from the successor taken before the object's turn (still in the list, as nothing leaves the
    // list during the pass), and an object met again further down is not taken twice. The inner walk
    // goes on from the object it stands at; only the two objects of a contact move, and only forward,
    // so it never meets an object twice, and may pass some by for this frame.
    // The pairs are met in list order through the motion table, with the cheap reject before each; the
    // table is built again after every contact, and the walk goes on behind b as the list then stands.
    // The look-ahead of craft on a planet surface acts before the exact test, so there every pair is tested.
    motions_stale();
    const bool reject_early = collision_pair_reject && !(debug_flag_A && region->planet_surface);
    const std::uint32_t pass = ++pass_count;
    k = 0;
    for (DynamicObject* a = region->objects; a; ++k) {
        // The table is made at the first object's search; its rows are this pass's objects.
        if (motions.current && k + FETCH_AHEAD < motions.rows.size()) {
            fetch_pass_fields_ahead(motions.rows[k + FETCH_AHEAD].object);
            // The beams' arrays of an object half as far on, whose pointers were asked for before: the
            // table's objects all live until the pass ends.
            const DynamicObject* o = motions.rows[k + FETCH_AHEAD / 2].object;
            if (o->gun_points) __builtin_prefetch(o->gun_points);
            if (o->turrets) __builtin_prefetch(o->turrets);
        }
        DynamicObject* next = next_dynamic(a);
        if (a->collision_pass != pass) {
            a->collision_pass = pass;
            if ((a->state_flags & COLLISION_TAKES_PART) && !pauses_or_turns(a)) {
                if (reject_early)
                    collide_with_all(region, a);
                else
                    for (DynamicObject* b = region->objects; b; b = next_dynamic(b))
                        if (b != a && (b->state_flags & COLLISION_TAKES_PART)) {
                            if (collision_pair_observer) collision_pair_observer(a, b);
                            collide_pair(a, b);
                        }
                if (gun_beams(region, a)) motions_unchecked();
                if (turret_beams(region, a)) motions_unchecked();
            }
        }
        a = next;
    }

    // Pass 3: shots against the objects.
    for (WorldObject* w = region->shots; w; w = w->next) {
        auto* s = static_cast<MovingObject*>(w);
        if (s->damage == 0 || has_flag(s, DEFINITION_NEVER_COLLIDES)) continue;
        const Strike strike = nearest_strike(region, s, Candidates::shot, nullptr);
        if (!strike.object) continue;
        shot_strikes(strike.object, s, strike);
        motions_unchecked();
    }
    motions_stale();

    // Pass 4: shots against the debris particles of asteroid fields (none outside a field).
    bool debris = false;
    for (WorldObject* w = region->shots; w && !debris; w = w->next)
        debris = (w->flags & DEBRIS_PARTICLE) && static_cast<MovingObject*>(w)->lifetime_ms >= 0;
    if (!debris) return;
    for (WorldObject* w = region->shots; w; w = w->next) {
        auto* s = static_cast<MovingObject*>(w);
        if (s->flags & DEBRIS_PARTICLE) continue;
        for (WorldObject* x = region->shots; x; x = x->next) {
            auto* debris = static_cast<MovingObject*>(x);
            if ((debris->flags & DEBRIS_PARTICLE) && debris->lifetime_ms >= 0) shot_hits_debris(s, debris);
        }
    }
}
