/*
 * Writes class tables as byte images, parses them into the global class_table and checks the
 * values, the links between classes, the lookups and the failures. Parents and class references
 * are 1-based positions in the image but become 0-based indices and pointers once loaded. Because
 * the table is global, a test that loads it must free it before the next one runs. Damaged images
 * are reported through a ClassLoadError, while failed lookups end the process and are therefore
 * checked in death tests.
 */
#include "core/game_random.h"
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "main_set.h"
#include "support/temp_dir.h"
#include "tools/content/write_objclass.h"
#include "tools/content/write_objdefs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The first member is the value's tag and decides which of the others count: the number, the text,
// the nested items or the enum numbers. The fixture writes tags 6 (text) and 3 (enum list)
// directly, as they have no helper.
ClassValueSource v_short(int n)
{
    return {1, n, {}, {}, {}};
}
ClassValueSource v_int(int n)
{
    return {5, n, {}, {}, {}};
}
// The position is 1-based, so 10 refers to the tenth class, and 0 is out of range.
ClassValueSource v_class(int position)
{
    return {7, position, {}, {}, {}};
}
ClassValueSource v_list(std::vector<ClassValueSource> items)
{
    return {2, 0, {}, std::move(items), {}};
}
// Unlike a list built from like items, the fixture's structure mixes tags: a short followed by a
// class reference.
ClassValueSource v_struct(std::vector<ClassValueSource> items)
{
    return {4, 0, {}, std::move(items), {}};
}

// Positions (1-based): 1 CRAFT (abstract), 2 FIGHTER (abstract, under CRAFT), 3..5 fighters, 6 a
// concrete class under the concrete fighter 3, 7 a loner, 8 an abstract class without subclasses,
// 9 a class without a name.
std::vector<ClassSource> fixture()
{
    // Each row holds name, class id, definition index, parent positions and variables as pairs of
    // id and value. The abstract classes have definition index 0. MISSILE, at position 10, is
    // there as the target of RAPTOR_FIGHTER's class reference. Adding or moving a row shifts the
    // positions used in the parent lists and by at().
    return {
        {"CRAFT", 10, 0, {}, {{30, v_int(1)}, {24, {6, 0, "craft", {}, {}}}}},
        {"FIGHTER", 11, 0, {1}, {{30, v_int(2)}}},
        {"RAPTOR_FIGHTER", 12, 2, {2}, {{3, v_list({v_struct({v_short(4), v_class(10)})})}}},
        {"LANCE_INTERCEPTOR", 13, 3, {2}, {{25, {3, 0, {}, {}, {5, -6, 7}}}}},
        {"Blade", 14, 4, {2, 1}, {}},
        {"RAPTOR_MK2", 15, 5, {3}, {}},
        {"LONER", 16, 6, {}, {}},
        {"EMPTY", 17, 0, {}, {}},
        {"", 18, 7, {1}, {}},
        {"MISSILE", 19, 8, {}, {}},
    };
}

class ClassDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        auto image = objclass_write(fixture());
        ClassLoadError error;
        ASSERT_TRUE(class_parse(image, "objclass.dat", class_table, error)) << error.text;
    }
    // This fixture loads no object definitions itself; objdefs_free is here for the derived death
    // test fixture, which does.
    void TearDown() override
    {
        class_free_all();
        objdefs_free();
    }
    // Turns the 1-based positions of the fixture's comment into the 0-based index class_at takes.
    // The pointer is good only until the table is freed.
    ClassEntry* at(int position) { return class_at(position - 1); }
};

