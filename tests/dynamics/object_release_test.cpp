/*
 * Gives object records everything they can own, releases them, and checks that no owning pointer
 * or count is left behind. One test fills two records by hand with heap pieces; the other builds
 * the demo data in a temporary directory, loads it and runs each class that has a definition
 * through the cycle twice. The order is init_dynamic, then any extra pieces, then release_dynamic,
 * then expect_owns_nothing. The demo test works on the global definition and class tables, so it
 * fills them before its loop and empties them at the end.
 */
#include <gtest/gtest.h>

#include "data/alliance.h"
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "dynamics/timed_node.h"
#include "object_fixture.h"
#include "support/temp_dir.h"
#include "tools/content/build_definitions.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The copy is made with new[] and includes the terminator. It passes to the record it is stored
// in, so the test never deletes it; s must not be null.
char* text_copy(const char* s)
{
    char* t = new char[std::strlen(s) + 1];
    std::strcpy(t, s);
    return t;
}

// The trailing parentheses value-initialise the array, so integers start at zero and pointers at
// null.
template <typename T> T* array_of(int n)
{
    return new T[n]();
}

// Every owning pointer of the record is null.
void expect_owns_nothing(const DynamicObject& o)
{
    EXPECT_EQ(o.model, nullptr);
    EXPECT_EQ(o.attached, nullptr);
    EXPECT_EQ(o.shockwave, nullptr);
    EXPECT_EQ(o.fp_character, nullptr);
    EXPECT_EQ(o.launch_slots, nullptr);
    EXPECT_EQ(o.missiles, nullptr);
    EXPECT_EQ(o.missile_tubes, nullptr);
    EXPECT_EQ(o.turrets, nullptr);
    EXPECT_EQ(o.tracked, nullptr);
    EXPECT_EQ(o.pz, nullptr);
    EXPECT_EQ(o.pr, nullptr);
    EXPECT_EQ(o.pp, nullptr);
    EXPECT_EQ(o.pa, nullptr);
    EXPECT_EQ(o.fighter_slots, nullptr);
    EXPECT_EQ(o.gun_points, nullptr);
    EXPECT_EQ(o.timed_nodes, nullptr);
    EXPECT_EQ(o.relations, nullptr);
    EXPECT_EQ(o.pilot_name, nullptr);
    EXPECT_EQ(o.display_name, nullptr);
    EXPECT_EQ(o.extra_text_a, nullptr);
    EXPECT_EQ(o.extra_text_b, nullptr);
    EXPECT_EQ(o.craft_text, nullptr);
    EXPECT_EQ(o.script, nullptr);
    EXPECT_EQ(o.script_order, nullptr);
    EXPECT_EQ(o.cargo_packed, nullptr);
    EXPECT_EQ(o.cargo_unpacked, nullptr);
    // The counts must fall with their arrays, or a later loop would index a null pointer.
    EXPECT_EQ(o.n_launch_slots, 0);
    EXPECT_EQ(o.n_missiles, 0);
}

