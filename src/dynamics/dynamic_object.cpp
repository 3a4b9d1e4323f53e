/*
 * Gives world objects their starting state, copies and exchanges whole records, answers yes/no
 * questions about them and their definitions, and supplies the memory dynamic objects live in. The
 * constructor puts the head into a neutral state without a model; the basic setup then fills in
 * identity and may create the model, which the destructor releases. Because a record owns its
 * model through a plain pointer, copying and destruction have to be thought of together. The
 * queries only read fields, the definition and the global indices in object_definitions. The
 * serial counter and the object pool are the state kept here between calls.
 */
#include "dynamics/dynamic_object.h"

#include "data/object_definitions.h"

#include "core/block_pool.h"
#include "core/fatal_error.h"
#include "core/game_config.h"
#include "terrain/planets.h"
#include "world/group.h"

// The first serial is 1, which leaves 0 free to mean "none", as gesture_addressed uses it. The
// counter is a plain static, so two threads must not call this at once.
std::uint32_t world_object_serial_next()
{
    static std::uint32_t last = 0;
    return ++last;
}

void object_reset_motion(WorldObject& object)
{
    object.position = Vector3d();
    object.bounds_a = Vector3d();
    object.bounds_b = Vector3d();
    object.radius = 1.0f;
    object.group = nullptr;
    object.region = nullptr;
    object.scenery_source = nullptr;
    object.model = nullptr;
    object.reserved_flags[0] = 0;
    object.orientation.SetIdentity();
}

// Without a group the radius keeps its earlier value, 1 after object_reset_motion. An existing
// model pointer is overwritten, not released, so the object must not own a model on entry.
void object_setup_basic(WorldObject& object, Region* region, int definition_index, Group* group, int race, int caste,
                        bool load_model)
{
    object.next = nullptr;
    object.flags = 0;
    object.reserved_word_a = 0;
    object.reserved_word_b = 0;
    object.region = region;
    object.race = static_cast<std::uint8_t>(race);
    object.caste = static_cast<std::uint8_t>(caste);
    object.disabled = 0;
    object.group = group;
    object.model = nullptr;
    if (load_model) model_instance_create(&object, config_optimize_models());
    // Assigned rather than or-ed: bits set before this point, including any set while the model
    // was created, are lost, so further kind flags must be added after this call.
    object.flags = OBJECT_WORLD;
    if (group) object.radius = group->radius;
    object.orientation.SetIdentity();
    object.definition_index = static_cast<std::int16_t>(definition_index);
    object.life_state = LIFE_ACTIVE;
    object.hit_points = 255;
    object.marker_counter = 0;
    object.scenery_source = nullptr;
    object.reserved_int_a = 0;
    object.reserved_int_b = 0;
    object.bounds_state = 0;
    for (std::uint8_t& f : object.reserved_flags) f = 0;
}

MovingObject::MovingObject()
{
    object_reset_motion(*this);
}

MovingObject::~MovingObject()
{
    if (model) model_instance_release(this);
}

// Afterwards both records hold the same model pointer, and each destructor would release it. One
// of the two must have its model cleared before it is destroyed.
void copy_dynamic(DynamicObject& destination, const DynamicObject& source)
{
    if (&destination == &source) return;
    destination = source;
}

// The list link and fleet slot belong to the place, not the contents: if a is in slot 3 and b in
// slot 20, a afterwards holds b's contents but is still slot 3 and still followed by its old list
// neighbour.
void swap_dynamic(DynamicObject& a, DynamicObject& b)
{
    if (&a == &b) return;
    WorldObject* const next_a = a.next;
    WorldObject* const next_b = b.next;
    const std::int16_t slot_a = a.fleet_slot;
    const std::int16_t slot_b = b.fleet_slot;

    DynamicObject temporary(a);
    copy_dynamic(a, b);
    copy_dynamic(b, temporary);
    a.next = next_a;
    b.next = next_b;
    a.fleet_slot = slot_a;
    b.fleet_slot = slot_b;
    // Ownership moved with the contents: the temporary must release nothing on its way out.
    temporary.model = nullptr;
}