TEST_F(ClassDatabaseTest, ReadsEntriesAndValues)
{
    ASSERT_EQ(class_table.count, 10);
    ClassEntry* raptor = at(3);
    EXPECT_EQ(raptor->name, "RAPTOR_FIGHTER");
    EXPECT_EQ(raptor->class_id, 12);
    EXPECT_EQ(raptor->definition_index, 2);
    ASSERT_EQ(raptor->parent_count, 1);
    EXPECT_EQ(raptor->parents[0], at(2));
    // Variable 3 is a list holding one structure, so the checks go down step by step: list item 0,
    // then element 0 (the short 4) and element 1 (the reference, already resolved to a pointer).
    ClassVariable* load = class_find_variable(raptor, 3);
    ASSERT_NE(load, nullptr);
    ClassValue* entry = class_list_item(load->value.get(), 0);
    EXPECT_EQ(entry->tag, class_tag_struct);
    EXPECT_EQ(class_struct_element(entry, 0)->short_value, 4);
    EXPECT_EQ(class_struct_element(entry, 1)->class_ref, at(10));
    ClassValue* kit = class_find_variable(at(4), 25)->value.get();
    EXPECT_EQ(kit->count, 3);
    EXPECT_EQ(class_enum_item(kit, 1), -6);
    ClassValue* tag = class_find_variable(at(1), 24)->value.get();
    EXPECT_EQ(tag->text, "craft");
    // The count of a text is its length without a terminator, 5 for "craft".
    EXPECT_EQ(tag->count, 5);
    EXPECT_FALSE(at(9)->has_name) << "a name of length 0 is no name";
}

TEST_F(ClassDatabaseTest, LinksConcreteSubclassesThroughAbstractParentsOnly)
{
    auto names = [](ClassEntry* c) {
        std::vector<std::string> out;
        for (auto* s : c->subclasses) out.push_back(s->has_name ? s->name : "(none)");
        return out;
    };
    // RAPTOR_MK2 derives from a concrete class and is nobody's subclass; LONER has no parents.
    EXPECT_EQ(names(at(2)), (std::vector<std::string>{"RAPTOR_FIGHTER", "LANCE_INTERCEPTOR", "Blade"}));
    // CRAFT also gets the classes below the abstract FIGHTER. Blade names both FIGHTER and CRAFT
    // as parents, yet appears once.
    EXPECT_EQ(names(at(1)), (std::vector<std::string>{"RAPTOR_FIGHTER", "LANCE_INTERCEPTOR", "Blade", "(none)"}));
    EXPECT_EQ(at(2)->concrete_count, 3);
    EXPECT_TRUE(at(8)->subclasses.empty());
    // The first argument is the derived class. The walk up from RAPTOR_MK2 reaches its parent
    // RAPTOR_FIGHTER but does not pass through it, as that class is concrete, so FIGHTER is not
    // found.
    EXPECT_EQ(class_is_subclass_of(at(6), at(2)), 0);
    EXPECT_EQ(class_is_subclass_of(at(6), at(3)), 1);
    EXPECT_EQ(class_is_subclass_of(at(7), at(1)), 0);
    EXPECT_TRUE(at(3)->subclasses.empty()) << "concrete classes list no subclasses";
}

TEST_F(ClassDatabaseTest, LooksUpByIdDefinitionAndName)
{
    EXPECT_EQ(class_by_id(13), at(4));
    EXPECT_EQ(class_for_object_def(5), at(6));
    // Names match ignoring case, and a space stands for an underscore.
    EXPECT_EQ(class_by_name("raptor fighter"), at(3));
    EXPECT_EQ(class_by_name("Lance_Interceptor"), at(4));
    EXPECT_EQ(class_by_name("BLADE"), at(5));
}

TEST_F(ClassDatabaseTest, FindsVariablesInTheClassFirstThenParentsDepthFirst)
{
    // Blade's parents are FIGHTER then CRAFT: FIGHTER's own 30 wins over CRAFT's.
    EXPECT_EQ(class_find_variable(at(5), 30)->value->int_value, 2);
    EXPECT_EQ(class_find_variable(at(5), 24)->value->text, "craft");
    EXPECT_EQ(class_find_variable(at(2), 30)->value->int_value, 2);
    // A variable that is nowhere in the ancestry gives null, unlike the class lookups by id,
    // definition or name, which end the process when they fail.
    EXPECT_EQ(class_find_variable(at(7), 30), nullptr);
}

