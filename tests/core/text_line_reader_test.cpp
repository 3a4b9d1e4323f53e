// The CR-LF line reader: well-formed lines, what reads as null, and the prefix search.
#include <gtest/gtest.h>

#include "core/text_line_reader.h"

#include <sstream>
#include <string>

namespace {

struct Reader {
    explicit Reader(const std::string& text) : in(text) { r.set_text_reader_stream(&in); }
    std::istringstream in;
    TextLineReader r;
};

} // namespace

TEST(TextLineReader, ReadsCrLfLinesOnly)
{
    Reader a("A\r\n\r\nB\r\n");
    EXPECT_STREQ(a.r.read_text_line(), "A");
    EXPECT_STREQ(a.r.read_text_line(), "");
    EXPECT_STREQ(a.r.read_text_line(), "B");
    EXPECT_EQ(a.r.read_text_line(), nullptr);

    struct Case {
        std::string text;
        bool read;
    } cases[] = {
        {"A\nB\nC\n", false},                       // LF alone is text, not an end
        {std::string(255, 'x') + "\r\n", true},     // the longest line
        {std::string(256, 'x') + "\r\n", false},    // one too long
        {"last line\r", false},                     // CR without LF
        {"no end", false},
        {"bad\rX\n", false},
    };
    for (const Case& c : cases) {
        Reader one(c.text);
        const char* line = one.r.read_text_line();
        EXPECT_EQ(line != nullptr, c.read) << c.text.size();
        if (line && c.read) {
            EXPECT_EQ(std::string(line), c.text.substr(0, c.text.size() - 2));
        }
    }
    TextLineReader unbound;
    EXPECT_EQ(unbound.read_text_line(), nullptr);
}

TEST(TextLineReader, FindsALineByItsPrefix)
{
    Reader a("intro\r\n[Scenario] upper\r\n[scenario] x\r\nafter\r\n");
    EXPECT_STREQ(a.r.find_text_line("[scenario]"), "[scenario] x");
    EXPECT_STREQ(a.r.read_text_line(), "after"); // the lines searched are consumed
    EXPECT_EQ(a.r.find_text_line("[scenario]"), nullptr);

    Reader b("first\r\nsecond\r\n");
    EXPECT_STREQ(b.r.find_text_line(""), "first");
    EXPECT_EQ(b.r.find_text_line("[description]"), nullptr);

    Reader c("one\r\nbroken\r[scenario]\r\n");
    EXPECT_EQ(c.r.find_text_line("[scenario]"), nullptr); // a bad line ends the search
}
