/*
 * Tests the message tree, which maps keys to texts, and the language files that fill it. The
 * earlier tests merge a body of lines held in memory and read the texts back by key; the later
 * ones write stamped .LNG files into a temporary folder and go through message_file_load or
 * language_set. The tree is shared global state, so the fixture resets it before a test and frees
 * it afterwards. A lookup that finds nothing returns the very pointer it was given, which is how a
 * missing key is told from an empty text.
 */
#include "core/file_digest.h"
#include "data/language_texts.h"
#include "support/temp_dir.h"
#include "tools/content/write_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class MessageTreeTest : public ::testing::Test {
  protected:
    void SetUp() override { message_tree_reset(); }
    void TearDown() override { message_tree_free(); }

    // The text of a key after merging a body, or "<none>" when the key has no entry.
    static std::string text_of(const std::string& body, const char* key)
    {
        // Without this free, KEY from the row before would still answer for a body that should
        // define nothing.
        message_tree_free();
        message_body_merge(body);
        const char* t = message_text(key);
        // Compares addresses, not characters, so an entry whose text happens to equal its key
        // still counts as found. The result is a copied string and outlives the next free.
        return t == key ? "<none>" : t;
    }
};

TEST_F(MessageTreeTest, LineAndTextRules)
{
    struct Case {
        const char* body;
        const char* key;
        const char* text;
    };
    // A blank ends the key; a tab does not. The bar quotes a text under KEY but is plain text
    // under MENU_KEY. A backslash joins lines only directly before a line feed: before CR LF, KEY
    // stays "one" and OTHER is read on its own. A last line without a line end is dropped.
    const Case cases[] = {
        {"KEY plain text\n", "KEY", "plain text"},
        {"KEY    word  \t \n", "KEY", "word"},
        {"KEY \"a|b\" rest\n", "KEY", "a|b"},
        {"KEY 'single' x\n", "KEY", "single"},
        {"KEY /slash/\n", "KEY", "slash"},
        {"KEY \\back\\ x\n", "KEY", "back"},
        {"KEY \\back\\\nNEXT x\n", "KEY", "backNEXT x"}, // the closing backslash joins the lines
        {"KEY `tick`\n", "KEY", "tick"},
        {"KEY |bars| after\n", "KEY", "bars"},
        {"MENU_KEY |bars| after\n", "MENU_KEY", "|bars| after"},
        {"MENU_KEY \"Title|One|Two\"\n", "MENU_KEY", "Title|One|Two"},
        {"KEY \"\"\n", "KEY", ""},
        {"KEY \"unclosed text\n", "KEY", "unclosed text"},
        {"KEY \n", "KEY", ""},
        {"KEY a{comment}b\n", "KEY", "ab"},
        {"KEY a{outer{inner}still}b\n", "KEY", "ab"},
        {"KEY a{open to the end\n", "KEY", "a"},
        {"KEY one\\\ntwo\n", "KEY", "onetwo"},
        {"KEY one\\\r\nOTHER two\r\n", "KEY", "one"},
        {"KEY one\\\r\nOTHER two\r\n", "OTHER", "two"},
        {"KEY a\\b\n", "KEY", "a\\b"},
        {"KEY\tTAB text\n", "KEY\tTAB", "text"},
        {"KEY ends\rNEXT line\r", "NEXT", "line"},
        {"# KEY comment\n", "#", "<none>"},
        {" KEY indented\n", "KEY", "<none>"},
        {"\tKEY indented\n", "KEY", "<none>"},
        {"KEYONLY\n", "KEYONLY", "<none>"},
        {"KEY last line without end", "KEY", "<none>"},
        {"A x\nKEY last line without end", "A", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(c.body, c.key), c.text) << c.body;
}

TEST_F(MessageTreeTest, ZeroByteEndsALine)
{
    // The length is given because the literal holds a zero byte: 8 characters, the zero, then 11
    // more make 20. Built from the pointer alone, the string would stop after "zero".
    std::string body("KEY zero\0NEXT after\n", 20);
    message_body_merge(body);
    EXPECT_STREQ(message_text("KEY"), "zero");
    EXPECT_STREQ(message_text("NEXT"), "after");
}

TEST_F(MessageTreeTest, LongLinesAreCutAt1023Characters)
{
    std::string body = "KEY " + std::string(2000, 'x') + "\nNEXT y\n";
    message_body_merge(body);
    // The limit covers the whole line, so "KEY " takes 4 of the 1023 and 1019 remain. The cut-off
    // rest must not be taken for a line of its own, or NEXT would be lost.
    EXPECT_EQ(std::strlen(message_text("KEY")), 1023u - 4u);
    EXPECT_STREQ(message_text("NEXT"), "y");
}

TEST_F(MessageTreeTest, DuplicateKeysKeepOneNodeAndTheLaterText)
{
    message_body_merge("HUD_A first\nHUD_B other\nHUD_A second\nhud_b lower\n");
    EXPECT_EQ(message_tree_size(), 2);
    EXPECT_STREQ(message_text("HUD_A"), "second");
    EXPECT_STREQ(message_text("HUD_B"), "lower") << "keys differing in case are one key while loading";
    // Held in a variable because two equal literals need not share one address.
    const char* lower = "hud_b";
    EXPECT_EQ(message_text(lower), lower) << "stored under the key as first written; lookups are case-sensitive";
}

TEST_F(MessageTreeTest, MissingKeyReturnsTheSamePointer)
{
    const char* key = "NO_SUCH_KEY";
    EXPECT_EQ(message_text(key), key) << "empty tree";
    message_body_merge("SOME text\n");
    EXPECT_EQ(message_text(key), key);
    EXPECT_EQ(message_text(nullptr), nullptr);
}

int depth(const MessageNode* n)
{
    return n ? 1 + std::max(depth(n->left), depth(n->right)) : 0;
}

// Checks a node against the bounds set by all its ancestors, not just its parent, so a key deep on
// the wrong side is caught. A null bound means no limit; equal keys fail.
bool ordered(const MessageNode* n, const char* low, const char* high)
{
    if (!n) return true;
    if ((low && std::strcmp(n->key, low) <= 0) || (high && std::strcmp(n->key, high) >= 0)) return false;
    return ordered(n->left, low, n->key) && ordered(n->right, n->key, high);
}

TEST_F(MessageTreeTest, TreeIsBalancedAndOrdered)
{
    message_body_merge("K3 c\nK1 a\nK5 e\nK2 b\nK4 d\n");
    ASSERT_NE(message_tree_root(), nullptr);
    // The expected root fixes the exact shape: a split at the middle would give K3.
    EXPECT_STREQ(message_tree_root()->key, "K2") << "five keys: the second smallest is the root";

    message_tree_free();
    message_body_merge("B b\nA a\n");
    EXPECT_STREQ(message_tree_root()->key, "A");
    EXPECT_STREQ(message_tree_root()->right->key, "B");
    message_tree_free();
    message_body_merge("C c\nB b\nA a\n");
    EXPECT_STREQ(message_tree_root()->key, "B");

    for (int n : {1, 4, 7, 100, 1000}) {
        message_tree_free();
        std::string body;
        for (int i = n; i > 0; --i) body += "KEY_" + std::to_string(i) + " t" + std::to_string(i) + "\n";
        message_body_merge(body);
        EXPECT_EQ(message_tree_size(), n);
        EXPECT_TRUE(ordered(message_tree_root(), nullptr, nullptr)) << n;
        // The logarithm gives the least possible depth and one extra level is allowed: for 1000
        // keys, 10 + 1 = 11.
        EXPECT_LE(depth(message_tree_root()), static_cast<int>(std::ceil(std::log2(n + 1))) + 1) << n;
        EXPECT_STREQ(message_text(("KEY_" + std::to_string(n)).c_str()), ("t" + std::to_string(n)).c_str());
    }
}

TEST_F(MessageTreeTest, LanguagesMergeWithEnglishWinningAgain)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("ENGLISH.LNG", language_file_stamped("HELLO Hello\nBOTH English\n"));
    dir.write("GERMAN.LNG", language_file_stamped("BOTH Deutsch\nONLY_DE Nur deutsch\n"));
    // The start-up order for German: English, German, English again.
    language_set(0);
    language_set(1);
    EXPECT_EQ(language_current(), 1);
    EXPECT_STREQ(message_text("BOTH"), "Deutsch");
    EXPECT_STREQ(message_text("HELLO"), "Hello") << "keys the new file lacks keep their texts";
    // Merging replaces and adds but does not remove, so ONLY_DE outlives the return to English.
    language_set(0);
    EXPECT_STREQ(message_text("BOTH"), "English");
    EXPECT_STREQ(message_text("ONLY_DE"), "Nur deutsch");
    EXPECT_EQ(message_tree_size(), 3);

    // Selecting the current language again does nothing.
    dir.write("ENGLISH.LNG", language_file_stamped("BOTH changed\n"));
    // The file on disk now differs, so a reload would show "changed".
    language_set(0);
    EXPECT_STREQ(message_text("BOTH"), "English");
}

