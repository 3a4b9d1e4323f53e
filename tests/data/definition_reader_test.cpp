/*
 * Checks the text helpers behind the definition files on short literals: the scanner for nested
 * brace sections, the column cutter, the number readers and the line reader. ini_find_keyword
 * returns the position just after a section's opening brace, and that position is what
 * ini_section_end, ini_next_token and further searches start from. ini_npos stands for "not
 * found".
 */
#include "data/definition_reader.h"

#include <gtest/gtest.h>

namespace {

// Gathers a whole value list from pos, so that a test can compare it in one step.
std::vector<std::string> tokens_at(std::string_view text, size_t pos)
{
    std::vector<std::string> out;
    ini_read_tokens(text, pos, out);
    return out;
}

const char career_text[] = "CAREER {\n"
                           "  NAME { Pilot }\n"
                           "  RACE {\n"
                           "    RACE_NAME { Terran }\n"
                           "    TYPE { fighter }\n"
                           "  }\n"
                           "}\n";

} // namespace

TEST(IniTokenizer, KeywordIsSoughtOnlyAtTheStartingLevel)
{
    std::string_view text = career_text;
    size_t career = ini_find_keyword(text, 0, "CAREER");
    ASSERT_NE(career, ini_npos);
    // The result lies one past the brace, already inside the section.
    EXPECT_EQ(text[career - 1], '{');
    // "RACE" prefixes the RACE_NAME line, but that line lies one level deeper than the career's content.
    size_t race = ini_find_keyword(text, career, "RACE");
    ASSERT_NE(race, ini_npos);
    EXPECT_EQ(ini_find_keyword(text, race, "RACE_NAME"), text.find("Terran") - 1);
    EXPECT_EQ(ini_find_keyword(text, career, "RACE_NAME"), ini_npos);
    // The search ends when the section holding the start closes.
    EXPECT_EQ(ini_find_keyword(text, race, "NAME"), ini_npos);
    // Starting after the closing brace of RACE continues at the career's level, where no second
    // RACE follows.
    EXPECT_EQ(ini_find_keyword(text, ini_section_end(text, race), "RACE"), ini_npos);
}

TEST(IniTokenizer, KeywordLineWithoutBraceIsFoundAtTheNextBrace)
{
    std::string_view text = "; a comment { with braces }\n\n  CASTE\n\t{\n NAME { Earth } }\n";
    // The lower-case keyword finds CASTE, so case does not matter. The braces in the comment line
    // must not change the level or be taken for the section's own.
    size_t p = ini_find_keyword(text, 0, "caste");
    ASSERT_NE(p, ini_npos);
    EXPECT_EQ(p, text.find("\t{") + 2);
    EXPECT_EQ(tokens_at(text, ini_find_keyword(text, p, "NAME")), std::vector<std::string>{"Earth"});
}

TEST(IniTokenizer, SemicolonHidesTheRestOfTheLine)
{
    std::string_view text = "A { ; }\n  B { x }\n}\nC { ; {\n}\n";
    size_t a = ini_find_keyword(text, 0, "A");
    ASSERT_EQ(a, text.find('{') + 1);
    // The '}' after ';' does not close A: its end is the brace on the third line.
    EXPECT_EQ(ini_section_end(text, a), text.find("}\nC") + 1);
    EXPECT_EQ(ini_find_keyword(text, a, "B"), text.find("B {") + 3);
    // The '{' after ';' opens nothing, so C's content ends at the next '}'.
    size_t c = ini_find_keyword(text, 0, "C");
    // The end is the position after the closing brace. Only the final newline follows it, hence
    // size() - 1.
    EXPECT_EQ(ini_section_end(text, c), text.size() - 1);
}