WorldObject* object_target(const DynamicObject* object)
{
    return object->target;
}

// Relies on the numeric order of the mission codes; each mission accepted here is also a roaming
// mission.
bool object_on_patrol_mission(const DynamicObject* object)
{
    return object->mission >= MISSION_PATROL && object->mission <= MISSION_SAR;
}

bool object_on_roaming_mission(const DynamicObject* object)
{
    return object->mission >= MISSION_SAD && object->mission <= MISSION_SAR;
}

bool object_is_fleet_oc(const DynamicObject* object)
{
    return object->fleet_slot >= 33 && object->fleet_slot <= 48;
}

bool object_is_cloaked(const DynamicObject* object)
{
    return object->cloak_state == 2;
}

// Both ends of the link must agree. A towed pointer left behind after the other object's towed_by
// has changed does not count as a tow.
bool object_is_towing(const WorldObject* object)
{
    const DynamicObject* tower = as_dynamic(object);
    if (!tower || !tower->towed) return false;
    const DynamicObject* towed = as_dynamic(tower->towed);
    return towed && towed->towed_by == object;
}

bool object_has_script_id(const DynamicObject* object)
{
    return object->script_id != 0;
}

bool object_is_avoiding(const DynamicObject* object)
{
    return object->nav_mode >= NAV_AVOID_COLLISION && object->nav_mode <= NAV_AVOID_FOLLOW;
}

// The early return keeps a second call from restarting the 8 seconds, and keeps a sinking or sunk
// object from going back to listing.
void start_listing(DynamicObject* object)
{
    if (object->nav_mode == NAV_LISTING || object->nav_mode == NAV_SINKING || object->nav_mode == NAV_SUNK) return;
    object->nav_mode = NAV_LISTING;
    object->listing_ms = 8000;
}

namespace {

// Definition flags tested here.
constexpr std::uint32_t DEF_CARRIER_MANNED = 0x8;
constexpr std::uint32_t DEF_MOVES_ON_SEABED = 0x10;
constexpr std::uint32_t DEF_ROUND_OR_MISSILE = 0x4000;
constexpr std::uint32_t DEF_MOVES_AFLOAT = 0x80000;
constexpr std::uint32_t DEF_TOWABLE = 0x200000;

std::uint32_t definition_flags(const DynamicObject* object)
{
    return object->definition ? object->definition->flags : 0;
}

// Without a definition the result is -1, which matches no kind tested here.
int definition_kind(const DynamicObject* object)
{
    return object->definition ? object->definition->kind : -1;
}

} // namespace

int ObjectDefinition::DebrisClass() const
{
    switch (kind) {
    case 2:
    case 3:
    case 11:
    case 17:
    case 18:
    case 25:
    case 32:
        return 2;
    case 4:
    case 6:
    case 12:
        return 1;
    case 10:
    case 21:
    case 23:
    case 24:
        return 4;
    case 15:
    case 19:
    case 20:
    case 22:
    case 38:
        return 3;
    case 26:
    case 30:
    case 40:
        return 5;
    case 39:
        return 0;
    default:
        // Kinds not listed above count only with the round-or-missile flag: with it, subtype 3
        // gives class 2 and subtype 4 gives 0; without it the result is 0 whatever the subtype.
        if (!(flags & DEF_ROUND_OR_MISSILE)) return 0;
        return subtype == 4 || subtype == 10 ? 0 : 2;
    }
}

bool ObjectDefinition::IsGrenade() const
{
    return kind == 29 || kind == 30 || kind == 38 || kind == 39 || kind == 40;
}

bool ObjectDefinition::LeavesWreck() const
{
    return wreck_minutes != 0 && (kind == 2 || kind == 3 || kind == 25);
}