TEST_F(MessageTreeTest, FileWhoseDigestFailsIsRefused)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    std::string good = language_file_stamped("KEY text\n");
    dir.write("ENGLISH.LNG", good);
    EXPECT_EQ(message_file_load("english.lng"), 0) << "found without regard to case";
    std::string tampered = good;
    // Alters one byte and keeps the length, so only the digest can tell the files apart.
    tampered[tampered.size() - 2] = 'X';
    dir.write("TAMPERED.LNG", tampered);
    EXPECT_EQ(message_file_load("TAMPERED.LNG"), 1);
    EXPECT_STREQ(message_text("KEY"), "text") << "a refused file leaves the texts as they were";
    dir.write("PLAIN.LNG", "KEY text\n");
    EXPECT_EQ(message_file_load("PLAIN.LNG"), 1);
    EXPECT_EQ(message_file_load("MISSING.LNG"), 1);

    // EXPECT_EXIT runs the call in a child process, so the exit leaves this test's tree alone.
    EXPECT_EXIT(language_set(2), ::testing::ExitedWithCode(255), "Cannot load FRENCH.LNG");
    dir.write("SPANISH.LNG", tampered);
    EXPECT_EXIT(language_set(3), ::testing::ExitedWithCode(255), "Cannot load SPANISH.LNG");
}

TEST(LanguageFiles, NumbersNameTheirFiles)
{
    EXPECT_STREQ(language_file_name(0), "ENGLISH.LNG");
    EXPECT_STREQ(language_file_name(4), "ITALIAN.LNG");
    EXPECT_STREQ(language_file_name(9), "LANG9.LNG");
    // Numbers outside 0 to 9 fall back to English.
    EXPECT_STREQ(language_file_name(10), "ENGLISH.LNG");
    EXPECT_STREQ(language_file_name(-1), "ENGLISH.LNG");
}

} // namespace