// A file that cannot be opened yields an empty vector, not an error; judging the content is left
// to the parser.
std::vector<std::uint8_t> read_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ObjectRelease, FreesEverythingTheObjectOwnsAndLeavesThePointersNull)
{
    ObjectWorld world;
    const int def = world.add_definition("CARRIER.3D", 24);
    ClassEntry* cls = world.add_class("CARRIER", def);
    // The counts and class lists have to be in place before init_dynamic, which sizes the object
    // from them.
    world.def(def).tube_count = 2;
    world.def(def).bay_count = 1;
    world.def(def).gun_count = 1;
    world.def(def).turret_count = 1;
    ObjectWorld::set_variable(cls, 1, list_of({class_value(cls).release()}));
    ObjectWorld::set_variable(cls, 2, list_of({class_value(cls).release()}));
    ObjectWorld::set_variable(cls, 3, list_of({count_and_class(4, cls)}));
    ObjectWorld::set_variable(cls, 4, list_of({count_and_class(2, cls)}));

    DynamicObject other;
    init_dynamic(&other, nullptr, def, nullptr, false);
    DynamicObject o;
    init_dynamic(&o, nullptr, def, nullptr, false);
    // Without these allocations the null checks after the release would prove nothing for the two
    // fields.
    ASSERT_NE(o.turrets, nullptr);
    ASSERT_NE(o.launch_slots, nullptr);

    // What the object gathers in its life.
    o.model = named_node("hull");
    // Two nodes make the release follow a next pointer. Both name `other`, which is only referred
    // to and must survive the release of o.
    o.attached = new AttachedNode{new AttachedNode{nullptr, &other, {}}, &other, {}};
    o.timed_nodes = new TimedNode;
    o.timed_nodes->next = new TimedNode;
    relation_memory_add(&o, &other, true);
    o.pz = array_of<std::int16_t>(3);
    o.pp = array_of<PathPoint>(2);
    o.pa = array_of<PathPoint>(2);
    o.pr = array_of<WorldObject*>(4);
    o.pilot_name = text_copy("Vance");
    o.display_name = text_copy("Wanderer");
    o.extra_text_a = text_copy("a");
    o.extra_text_b = text_copy("b");
    o.craft_text = text_copy("craft");
    o.script = array_of<std::uint8_t>(16);
    // This points four bytes into the script block and is no allocation of its own: it has to
    // become null, but only `script` may be deleted.
    o.script_order = o.script + 4;
    o.script_length = 15;
    o.cargo_packed = array_of<CargoPair>(3);
    o.cargo_unpacked = array_of<std::int16_t>(462);

    release_dynamic(&o, false);
    expect_owns_nothing(o);

    // Keeping the model: the model instance stays with the record.
    ModelNode* model = named_node("hull");
    other.model = model;
    release_dynamic(&other, true);
    EXPECT_EQ(other.model, model);
    EXPECT_EQ(other.relations, nullptr); // its memory of o went with it
    // The kept model now belongs to the test. Its pointer is cleared after the delete so that the
    // next release does not free it again.
    delete other.model;
    other.model = nullptr;
    // A second release of the same record must cope with pointers that are already null.
    release_dynamic(&other, false);
    expect_owns_nothing(other);
}

TEST(ObjectRelease, EveryDemoObjectInitialisesAndReleasesCleanly)
{
    TempDir dir;
    // Locals are destroyed in reverse order, so this guard goes before the directory it points
    // into.
    ScopedCwd cwd(dir.path());
    ASSERT_TRUE(build_definition_data(fs::path(ORVAX_SOURCE_DIR) / "content", dir.path() / "data"));
    ASSERT_TRUE(objdefs_parse(read_bytes(dir.path() / "data" / "objdefs.dat"), object_definitions));
    ClassLoadError error;
    ASSERT_TRUE(class_parse(read_bytes(dir.path() / "data" / "objclass.dat"), "objclass.dat", class_table, error))
        << error.text;

    int made = 0;
    for (const auto& cls : class_table.classes) {
        if (cls->definition_index == 0) continue; // abstract
        for (int round = 0; round < 2; ++round) { // the second object finds the tag counts cached
            // The launcher is initialised first and released last, so it is alive for as long as o
            // may refer to it.
            DynamicObject launcher;
            init_dynamic(&launcher, nullptr, cls->definition_index, nullptr, false);
            DynamicObject o;
            init_dynamic(&o, nullptr, cls->definition_index, &launcher, false);
            EXPECT_EQ(o.class_entry, cls.get());
            EXPECT_GE(o.max_tracked, 6);
            EXPECT_LE(o.max_tracked, 24);
            release_dynamic(&o, false);
            release_dynamic(&launcher, false);
            expect_owns_nothing(o);
            ++made;
        }
        const ObjectDefinition& def = object_definitions.table[cls->definition_index];
        for (int count : {def.turret_count, def.gun_count, def.tube_count, def.bay_count, def.pod_count})
            EXPECT_GE(count, 0) << cls->name;
    }
    // Each class adds two, so 16 means at least eight classes; an empty table cannot pass
    // unnoticed.
    EXPECT_GE(made, 16);
    objdefs_free();
    class_free_all();
}
