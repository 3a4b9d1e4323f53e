#include "crew/ptr_list.h"

#include <gtest/gtest.h>

namespace {

// Counts how many are alive, so a test sees which list deleted what.
struct Counted {
    explicit Counted(int v) : value(v) { ++alive; }
    ~Counted() { --alive; }
    int value;
    static inline int alive = 0;
};

} // namespace

TEST(PtrList, CursorFollowsAppendRemoveAndWrapsAtTheEnd)
{
    Counted a(1), b(2), c(3), d(4);
    PtrList<Counted> list(list_borrows);
    EXPECT_TRUE(list.at_end());
    list.append(&a);
    list.append(&b);
    EXPECT_EQ(list.current(), &b); // append moves the cursor to the new node
    list.prepend(&c);              // a prepend on a list with nodes leaves it
    EXPECT_EQ(list.current(), &b);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list_nth(&list, 0), &c);
    EXPECT_EQ(list_nth(&list, 2), &b);
    EXPECT_EQ(list_nth(&list, 3), nullptr);
    EXPECT_EQ(list_nth<Counted>(nullptr, 0), nullptr);

    EXPECT_EQ(list.next(), nullptr); // past the tail: the end
    EXPECT_TRUE(list.at_end());
    EXPECT_EQ(list.next(), &c); // from the end back to the head
    list.rewind();
    EXPECT_EQ(list.next(), &a);
    list.remove_current(); // the cursor moves on to b
    EXPECT_EQ(list.current(), &b);
    EXPECT_EQ(list.count(), 2);

    list.append(&d); // c b d, cursor on d
    list.rewind();
    list.next(); // on b
    EXPECT_TRUE(list.remove_item(&b));
    EXPECT_EQ(list.current(), &d);
    EXPECT_FALSE(list.remove_item(&b));
    EXPECT_TRUE(list.remove_item(&c));
    EXPECT_EQ(list.current(), &d);

    PtrList<Counted> empty(list_borrows);
    empty.prepend(&a); // on an empty list a prepend is an append
    EXPECT_EQ(empty.current(), &a);
    EXPECT_EQ(Counted::alive, 4); // a borrowing list deletes nothing
}

TEST(PtrList, AnOwningListDeletesWhatItDrops)
{
    {
        PtrList<Counted> list;
        EXPECT_FALSE(list.borrowed());
        for (int i = 0; i < 4; ++i) list.append(new Counted(i));
        list.rewind();
        list.remove_current();
        EXPECT_EQ(Counted::alive, 3);
        EXPECT_TRUE(list.remove_item(list.nth(1)));
        EXPECT_EQ(Counted::alive, 2);
        list_init(list);
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(Counted::alive, 0);
        list.append(new Counted(9));
    }
    EXPECT_EQ(Counted::alive, 0);
}
