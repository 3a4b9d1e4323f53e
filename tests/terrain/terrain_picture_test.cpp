// The demo planet's ground drawn by OpenGL, headless, through the drawing of orvax-tool render-terrain,
// against reference pictures.
#include "core/resource_set.h"
#include "models/model_fixture.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/build_planet_files.h"
#include "tools/render_terrain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char* name;
    double x, y, z;
    float yaw, pitch;
    std::vector<std::string> lines;
};

// The picture's name in test listings (the default prints the record's bytes, a pointer among them).
void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.name;
}

class TerrainPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(TerrainPicture, MatchesItsPicture)
{
    TempDir dir;
    for (const char* name : {"pteObjects.ini", "pteScene.ini", "ptetypes.ini", "ptedefs.ini"}) {
        std::ifstream in(std::string(ORVAX_SOURCE_DIR) + "/content/game/data/reslib3.zip/" + name, std::ios::binary);
        dir.write(std::string("set/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    dir.write("set/coastheight.ref", std::string(65536, '\0'));
    dir.write("set/gasmap.ref", std::string(131072, '\0'));
    for (const auto& [name, bytes] : demo_planet_files(1)) dir.write("set/" + name, bytes);
    // The flocks' models with their sequences and textures in a model set, the model programs in the
    // second set.
    build_demo_subset(dir, {"flock_"}, [](const std::string& file) {
        return file.rfind("FLOCK_", 0) == 0 ? "../four/" + file : std::string();
    });
    for (const auto& e : std::filesystem::directory_iterator(dir / "tree/data/models/textures.zip"))
        std::filesystem::copy_file(e.path(), dir / "four" / e.path().filename());
    const std::filesystem::path data = std::filesystem::path(ORVAX_SOURCE_DIR) / "content/game/data";
    std::filesystem::copy_file(data / "models/textures.zip/TextureDB.ini", dir / "four/TextureDB.ini");
    std::filesystem::create_directories(dir / "two");
    for (const auto& e : std::filesystem::directory_iterator(data / "reslib2.zip/shaders"))
        std::filesystem::copy_file(e.path(), dir / "two" / e.path().filename());
    resource_setup_parse("[RESOURCE]\n"
                         "archive=RESLIB4.RES\ndirectory=four\\\ninclude=*.*\n"
                         "archive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n",
                         dir.path().string());

    const Picture& p = GetParam();
    RenderTerrainOptions o;
    o.planet = "tarsisprime";
    o.set_folder = (dir / "set").string();
    o.at_given = true;
    o.x = p.x, o.y = p.y, o.z = p.z;
    o.yaw = p.yaw, o.pitch = p.pitch;
    o.day_clock = 720;
    RenderTerrainResult result;
    std::string error;
    ASSERT_TRUE(render_terrain(o, result, error)) << error;
    resource_definitions.clear();
    EXPECT_EQ(result.lines, p.lines);
    ASSERT_EQ(result.width, 320);
    const ReferenceResult r = compare_test_reference("terrain", p.name, result.bgra.data(), result.width, result.height, 8, 40);
    EXPECT_TRUE(r.ok) << r.message;
}

const Picture pictures[] = {
    // 300 units over the grass above a shore, looking out to sea along the ground: the coast patches
    // on the water map, the sea itself left to the water pass.
    {"shore", 2048000.0, 660.0, 2080000.0, 180.0f, -12.0f,
     {"batches base=3 overlay=1 vertices=3529 indices=16764", "tiles shore=0 land=9",
      "trees drawable=0 near=0 triangles=0", "grass drawable=3000 triangles=6000", "flocks kinds=1 drawn=8",
      "pass terrain1 triangles=3934", "pass terrain2 triangles=18612", "pass detail triangles=0",
      "pass trees triangles=0", "pass flocks triangles=0", "pass grass triangles=0"}},
    // 10 units over a rock cell beside its border with a snow cell, looking across it: the transition
    // tiles and the detail patch.
    {"cell_border", 1999250.0, 7375.0, 2048350.0, -90.0f, -20.0f,
     {"batches base=3 overlay=2 vertices=3265 indices=16908", "tiles shore=0 land=9",
      "trees drawable=0 near=0 triangles=0", "grass drawable=3000 triangles=6000", "flocks kinds=1 drawn=8",
      "pass terrain1 triangles=5408", "pass terrain2 triangles=26852", "pass detail triangles=18",
      "pass trees triangles=0", "pass flocks triangles=0", "pass grass triangles=6000"}},
    // 2 units over a meadow at noon, looking up past the trees at a flock of birds, in the grass.
    {"meadow", 2000000.0, 613.0, 1000000.0, 135.0f, 22.0f,
     {"batches base=3 overlay=1 vertices=3673 indices=16872", "tiles shore=0 land=9",
      "trees drawable=2431 near=92 triangles=4862", "grass drawable=3000 triangles=6000", "flocks kinds=2 drawn=13",
      "pass terrain1 triangles=4512", "pass terrain2 triangles=18648", "pass detail triangles=18",
      "pass trees triangles=4862", "pass flocks triangles=0", "pass grass triangles=6000"}},
};

INSTANTIATE_TEST_SUITE_P(Ground, TerrainPicture, ::testing::ValuesIn(pictures),
                         [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

} // namespace
