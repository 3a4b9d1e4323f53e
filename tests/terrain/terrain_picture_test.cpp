// The demo planet's surface drawn by OpenGL, headless, through the drawing of orvax-tool render-terrain,
// against reference pictures: the ground, and the sky, water, clouds and far terrain at three times of
// the day, from under the water and on the shader model 1.1 program set, and the trees, grass and a flock
// of a meadow.
#include "core/resource_set.h"
#include "models/model_fixture.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/content/build_planet_files.h"
#include "tools/content/build_sky_files.h"
#include "tools/terrain/render_terrain.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    int day_clock;
    const char* shader_model; // null: the device's own
    std::vector<std::string> lines;
    bool device_loss = false;        // a frame first, then the device lost and reset
    const char* reference = nullptr; // null: the picture's own name
    int width = 320, height = 240;
};

// Sets an environment variable for the scope, or leaves it alone for null.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (!value) return;
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value, 1);
        set_ = true;
    }
    ~ScopedEnv()
    {
        if (!set_) return;
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    bool set_ = false, had_ = false;
    std::string old_;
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
    for (const auto& [name, bytes] : demo_sky_set_files()) dir.write("set/" + name, bytes);
    for (const auto& [name, bytes] : demo_sky_game_files()) dir.write("pte3/ptetex/" + name, bytes);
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
    // The water and cloud pictures are files of the game directory.
    ScopedCwd cwd(dir.path());

    const Picture& p = GetParam();
    ScopedEnv model("ORVAX_SHADER_MODEL", p.shader_model);
    RenderTerrainOptions o;
    o.planet = "tarsisprime";
    o.set_folder = (dir / "set").string();
    o.at_given = true;
    o.x = p.x, o.y = p.y, o.z = p.z;
    o.yaw = p.yaw, o.pitch = p.pitch;
    o.day_clock = p.day_clock;
    o.device_loss = p.device_loss;
    o.width = p.width, o.height = p.height;
    RenderTerrainResult result;
    std::string error;
    ASSERT_TRUE(render_terrain(o, result, error)) << error;
    resource_definitions.clear();
    EXPECT_EQ(result.lines, p.lines);
    ASSERT_EQ(result.width, p.width);
    ASSERT_EQ(result.height, p.height);
    const ReferenceResult r = compare_test_reference("terrain", p.reference ? p.reference : p.name, result.bgra.data(), result.width, result.height, 8, 40);
    EXPECT_TRUE(r.ok) << r.message;
}

