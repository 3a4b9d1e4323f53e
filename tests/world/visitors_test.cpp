// The visitor lists: who a script brought aboard under which key, sending them away by key or roster
// index, and the lists' part of the saved game.
#include "commander_world_fixture.h"

#include "platform/byte_reader.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

class Visitors : public CommanderWorldTest {
  protected:
    void SetUp() override
    {
        CommanderWorldTest::SetUp();
        vacant_visitor_posts();
    }
};

TEST_F(Visitors, GuestsComeAboardOnceByNameAndKey)
{
    guest_aboard(117, "Ayla Renn");
    // A guest of a name already aboard, compared without regard to case: refused at once.
    EXPECT_EQ(visitor_add(VISITOR_GUESTS, 5, 12, "AYLA RENN"), 0);
    EXPECT_TRUE(visitors(VISITOR_GUESTS).empty());

    // The first vacant post takes the guest, by name.
    EXPECT_EQ(visitor_add(VISITOR_GUESTS, 5, 12, "Tomas"), 1);
    EXPECT_EQ(visitors(VISITOR_GUESTS), (Pairs{{5, 118}}));
    EXPECT_STREQ(gamer->crew_member(118)->crew_member_name(), "Tomas");

    // The same key again: its earlier person leaves first, so that post is the first free one again.
    EXPECT_EQ(visitor_add(VISITOR_GUESTS, 5, 12, ""), 1);
    EXPECT_EQ(visitors(VISITOR_GUESTS), (Pairs{{5, 118}}));
    EXPECT_TRUE(gamer->crew_member(118)->is_aboard());
    EXPECT_STREQ(gamer->crew_member(118)->crew_member_name(), "");
    EXPECT_FALSE(gamer->crew_member(119)->is_aboard());

    // No post free: nobody is added under a new key.
    for (auto& guest : gamer->guests) guest->state = CREW_PRESENT;
    EXPECT_EQ(visitor_add(VISITOR_GUESTS, 6, 12, "Mira"), 0);
    EXPECT_EQ(visitors(VISITOR_GUESTS), (Pairs{{5, 118}}));
    // Under the key of a guest aboard, that guest leaves and frees the post the new one takes.
    EXPECT_EQ(visitor_add(VISITOR_GUESTS, 5, 12, "Mira"), 1);
    EXPECT_EQ(visitors(VISITOR_GUESTS), (Pairs{{5, 118}}));
    EXPECT_STREQ(gamer->crew_member(118)->crew_member_name(), "Mira");

    EXPECT_EQ(visitor_add(3, 1, 12, nullptr), 0);
    EXPECT_EQ(visitor_add(-1, 1, 12, nullptr), 0);
}

TEST_F(Visitors, PrisonersAndIntrudersArePushedAtTheHead)
{
    EXPECT_EQ(visitor_add(VISITOR_PRISONERS, 1, 19, nullptr), 1);
    EXPECT_EQ(visitor_add(VISITOR_PRISONERS, 2, 19, nullptr), 1);
    EXPECT_EQ(visitors(VISITOR_PRISONERS), (Pairs{{2, 158}, {1, 157}}));
    EXPECT_EQ(visitor_add(VISITOR_INTRUDERS, 3, 30, nullptr), 1);
    EXPECT_EQ(visitor_add(VISITOR_INTRUDERS, 4, 30, nullptr), 1);
    EXPECT_EQ(visitor_add(VISITOR_INTRUDERS, 8, 30, nullptr), 1);
    EXPECT_EQ(visitors(VISITOR_INTRUDERS), (Pairs{{8, 199}, {4, 198}, {3, 197}}));

    // Roster 198 goes whatever its key; the key -5 matches nobody.
    EXPECT_EQ(visitor_remove(VISITOR_INTRUDERS, -5, 198), 1);
    EXPECT_EQ(visitors(VISITOR_INTRUDERS), (Pairs{{8, 199}, {3, 197}}));
    EXPECT_FALSE(gamer->crew_member(198)->is_aboard());
    EXPECT_TRUE(gamer->crew_member(197)->is_aboard());
    EXPECT_TRUE(gamer->crew_member(199)->is_aboard());
    // By key, the first match only; the prisoner's post is the one vacated.
    EXPECT_EQ(visitor_remove(VISITOR_PRISONERS, 1, -1), 1);
    EXPECT_FALSE(gamer->crew_member(157)->is_aboard());
    EXPECT_TRUE(gamer->crew_member(158)->is_aboard());
    EXPECT_EQ(visitor_remove(VISITOR_PRISONERS, 1, -1), 0);
    EXPECT_EQ(visitor_remove(3, 8, -1), 0);

    // Clearing forgets the nodes and leaves the posts alone.
    visitor_clear_all();
    for (int list = 0; list < VISITOR_LIST_COUNT; ++list) EXPECT_TRUE(visitors(list).empty());
    EXPECT_TRUE(gamer->crew_member(197)->is_aboard());
    EXPECT_TRUE(gamer->crew_member(199)->is_aboard());
}

TEST_F(Visitors, SavedListsLoadInTheirOrder)
{
    for (int key : {10, 11, 12}) visitor_add(VISITOR_GUESTS, key, 12, nullptr);
    for (int key : {-3, 40}) visitor_add(VISITOR_INTRUDERS, key, 30, nullptr);
    ByteWriter file;
    visitor_save_all(file);
    EXPECT_EQ(file.size(), 3u * 2 + 5u * 4);

    visitor_clear_all();
    ByteReader in(file.buffer());
    ASSERT_TRUE(visitor_load_all(in));
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(visitors(VISITOR_GUESTS), (Pairs{{12, 119}, {11, 118}, {10, 117}}));
    EXPECT_TRUE(visitors(VISITOR_PRISONERS).empty());
    EXPECT_EQ(visitors(VISITOR_INTRUDERS), (Pairs{{40, 198}, {-3, 197}}));

    // A count of 0 keeps what the list holds; any other count replaces it.
    ByteWriter partial;
    partial.u16(0);
    partial.u16(0);
    partial.u16(1);
    partial.i16(7);
    partial.i16(200);
    ByteReader second(partial.buffer());
    ASSERT_TRUE(visitor_load_all(second));
    EXPECT_EQ(visitors(VISITOR_GUESTS), (Pairs{{12, 119}, {11, 118}, {10, 117}}));
    EXPECT_EQ(visitors(VISITOR_INTRUDERS), (Pairs{{7, 200}}));
}

TEST_F(Visitors, DamagedListsChangeNothing)
{
    visitor_add(VISITOR_GUESTS, 1, 12, nullptr);
    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;
        bool ok;
        Pairs intruders;
    };
    const Case cases[] = {
        {"a count the data cannot hold", {0, 0, 3, 9, 200, 10, 201}, false, {}},
        {"a count beyond int16", {0, 0, 0x8001, 9, 200}, false, {}},
        {"counts cut short", {0, 0}, false, {}},
        // Pairs outside the roster are dropped; the rest are kept in order.
        {"roster indexes outside 0..236", {0, 0, 4, 1, 237, 2, 0xffff, 3, 236, 4, 0}, true, {{3, 236}, {4, 0}}},
    };
    for (const Case& c : cases) {
        ByteWriter file;
        for (std::uint16_t w : c.words) file.u16(w);
        ByteReader in(file.buffer());
        EXPECT_EQ(visitor_load_all(in), c.ok) << c.what;
        EXPECT_EQ(visitors(VISITOR_GUESTS), (Pairs{{1, 117}})) << c.what;
        EXPECT_EQ(visitors(VISITOR_INTRUDERS), c.intruders) << c.what;
    }
}

} // namespace
