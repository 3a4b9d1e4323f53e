// The list walk, the stream test and the definition-record accessors.
#include "core/stream_state.h"
#include "crew/ptr_list.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "screens/record_accessors.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(RecordAccessors, ListNthWalksFromTheHead)
{
    // The items appended below are locals of this test, so the list must borrow them; deleting
    // them would free memory that was never allocated.
    PtrList<int> list(list_borrows);
    for (int n : {-1, 0, 1, 32767}) EXPECT_EQ(list_nth(&list, n), nullptr) << "empty list, " << n;
    int items[3] = {10, 11, 12};
    for (int& i : items) list.append(&i);
    EXPECT_EQ(list_nth(&list, 0), &items[0]);
    EXPECT_EQ(list_nth(&list, 2), &items[2]) << "count - 1 is the last";
    EXPECT_EQ(list_nth(&list, 3), nullptr) << "count is past the end";
    EXPECT_EQ(list_nth(&list, -1), nullptr);
    EXPECT_EQ(list_nth<int>(nullptr, 0), nullptr);

    // Destroying empties an owning list's items with it; bit 0 deletes the list itself.
    auto* owning = new PtrList<std::string>;
    owning->append(new std::string("kept until the list goes"));
    // Flag 0 hands back the same list, empty but usable, so the next append is legal. After flag 1
    // the pointer is dangling and must not be used.
    EXPECT_EQ(list_destroy(owning, 0), owning);
    EXPECT_EQ(owning->count(), 0);
    owning->append(new std::string("freed with the list"));
    EXPECT_EQ(list_destroy(owning, 1), nullptr);
}

TEST(RecordAccessors, StreamFailedIgnoresTheEndOfFileAlone)
{
    // Reading 12 runs into the end of the text and sets only the end-of-file bit. The second read
    // finds no digits and sets the fail bit as well.
    std::istringstream in("12");
    int n = 0;
    in >> n;
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(stream_failed(in));
    in >> n;
    EXPECT_TRUE(stream_failed(in)) << "a read past the end fails";
    std::istringstream bad("x");
    // Nothing is read from this stream; the bit set by hand is the sole cause of the failure.
    bad.setstate(std::ios::badbit);
    EXPECT_TRUE(stream_failed(bad));
}

TEST(RecordAccessors, TypeTextOfItemsAndAssetClasses)
{
    AssetClass carrier;
    carrier.role = "armed transport";
    carrier.excluded_items = {430, 431};
    EXPECT_STREQ(item_type_code(&carrier), "armed transport");
    EXPECT_EQ(carrier.excluded_count(), 2);
    EXPECT_EQ(carrier.excluded_item(1), 431);
    // Two entries make 0 and 1 the valid positions; past them the answer is -1 instead of a read
    // outside the list.
    EXPECT_EQ(carrier.excluded_item(2), -1);
    ItemDefinition item;
    item.item_type = "CM";
    item.sys_component = "REACTOR";
    EXPECT_STREQ(item_type_code(&item), "CM");
    EXPECT_STREQ(item_system_text(&item), "REACTOR");
    // The cast says which kind of record is meant, which a bare nullptr cannot. The result is an
    // empty text, never a null pointer.
    EXPECT_STREQ(item_type_code(static_cast<const ItemDefinition*>(nullptr)), "");
}