TEST(IniTokenizer, ValueListsYieldTokensThenZero)
{
    std::string token;
    std::string_view text = "TYPE { alpha , beta gamma,delta   }";
    size_t p = ini_find_keyword(text, 0, "TYPE");
    // Blanks around a token are dropped, but the one inside "beta gamma" stays, since only commas
    // separate values.
    EXPECT_EQ(tokens_at(text, p), (std::vector<std::string>{"alpha", "beta gamma", "delta"}));
    // The closing brace is not consumed, so the call after the last token returns 0 at once.
    size_t q = p;
    // The return value is the number of characters used, so the caller adds it to its position; 0
    // means that no token is left.
    for (int i = 0; i < 3; ++i) q += ini_next_token(text, q, token);
    EXPECT_EQ(token, "delta");
    EXPECT_EQ(text[q], '}');
    EXPECT_EQ(ini_next_token(text, q, token), 0u);
    // A list that runs to the end of the text also ends.
    EXPECT_EQ(tokens_at("x, y", 0), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ini_next_token("", 0, token), 0u);
    EXPECT_EQ(ini_next_token("abc", ini_npos, token), 0u);
}

TEST(IniTokenizer, SectionEndSkipsNestedSections)
{
    std::string_view text = "OUTER {\n  INNER { a { b } }\n  LAST { c }\n}\nAFTER { }\n";
    size_t outer = ini_find_keyword(text, 0, "OUTER");
    size_t end = ini_section_end(text, outer);
    EXPECT_EQ(end, text.find("}\nAFTER") + 1);
    EXPECT_EQ(ini_find_keyword(text, end, "AFTER"), text.find("AFTER {") + 7);
    EXPECT_EQ(ini_section_end(text, ini_find_keyword(text, 0, "AFTER")), text.size() - 1);
    // Unbalanced text: no closing brace means no end.
    EXPECT_EQ(ini_section_end("A { {", 3), ini_npos);
    // A failed search can be passed straight on, and the failure comes through as ini_npos.
    EXPECT_EQ(ini_section_end(text, ini_npos), ini_npos);
}

TEST(TextColumns, CutsAndTrims)
{
    EXPECT_EQ(text_columns("abcdef", 2, 3, false), "cde");
    // Trimming removes trailing blanks and line ends only; the next check shows that leading
    // blanks stay, as the column position matters.
    EXPECT_EQ(text_columns("ab  \r\n", 0, 10, true), "ab");
    EXPECT_EQ(text_columns("  ab  ", 0, 10, true), "  ab");
    // A start past the end gives an empty text, and a width past the end is cut to what is there.
    EXPECT_EQ(text_columns("abc", 5, 3, true), "");
    EXPECT_EQ(text_columns("abc", 1, 100, false), "bc");
}

TEST(TextNumbers, ReadLikeTheCRuntimeInTheCLocale)
{
    // Values beyond the range of int stop at its limits. The lowest is written as -2147483647 - 1
    // because 2147483648 alone does not fit an int.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"  42xyz", 42},
                 {"-7", -7},
                 {"+3", 3},
                 {"", 0},
                 {"abc", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1},
                 {"\t12", 12}};
    for (const auto& c : cases) EXPECT_EQ(text_to_int(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(text_to_real(" 1.25s"), 1.25);
    EXPECT_DOUBLE_EQ(text_to_real("-0.5"), -0.5);
    EXPECT_DOUBLE_EQ(text_to_real("x"), 0.0);
    // A second sign is not part of a number, so reading stops before any digit and gives 0.
    EXPECT_DOUBLE_EQ(text_to_real("--1"), 0.0);
}

TEST(LineReader, SplitsLinesDropsCarriageReturnsAndCutsLongLines)
{
    // With a limit of 4, "long line" becomes "long" and its rest is dropped, not returned as
    // another line. "last" is returned although no newline ends it.
    LineReader reader("one\r\ntwo\n\nlong line\nlast", 4);
    std::string_view line;
    std::vector<std::string> lines;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "long", "last"}));
    // The empty line and the cut line count as one each, which makes five.
    EXPECT_EQ(reader.LineNumber(), 5);
    LineReader empty("", 10);
    EXPECT_FALSE(empty.Next(line));
}
