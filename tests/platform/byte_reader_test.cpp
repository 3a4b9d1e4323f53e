/*
 * Checks that ByteReader returns what ByteWriter wrote, in the same order, and that overruns and
 * huge lengths are refused.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsLittleEndianAndRefusesToOverrun)
{
    ByteWriter w;
    w.u16(0x1234);
    w.i32(-2);
    w.f32(1.5f);
    w.fixed_string("abc", 6);
    ByteReader r(w.buffer());
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.fixed_string(6), "abc");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.u8(), 0);
    EXPECT_FALSE(r.ok());
    // Once failed, stays failed even for reads that would fit.
    EXPECT_FALSE(r.seek(100));
}

TEST(ByteReader, HugeLengthsDoNotWrap)
{
    std::uint8_t data[4] = {1, 2, 3, 4};
    ByteReader r(data, sizeof data);
    r.skip(2);
    // From position 2, adding SIZE_MAX wraps round to 1, which looks in range, so a bounds check
    // on that sum would accept it.
    EXPECT_FALSE(r.skip(SIZE_MAX));
    EXPECT_TRUE(r.view(SIZE_MAX - 1).empty());
    ByteReader s(data, sizeof data);
    EXPECT_EQ(s.c_string(), "");
    EXPECT_FALSE(s.ok());
}
