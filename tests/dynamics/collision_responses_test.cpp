/*
 * The tests here call the contact responses one at a time on objects placed by hand, without
 * running the region's collision pass. A test usually spawns the objects, sets their velocities
 * and the global contact_point that most responses read, calls one response, and then checks the
 * objects, the debug log or the recorded calls. The log and the region carry over from one step of
 * a test to the next, so loops clear the region after each case and compare hit counts with those
 * taken before. Fleet players are taken out of the region by hand.
 */
#include "collision_fixture.h"

#include "dynamics/riders.h"
#include "world/world_random.h"

#include <cmath>

namespace {

// Adds to the base fixture one definition for each trait the responses tell apart: low thrust,
// flying, walking, bouncing, going off, and taking no collision damage. The members hold
// definition indices, not objects.
class CollisionResponses : public CollisionTest {
  protected:
    void SetUp() override
    {
        // The base set-up comes first because it prepares the world and adds the ordinary craft
        // definition; the kinds below are appended behind it.
        CollisionTest::SetUp();
        slow = add_definition(22, 0);
        // A thrust of 50 lies below the 51.5 that the exchange would give this craft, so the limit
        // shows in the result. The other craft get 100000, which these tests never reach.
        object_definitions.table[static_cast<size_t>(slow)].thrust = 50;
        flier = add_definition(22, 0, 0x8);
        object_definitions.table[static_cast<size_t>(flier)].thrust = 100000;
        person = add_definition(5, 0);
        grenade = add_definition(29, 0, 0x4000);
        missile = add_definition(0, 0, 0x4000);
        object_definitions.table[static_cast<size_t>(missile)].damage = 200;
        object_definitions.table[static_cast<size_t>(missile)].thrust = 100000;
        dud = add_definition(39, 0, 0x4000);
        object_definitions.table[static_cast<size_t>(dud)].damage = 200;
        hardened = add_definition(22, 0);
        // This name flag marks the class that takes no collision damage. It sits in the names
        // table rather than in the definition itself, so two craft of the same kind can differ in
        // it.
        object_definitions.names[static_cast<size_t>(hardened)].name_flags = 0x1000000;
        // The random state is shared between tests, so it is dropped both before and after each
        // one; otherwise a test that seeds or counts draws could depend on which test ran earlier.
        world_random_forget();
    }
    void TearDown() override
    {
        world_random_forget();
        CollisionTest::TearDown();
    }

    // A craft standing still at a point (no motion this frame).
    DynamicObject* still(int kind, const char* name, float radius, const Vector3d& at, int region_index = 0)
    {
        // Start and end of the frame are the same point, so sweep_start equals position. Velocity
        // is left to the test, which means a still craft may well be given a speed for the
        // exchange.
        return body(kind, name, radius, at, at, region_index);
    }

    // The debug log's lines of hits on an object: "N unit hit on NAME by ...". The log names craft with
    // their race and caste codes, here those of race 0 and caste 0.
    std::vector<std::string> hits_on(const std::string& name)
    {
        std::vector<std::string> out;
        // Matching the name between " unit hit on " and " by " keeps the short name A from being
        // found in longer names or in the attacker's place. The log is never emptied here, so a
        // caller that reuses names must compare counts.
        for (const std::string& line : log_lines(""))
            if (line.find(" unit hit on " + logged(name) + " by ") != std::string::npos) out.push_back(line);
        return out;
    }
    // The line ends in a newline because the log's lines are compared with theirs still attached.
    static std::string hit_line(int amount, const std::string& name, const std::string& by)
    {
        return std::to_string(amount) + " unit hit on " + logged(name) + " by " + logged(by) + "\n";
    }
    static std::string logged(const std::string& name) { return "MUL/MIL " + name; }