TEST_F(ClassDatabaseTest, AbstractPickUsesTheGameGenerator)
{
    // Seeded with 4 the generator gives 51 and then 17945: subclasses 51 % 3 = 0 and 17945 % 3 = 2.
    game_srand(4);
    // The argument is a 0-based table index, so 1 is FIGHTER, whose subclasses have definitions 2,
    // 3 and 4. Remainder 0 picks 2 and remainder 2 picks 4.
    EXPECT_EQ(class_pick_object_def(1), 2);
    EXPECT_EQ(class_pick_object_def(1), 4);
    EXPECT_EQ(class_pick_object_def(2), 2) << "a concrete class names its own definition, no draw";
    // The first pass finds the generator's third number; the second discards two draws again so
    // that the pick consumes that same number. CRAFT has four subclasses, hence the remainder by 4
    // and the definitions 2, 3, 4 and 7.
    game_srand(4);
    game_rand();
    game_rand();
    int third = game_rand();
    game_srand(4);
    game_rand();
    game_rand();
    EXPECT_EQ(class_pick_object_def(0), (std::vector<int>{2, 3, 4, 7})[third % 4]);
}

TEST(ClassDatabaseCycles, CyclicParentsEndTheWalks)
{
    // A and B are abstract parents of each other; C derives from A.
    auto image = objclass_write({{"A", 1, 0, {2}, {}}, {"B", 2, 0, {1}, {{5, v_int(9)}}}, {"C", 3, 3, {1}, {}}});
    ClassLoadError error;
    ASSERT_TRUE(class_parse(image, "objclass.dat", class_table, error)) << error.text;
    // Variable 5 is found by going from C to A to B. Looking for 6 goes on from B back to A, and
    // must stop there with null instead of circling.
    EXPECT_EQ(class_find_variable(class_at(2), 5)->value->int_value, 9);
    EXPECT_EQ(class_find_variable(class_at(2), 6), nullptr);
    EXPECT_EQ(class_is_subclass_of(class_at(2), class_at(1)), 1);
    EXPECT_EQ(class_at(0)->concrete_count, 1);
    EXPECT_EQ(class_at(1)->concrete_count, 1);
    // There is no fixture here to free the global table.
    class_free_all();
}

TEST(ClassDatabaseFile, RefusesDamagedFilesWithTheirMessages)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        const char* text;
    };
    // Splices raw value bytes into a valid image, which allows values that are cut short or have a
    // false count. Numbers are 16 bits with the low byte first, so the final bytes 0x00 and 0x80
    // restore the end mark 0x8000 that was dropped.
    auto with_value = [](const std::vector<std::uint8_t>& value) {
        auto image = objclass_write({{"SHIP", 1, 1, {}, {}}});
        image.resize(image.size() - 2); // drop the end mark
        image.push_back(7);             // variable id 7
        image.push_back(0);
        image.insert(image.end(), value.begin(), value.end());
        image.push_back(0x00);
        image.push_back(0x80);
        return image;
    };
    // Forty lists around one short exceed the depth the reader accepts, so it must refuse them
    // rather than recurse on.
    ClassValueSource deep = v_short(1);
    for (int i = 0; i < 40; ++i) deep = v_list({deep});
    std::vector<std::uint8_t> deep_bytes;
    objclass_write_value(deep_bytes, deep);

    // The messages show the index after 1 is subtracted: position 0 is reported as -1, and
    // reference 5 as 4. With one class in the table, index 1 is already out of range.
    const Case cases[] = {
        {"tag 9", with_value({9, 0}), "Invalid class variable tag 9 in SHIP(7)\n"},
        {"tag 0", with_value({0, 0}), "Invalid class variable tag 0 in SHIP(7)\n"},
        {"parent position 0", objclass_write({{"A", 1, 1, {0}, {}}}), "Out of range class index -1, (max 1)\n"},
        {"parent past the table", objclass_write({{"A", 1, 1, {2}, {}}}), "Out of range class index 1, (max 1)\n"},
        {"class reference past the table", with_value({7, 0, 5, 0}), "Out of range class index 4, (max 1)\n"},
        {"nesting too deep", with_value(deep_bytes), "Class variable nesting too deep in SHIP(7)\n"},
        {"list longer than the file", with_value({2, 0, 0xFF, 0xFF}), "Error Loading objclass.dat"},
        {"count larger than the file", {0xFF, 0xFF, 0, 0}, "Error Loading objclass.dat"},
    };
    for (const auto& c : cases) {
        ClassLoadError error;
        EXPECT_FALSE(class_parse(c.image, "objclass.dat", class_table, error)) << c.what;
        EXPECT_EQ(error.text, c.text) << c.what;
        EXPECT_EQ(error.exit_code, 1) << c.what << ": a data error ends with status 1";
        // A failed parse leaves no partial table behind, so nothing needs freeing between cases.
        EXPECT_EQ(class_table.count, 0);
    }
    auto full = objclass_write(fixture());
    // Tries each shorter length of a valid image, from empty to one byte missing. Every cut must
    // be refused with a message, wherever in a record it falls.
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + n);
        ClassLoadError error;
        EXPECT_FALSE(class_parse(cut, "objclass.dat", class_table, error)) << n;
        EXPECT_FALSE(error.text.empty());
    }
}

