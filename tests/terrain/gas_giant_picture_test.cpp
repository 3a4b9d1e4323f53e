// The demo gas giant drawn by OpenGL, headless, through orvax-tool render-terrain's drawing: its cloud
// bands at the lowest height, one in between and the highest, against reference pictures.
#include "core/resource_set.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/content/build_gas_files.h"
#include "tools/content/build_planet_files.h"
#include "tools/content/build_sky_files.h"
#include "tools/terrain/render_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One row per picture: the test builds a scratch data folder, renders the planet from the row's
// height, then checks the reported text lines before the pixels. The name serves as the reference
// picture's name, the printed parameter and the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
struct GasPicture {
    const char* name;
    double height;
    std::string gas_line;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would
// show the struct as raw bytes.
void PrintTo(const GasPicture& p, std::ostream* os)
{
    *os << p.name;
}

// Empty because the set-up lives in the test body, where each row gets its own temporary folder.
class GasGiantPicture : public ::testing::TestWithParam<GasPicture> {};

TEST_P(GasGiantPicture, MatchesItsPicture)
{
    TempDir dir;
    // Opened in binary so that the copies keep their line endings byte for byte.
    for (const char* name : {"pteObjects.ini", "pteScene.ini", "ptetypes.ini", "ptedefs.ini"}) {
        std::ifstream in(std::string(ORVAX_SOURCE_DIR) + "/content/game/data/reslib3.zip/" + name, std::ios::binary);
        dir.write(std::string("set/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    dir.write("set/coastheight.ref", std::string(65536, '\0'));
    for (const auto& [name, bytes] : demo_gas_files()) dir.write("set/" + name, bytes);
    for (const auto& [name, bytes] : demo_planet_files(1)) dir.write("set/" + name, bytes);
    for (const auto& [name, bytes] : demo_sky_set_files()) dir.write("set/" + name, bytes);
    for (const auto& [name, bytes] : demo_sky_game_files()) dir.write("pte3/ptetex/" + name, bytes);
    // copy_file does not create folders, so the target has to exist before the loop below.
    std::filesystem::create_directories(dir / "two");
    const std::filesystem::path data = std::filesystem::path(ORVAX_SOURCE_DIR) / "content/game/data";
    for (const auto& e : std::filesystem::directory_iterator(data / "reslib2.zip/shaders"))
        std::filesystem::copy_file(e.path(), dir / "two" / e.path().filename());
    resource_setup_parse("[RESOURCE]\narchive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n", dir.path().string());
    ScopedCwd cwd(dir.path());

    const GasPicture& p = GetParam();
    RenderTerrainOptions o;
    o.planet = "corvanemajor";
    o.set_folder = (dir / "set").string();
    o.at_given = true;
    // 2048000 is ten zones of 204800 units along both x and z; only the height differs between
    // rows.
    o.x = 2048000.0, o.y = p.height, o.z = 2048000.0;
    o.pitch = 10.0f;
    RenderTerrainResult result;
    std::string error;
    ASSERT_TRUE(render_terrain(o, result, error)) << error;
    // This list outlives the test body, so it is emptied before the next row sets up a different
    // temporary folder.
    resource_definitions.clear();
    // No ground is drawn: the bands take its place.
    EXPECT_NE(std::find(result.lines.begin(), result.lines.end(), p.gas_line), result.lines.end())
        << ::testing::PrintToString(result.lines);
    EXPECT_NE(std::find(result.lines.begin(), result.lines.end(), "batches base=0 overlay=0 vertices=0 indices=0"),
              result.lines.end());
    // An assertion rather than an expectation, so a picture of the wrong width never reaches the
    // comparison.
    ASSERT_EQ(result.width, 320);
    const ReferenceResult r =
        compare_test_reference("terrain", p.name, result.bgra.data(), result.width, result.height, 8, 40);
    EXPECT_TRUE(r.ok) << r.message;
}

// At a multiple of 200 units the band below and the one above are whole and the two between them clear;
// the viewer's height is held between 400 and 20000.
const GasPicture pictures[] = {
    {"gas_giant_400", 400.0, "gas height=400 bands=3,4,5,6 alpha=188,0,188,0"},
    {"gas_giant_1200", 1200.0, "gas height=1200 bands=6,7,8,9 alpha=187,0,187,0"},
    {"gas_giant_20000", 20000.0, "gas height=20000 bands=100,101,102,103 alpha=164,0,164,0"},
};

// The last argument replaces the default numeric suffix with the row's name, as in
// DemoGasGiant/GasGiantPicture.MatchesItsPicture/gas_giant_400.
INSTANTIATE_TEST_SUITE_P(DemoGasGiant, GasGiantPicture, ::testing::ValuesIn(pictures),
                         [](const ::testing::TestParamInfo<GasPicture>& info) { return std::string(info.param.name); });

} // namespace
