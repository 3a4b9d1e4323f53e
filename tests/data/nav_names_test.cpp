// The place-name tree: lookups, equal codes, the empty root, and a chain as deep as a sorted file.
#include <gtest/gtest.h>

#include "data/nav_data.h"
#include "data/nav_names.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>

namespace {

struct Tree {
    NavNameNode* root = nav_name_node_init();
    ~Tree() { nav_name_tree_free(root); }
};

} // namespace

TEST(NavNames, LookupsEqualCodesAndTheEmptyRoot)
{
    Tree t;
    EXPECT_STREQ(nav_name_by_code(t.root, 0), ""); // nothing inserted: the root answers code 0
    EXPECT_STREQ(nav_name_by_code(t.root, 5), "SPACE");
    nav_name_insert(t.root, "VELAN", 110);
    nav_name_insert(t.root, "KORRIN", 40);
    nav_name_insert(t.root, "LATE VELAN", 110);
    nav_name_insert(t.root, "OUTPOST", 300);
    struct Case {
        int code;
        const char* name;
    } cases[] = {{110, "VELAN"}, {40, "KORRIN"}, {300, "OUTPOST"}, {999, "SPACE"}, {0, "SPACE"}, {-4, "SPACE"}};
    for (const Case& c : cases) EXPECT_STREQ(nav_name_by_code(t.root, c.code), c.name) << c.code;
    EXPECT_STREQ(nav_name_by_code(nullptr, 110), "SPACE");
}

TEST(NavNames, RisingCodesMakeADeepChainWithoutDeepCalls)
{
    // Each place becomes the right child of the one before: a chain of 20,000 nodes.
    Tree t;
    constexpr int count = 20000;
    for (int code = 1; code <= count; ++code) nav_name_insert(t.root, "P" + std::to_string(code), code);
    for (int code : {1, 2, 9999, count}) EXPECT_EQ(nav_name_by_code(t.root, code), "P" + std::to_string(code));
    EXPECT_STREQ(nav_name_by_code(t.root, count + 1), "SPACE");
}

TEST(NavNames, NavDataFillsTheTreeInFileOrder)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    navdata_parse("0,VELAN,110\n1,TWIN,7\n2,VELAN TWO,110\n");
    ASSERT_NE(nav_name_tree, nullptr);
    EXPECT_STREQ(nav_name_by_code(nav_name_tree, 110), "VELAN");
    EXPECT_STREQ(nav_name_by_code(nav_name_tree, 7), "TWIN");
    EXPECT_STREQ(nav_name_by_code(nav_name_tree, 999), "SPACE");
    navdata_free();
    EXPECT_EQ(nav_name_tree, nullptr);
}
