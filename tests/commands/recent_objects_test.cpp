// The three recent-object tables: moving an object to the front, closing holes, the priority list's
// queries, forgetting an object that leaves the world; and the object rows of the list menus.
#include "world/world_fixture.h"

#include "commands/recent_objects.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "world/object_removed.h"

#include <algorithm>
#include <span>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Thirty plain objects serve as entries, and the tests name them by index. The tables are globals
// holding raw pointers into this fixture, so they are emptied before a test and again before its
// objects go.
class RecentObjects : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        recent_objects_clear();
        for (int i = 0; i < 30; ++i) {
            objects[i].flags = OBJECT_WORLD;
            objects[i].region = &region(1);
        }
    }
    void TearDown() override
    {
        recent_objects_clear();
        // ObjectRows points this global at a fleet ship; left set, it would carry over into the
        // next test.
        player_object = nullptr;
        WorldTest::TearDown();
    }

    // The table's slots as indexes into `objects` ("-" for an empty slot).
    std::string slots(std::span<WorldObject* const> table) const
    {
        // Works only for entries taken from `objects`, since the index is a pointer difference:
        // {&objects[3], nullptr, &objects[0]} reads "3 - 0". Objects made by new_object() have to
        // be compared as pointers.
        std::string out;
        for (const WorldObject* o : table) {
            if (!out.empty()) out += ' ';
            out += o ? std::to_string(o - objects) : "-";
        }
        return out;
    }
    // Pushes from n-1 down to 0, because each new push lands in front: the table then starts 0 1
    // 2. With n above the table's size the highest indexes, pushed first, fall off the end.
    void fill(int list, int n)
    {
        for (int i = n - 1; i >= 0; --i) recent_object_push(list, &objects[i]);
    }

    WorldObject objects[30];
};

} // namespace