const Picture pictures[] = {
    // 300 units over the grass above a shore at noon, looking out to sea along the ground: the coast
    // patches on the water map under the sky, the far terrain and the clouds; no shore tile near the
    // viewer, so no water grid.
    {"shore", 2048000.0, 660.0, 2080000.0, 180.0f, -12.0f, 720, nullptr,
     {
      "batches base=3 overlay=1 vertices=3529 indices=16764",
      "tiles shore=0 land=9",
      "sky position=384.0000 step=384 stars=0 fog=0xFFBECDDC dome=0xFF2864BE underwater=0x00000000",
      "trees drawable=2431 near=92 triangles=4862",
      "grass drawable=3000 triangles=6000",
      "flocks kinds=1 drawn=8",
      "water drawn=0 far=0 near=0 fixed=0",
      "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
      "backdrop drawn=1 shift=0,0",
      "pass sky triangles=144",
      "pass stars points=0",
      "pass backdrop triangles=2048",
      "pass water triangles=0",
      "pass terrain1 triangles=3934",
      "pass terrain2 triangles=18612",
      "pass detail triangles=0",
      "pass clouds triangles=2",
      "pass trees triangles=4862",
      "pass flocks triangles=0",
      "pass grass triangles=0"}},
    // 10 units over a rock cell beside its border with a snow cell, looking across it: the transition
    // tiles and the detail patch (48750 units west of the map's middle: the sky of 17 minutes before noon).
    {"cell_border", 1999250.0, 7375.0, 2048350.0, -90.0f, -20.0f, 720, nullptr,
     {
      "batches base=3 overlay=2 vertices=3265 indices=16908",
      "tiles shore=0 land=9",
      "sky position=377.9556 step=377 stars=0 fog=0xFFBDCBDA dome=0xFF2B66BD underwater=0x00000000",
      "trees drawable=0 near=0 triangles=0",
      "grass drawable=3000 triangles=6000",
      "flocks kinds=1 drawn=8",
      "water drawn=0 far=0 near=0 fixed=0",
      "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
      "backdrop drawn=1 shift=-2400,0",
      "pass sky triangles=144",
      "pass stars points=0",
      "pass backdrop triangles=2048",
      "pass water triangles=0",
      "pass terrain1 triangles=5408",
      "pass terrain2 triangles=26852",
      "pass detail triangles=18",
      "pass clouds triangles=2",
      "pass trees triangles=0",
      "pass flocks triangles=0",
      "pass grass triangles=4428"}},
    // 150 units over a beach with shore tiles, looking out to sea at minute 360: the dawn dome,
    // both water grids, the clouds and the far terrain.
    {"sky_dawn", 2048000.0, 150.0, 2083200.0, 180.0f, -8.0f, 360, nullptr,
     {
      "batches base=3 overlay=1 vertices=3537 indices=16770",
      "tiles shore=3 land=6",
      "sky position=256.0000 step=256 stars=0 fog=0xFFC8A08C dome=0xFFB96432 underwater=0x00000000",
      "trees drawable=1351 near=81 triangles=2702",
      "grass drawable=1515 triangles=3030",
      "flocks kinds=1 drawn=8",
      "water drawn=1 far=1 near=1 fixed=0",
      "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
      "backdrop drawn=1 shift=0,3200",
      "pass sky triangles=144",
      "pass stars points=0",
      "pass backdrop triangles=2048",
      "pass water triangles=1600",
      "pass terrain1 triangles=3520",
      "pass terrain2 triangles=12470",
      "pass detail triangles=0",
      "pass clouds triangles=2",
      "pass trees triangles=2702",
      "pass flocks triangles=0",
      "pass grass triangles=0"}},
    // The same place at noon.
    {"sky_noon", 2048000.0, 150.0, 2083200.0, 180.0f, -8.0f, 720, nullptr,
     {
      "batches base=3 overlay=1 vertices=3537 indices=16770",
      "tiles shore=3 land=6",
      "sky position=384.0000 step=384 stars=0 fog=0xFFBECDDC dome=0xFF2864BE underwater=0x00000000",
      "trees drawable=1351 near=81 triangles=2702",
      "grass drawable=1515 triangles=3030",
      "flocks kinds=1 drawn=8",
      "water drawn=1 far=1 near=1 fixed=0",
      "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
      "backdrop drawn=1 shift=0,3200",
      "pass sky triangles=144",
      "pass stars points=0",
      "pass backdrop triangles=2048",
      "pass water triangles=1600",
      "pass terrain1 triangles=3520",
      "pass terrain2 triangles=12470",
      "pass detail triangles=0",
      "pass clouds triangles=2",
      "pass trees triangles=2702",
      "pass flocks triangles=0",
      "pass grass triangles=0"}},
    // The same place at midnight: the stars.
    {"sky_night", 2048000.0, 150.0, 2083200.0, 180.0f, -8.0f, 0, nullptr,
     {
      "batches base=3 overlay=1 vertices=3537 indices=16770",
      "tiles shore=3 land=6",
      "sky position=128.0000 step=128 stars=240 fog=0xFF0A0C18 dome=0xFF000000 underwater=0x00000000",
      "trees drawable=1351 near=81 triangles=2702",
      "grass drawable=1515 triangles=3030",
      "flocks kinds=1 drawn=8",
      "water drawn=1 far=1 near=1 fixed=0",
      "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
      "backdrop drawn=1 shift=0,3200",
      "pass sky triangles=144",
      "pass stars points=240",
      "pass backdrop triangles=2048",
      "pass water triangles=1600",
      "pass terrain1 triangles=3520",
      "pass terrain2 triangles=12470",
      "pass detail triangles=0",
      "pass clouds triangles=2",
      "pass trees triangles=2702",
      "pass flocks triangles=0",
      "pass grass triangles=0"}},
    // 60 units under the sea at noon, looking up and out: the underwater fog, the clouds first and no
    // far terrain.
    {"under_water", 2048000.0, -60.0, 2086400.0, 180.0f, 10.0f, 720, nullptr,
     {
      "batches base=3 overlay=1 vertices=3537 indices=16770",
      "tiles shore=9 land=0",
      "sky position=384.0000 step=384 stars=0 fog=0xFFBECDDC dome=0xFF5A96F0 underwater=0xFF192E50",
      "trees drawable=0 near=0 triangles=0",
      "grass drawable=3000 triangles=6000",
      "flocks kinds=1 drawn=10",
      "water drawn=1 far=1 near=1 fixed=0",
      "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
      "backdrop drawn=0 shift=0,0",
      "pass sky triangles=144",
      "pass stars points=0",
      "pass clouds triangles=2",
      "pass terrain1 triangles=3104",
      "pass terrain2 triangles=182",
      "pass water triangles=1600",
      "pass terrain0 triangles=20736",
      "pass detail triangles=0",
      "pass trees triangles=0",
      "pass flocks triangles=0",
      "pass grass triangles=0"}},
    // Noon on the shader model 1.1 programs: the cloud layer without its pixel program.
    {"sky_noon_model_1_1", 2048000.0, 150.0, 2083200.0, 180.0f, -8.0f, 720, "1.1",
     {
      "batches base=3 overlay=1 vertices=3537 indices=16770",
      "tiles shore=3 land=6",
      "sky position=384.0000 step=384 stars=0 fog=0xFFBECDDC dome=0xFF2864BE underwater=0x00000000",
      "trees drawable=1351 near=81 triangles=2702",
      "grass drawable=1515 triangles=3030",
      "flocks kinds=1 drawn=8",
      "water drawn=1 far=1 near=1 fixed=0",
      "clouds drawn=1 program=none texture=pte3\\ptetex\\cloudsN.tga",
      "backdrop drawn=1 shift=0,3200",
      "pass sky triangles=144",
      "pass stars points=0",
      "pass backdrop triangles=2048",
      "pass water triangles=1600",
      "pass terrain1 triangles=3520",
      "pass terrain2 triangles=12470",
      "pass detail triangles=0",
      "pass clouds triangles=2",
      "pass trees triangles=2702",
      "pass flocks triangles=0",
      "pass grass triangles=0"}},
    // 2 units over a meadow at noon, looking up past the trees at a flock of birds, in the grass. The
    // meadow lies 48000 units west of the map's middle: its sky is that of 16 minutes before noon.
    {"meadow", 2000000.0, 613.0, 1000000.0, 135.0f, 22.0f, 720, nullptr, {
      "batches base=3 overlay=1 vertices=3673 indices=16872",
      "tiles shore=0 land=9",
      "sky position=378.3111 step=378 stars=0 fog=0xFFBDCCDA dome=0xFF2B66BD underwater=0x00000000",
      "trees drawable=2431 near=92 triangles=4862",
      "grass drawable=3000 triangles=6000",
      "flocks kinds=2 drawn=13",
      "water drawn=0 far=0 near=0 fixed=0",
      "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
      "backdrop drawn=1 shift=-3200,1600",
      "pass sky triangles=144",
      "pass stars points=0",
      "pass backdrop triangles=2048",
      "pass water triangles=0",
      "pass terrain1 triangles=4512",
      "pass terrain2 triangles=18648",
      "pass detail triangles=18",
      "pass clouds triangles=2",
      "pass trees triangles=4862",
      "pass flocks triangles=0",
      "pass grass triangles=5380"}},
};

