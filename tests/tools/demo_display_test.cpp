// What the demo's screens show of its data, read from the built game directory as the game reads it:
// every item kind has a name of its own (no stand-in that is only a kind word and the item's number), the
// crew portraits are pictures rather than labelled plates, and the shell's arrows point their ways.
#include "support/built_game.h"
#include "support/run_command.h"

#include "platform/image/bmp_codec.h"
#include "platform/image/image.h"
#include "platform/image/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DemoDisplay : public BuiltGameSuite {
  protected:
    // The picture FILE of the main resource set, decoded as the game decodes it: one value a pixel.
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        bool lit(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
    };
    Picture Load(const std::string& file)
    {
        const CommandResult r = run_tool(game->path(), "res-cat RESLIB1A.RES " + file);
        Picture p;
        EXPECT_EQ(r.status, 0) << file;
        if (r.status != 0) return p;
        Image image;
        std::string error;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.out.data());
        EXPECT_TRUE(bmp_decode(std::span<const std::uint8_t>(bytes, r.out.size()), image, &error)) << file << error;
        if (image.surfaces.empty()) return p;
        const ImageLevel& level = image.at(0, 0);
        const int bpp = pixel_format_bytes_per_pixel(image.format);
        EXPECT_TRUE(bpp == 2 || bpp == 4) << file;
        p.width = level.width;
        p.height = level.height;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* at = level.data.data() + std::size_t(y) * level.row_pitch + std::size_t(x * bpp);
                // The colour bits only: black, whatever its alpha, is the clear colour of the screens' blits.
                const std::uint32_t v = bpp == 2 ? std::uint32_t(at[0] | at[1] << 8) & 0x7fffu
                                                 : std::uint32_t(at[0] | at[1] << 8 | at[2] << 16);
                p.pixels.push_back(v);
            }
        return p;
    }
};

TEST_F(DemoDisplay, EveryItemKindHasANameOfItsOwn)
{
    const CommandResult r = run_tool(game->path(), "dump-definitions items");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::regex line(R"(^(\d+) name=(.*) category=)");
    std::set<std::string> seen;
    int items = 0;
    std::istringstream in(r.out);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        const int index = std::stoi(m[1]);
        const std::string name = m[2];
        if (name == "nd of items") continue; // the table's closing line, not an item
        ++items;
        EXPECT_FALSE(name.empty()) << "item " << index;
        // A stand-in: "CRAFT WEAPON 269" for item 269.
        const std::string number = " " + std::to_string(index);
        EXPECT_FALSE(name.size() > number.size() && name.compare(name.size() - number.size(), number.size(), number) == 0)
            << "item " << index << " is named " << name;
        EXPECT_TRUE(seen.insert(name).second) << "item " << index << " repeats the name " << name;
    }
    EXPECT_GT(items, 400);
}

// A labelled plate has a frame, a plate and its letters: a handful of colours. A portrait is shaded.
TEST_F(DemoDisplay, CrewPortraitsArePictures)
{
    for (const char* file : {"officer_ce.bmp", "officer_flo.bmp", "officer_cmo.bmp", "officer_no.bmp",
                             "officer_co.bmp", "officer_mo.bmp", "officer_re.bmp", "officer_to.bmp",
                             "pilot_scorpion.bmp", "pilot_starfire.bmp", "mcmdr_TERRAN.bmp", "mcmdr_DROIDAN.bmp"}) {
        const Picture p = Load(file);
        const std::set<std::uint32_t> colours(p.pixels.begin(), p.pixels.end());
        EXPECT_GT(colours.size(), 24u) << file << " looks like a labelled plate";
        EXPECT_EQ(colours.count(0), 0u) << file << " has clear pixels where the face should be";
    }
}

// Up arrows are wider at the bottom than at the top, down arrows the other way; left and right likewise
// by columns. A digit badge is as wide at both ends.
TEST_F(DemoDisplay, ShellArrowsPointTheirWays)
{
    struct Case {
        const char* file;
        bool across, tip_first; // rows compared (across false) or columns; the tip at the first row or column
    };
    for (const Case c : {Case{"ar00.bmp", false, true}, Case{"ar01.bmp", false, true}, Case{"ar10.bmp", false, false},
                         Case{"ar11.bmp", false, false}, Case{"ar20.bmp", true, true}, Case{"ar21.bmp", true, true},
                         Case{"ar30.bmp", true, false}, Case{"ar31.bmp", true, false}, Case{"ar40.bmp", true, true},
                         Case{"ar41.bmp", true, true}, Case{"ar50.bmp", true, false}, Case{"ar51.bmp", true, false}}) {
        const Picture p = Load(c.file);
        ASSERT_GT(p.width, 2) << c.file;
        const int length = c.across ? p.width : p.height, breadth = c.across ? p.height : p.width;
        auto lit_in = [&](int a) {
            int n = 0;
            for (int b = 0; b < breadth; ++b) n += c.across ? p.lit(a, b) : p.lit(b, a);
            return n;
        };
        const int first = lit_in(1), last = lit_in(length - 2);
        if (c.tip_first)
            EXPECT_LT(first, last) << c.file;
        else
            EXPECT_GT(first, last) << c.file;
    }
}

} // namespace
