/*
 * Checks that write_file_atomic replaces a file's whole content, leaves no other entry in the
 * folder, and returns false for a target whose folder does not exist.
 */
#include "platform/file_write.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

TEST(FileWrite, ReplacesWholeFileAndLeavesNoTemporary)
{
    TempDir dir;
    auto target = (dir / "out.ini").string();
    // Longer than the second text, so an overwrite without truncation would leave a visible tail.
    ASSERT_TRUE(write_file_atomic(target, std::string_view("first version, longer")));
    ASSERT_TRUE(write_file_atomic(target, std::string_view("second")));
    std::string text;
    ASSERT_TRUE(read_file(target, text));
    EXPECT_EQ(text, "second");
    int files = 0;
    // Counts every entry, so a leftover temporary under any name raises the total above 1.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
}

TEST(FileWrite, FailureKeepsTheOldFile)
{
    TempDir dir;
    auto target = (dir / "keep.ini").string();
    ASSERT_TRUE(write_file_atomic(target, std::string_view("old")));
    // A folder that does not exist cannot take the temporary file.
    EXPECT_FALSE(write_file_atomic((dir / "nope/keep.ini").string(), std::string_view("new")));
    std::string text;
    ASSERT_TRUE(read_file(target, text));
    EXPECT_EQ(text, "old");
}