    int slow = 0, flier = 0, person = 0, grenade = 0, missile = 0, dud = 0, hardened = 0;
};

// The default tolerance allows expected values rounded to three decimals, such as 55.556 for
// 55.5555.
void expect_near(const Vector3d& v, double x, double y, double z, double tolerance = 1e-3)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

// The exchange along the normal from the contact to the second position (here +x). Masses are (4 s)^3
// in space and (4 s)^2 on a surface; a closing speed below 1000 becomes separating speeds of the size
// sum while the momentum stays that of the real speeds; the second speed is v - m1 k.
TEST_F(CollisionResponses, MomentumExchange)
{
    // A row gives both velocities before and after. keep_first leaves the first object's velocity
    // as it was, while the second one still gets its share.
    struct Case {
        const char* what;
        int kind_second;
        Vector3d first_velocity, second_velocity;
        float first_size, second_size;
        bool planet, keep_first;
        Vector3d first_after, second_after;
    };
    // Fast row: masses 64 and 512, common speed 2000 * 64 / 576 = 222.222, k = 0.75 * 2000 / 576 =
    // 2.604; the first gets 222.222 - 512 k = -1111.111, the second 222.222 - 64 k = 55.556. Slow
    // row: the size sum is 2, so the speeds count as -2 and 2, a closing speed of -4; k = 0.75 *
    // -4 / 128 and both get 50 + 1.5 = 51.5. The 30 along y is across the normal and stays.
    const Case cases[] = {
        {"slow: separating speeds, real momentum", craft, {100, 30, 0}, {0, 0, 0}, 1, 1, false, false,
         {51.5, 30, 0}, {51.5, 0, 0}},
        {"fast", craft, {2000, 0, 0}, {0, 0, 0}, 1, 2, false, false, {-1111.111, 0, 0}, {55.556, 0, 0}},
        {"fast on a planet surface", craft, {2000, 0, 0}, {0, 0, 0}, 1, 2, true, false, {-800, 0, 0}, {100, 0, 0}},
        {"the first keeps its motion", craft, {100, 0, 0}, {0, 0, 0}, 1, 1, false, true, {100, 0, 0}, {51.5, 0, 0}},
        {"held to the thrust", slow, {100, 0, 0}, {0, 0, 0}, 1, 1, false, false, {51.5, 0, 0}, {50, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* first = still(craft, "First", 1, {0, 0, 0});
        DynamicObject* second = still(c.kind_second, "Second", 1, {10, 0, 0});
        first->velocity = c.first_velocity;
        second->velocity = c.second_velocity;
        impulse_along_normal(Vector3d(), second->position, first->velocity, second->velocity, first, second,
                             c.first_size, c.second_size, 0.75f, c.planet, c.keep_first, false);
        expect_near(first->velocity, c.first_after.x, c.first_after.y, c.first_after.z);
        expect_near(second->velocity, c.second_after.x, c.second_after.y, c.second_after.z);
        clear_region(0);
    }

    // A contact at the second position itself: a direction is drawn, three values of the generator.
    DynamicObject* a = still(craft, "A", 1, {0, 0, 0});
    DynamicObject* b = still(craft, "B", 1, {0, 0, 0});
    a->velocity = Vector3d(100, 0, 0);
    // The counter runs on through the whole test, so only the difference around this one call is
    // checked.
    const std::uint64_t before = game_rand_draws();
    impulse_along_normal(b->position, b->position, a->velocity, b->velocity, a, b, 1, 1, 0.75f, false, false, false);
    EXPECT_EQ(game_rand_draws() - before, 3u);
}

TEST_F(CollisionResponses, ARoundStrikesAnObject)
{
    // A slow object on the ground is not pushed by a round, unless the round stands on the ground too.
    struct Case {
        // The speeds lie well to either side of the limit for slow: (1, 1, 0) is about 1.41 and
        // (4, 0, 0) is 4. Pushed means that the x component changed, x being the direction in
        // which the round flies.
        const char* what;
        bool grounded;
        Vector3d velocity;
        bool round_grounded;
        bool pushed;
    };
    const Case cases[] = {
        {"in flight", false, {1, 1, 0}, false, true},
        {"slow on the ground", true, {1, 1, 0}, false, false},
        {"fast on the ground", true, {4, 0, 0}, false, true},
        {"slow on the ground, a grounded round", true, {1, 1, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* x = still(craft, "Struck", 10, {0, 0, 0});
        x->on_ground = c.grounded ? 1 : 0;
        x->velocity = c.velocity;
        x->shield = 100;
        DynamicObject* y = still(missile, "Round", 1, {-11, 0, 0});
        y->on_ground = c.round_grounded ? 1 : 0;
        y->velocity = Vector3d(3000, 0, 0);
        // The point where the two surfaces meet: the struck craft reaches to -10, and the round of
        // radius 1 stands at -11.
        contact_point = Vector3d(-10, 0, 0);
        collision_impulse(x, y);
        EXPECT_EQ(x->velocity.x != c.velocity.x, c.pushed);
        // The striker is noted and the hold of 1000 ms starts in each case, even where the object
        // on the ground is not pushed.
        EXPECT_EQ(x->launcher, y);
        EXPECT_EQ(x->launcher_hold_ms, 1000);
        clear_region(0);
    }

    // An unshielded object tumbles; a shielded player hears the hit once per contact.
    DynamicObject* x = still(flier, "Flier", 10, {0, 0, 0});
    // 777 is only a marker: a spin that nobody touched would still show it.
    x->spin_rate = 777;
    x->nav_mode = NAV_PITCH_ALIGN;
    DynamicObject* y = still(missile, "Round", 1, {-11, 0, 0});
    y->velocity = Vector3d(0, 3000, 0);
    contact_point = Vector3d(-10, 0, 0);
    collision_impulse(x, y);
    EXPECT_EQ(x->spin_rate, 0);
    EXPECT_EQ(x->nav_mode, NAV_FOLLOW);
    EXPECT_NEAR(x->spin_axis.Length(), 1.0, 1e-6);

    ShipRecord& player = fleet_craft(1, craft, "Player");
    player_object = &player;
    player.shield = 500;
    place(&player, {0, 100, 0}, {0, 100, 0});
    // The round is moved beside the player so that it touches the new contact point: 89 plus its
    // radius of 1 gives 90, the near side of a player of radius 10 at 100. No time passes between
    // the two calls, so the second is still the same contact.
    contact_point = Vector3d(0, 90, 0);
    y->position = Vector3d(0, 89, 0);
    collision_impulse(&player, y);
    collision_impulse(&player, y);
    EXPECT_EQ(calls("sound_play"), std::vector<std::string>{"sound_play Player - 0 HIT_SHIELD1.WAV"});
    region_remove_object(&region(0), &player, 0);
}

TEST_F(CollisionResponses, Tumbles)
{
    struct Case {
        const char* what;
        int kind;
        float radius;
        bool grounded;
        std::uint8_t nav_before, nav_after;
        bool tumbles;
    };
    // Each of the last three rows breaks one condition of the first: size, flying kind, being in
    // the air. There both the navigation mode and the spin must stay untouched. The fixed orbit
    // row does tumble but keeps its mode.
    const Case cases[] = {
        {"a small flier", flier, 10, false, NAV_ROLL_ALIGN, NAV_FOLLOW, true},
        {"yaw align", flier, 10, false, NAV_YAW_ALIGN, NAV_FOLLOW, true},
        {"a fixed orbit stays", flier, 10, false, NAV_FIXED_ORBIT, NAV_FIXED_ORBIT, true},
        {"too big", flier, 1001, false, NAV_ROLL_ALIGN, NAV_ROLL_ALIGN, false},
        {"no flier", craft, 10, false, NAV_ROLL_ALIGN, NAV_ROLL_ALIGN, false},
        {"on the ground", flier, 10, true, NAV_ROLL_ALIGN, NAV_ROLL_ALIGN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* x = still(c.kind, "X", c.radius, {0, 0, 0});
        x->on_ground = c.grounded ? 1 : 0;
        x->nav_mode = c.nav_before;
        x->spin_rate = 777;
        contact_point = Vector3d(-10, 0, 0);
        apply_collision_tumble(x, 0x7fffffff, Vector3d(0, 500, 0));
        EXPECT_EQ(x->nav_mode, c.nav_after);
        // The rate's factor comes out 0 for every contact: a tumble ends the spin.
        EXPECT_EQ(x->spin_rate, c.tumbles ? 0 : 777);
        // The axis is the unit vector of the cross product of the arm from the centre to the
        // contact with the velocity: (-10, 0, 0) x (0, 500, 0) = (0, 0, -5000), which becomes (0,
        // 0, -1).
        if (c.tumbles) expect_near(x->spin_axis, 0, 0, -1);
        clear_region(0);
    }
}

TEST_F(CollisionResponses, AShipAgainstAnAsteroid)
{
    open_log();
    DynamicObject* ship = still(craft, "Ship", 10, {0, 0, 0});
    ship->shield = 300;
    MovingObject* rock = round(missile, 20, {-30, 0, 0}, {-30, 0, 0});
    rock->velocity = Vector3d(500, 0, 0);
    contact_point = Vector3d(-10, 0, 0);
    collide_ship_asteroid(ship, rock);
    expect_near(rock->velocity, 500, 0, 0); // the asteroid keeps its motion
    // The damage follows from the speed left between the two after the exchange, so it is measured
    // after the call, and the fraction is cut off as in the log's whole number.
    const int speed = static_cast<int>(ship->velocity.Minus(rock->velocity).Length());
    ASSERT_GT(speed, 0);
    EXPECT_EQ(ship->shield, 300); // collision damage passes the shield
    // The rock is a round, and rounds go by the laser's text.
    EXPECT_EQ(hits_on("Ship"),
              std::vector<std::string>{std::to_string((speed + 99) / 101) + " unit hit on MUL/MIL Ship by Laser\n"});
    // The expected amount above is a whole-number division for a ship of radius 10: speeds from 2
    // to 102 give 1, and 103 gives (103 + 99) / 101 = 2.
    EXPECT_EQ(ship->launcher, rock);
    EXPECT_EQ(log_lines("Alpha:MUL/MIL Ship and "),
              std::vector<std::string>{"Alpha:MUL/MIL Ship and Laser collided (dmg:" + std::to_string(speed) + ")\n"});

    // A class that takes no collision damage; the player hears a shield hit, on foot a fall.
    DynamicObject* hard = still(hardened, "Hard", 10, {0, 100, 0});
    contact_point = Vector3d(-10, 100, 0);
    collide_ship_asteroid(hard, rock);
    EXPECT_TRUE(hits_on("Hard").empty());
    for (int slot : {1, FLEET_ON_FOOT}) {
        // The record starts afresh for each slot, so the single expected sound can only come from
        // this player's two calls.
        record_calls();
        ShipRecord& player = fleet_craft(slot, craft, "Player");
        player_object = &player;
        place(&player, {0, 300, 0}, {0, 300, 0});
        contact_point = Vector3d(-10, 300, 0);
        collide_ship_asteroid(&player, rock);
        collide_ship_asteroid(&player, rock); // the same contact: heard once
        EXPECT_EQ(calls("sound_play"),
                  std::vector<std::string>{slot == 1 ? "sound_play Player - 0 HIT_SHIELD3.WAV"
                                                     : "sound_play Player - 0 PLAYER_FALL.WAV"});
        // This player must leave the region and the global pointer before the next slot's player
        // takes its place.
        region_remove_object(&region(0), &player, 0);
        player_object = nullptr;
    }
}

TEST_F(CollisionResponses, ShipsAgainstShips)
{
    open_log(); // the hits and the collision lines
    // Fast enough that the exchange leaves them apart at speed.
    const auto pair = [&](DynamicObject*& a, DynamicObject*& b) {
        // The surfaces meet at the origin: A reaches from -10 by its radius of 10, and B from 20
        // by its radius of 20. Both pointers are passed by reference because each call spawns a
        // new pair.
        a = still(craft, "A", 10, {-10, 0, 0});
        b = still(craft, "B", 20, {20, 0, 0});
        a->velocity = Vector3d(3000, 0, 0);
        contact_point = Vector3d(0, 0, 0);
    };
    DynamicObject *a, *b;
    pair(a, b);
    collide_ship_ship(a, b, true, false, false);
    const int speed = static_cast<int>(a->velocity.Minus(b->velocity).Length());
    // The masses stand as 1 to 8, so the common speed is 3000 / 9 = 333.3 and the step per unit of
    // mass is 0.75 * 3000 / 9 = 250. A leaves with 333.3 - 8 * 250 = -1666.7 and B with 333.3 -
    // 250 = 83.3, which is 1750 apart.
    EXPECT_EQ(speed, 1750);
    // The larger craft suffers less: A with radius 10 takes (1750 + 99) / 101 = 18 in whole
    // numbers, and B with twice the radius takes half of that.
    EXPECT_EQ(hits_on("A"), std::vector<std::string>{hit_line(18, "A", "B")});
    EXPECT_EQ(hits_on("B"), std::vector<std::string>{hit_line(9, "B", "A")});
    EXPECT_EQ(a->launcher, b);
    EXPECT_EQ(b->launcher, a);
    EXPECT_EQ(log_lines("Alpha:MUL/MIL A and MUL/MIL B").size(), 1u);

    // The same contact while the hold lasts: momentum only.
    a->velocity = Vector3d(3000, 0, 0);
    collide_ship_ship(a, b, true, false, false);
    EXPECT_EQ(hits_on("A").size(), 1u);
    EXPECT_EQ(log_lines("Alpha:MUL/MIL A and MUL/MIL B").size(), 1u);
    // After the hold ran out, damage again.
    a->launcher_hold_ms = b->launcher_hold_ms = 0;
    // Both sides are released, since a hold on either one is enough to suppress the damage. B's
    // velocity is cleared too, so that the closing speed is 3000 again.
    a->launcher = b->launcher = nullptr;
    a->velocity = Vector3d(3000, 0, 0);
    b->velocity = Vector3d();
    collide_ship_ship(a, b, true, false, false);
    EXPECT_EQ(hits_on("A").size(), 2u);
    clear_region(0);

    // Craft that belong together exchange momentum but no damage.
    struct Case {
        const char* what;
        // Sets up the bond between the pair just before the contact. Only the formation row uses
        // the lead, which stands 500 away and takes no part in the contact.
        void (*link)(DynamicObject* a, DynamicObject* b, DynamicObject* lead);
    };
    const Case cases[] = {
        {"its carrier", [](DynamicObject* a, DynamicObject* b, DynamicObject*) { a->home = b; }},
        {"carried", [](DynamicObject* a, DynamicObject* b, DynamicObject*) { b->home = a; }},
        {"towing", [](DynamicObject* a, DynamicObject* b, DynamicObject*) { b->towed = a; }},
        {"escorting", [](DynamicObject* a, DynamicObject* b, DynamicObject*) { a->escorted = b; }},
        {"its leader", [](DynamicObject* a, DynamicObject* b, DynamicObject*) { b->leader = a; }},
        {"one formation", [](DynamicObject* a, DynamicObject* b, DynamicObject* lead) { a->leader = b->leader = lead; }},
        {"a held contact", [](DynamicObject* a, DynamicObject* b, DynamicObject*) {
             // One side's hold with a single millisecond left is enough to spare both craft.
             b->launcher = a;
             b->launcher_hold_ms = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* lead = still(craft, "Lead", 10, {0, 500, 0});
        pair(a, b);
        c.link(a, b, lead);
        const std::size_t before = hits_on("A").size() + hits_on("B").size();
        collide_ship_ship(a, b, true, false, false);
        EXPECT_EQ(hits_on("A").size() + hits_on("B").size(), before);
        EXPECT_GT(a->velocity.Minus(b->velocity).Length(), 1000.0);
        clear_region(0);
    }
    // Still the two lines from the unbound contacts above: none of the bound pairs wrote a
    // collision line either.
    EXPECT_EQ(log_lines("Alpha:MUL/MIL A and MUL/MIL B").size(), 2u);

    // A class that takes no collision damage, and the new attack point of a craft breaking off.
    pair(a, b);
    // The exemption belongs to the struck craft alone: B takes no hit, while A is still damaged by
    // the same contact. Likewise only A, which is breaking off, gets a new break point.
    b->definition_index = static_cast<std::int16_t>(hardened);
    a->action = ACTION_BREAK;
    const std::size_t hits_a = hits_on("A").size(), hits_b = hits_on("B").size();
    collide_ship_ship(a, b, true, false, false);
    EXPECT_EQ(hits_on("A").size(), hits_a + 1);
    EXPECT_EQ(hits_on("B").size(), hits_b);
    EXPECT_GT(a->break_point.Length(), 0.0);
    EXPECT_EQ(b->break_point.Length(), 0.0);
}

TEST_F(CollisionResponses, ContactsOfCraft)
{
    open_log();
    ScenerySource fixed;
    // The flag makes a craft that refers to this source count as anchored. The source is declared
    // outside the loop so that it outlives the craft pointing to it.
    fixed.flags = 0x20;
    struct Case {
        const char* what;
        float radius_a;
        bool anchored_a;
        int kind_a, kind_b;
        bool damage;
        bool a_set_back, b_set_back;
    };
    // B has radius 10, so the limit lies at 50: a radius of 51 makes A act like fixed scenery,
    // while exactly 50 is still an ordinary contact with damage to the craft.
    const Case cases[] = {
        {"two craft", 20, false, craft, craft, true, false, false},
        {"a craft five times larger", 51, false, craft, craft, false, false, true},
        {"just under five times", 50, false, craft, craft, true, false, false},
        {"fixed scenery", 10, true, craft, craft, false, false, true},
        {"a grenade", 10, false, grenade, craft, false, false, false},
        {"two grenades", 10, false, grenade, grenade, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* a = still(c.kind_a, "A", c.radius_a, {0, 0, 0});
        // B flies in along -x and ends the frame 5 from A's surface, overlapping it by half its
        // radius. Its collision_vector gives the direction from which it is set back.
        DynamicObject* b = body(c.kind_b, "B", 10, {c.radius_a + 30, 0, 0}, {c.radius_a + 5, 0, 0});
        if (c.anchored_a) a->scenery_source = &fixed;
        b->velocity = Vector3d(-2000, 0, 0);
        b->collision_vector = Vector3d(-1, 0, 0);
        contact_point = Vector3d(c.radius_a, 0, 0);
        const std::size_t hits_before = hits_on("A").size() + hits_on("B").size();
        resolve_contact(a, b);
        EXPECT_EQ(hits_on("A").size() + hits_on("B").size() > hits_before, c.damage);
        EXPECT_EQ((b->state_flags & COLLISION_MOVED) != 0, c.b_set_back);
        if (c.b_set_back) {
            // One radius back from the contact along its own motion; the fixed one keeps its motion.
            expect_near(b->position, c.radius_a + 10, 0, 0);
            // The start of the sweep moves along with the position. With A's radius of 51 the
            // contact lies at 51, and B is put at 61 for both, so no motion is left for this
            // frame.
            expect_near(b->sweep_start, c.radius_a + 10, 0, 0);
            expect_near(a->velocity, 0, 0, 0);
        }
        // The grenade is marked for a bounce instead of exchanging momentum, so the craft it met
        // keeps its full speed.
        if (c.kind_a == grenade && c.kind_b == craft) {
            EXPECT_EQ(a->bounce_state, 1);
            expect_near(b->velocity, -2000, 0, 0);
        }
        if (c.kind_b == grenade) expect_near(b->velocity, -2000, 0, 0);
        clear_region(0);
    }

    // Walkers back off and the contact ends there.
    DynamicObject* w1 = still(person, "W1", 1, {0, 0, 0});
    DynamicObject* w2 = still(craft, "W2", 1, {1, 0, 0});
    // The walking action decides here, not the kind: W2 is a craft by definition, yet it backs off
    // like the person.
    w1->action = ACTION_WALK_REV_LEFT;
    w2->action = ACTION_WALK_AHEAD;
    resolve_contact(w1, w2);
    // Backing off pauses the one walking backwards and turns the other one back for 2.5 s.
    EXPECT_EQ(w1->action, ACTION_WALK_PAUSE);
    // One of three neighbouring actions may be chosen, so the test accepts the range rather than
    // one value.
    EXPECT_GE(w2->action, ACTION_WALK_REV_BACK);
    EXPECT_LE(w2->action, ACTION_WALK_REV_BACK + 2);
    EXPECT_EQ(w2->ai_think_ms, 2500);
    // No launcher was set on either side, which shows that the contact ended before any impulse or
    // damage.
    EXPECT_FALSE(touched(w1, w2));
}

TEST_F(CollisionResponses, ContactsOfPersons)
{
    DynamicObject* p = still(person, "P", 2, {0, 0, 0});
    DynamicObject* q = still(person, "Q", 4, {4, 0, 0});
    p->walk_speed = q->walk_speed = 2.5f;
    p->pain_timer_ms = q->pain_timer_ms = 100; // a pain running
    resolve_contact(p, q);
    // The centres are 4 apart and the radii add up to 6. The two are moved 2.1 in all, shared in
    // the ratio of their radii: 0.7 for P and 1.4 for Q, which leaves them 6.1 apart.
    expect_near(p->position, -0.7, 0, 0);
    expect_near(q->position, 5.4, 0, 0);
    EXPECT_EQ(p->walk_speed, 0.0f) << "both stop";
    EXPECT_EQ(q->walk_speed, 0.0f);
    // Both react to the bump: their pain starts afresh.
    EXPECT_EQ(p->pain_timer_ms, 3000);
    EXPECT_EQ(q->pain_timer_ms, 3000);
    clear_region(0);

    // A person against anything else is put back two radii along its motion and steers round it; its
    // place on the craft it rides on follows.
    record_calls();
    DynamicObject* ship = still(craft, "Ship", 30, {0, 0, 0});
    DynamicObject* deck = still(craft, "Deck", 100, {0, 0, -100});
    DynamicObject* walker = body(person, "Walker", 2, {-40, 0, 0}, {-29, 0, 0});
    // The rider is entered in the deck's list and also points back to the deck; both links are
    // needed for the offset check below.
    attached_add(deck, walker);
    walker->attached_to = deck;
    walker->collision_vector = Vector3d(1, 0, 0);
    walker->walk_speed = 2.5f;
    contact_point = Vector3d(-30, 0, 0);
    resolve_contact(ship, walker);
    // The contact at -30 less two radii of 2 along +x gives -34. Seen from the deck at z = -100
    // that is the offset (-34, 0, 100).
    expect_near(walker->position, -34, 0, 0);
    EXPECT_NE(walker->state_flags & COLLISION_MOVED, 0);
    EXPECT_EQ(walker->nav_mode, NAV_AVOID_FOLLOW);
    expect_near(deck->attached->offset, -34, 0, 100);
    EXPECT_EQ(walker->walk_speed, 0.0f) << "it stops";
    // Moved once a frame.
    contact_point = Vector3d(-31, 0, 0);
    // The arguments are swapped on purpose: the mark from the first contact holds whichever side
    // the walker is on. A second move would have put it at -35.
    resolve_contact(walker, ship);
    expect_near(walker->position, -34, 0, 0);
    detach_from_surface(walker);
}

TEST_F(CollisionResponses, AWeaponGoesOff)
{
    struct Case {
        const char* what;
        int weapon_kind, struck_kind;
        bool tracked;
        const char* ended_by;
        int shield_after;
    };
    // A hit costs the shield the 200 of the weapon's definition. The last row shows that the
    // weapon is used up even when the struck class takes nothing. The dud's definition has no
    // fragment class, so it vanishes instead of being killed.
    const Case cases[] = {
        {"a missile", missile, craft, true, "kill_object", 1000 - 200},
        {"without a fragment class", dud, craft, false, "vanish_object", 1000 - 200},
        {"at a class that takes no damage", missile, hardened, false, "kill_object", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_calls();
        DynamicObject* launcher = still(craft, "Launcher", 10, {0, 500, 0});
        DynamicObject* w = still(c.weapon_kind, "Weapon", 1, {-20, 0, 0});
        w->home = launcher;
        w->velocity = Vector3d(800, 0, 0);
        w->speed = 800;
        DynamicObject* x = still(c.struck_kind, "Struck", 10, {0, 0, 0});
        x->shield = 1000;
        player_missile = c.tracked ? w : nullptr;
        contact_point = Vector3d(-10, 0, 0);
        weapon_hits_object(w, x);
        EXPECT_EQ(player_missile, nullptr);
        EXPECT_EQ(x->shield, c.shield_after);
        expect_near(w->velocity, 0, 0, 0);
        EXPECT_EQ(w->speed, 0.0f);
        // The weapon ends at the contact point rather than where its flight had taken it, and the
        // translation of its orientation must agree with its position.
        expect_near(w->position, -10, 0, 0);
        expect_near(w->orientation.translation, -10, 0, 0);
        EXPECT_EQ(calls(c.ended_by).size(), 1u);
        EXPECT_FALSE(w->IsActive());
        clear_region(0);
    }
}

// The strike of a shot: an ordinary shot ends and deals its damage unless the class is spared; a
// particle of an asteroid field only deals debris damage.
TEST_F(CollisionResponses, StrikeDamage)
{
    const int bolt = add_definition(0, 0);
    // This flag lets a round harm the spared class, but not the class that takes no damage at all.
    const int heavy = add_definition(0, 0, 0x200000);
    const int immune = add_definition(22, 0);
    object_definitions.names[static_cast<size_t>(immune)].name_flags = 0x2000000;
    struct Case {
        const char* what;
        int shot_kind, struck_kind;
        bool particle;
        int shield_after;
        int lifetime_after;
    };
    // A lifetime of -1 marks a shot as ended, which happens even when it does no harm. A particle
    // keeps its 5000 ms, and the spared class is not spared from it.
    const Case cases[] = {
        {"a round", bolt, craft, false, 950, -1},
        {"a round at a spared class", bolt, immune, false, 1000, -1},
        {"a heavy round at a spared class", heavy, immune, false, 950, -1},
        {"a round at a class that takes no damage", heavy, hardened, false, 1000, -1},
        {"a particle", bolt, craft, true, 950, 5000},
        {"a particle at a spared class", bolt, immune, true, 950, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* v = still(c.struck_kind, "Struck", 10, {0, 0, 0});
        v->shield = 1000;
        MovingObject* s = round(c.shot_kind, 1, {-20, 0, 0}, {-9, 0, 0});
        s->damage = 50;
        s->lifetime_ms = 5000;
        if (c.particle) s->flags |= DEBRIS_PARTICLE;
        debris_hits_object(v, s);
        EXPECT_EQ(v->shield, c.shield_after);
        EXPECT_EQ(s->lifetime_ms, c.lifetime_after);
        clear_region(0);
    }
}

TEST_F(CollisionResponses, TestCargoPods)
{
    // Growing the table could move its entries and leave pointers into it dangling. With room for
    // 64 set aside before anything is spawned, the definitions added later leave the existing
    // entries where they are.
    object_definitions.table.reserve(64); // the pods' definitions come later, behind the objects' own
    // Nothing without a definition whose model is "CARGO1.3D".
    ShipRecord& player = fleet_craft(1, craft, "Player");
    player_object = &player;
    place(&player, {1000, 2000, 3000}, {1000, 2000, 3000});
    DynamicObject* bystander = still(craft, "Bystander", 10, {0, 0, 0});
    drop_cargo_pods();
    remove_cargo_pods();
    int count = 0;
    for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) ++count;
    // The player and the bystander: without a matching definition, dropping adds nothing and
    // removing takes nothing.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(bystander->IsActive());

    // The lower-case name shows that the model is matched without regard to case. The thirteen
    // definitions added next take the indices pod + 1 to pod + 13, one more than removal covers.
    const int pod = add_definition(12, 0, 0, "cargo1.3d");
    for (int i = 0; i < 13; ++i) add_definition(12, 0, 0, "CARGO2.3D");
    // The test draws the same two vectors as the drop will, in the same order, then forgets the
    // state and seeds again. The facing is drawn only to bring the generator to the right place
    // for the offset.
    game_srand(5);
    Vector3d facing, offset;
    random_vector_scaled(&facing, 2097151.0f, 4194303.0f, 256);
    random_vector_scaled(&offset, 131071.0f, 262143.0f, 256);
    world_random_forget();
    game_srand(5);
    drop_cargo_pods();
    std::vector<DynamicObject*> pods;
    for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o))
        if (o->definition_index == pod) pods.push_back(o);
    ASSERT_EQ(pods.size(), 14u);
    // The facing point is drawn before the position.
    expect_near(pods[0]->position, 1000 + offset.x, 2000 + offset.y, 3000 + offset.z, 0.01);
    for (DynamicObject* o : pods) {
        EXPECT_EQ(o->progress_ms, 0x7fffffff);
        EXPECT_EQ(o->race, 1);
    }

    // Removal takes the pod definition and the twelve after it.
    DynamicObject* last = spawn(pod + 12, "Last");
    // The two sides of the limit: pod + 12 is the last definition removed, and pod + 13 the first
    // one kept.
    DynamicObject* beyond = spawn(pod + 13, "Beyond");
    remove_cargo_pods();
    // Removed pods are ended but stay in memory until dead objects are swept, so they can still be
    // asked here.
    for (DynamicObject* o : pods) EXPECT_FALSE(o->IsActive());
    EXPECT_FALSE(last->IsActive());
    EXPECT_TRUE(beyond->IsActive());
    EXPECT_TRUE(bystander->IsActive());
    region_remove_object(&region(0), &player, 0);
}
