/*
 * Checks that paths with backslashes or different letter case find the real entries on disk, and
 * that wildcards match whole names regardless of case.
 */
#include "platform/paths.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

TEST(Paths, ResolvesAnyCaseAndBackslashes)
{
    TempDir dir;
    dir.write("Data/Sub/File.TXT", "x");
    // The paths below are relative and need this working directory. Declared after dir, it is
    // destroyed before it.
    ScopedCwd cwd(dir.path());
    EXPECT_EQ(path_resolve_existing("data\\sub\\file.txt"), std::filesystem::path("Data/Sub/File.TXT"));
    EXPECT_EQ(path_resolve_existing("DATA/SUB/FILE.txt"), std::filesystem::path("Data/Sub/File.TXT"));
    EXPECT_TRUE(path_resolve_existing("data/missing.txt").empty());
    // A new file keeps its own name but lands in the existing folder.
    EXPECT_EQ(path_resolve("DATA\\new.txt"), std::filesystem::path("Data/new.txt"));
    std::FILE* f = path_fopen("data\\SUB\\file.txt", "rb");
    // Stops here on failure, because fclose must not be given a null pointer.
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(Paths, WildcardMatch)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.tga", "MMENU.TGA", true}, {"*.tga", "mmenu.tgb", false}, {"res?.zip", "RES1.ZIP", true},
        {"res?.zip", "res12.zip", false}, {"*", "", true}, {"a*b*c", "aXXbYYc", true}, {"a*b*c", "aXXbYY", false},
        {"", "x", false},
    };
    // A star may match nothing, but an empty pattern does not match "x".
    for (const auto& c : cases) EXPECT_EQ(path_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
