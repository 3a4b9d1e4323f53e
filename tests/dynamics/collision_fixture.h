#pragma once
// The world of the collision tests: the combat world with objects that collide as boxes of chosen
// half-extents (outward-wound meshes built in memory), placed with the motion of one frame.
#include "combat_fixture.h"
#include "geometry_fixture.h"

#include "core/start_switches.h"
#include "dynamics/collisions.h"
#include "dynamics/model_geometry.h"

#include <memory>
#include <vector>

class CollisionTest : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        reset_globals();
        frame_ms = 20;
        craft = add_definition(22, 0);
        object_definitions.table[static_cast<size_t>(craft)].thrust = 100000;
    }
    void TearDown() override
    {
        CombatTest::TearDown();
        reset_globals();
        frame_ms = 0;
    }
    static void reset_globals()
    {
        contact_state_reset();
        collision_counters_clear();
        near_miss = false;
        player_missile = nullptr;
        debug_flag_A = 0;
        jink_enabled = 0;
        collision_detect_off = 0;
    }

    // A box model of half-extents along the object's own axes (x ahead, z up), in model axes.
    Group* box(double hx, double hy, double hz, bool as_box = false)
    {
        const Vector lo = model_point(-hx, hy, -hz);
        const Vector hi = model_point(hx, -hy, hz);
        models_.push_back(std::make_unique<ModelGroup>(mesh_node(box_mesh(lo, hi, as_box))));
        return models_.back()->group();
    }

    // An object of a definition with a cube of its radius, moved this frame from `from` to `to`; its
    // armour of 1000 and sound ratings keep it alive through a hit.
    DynamicObject* body(int definition, const char* name, float radius, const Vector3d& from, const Vector3d& to,
                        int region_index = 0)
    {
        DynamicObject* o = spawn(definition, name, region_index);
        o->radius = radius;
        o->damage = object_definitions.table[static_cast<size_t>(definition)].damage;
        o->armor = 1000;
        for (std::uint8_t& rating : o->ratings) rating = 100;
        o->condition = o->condition_low = 100;
        o->group = box(radius, radius, radius);
        place(o, from, to);
        return o;
    }
    static void place(MovingObject* o, const Vector3d& from, const Vector3d& to)
    {
        o->sweep_start = from;
        o->previous_position = to;
        o->position = to;
        o->orientation.translation = to;
    }

    // A shot with a cube of its radius, moved this frame from `from` to `to`.
    MovingObject* round(int definition, float radius, const Vector3d& from, const Vector3d& to)
    {
        MovingObject* s = shot(definition, to);
        s->radius = radius;
        s->damage = object_definitions.table[static_cast<size_t>(definition)].damage;
        s->group = box(radius, radius, radius);
        place(s, from, to);
        return s;
    }

    void collide(int region_index = 0) { collide_region_objects(&region(region_index)); }

    // Everything in the region leaves it.
    void clear_region(int region_index)
    {
        Region& r = region(region_index);
        for (DynamicObject* o = r.objects; o; o = next_dynamic(o)) o->life_state = LIFE_DEAD;
        for (WorldObject* s = r.shots; s; s = s->next) static_cast<MovingObject*>(s)->lifetime_ms = -1;
        sweep_dead_objects(&r, 0);
    }

    static bool touched(const DynamicObject* a, const DynamicObject* b)
    {
        return a->launcher == b || b->launcher == a;
    }

    int craft = 0;

  private:
    std::vector<std::unique_ptr<ModelGroup>> models_;
};