TEST_F(RecentObjects, PushMovesToTheFrontClosingHolesBeforeDropping)
{
    // A full table: a listed object moves up, nothing is dropped.
    fill(0, 10);
    EXPECT_EQ(slots(recently_observed_objects), "0 1 2 3 4 5 6 7 8 9");
    // Object 3 leaves slot 3 and only 0, 1 and 2 shift back to make way; 4 to 9 keep their slots.
    recent_object_push(0, &objects[3]);
    EXPECT_EQ(slots(recently_observed_objects), "3 0 1 2 4 5 6 7 8 9");
    recent_object_push(0, &objects[3]);
    EXPECT_EQ(slots(recently_observed_objects), "3 0 1 2 4 5 6 7 8 9");
    // A new object drops the last entry.
    recent_object_push(0, &objects[20]);
    EXPECT_EQ(slots(recently_observed_objects), "20 3 0 1 2 4 5 6 7 8");

    // With holes, the filled slots close up first and nothing is dropped.
    fill(1, 10);
    // Eight entries remain around the two holes. Closed up behind object 21 they make nine, so one
    // empty slot is left at the end and object 9 stays listed.
    recently_ordered_objects[2] = nullptr;
    recently_ordered_objects[5] = nullptr;
    recent_object_push(1, &objects[21]);
    EXPECT_EQ(slots(recently_ordered_objects), "21 0 1 3 4 6 7 8 9 -");

    // Null objects and other list numbers change nothing; each table keeps its own size.
    recent_object_push(1, nullptr);
    recent_object_push(3, &objects[22]);
    recent_object_push(-1, &objects[22]);
    EXPECT_EQ(slots(recently_ordered_objects), "21 0 1 3 4 6 7 8 9 -");
    fill(2, 25);
    EXPECT_EQ(slots(priority_list), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19");
    EXPECT_EQ(slots(recently_observed_objects), "20 3 0 1 2 4 5 6 7 8");
}

TEST_F(RecentObjects, PriorityQueriesAndNotes)
{
    EXPECT_TRUE(priority_has_room());
    EXPECT_FALSE(priority_contains(nullptr));
    // A note puts an unlisted object in front as a push does, but does not reorder: noting 0, 1, 0
    // leaves 1 in front, where three pushes would end with 0 there.
    recent_object_note(&objects[0]);
    recent_object_note(&objects[1]);
    recent_object_note(&objects[0]); // listed: stays where it is
    recent_object_note(nullptr);
    EXPECT_EQ(slots(priority_list), "1 0 - - - - - - - - - - - - - - - - - -");
    EXPECT_TRUE(priority_contains(&objects[0]));

    // Removal leaves a hole; the next push closes it.
    priority_remove(&objects[1]);
    EXPECT_EQ(slots(priority_list), "- 0 - - - - - - - - - - - - - - - - - -");
    EXPECT_FALSE(priority_contains(&objects[1]));
    recent_object_push(2, &objects[2]);
    EXPECT_EQ(slots(priority_list), "2 0 - - - - - - - - - - - - - - - - - -");

    // A full list takes no note.
    fill(2, 20);
    // Objects 0 and 2 were listed already and merely moved up, so the pushes leave twenty
    // different objects and no free slot.
    EXPECT_FALSE(priority_has_room());
    recent_object_note(&objects[25]);
    EXPECT_FALSE(priority_contains(&objects[25]));
    priority_remove(&objects[19]);
    EXPECT_TRUE(priority_has_room());

    recent_objects_clear();
    EXPECT_EQ(slots(priority_list), "- - - - - - - - - - - - - - - - - - - -");
}

TEST_F(RecentObjects, AnObjectLeavingTheWorldLeavesEveryTable)
{
    Region& r = region(0);
    DynamicObject* o = new_object();
    DynamicObject* other = new_object();
    region_add_object(&r, o, nullptr);
    region_add_object(&r, other, nullptr);
    // `other` goes in second, so in each table it holds slot 0 and `o` slot 1, which the checks
    // below rely on.
    for (int list = 0; list < 3; ++list) {
        recent_object_push(list, o);
        recent_object_push(list, other);
    }
    // Changing region keeps it listed.
    region_remove_object(&r, o, 0);
    EXPECT_TRUE(priority_contains(o));
    region_add_object(&r, o, nullptr);
    // The last argument makes the difference: 0 above took the object out of its region only, 1
    // takes it out of the tables too. The slot is emptied where it stands; `other` does not move.
    region_remove_object(&r, o, 1);
    EXPECT_FALSE(priority_contains(o));
    EXPECT_EQ(recently_ordered_objects[1], nullptr);
    EXPECT_EQ(recently_observed_objects[1], nullptr);
    EXPECT_EQ(recently_observed_objects[0], other);
    delete o;
}

namespace {

class ObjectRows : public RecentObjects {
  protected:
    void SetUp() override
    {
        RecentObjects::SetUp();
        // The relations are a global table, so they are saved here and put back in TearDown;
        // zeroing them gives each test the same start.
        std::memcpy(saved_castes_, caste_relations, sizeof saved_castes_);
        std::memset(caste_relations, 0, sizeof caste_relations);
        kind = add_definition(22, 0);
        craft = new_object(kind);
        craft->race = 1;
        craft->caste = 0;
        craft->display_name = owned("Raider");
        craft->mission = MISSION_PATROL;
        craft->shield = 50;
        craft->armor = 60;
        craft->condition = 70;
        craft->position = Vector3d(12345, 0, 0);
        region_add_object(&region(0), craft, nullptr);
        target = new_object(kind);
        target->display_name = owned("Tug");
        region_add_object(&region(0), target, nullptr);
        ShipRecord& p = fleet(1);
        p.region = &region(0);
        player_object = &p;
    }
    void TearDown() override
    {
        std::memcpy(caste_relations, saved_castes_, sizeof saved_castes_);
        RecentObjects::TearDown();
    }
    std::string row(WorldObject* o)
    {
        std::string text = "Menu|-";
        append_object_row(text, o);
        return text;
    }

    // A name as objects own them (freed with the object).
    static char* owned(const char* text)
    {
        // Allocated with new[] to match the delete[] that releases a name; the extra byte holds
        // the terminator.
        char* copy = new char[std::strlen(text) + 1];
        std::strcpy(copy, text);
        return copy;
    }

    int kind = 0;
    DynamicObject* craft = nullptr;
    DynamicObject* target = nullptr;

  private:
    std::uint8_t saved_castes_[CASTE_COUNT][CASTE_COUNT] = {};
};

} // namespace

TEST_F(ObjectRows, DynamicRowsByTargetDamageAndRange)
{
    // The neutral colour 9 goes in raw after ESC 'c'.
    const std::string head = "Menu|-|\033c\tAlpha\tTER\tMIL\tRaider\tPATROL\t";
    const std::string figures = "\tSHE:50\tHUL:60\tINT:70";
    EXPECT_EQ(row(craft), head + "\t" + figures + "\tRNG:12.3");
    craft->target = target;
    EXPECT_EQ(row(craft), head + "Tug\t" + figures + "\tRNG:12.3");
    // A craft aimed at itself is shown like one without a target: the column is empty but its tab
    // stays.
    craft->target = craft;
    EXPECT_EQ(row(craft), head + "\t" + figures + "\tRNG:12.3");

    // With this flag on the definition the damage figures go blank, yet their tabs stay, so the
    // range keeps its column. 9999 prints as 10.00 with two decimals, where 12345 gave 12.3 with
    // one.
    object_definitions.names[static_cast<size_t>(kind)].name_flags = 0x1000000;
    craft->position = Vector3d(0, 9999, 0);
    EXPECT_EQ(row(craft), head + "\t\t\t\t\tRNG:10.00");
    // The range is given only in the player's own region. Elsewhere its tab goes too, leaving four
    // tabs where there were five.
    player_object->region = &region(1);
    EXPECT_EQ(row(craft), head + "\t\t\t\t");

    EXPECT_EQ(row(nullptr), "Menu|-");
}

TEST_F(ObjectRows, StaticRowsAndNamesThatCannotBreakTheMenu)
{
    WorldObject& rock = objects[0];
    rock.definition_index = static_cast<std::int16_t>(kind);
    EXPECT_EQ(row(&rock), std::string("Menu|-|Beta\t\t\t") + object_name_plain(&rock));

    delete[] craft->display_name;
    // Each of these special bytes turns into one space: '*', '~' and the tab make the three before
    // Y, and the ESC leaves its 'c' behind as plain text.
    craft->display_name = owned("Bad|Name@X*~\tY\033c\xdd");
    const std::string text = row(craft);
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 2) << "the separator's and the one item's";
    EXPECT_NE(text.find("\tBad Name X   Y c \t"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\033'), 1);
}
