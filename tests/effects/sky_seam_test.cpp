// The space sky as a player sees it: frames of the game's own drawing (orvax-tool frame, on the OpenGL
// device, at 800x600) looking across the sky cube's edges, where a face that does not meet its
// neighbour, or a face drawn turned or mirrored, shows as a straight line across the view.
#include "platform/image/png_codec.h"
#include "support/built_game.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct SkyFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    int jump(int x0, int y0, int x1, int y1) const
    {
        const std::uint8_t* a = &bgra[(std::size_t(y0) * std::size_t(width) + std::size_t(x0)) * 4];
        const std::uint8_t* b = &bgra[(std::size_t(y1) * std::size_t(width) + std::size_t(x1)) * 4];
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
};

// The longest straight break of the picture: over every boundary between two rows (and between two
// columns), the number of pixels whose colour jumps by more than `step` (the three channels summed)
// across it. The nebula's clouds change slowly from pixel to pixel and a star breaks a few pixels of a
// row; a line where two pictures meet breaks a whole stretch of it.
struct SkyBreak {
    int pixels = 0, at = -1;
    bool row = true;
};

SkyBreak longest_break(const SkyFrame& p, int step)
{
    SkyBreak best;
    for (int y = 0; y + 1 < p.height; ++y) {
        int n = 0;
        for (int x = 0; x < p.width; ++x) n += p.jump(x, y, x, y + 1) > step;
        if (n > best.pixels) best = {n, y, true};
    }
    for (int x = 0; x + 1 < p.width; ++x) {
        int n = 0;
        for (int y = 0; y < p.height; ++y) n += p.jump(x, y, x + 1, y) > step;
        if (n > best.pixels) best = {n, x, false};
    }
    return best;
}

class SkySeams : public BuiltGameSuite {};

TEST_F(SkySeams, TheDemoSkiesShowNoStraightLineWhereTheirFacesMeet)
{
    // World directions (z up) for the player's nose; every face of the cube has an edge in one of these
    // views: level and turned 31 degrees from a side face's middle (an upright edge 14 degrees off the
    // centre), steeply up or down across a side face's edge with the top or the bottom face, and 45
    // degrees up or down toward a side face (its edge with the top or the bottom face level across the
    // middle of the view).
    const char* const looks[] = {"1,0.6,0", "-1,-0.6,0", "0,0.6,1", "0,-0.6,-1", "1,0,1", "-1,0,-1"};
    for (const char* sky : {"demosky", "velansky"})
        for (const char* look : looks) {
            SCOPED_TRACE(std::string(sky) + " looking along " + look);
            const std::string file = std::string(sky) + "_" + look + ".png";
            const CommandResult r = run_tool(game->path(), std::string("frame command --hud-hidden --screen 800x600 --sky ") +
                                                               sky + " --look " + look + " --png " + file);
            ASSERT_EQ(r.status, 0) << r.out;
            std::ifstream in(game->path() / file, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Image image;
            std::string error;
            ASSERT_TRUE(png_decode(bytes, image, &error)) << error;
            const ImageLevel& level = image.at(0, 0);
            SkyFrame p;
            p.width = level.width;
            p.height = level.height;
            ASSERT_EQ(p.width, 800);
            ASSERT_EQ(p.height, 600);
            p.bgra.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
            for (int y = 0; y < p.height; ++y)
                std::copy_n(level.data.data() + std::size_t(y) * level.row_pitch, std::size_t(p.width) * 4,
                            p.bgra.data() + std::size_t(y) * std::size_t(p.width) * 4);
            // The stars break at most some forty pixels of a line; a seam across a cloud a hundred or more.
            const SkyBreak b = longest_break(p, 24);
            EXPECT_LT(b.pixels, 80) << (b.row ? "a level line below row " : "an upright line right of column ") << b.at;
        }
}

} // namespace