// The midnight picture once more, drawn after a frame and a lost and reset device: the sky with its
// stars, the trees and every other pass come back the same.
std::vector<Picture> all_pictures()
{
    std::vector<Picture> all(std::begin(pictures), std::end(pictures));
    for (const Picture& p : pictures)
        if (std::string(p.name) == "sky_night") {
            Picture lost = p;
            lost.name = "sky_night_after_device_loss";
            lost.reference = p.name;
            lost.device_loss = true;
            all.push_back(lost);
        }
    // 40 units over the beach of the sky pictures at noon, turned inland along the coast, in a 1024x768
    // window: the trees, grass and birds of the shore and the sea beyond.
    Picture coast{"coast_trees_1024x768", 2048000.0, 40.0, 2083200.0, 120.0f, -4.0f, 720, nullptr,
                  {"batches base=3 overlay=1 vertices=3537 indices=16770",
                   "tiles shore=3 land=6",
                   "sky position=384.0000 step=384 stars=0 fog=0xFFBECDDC dome=0xFF2864BE underwater=0x00000000",
                   "trees drawable=1351 near=81 triangles=2702",
                   "grass drawable=1515 triangles=3030",
                   "flocks kinds=1 drawn=8",
                   "water drawn=1 far=1 near=1 fixed=0",
                   "clouds drawn=1 program=ps texture=pte3\\ptetex\\cloudsP.tga",
                   "backdrop drawn=1 shift=0,3200",
                   "pass sky triangles=144",
                   "pass stars points=0",
                   "pass backdrop triangles=2048",
                   "pass water triangles=1600",
                   "pass terrain1 triangles=3520",
                   "pass terrain2 triangles=12470",
                   "pass detail triangles=18",
                   "pass clouds triangles=2",
                   "pass trees triangles=2702",
                   "pass flocks triangles=0",
                   "pass grass triangles=2926"}};
    coast.width = 1024, coast.height = 768;
    all.push_back(coast);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Surface, TerrainPicture, ::testing::ValuesIn(all_pictures()),
                         [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

} // namespace