// Adds a temporary main set and ten object definitions to the class table, for failures that
// involve files or model names. The set holds only other.dat at first, so that loading
// objclass.dat fails. Definition 9 belongs to no class and has a model name for the message to
// show. As cwd is declared after dir, it is destroyed first, while the directory object still
// exists.
class ClassDatabaseDeathTest : public ClassDatabaseTest {
  protected:
    void SetUp() override
    {
        ClassDatabaseTest::SetUp();
        cwd = std::make_unique<ScopedCwd>(dir.path());
        dir.write("data/other.dat", "x");
        ASSERT_TRUE(open_test_main_set(dir));
        std::vector<ObjectDefinitionName> names(10);
        names[9].model_file = "UNCLASSED.3D";
        auto defs = objdefs_write(std::vector<ObjectDefinition>(10), names, 0);
        ASSERT_TRUE(objdefs_parse(defs, object_definitions));
    }
    void TearDown() override
    {
        close_test_main_set();
        ClassDatabaseTest::TearDown();
    }
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};

TEST_F(ClassDatabaseDeathTest, FailuresEndTheProcessWithTheirStatus)
{
    using ::testing::ExitedWithCode;
    // The table of the database's fatal messages and exit statuses (255 stands for -1).
    struct Case {
        const char* what;
        std::function<void()> call;
        int status;
        const char* message;
    };
    // Each index used below is the first one past the end: the list has one item, the structure
    // two elements and the enum list three numbers.
    ClassValue* list = class_find_variable(at(3), 3)->value.get();
    ClassValue* entry = list->items[0].get();
    ClassValue* kit = class_find_variable(at(4), 25)->value.get();
    // The messages are regular expressions matched against the error output, so literal
    // parentheses are escaped. EXPECT_EXIT runs each call in a child process, which leaves this
    // process's table and the captured pointers intact for the next case.
    const Case cases[] = {
        {"id below the count", [] { class_by_id(3); }, 1, "No class found for 3\n"},
        {"id past the count", [] { class_by_id(70); }, 1, "Out of range class index 70, \\(max 10\\)\n"},
        {"definition without class", [] { class_for_object_def(9); }, 1, "No class found for 9\\(UNCLASSED.3D\\)\n"},
        {"definition past the table", [] { class_for_object_def(12); }, 1,
         "Out of range class index 12, \\(max 10\\)\n"},
        {"name", [] { class_by_name("Unknown ship"); }, 1, "No class found for Unknown ship\n"},
        {"list index", [list] { class_list_item(list, 1); }, 255, "Bounds overflow in Class list reference"},
        {"structure index", [entry] { class_struct_element(entry, 2); }, 255,
         "Element overflow in Class structure reference"},
        {"enum index", [kit] { class_enum_item(kit, 3); }, 255, "overflow in enum list Class reference"},
        {"abstract without subclasses", [] { class_pick_object_def(7); }, 255,
         "Create \"EMPTY\" failed - no concreate sub-classes"},
        {"missing file", [] { class_load("objclass.dat"); }, 1, "Failed to open objclass.dat"},
    };
    for (const auto& c : cases) EXPECT_EXIT(c.call(), ExitedWithCode(c.status), c.message) << c.what;

    // A bad tag read from the file ends with status 1, not 0.
    auto image = objclass_write({{"SHIP", 1, 1, {}, {{7, {9, 0, {}, {}, {}}}}}});
    dir.write("data/objclass.dat", std::string(image.begin(), image.end()));
    // Opened again because objclass.dat was not there when SetUp opened the set.
    ASSERT_TRUE(open_test_main_set(dir));
    EXPECT_EXIT(class_load("objclass.dat"), ExitedWithCode(1), "Invalid class variable tag 9 in SHIP\\(7\\)");
}

} // namespace