bool ObjectDefinition::IsManned() const
{
    // For kind 24 the flag alone decides; it lies outside the range 19 to 23 and is not a person
    // kind.
    if (kind == 24) return (flags & DEF_CARRIER_MANNED) != 0;
    return definition_is_person(this) || (kind >= 19 && kind <= 23);
}

bool definition_is_person(const ObjectDefinition* definition)
{
    const int k = definition->kind;
    return k == 5 || k == 7 || k == 8 || k == 9 || (k >= 34 && k <= 37);
}

bool object_is_djp(const WorldObject* object)
{
    // A negative index means there is no such definition; without this test an object whose own
    // index is the same negative number would match.
    return object_definitions.djp_definition >= 0 && object->definition_index == object_definitions.djp_definition;
}

bool DynamicObject::IsSupplyPlatform() const
{
    return object_definitions.supply_platform_definition >= 0 &&
           definition_index == object_definitions.supply_platform_definition;
}

bool object_is_mine_kind(const WorldObject* object)
{
    // The flags must be tested first, since the cast below is valid only for objects that have the
    // MovingObject head.
    if (!(object->flags & (OBJECT_DYNAMIC | OBJECT_SHOT))) return false;
    const ObjectDefinition* def = static_cast<const MovingObject*>(object)->head_definition;
    return def && def->kind == 10 && def->turret_count == 0;
}

bool object_is_station(const DynamicObject* object)
{
    return definition_kind(object) == 26;
}

bool object_is_towable(const DynamicObject* object)
{
    return object->nav_mode != NAV_FIXED_ORBIT && (definition_flags(object) & DEF_TOWABLE);
}

// Disabled wins over every nav mode. Afloat and on the seabed need different flags: an object with
// only 0x80000 can move while floating but not on the seabed, and one without a definition can
// move in neither. Listing and sinking objects do not count as immobile.
bool object_is_immobile(const DynamicObject* object)
{
    if (object->disabled) return true;
    switch (object->nav_mode) {
    case NAV_BEACHED:
    case NAV_SUNK:
        return true;
    case NAV_FLOATING:
        return !(definition_flags(object) & DEF_MOVES_AFLOAT);
    case NAV_ON_SEABED:
        return !(definition_flags(object) & DEF_MOVES_ON_SEABED);
    default:
        return false;
    }
}

namespace {

// The objects of the world are walked many times a frame, most of them by the same few fields: kept side
// by side in a pool the walks stay on few pages. In a sanitizer build each object has an allocation of
// its own, so that the sanitizer sees every use of one after it was freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

// Never destroyed: objects may still be freed while the program ends.
BlockPool& object_pool()
{
    // Built on first use, with blocks of exactly one DynamicObject, which is why other sizes must
    // never reach it.
    static BlockPool* const pool = ORVAX_CHECK_ALLOC(new (std::nothrow) BlockPool(sizeof(DynamicObject)));
    return *pool;
}

} // namespace

// Goes through the nothrow form so that both kinds of new draw from the same source and one delete
// serves them.
void* DynamicObject::operator new(std::size_t size)
{
    if (void* p = operator new(size, std::nothrow)) return p;
    throw std::bad_alloc();
}

void* DynamicObject::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // A record that derives from the object (a fleet record) is larger and takes the plain heap.
    if (!pooled || size != sizeof(DynamicObject)) return ::operator new(size, std::nothrow);
    return object_pool().Take();
}

void DynamicObject::operator delete(void* p, std::size_t size) noexcept
{
    // Must mirror the test in operator new, or memory goes back to the wrong allocator. The size
    // is the only clue to where the block came from, so a larger derived record has to be deleted
    // with its own size, not that of its DynamicObject part.
    if (!pooled || size != sizeof(DynamicObject))
        ::operator delete(p);
    else
        object_pool().Give(p);
}
