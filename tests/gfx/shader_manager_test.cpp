// The shader manager over the recording device: the program set a device gets, what each drawing
// role sets, the normaliser and cloud map, the glow targets around device loss, the scene light and
// the sky cube as environment map.
#include "texture_files.h"

#include "effects/scene_lighting.h"
#include "effects/explosion_emitter.h"
#include "effects/scenery.h"
#include "effects/special_fx_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/sky_cube.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "models/skinned_mesh_renderer.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/image/dds_codec.h"
#include "platform/image/png_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A recording device that reports the shader versions a test asks for.
std::uint32_t wanted_vs = make_vertex_shader_version(2, 0), wanted_ps = make_pixel_shader_version(2, 0);

// The versions are read once, in the constructor, so wanted_vs and wanted_ps have to be set before
// GfxDevice::Create asks the factory for a device.
class CapsRecordingDevice : public RecordingDevice {
  public:
    explicit CapsRecordingDevice(const PresentParams& params) : RecordingDevice(params)
    {
        caps_.vertex_shader_version = wanted_vs;
        caps_.pixel_shader_version = wanted_ps;
    }
};

std::unique_ptr<RenderDevice> make_caps_device(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<CapsRecordingDevice>(params);
}

// Every constant the manager sets, as "table name values" (matrices by name only).
struct ConstantSet {
    ShaderTable table;
    std::string name;
    // Copied during the trace call, so the values can be compared after the role has returned.
    std::vector<float> values;
};
// Filled by trace() in the order the constants are set, which the tests compare exactly. It
// outlives a test, so apply() empties it before each role and TearDown at the end.
std::vector<ConstantSet> traced;

void trace(ShaderTable table, const char* name, const float* values, int count)
{
    traced.push_back(ConstantSet{table, name, std::vector<float>(values, values + count)});
}

std::string text_of(const ConstantSet& s)
{
    std::string out = (s.table == ShaderTable::Vertex ? "vertex " : "pixel ") + s.name;
    // Sixteen floats are a matrix and print as the name alone. Others print with %g: one float 55
    // named specularPower for the pixel stage becomes "pixel specularPower 55", and 0.70710678
    // becomes 0.707107.
    if (s.values.size() == 16) return out;
    char number[32];
    for (float v : s.values) {
        std::snprintf(number, sizeof number, " %g", double(v));
        out += number;
    }
    return out;
}

std::vector<std::string> traced_texts()
{
    std::vector<std::string> out;
    for (const ConstantSet& s : traced) out.push_back(text_of(s));
    return out;
}

// The files are laid out in SetUp, but no device exists until a test calls start(), so a test can
// first change the files or choose shader versions. stop() undoes start(), which lets one test go
// through several devices; TearDown calls it as well.
class ShaderManagerTest : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        // The demo program files in the fallback set; small normalisers whose edge tells which file
        // was read, and a cloud map, in the main set.
        fs::path shaders = fs::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib2.zip/shaders";
        // The folder has to exist before the program files are copied into it. The tests work on
        // these copies, so one of them can delete a program file and leave the source tree as it
        // was.
        fs::create_directories(dir / "two");
        for (const auto& e : fs::directory_iterator(shaders))
            fs::copy_file(e.path(), dir / "two" / e.path().filename());
        dir.write("four/normalizer_128.dds", cube_file(2, 0xff8080ff));
        dir.write("four/normalizer_256.dds", cube_file(4, 0xff8080ff));
        dir.write("four/normalizer_512.dds", cube_file(8, 0xff8080ff));
        // Eight by four pixels at four bytes each, every byte 0xff: an opaque white map.
        std::vector<std::uint8_t> bgra(8 * 4 * 4, 0xff);
        std::vector<std::uint8_t> png = png_encode(bgra.data(), 8, 4);
        dir.write("four/ExtPlanetCloudMap.png", std::string(png.begin(), png.end()));
    }
    void TearDown() override
    {
        // Comes first, because the manager releases its handles through the device; the globals
        // are reset only after both are gone.
        stop();
        traced.clear();
        *SceneLighting::Instance() = SceneLighting();
        skybox_cube = nullptr;
        // The role test fixes the clock by hand, and the setting is global.
        platform_clock_set_real();
        wanted_vs = make_vertex_shader_version(2, 0);
        wanted_ps = make_pixel_shader_version(2, 0);
        TextureFilesTest::TearDown();
    }

    // Forgets the manager and the device.
    void stop()
    {
        ShaderManager& m = *ShaderManager::Instance();
        // Programs and targets are released while the render device still exists. Only then is the
        // manager replaced by a fresh one and the device destroyed.
        m.ReleaseShaders();
        m.Release();
        m = ShaderManager();
        // The trace pointer is static, so assigning a fresh manager does not clear it.
        ShaderManager::constant_trace = nullptr;
        device.reset();
        gfx_device = nullptr;
        // The hooks lead to the manager. Left in place, they would also be called by a device that
        // another test makes.
        for (int c = 0; c < int(GfxDeviceClient::Count); ++c)
            gfx_device_set_client(GfxDeviceClient(c), GfxDeviceClientHooks());
    }

    // The device on a recording device of those shader versions, with the manager as its client.
    GfxDevice& start(int vs_major = 2, int vs_minor = 0, int ps_major = 2, int ps_minor = 0)
    {
        // Set before Create below, because the recording device copies the versions when it is
        // constructed.
        wanted_vs = make_vertex_shader_version(vs_major, vs_minor);
        wanted_ps = make_pixel_shader_version(ps_major, ps_minor);
        render_device_factory = make_caps_device;
        device = std::make_unique<GfxDevice>(0);
        // The global only points at the device; the fixture's unique_ptr owns it, and stop()
        // clears both together.
        gfx_device = device.get();
        device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
        // Registered before Create so that the manager hears of the new device and makes its
        // programs and targets during that call.
        ShaderManager::RegisterDeviceClient();
        EXPECT_EQ(device->Create(nullptr), 1);
        return *device;
    }
    ShaderManager& manager() { return *ShaderManager::Instance(); }

    // The edge of a cube texture of the render device (0 for none).
    std::uint32_t edge_of(TextureHandle t)
    {
        // Zero stands for an empty handle as well as for a texture the device cannot describe, so
        // a comparison with a real edge fails in both cases.
        SurfaceDesc desc;
        if (!t || render_failed(rec().GetLevelDesc(t, 0, &desc))) return 0;
        return desc.width;
    }

    // Runs one role with the trace on; true when every constant it set reached the stage of `program`
    // that its table names.
    void apply(void (*role)(ShaderManager&), const ShaderProgram* program)
    {
        // Both records start empty, so the checks below see only what this role did. The trace is
        // on just around the call, which keeps constants set elsewhere out of the list.
        traced.clear();
        rec().ClearLog();
        ShaderManager::constant_trace = trace;
        role(manager());
        ShaderManager::constant_trace = nullptr;
        // A role without a program is still run and traced; there is just no stage to compare
        // with, and the caller checks that nothing was set.
        if (!program) return;
        for (const ConstantSet& s : traced) {
            std::uint32_t id = s.table == ShaderTable::Vertex ? program->vertex_shader.id : program->pixel_shader.id;
            // The last number in the line counts floats: 16 for a matrix, 4 for a vector, 1 for a
            // single value. A scalar on program 7 would give "SetProgramConstant(#7,
            // specularPower, 1)".
            std::string line = "SetProgramConstant(#" + std::to_string(id) + ", " + s.name + ", " +
                               std::to_string(s.values.size()) + ")";
            EXPECT_FALSE(lines(line).empty()) << text_of(s) << " did not reach its stage\n" << rec().LogText();
        }
    }
};

TEST_F(ShaderManagerTest, TheDeviceShaderVersionsChooseTheProgramSet)
{
    struct Case {
        int vs_major, vs_minor, ps_major, ps_minor, path;
    } cases[] = {{2, 0, 2, 0, 2}, {1, 1, 1, 4, 0}, {1, 1, 1, 1, 0}, {1, 1, 2, 0, 0}};
    // Path 2 needs both versions at 2.0: the last case has pixel version 2.0 but vertex version
    // 1.1 and still gets path 0, the fallback set.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vs " << c.vs_major << "." << c.vs_minor << " ps " << c.ps_major << "."
                                        << c.ps_minor);
        start(c.vs_major, c.vs_minor, c.ps_major, c.ps_minor);
        ShaderManager& m = manager();
        EXPECT_EQ(m.shader_path, c.path);
        EXPECT_EQ(m.IsFallbackPath(), c.path == 0);
        EXPECT_TRUE(m.targets_ready);
        for (const ShaderManager::Slot& slot : m.Slots()) {
            const ShaderProgram* p = slot.program->get();
            // The prefix matches both specular_add and specular_add_spec. Those two slots stay
            // null on path 2; on path 0 every slot holds a program.
            bool absent = c.path == 2 && std::string(slot.name).rfind("specular_add", 0) == 0;
            if (absent) {
                EXPECT_EQ(p, nullptr) << slot.name;
                continue;
            }
            ASSERT_NE(p, nullptr) << slot.name;
            EXPECT_FALSE(p->IsEmpty()) << slot.name;
            // A full-screen program has a vertex declaration of one element, the others one of
            // four. A layout of any other size means that the declaration was not made for that
            // slot.
            std::size_t elements = std::string(slot.name).rfind("full_screen", 0) == 0 ? 1 : 4;
            EXPECT_EQ(p->layout.size(), elements) << slot.name << " has its declaration";
        }
        // The slots keep their names on both paths, so the file name shows which program was
        // really chosen.
        EXPECT_EQ(m.dlight_spec->file_name, c.path == 2 ? "dlightSpec_2_0_hi.vsh" : "dlight_1_1_hi.vsh");
        EXPECT_EQ(m.full_screen_glow2->file_name,
                  c.path == 2 ? "glowFullScreen8Tap_2_0.vsh" : "glowFullScreen2_1_1.vsh");
        EXPECT_FALSE(m.pos->HasPixelShader());
        EXPECT_EQ(m.rim_color[0], 0.0f);
        EXPECT_EQ(m.rim_color[2], 1.0f);
        // The next case needs a new device with other caps and a manager that holds nothing of
        // this one.
        stop();
    }
}

TEST_F(ShaderManagerTest, ACardBelowShaderModel11GetsTheFatalTextAndNoPrograms)
{
    // Vertex version 1.1 is enough but pixel version 1.0 is not. Create still succeeds and the
    // process goes on: the manager writes its text to the log file and leaves every slot null.
    start(1, 1, 1, 0);
    ShaderManager& m = manager();
    for (const ShaderManager::Slot& slot : m.Slots()) EXPECT_EQ(slot.program->get(), nullptr) << slot.name;
    EXPECT_EQ(planet_cloud_shader, nullptr);
    std::string log;
    ASSERT_TRUE(read_file("jxFatalError.log", log));
    EXPECT_NE(log.find("FATAL ERROR! Video card does not support pixel shader 1.1 or higher"), std::string::npos)
        << log;
}

TEST_F(ShaderManagerTest, AProgramTheDeviceRefusesEndsTheGame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The device takes 1.1 programs only. The first program asks for vs_2_0 and fails at the
    // vertex stage; the second asks for vs_1_1, gets past that stage and fails on ps_2_0.
    start(1, 1, 1, 1);
    EXPECT_EXIT(ShaderProgram("", "dlight_2_0_hi.vsh", "vs_main", "vs_2_0", true, "ps_main", "ps_2_0"),
                ::testing::ExitedWithCode(1), "Failed to create vertex shader");
    EXPECT_EXIT(ShaderProgram("", "glowFullScreen_2_0.vsh", "vs_main", "vs_1_1", true, "ps_main", "ps_2_0"),
                ::testing::ExitedWithCode(1), "Failed to create pixel shader");
}

TEST_F(ShaderManagerTest, EachRoleSetsItsConstantsAndTextures)
{
    using Apply = void (*)(ShaderManager&);
    // One drawing role and what it must leave behind. The program field points at the manager's
    // slot, so it is read after the set was loaded, and it may then be null.
    struct Row {
        const char* role;
        Apply apply;
        std::unique_ptr<ShaderProgram>* program;
        std::vector<std::string> sets;                   // after the three matrices
        std::vector<std::pair<int, std::string>> stages; // texture bound afterwards
    };
    // The scene light's defaults as text_of prints them. The view is still the identity here, so
    // the direction reaches the programs unturned.
    const std::string light = "0.707107 0.707107 0 1", colour = "0.91 0.98 0.99 1";
    for (int path : {2, 0}) {
        SCOPED_TRACE(path == 2 ? "shader model 2.0 set" : "shader model 1.1 set");
        if (path == 2)
            start();
        else
            start(1, 1, 1, 1);
        ShaderManager& m = manager();
        SkyCube sky(100.0f, 0xffffff);
        // The sky is given a cube texture by hand, so the roles that want an environment map find
        // one without any picture being loaded.
        ASSERT_EQ(rec().CreateCubeTexture(4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &sky.cube_texture), kRenderOk);
        sky.cube_device = &rec();
        const std::vector<Row> rows = {
            {"pos", [](ShaderManager& s) { s.ApplyPosShader(); }, &m.pos, {}, {}},
            {"envmap_base",
             [](ShaderManager& s) { s.ApplyEnvmapBase(); },
             &m.envmap,
             {"vertex dlightPos " + light, "pixel dlightPos " + light, "pixel dlightColor " + colour,
              "pixel ambient 0.2 0.2 0.2 1", "pixel specularPower 55"},
             {{1, "sky"}}},
            {"dlight",
             [](ShaderManager& s) { s.ApplyDlightShader(); },
             &m.dlight,
             {"pixel dlightPos " + light, "vertex dlightPos " + light, "pixel dlightColor " + colour,
              "pixel ambient 0.2 0.2 0.2 10", "vertex specularPower 15", "pixel specularPower 15"},
             {{1, "none"}}},
            {"dlight_spec",
             [](ShaderManager& s) { s.ApplyDlightSpecShader(); },
             &m.dlight_spec,
             {"pixel dlightPos " + light, "pixel dlightColor " + colour, "pixel ambient 0.2 0.2 0.2 1",
              "pixel specularPower 5"},
             {{1, "kept"}}},
            {"envmap",
             [](ShaderManager& s) { s.ApplyEnvmapShader(); },
             &m.envmap_spec,
             {"pixel dlightPos " + light, "pixel dlightColor " + colour, "pixel ambient 0.2 0.2 0.2 1",
              "pixel specularPower 5"},
             {{2, "sky"}}},
            {"specular_add",
             [](ShaderManager& s) { s.ApplySpecularAddShader(false); },
             &m.specular_add,
             {"vertex dlightPos " + light, "pixel dlightPos " + light, "pixel dlightColor " + colour,
              "pixel ambient 0.2 0.2 0.2 1", "pixel specularPower 55"},
             {{0, "normaliser"}, {1, "normaliser"}, {2, "kept"}}},
            {"specular_add_spec",
             [](ShaderManager& s) { s.ApplySpecularAddShader(true); },
             &m.specular_add_spec,
             {"vertex dlightPos " + light, "pixel dlightPos " + light, "pixel dlightColor " + colour,
              "pixel ambient 0.2 0.2 0.2 1", "pixel specularPower 55"},
             {{0, "kept"}, {1, "normaliser"}, {2, "normaliser"}}},
            {"planet",
             [](ShaderManager& s) { s.ApplyPlanetShader(); },
             &m.planet,
             {"pixel dlightPos " + light, "pixel dlightColor " + colour, "pixel ambient 0.2 0.2 0.2 10"},
             {}},
            {"planet_cloud",
             [](ShaderManager& s) { s.ApplyPlanetCloudShader(); },
             &planet_cloud_shader,
             {"vertex cloudTile 0 0 0 0", "pixel dlightPos " + light, "pixel dlightColor " + colour,
              "pixel ambient 0.5 0.5 0.5 1", "vertex cloudTime 12.3456"},
             {{1, "cloud"}}},
            {"planet_glow",
             [](ShaderManager& s) { s.ApplyPlanetGlowShader(); },
             &m.planet_glow,
             {"vertex dlightPos " + light, "pixel dlightPos " + light, "pixel dlightColor " + colour,
              "pixel ambient 0.2 0.2 0.2 1", "pixel specularPower 55", "pixel rim_color 0 1 1 1"},
             {}},
        };
        // The stopped clock makes the cloud time exact: 123456 divided by 10000 is the 12.3456
        // expected in the planet_cloud row.
        platform_clock_set_manual(123456);
        TextureHandle kept;
        ASSERT_EQ(rec().CreateTexture(4, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &kept), kRenderOk);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.role);
            ShaderProgram* program = row.program->get();
            // Every stage starts with the same texture, so that "kept" means the role left the
            // stage alone and "none" means it unbound it.
            for (std::uint32_t s = 0; s < 4; ++s) rec().SetTexture(s, kept);
            apply(row.apply, program);
            // Only the two specular_add roles come here, and only on path 2. Neither a constant
            // nor a device call that starts with "Set" may come from them.
            if (!program) {
                EXPECT_EQ(path, 2);
                EXPECT_TRUE(traced.empty());
                EXPECT_TRUE(lines("Set").empty()) << "a role without its program does nothing";
                continue;
            }
            // Each role sets these three first and in this order; the row's own constants follow,
            // so a changed order fails the comparison too.
            std::vector<std::string> expected = {"vertex view_proj_matrix", "vertex view_matrix",
                                                 "vertex normal_matrix"};
            expected.insert(expected.end(), row.sets.begin(), row.sets.end());
            EXPECT_EQ(traced_texts(), expected);
            EXPECT_EQ(lines("SetVertexProgram(#" + std::to_string(program->vertex_shader.id) + ")").size(), 1u);
            for (const auto& [stage, what] : row.stages) {
                TextureHandle t = rec().GetTexture(std::uint32_t(stage));
                // The empty handle has to be ruled out before the ids are compared: the normaliser
                // is read on its first use, so its handle may be empty too and would then match.
                std::string bound = t.id == kept.id                ? "kept"
                                    : !t                           ? "none"
                                    : t.id == m.cloud_map.id       ? "cloud"
                                    : t.id == sky.cube_texture.id  ? "sky"
                                    : t.id == m.normaliser_cube.id ? "normaliser"
                                                                   : "other";
                EXPECT_EQ(bound, what) << "stage " << stage;
            }
        }
        // The normaliser's samplers clamp in all three directions.
        for (std::uint32_t s : {1u, 2u}) {
            std::uint32_t v = 0;
            // Path 2 has no specular_add programs, so there these samplers were not set by the
            // normaliser roles and are not checked.
            if (!m.specular_add_spec) break;
            for (std::uint32_t type : {kSampAddressU, kSampAddressV, kSampAddressW}) {
                rec().GetSamplerState(s, type, &v);
                EXPECT_EQ(v, kAddressClamp);
            }
        }
        rec().Release(kept);
        stop();
    }
}

TEST_F(ShaderManagerTest, MatricesComeFromTheStacksTransposed)
{
    GfxDevice& d = start();
    ShaderManager& m = manager();
    Matrix model;
    model.RotateLocalX(30.0f);
    model.SetTranslation(Vector(1.0f, 2.0f, 3.0f));
    Matrix view;
    view.RotateLocalY(40.0f);
    view.SetTranslation(Vector(0.0f, -1.0f, 6.0f));
    Matrix projection;
    // With m[2][3] at 1 and m[3][3] at 0 the eye's z becomes the clip w, so a program given the
    // wrong matrix order would show it in the w component as well.
    projection.m[0][0] = 1.5f, projection.m[1][1] = 2.0f, projection.m[2][3] = 1.0f, projection.m[3][3] = 0.0f;
    d.SetMWM(model);
    d.SetWVM(view);
    d.SetPM(projection);
    apply([](ShaderManager& s) { s.ApplyPosShader(); }, m.pos.get());
    ASSERT_EQ(traced.size(), 3u) << "the transform-only role sets the matrices and nothing else";

    // Each matrix, as the program applies it to a column vector, does what the row-vector stacks do.
    auto column = [](const std::vector<float>& m, const Vector& p, float w) {
        // The table is given the transposed matrix row by row: the program computes m x (p, w).
        float out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = m[r * 4] * p.x + m[r * 4 + 1] * p.y + m[r * 4 + 2] * p.z + m[r * 4 + 3] * w;
        return std::vector<float>(out, out + 4);
    };
    Vector p(0.5f, -1.0f, 2.0f);
    Vector world = model.TransformVector(p);
    Vector eye = view.TransformVector(world);
    Vector clip = projection.TransformVector(eye);
    auto near = [](const std::vector<float>& got, std::initializer_list<float> want) {
        std::size_t i = 0;
        for (float w : want) EXPECT_NEAR(got[i++], w, 1e-4f);
    };
    EXPECT_EQ(traced[0].name, "view_proj_matrix");
    near(column(traced[0].values, p, 1.0f), {clip.x, clip.y, clip.z, clip.w});
    near(column(traced[1].values, p, 1.0f), {eye.x, eye.y, eye.z, 1.0f});
    // The normal matrix turns and never moves.
    Vector turned = view.TransformVector(model.TransformVector(p));
    Vector origin = view.TransformVector(model.TransformVector(Vector(0, 0, 0)));
    // Subtracting the transformed origin takes the translation out of the expected point. What is
    // left is the pure turn, which the matrix has to give for w = 0.
    near(column(traced[2].values, p, 0.0f), {turned.x - origin.x, turned.y - origin.y, turned.z - origin.z, 0.0f});
    // The origin with w = 1 would pick up a translation if the matrix held one; it has to come
    // back unchanged.
    near(column(traced[2].values, Vector(0, 0, 0), 1.0f), {0.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(ShaderManagerTest, TheLightTurnsWithTheViewOnly)
{
    GfxDevice& d = start();
    ShaderManager& m = manager();
    // Returns the first dlightPos of the role, the pixel stage's. Without one it returns an empty
    // vector, which the size check in the next helper catches.
    auto light = [&]() {
        apply([](ShaderManager& s) { s.ApplyDlightShader(); }, m.dlight.get());
        for (const ConstantSet& s : traced)
            if (s.name == "dlightPos") return s.values;
        return std::vector<float>();
    };
    auto near = [](const std::vector<float>& got, std::initializer_list<float> want) {
        ASSERT_EQ(got.size(), 4u);
        std::size_t i = 0;
        for (float w : want) EXPECT_NEAR(got[i++], w, 1e-4f);
    };
    near(light(), {0.70711f, 0.70711f, 0.0f, 1.0f});
    Matrix moved;
    // A moved camera alone leaves the light as it was: it is a direction, so the translation must
    // not enter.
    moved.SetTranslation(Vector(50.0f, -20.0f, 300.0f));
    d.SetWVM(moved);
    Matrix model;
    model.RotateLocalZ(45.0f); // the model's own turn does not matter either
    d.SetMWM(model);
    near(light(), {0.70711f, 0.70711f, 0.0f, 1.0f});
    Matrix turned; // a quarter turn about z: x becomes y, y becomes -x
    turned.m[0][0] = 0, turned.m[0][1] = 1, turned.m[1][0] = -1, turned.m[1][1] = 0;
    turned.SetTranslation(Vector(50.0f, -20.0f, 300.0f));
    d.SetWVM(turned);
    // Row vector times matrix: x is 0.707 * 0 + 0.707 * -1 = -0.707, and y is 0.707 * 1 + 0.707 *
    // 0 = 0.707.
    near(light(), {-0.70711f, 0.70711f, 0.0f, 1.0f});
}

TEST_F(ShaderManagerTest, PlanetCloudsAndRimStatesAndTheirEnds)
{
    GfxDevice& d = start();
    ShaderManager& m = manager();
    // Ambient grey while a skybox exists.
    SkyCube sky(100.0f, 0xffffff);
    skybox_cube = &sky;
    apply([](ShaderManager& s) { s.ApplyPlanetShader(); }, m.planet.get());
    // Three matrices, the light's position and colour, and then the ambient colour, which is why
    // the ambient is entry 5.
    ASSERT_EQ(traced.size(), 6u);
    EXPECT_EQ(text_of(traced[5]), "pixel ambient 0.5 0.5 0.5 1");
    // The sky is a local object, so the global must not go on pointing at it.
    skybox_cube = nullptr;

    m.SetRimColor(0.25f, 0.5f, 0.75f);
    apply([](ShaderManager& s) { s.ApplyPlanetGlowShader(); }, m.planet_glow.get());
    // SetRimColor takes three components; the fourth reaches the program as 1.
    EXPECT_EQ(text_of(traced.back()), "pixel rim_color 0.25 0.5 0.75 1");
    EXPECT_EQ(d.states[kStateCullMode].wanted, int(kCullCcw));
    EXPECT_EQ(d.states[kStateAlphaBlend].wanted, 1);
    EXPECT_EQ(d.states[kStateSrcBlend].wanted, int(kBlendOne));
    EXPECT_EQ(d.states[kStateDestBlend].wanted, int(kBlendOne));
    rec().ClearLog();
    m.EndPlanetGlowShader();
    EXPECT_EQ(lines("SetPixelProgram(#0)").size(), 1u);
    // The glow adds its colour with ONE and ONE. Its end has to ask for ordinary alpha blending
    // again, or whatever is drawn next would be added too.
    EXPECT_EQ(d.states[kStateSrcBlend].wanted, int(kBlendSrcAlpha));
    EXPECT_EQ(d.states[kStateDestBlend].wanted, int(kBlendInvSrcAlpha));

    // The ends unbind the pixel stage, whichever variant of the role was applied.
    for (auto [apply_role, end_role] :
         {std::pair<void (*)(ShaderManager&), void (*)(ShaderManager&)>{
              [](ShaderManager& s) { s.ApplyDlightSpecShader(); }, [](ShaderManager& s) { s.EndDlightShader(); }},
          {[](ShaderManager& s) { s.ApplyPlanetCloudShader(); }, [](ShaderManager& s) { s.EndPlanetShader(); }}}) {
        // The role is applied before the log is cleared, so the single unbinding found below comes
        // from the end call.
        apply_role(m);
        rec().ClearLog();
        end_role(m);
        EXPECT_EQ(lines("SetPixelProgram(#0)").size(), 1u);
    }
    rec().ClearLog();
    m.EndPosShader();
    // The pos program has no pixel shader, so its end has nothing to unbind.
    EXPECT_TRUE(rec().log().empty());
}

TEST_F(ShaderManagerTest, TheNormaliserFollowsTheQualityAndTheCloudMapNeedsIt)
{
    start();
    ShaderManager& m = manager();
    EXPECT_EQ(m.GetQuality(), 2);
    EXPECT_FALSE(m.normaliser_cube) << "the normaliser is read on its first use";
    EXPECT_EQ(edge_of(m.NormaliserCube()), 8u);
    EXPECT_EQ(m.NormaliserCube().id, m.normaliser_cube.id) << "and read once";
    EXPECT_TRUE(m.cloud_map);
    TextureHandle glow = m.glow_target;
    // Levels 0, 1 and 2 read the 128, 256 and 512 files, told apart here by their edges of 2, 4
    // and 8. A level above 2 is stored as given but reads the largest file.
    for (auto [level, edge] : {std::pair{0, 2u}, {1, 4u}, {2, 8u}, {7, 8u}}) {
        m.SetQuality(level);
        EXPECT_EQ(m.GetQuality(), level);
        EXPECT_EQ(edge_of(m.NormaliserCube()), edge) << "quality " << level;
        EXPECT_TRUE(m.cloud_map);
        EXPECT_FALSE(m.dlight->IsEmpty());
    }
    EXPECT_EQ(m.glow_target.id, glow.id) << "the glow targets stay";

    fs::remove(dir / "four/normalizer_512.dds");
    // Rebuilds the resource index after the deletion, so that the next load looks for the file
    // anew.
    resource_reindex_all();
    m.SetQuality(2);
    EXPECT_FALSE(m.NormaliserCube());
    EXPECT_FALSE(m.cloud_map) << "a missing normaliser leaves the cloud map unloaded";
    EXPECT_FALSE(m.dlight->IsEmpty());
}

TEST_F(ShaderManagerTest, AMissingProgramFileLeavesAnEmptySlotThatDoesNothing)
{
    // Removed before start(), because the programs are read while the device is being created.
    fs::remove(dir / "two/dlight_2_0_hi.vsh");
    start();
    ShaderManager& m = manager();
    ASSERT_NE(m.dlight, nullptr);
    EXPECT_TRUE(m.dlight->IsEmpty());
    EXPECT_TRUE(m.dlight->layout.empty());
    EXPECT_FALSE(m.envmap->IsEmpty());
    rec().ClearLog();
    m.ApplyDlightShader();
    m.EndDlightShader();
    m.dlight->Activate();
    m.dlight->EndPixelShader();
    // These calls must all put up with an empty program: the pixel table is null, the declaration
    // is refused with kErrInvalidCall, and the log below has to stay empty.
    m.dlight->GetConstantTable()->SetFloat("specularPower", 1.0f);
    EXPECT_EQ(m.dlight->GetPixelConstantTable(), nullptr);
    EXPECT_EQ(m.dlight->CreateVertexDeclaration(mesh_vertex_layout), kErrInvalidCall);
    m.dlight->Release();
    EXPECT_TRUE(rec().log().empty()) << rec().LogText();
}

TEST_F(ShaderManagerTest, SwitchesFilteringAndPowersOfTwo)
{
    start();
    ShaderManager& m = manager();
    struct {
        int quality, path;
        bool high;
    } paths[] = {{0, 2, false}, {1, 2, true}, {2, 2, true}, {2, 0, false}, {1, 0, false}};
    for (auto c : paths) {
        // The fields are written directly, which tests the decision alone without loading
        // anything. It is true only on path 2 with quality 1 or more.
        m.quality = c.quality;
        m.shader_path = c.path;
        EXPECT_EQ(m.IsHighQualityPath(), c.high) << c.quality << " on " << c.path;
    }
    for (auto [mode, filter, anisotropy] :
         {std::tuple{0, kFilterLinear, 1u}, {1, kFilterAnisotropic, 8u}, {2, kFilterAnisotropic, 16u}}) {
        m.SetTextureFiltering(mode);
        // The mode is only stored by the call before; this one writes it to sampler 3. Mode 0 is
        // linear with anisotropy 1, modes 1 and 2 are anisotropic with 8 and 16, and the mip
        // filter is linear in each.
        m.ApplyTextureFiltering(3);
        std::uint32_t v = 0;
        rec().GetSamplerState(3, kSampMaxAnisotropy, &v);
        EXPECT_EQ(v, anisotropy) << "mode " << mode;
        rec().GetSamplerState(3, kSampMinFilter, &v);
        EXPECT_EQ(v, std::uint32_t(filter));
        rec().GetSamplerState(3, kSampMagFilter, &v);
        EXPECT_EQ(v, std::uint32_t(filter));
        rec().GetSamplerState(3, kSampMipFilter, &v);
        EXPECT_EQ(v, std::uint32_t(kFilterLinear));
    }
    // A power of two is returned as it is and 3 goes up to 4. The range ends at 65536: 65537 gives
    // 0, and so does 0 itself.
    for (auto [n, power] : {std::pair{0u, 0u}, {1u, 1u}, {3u, 4u}, {512u, 512u}, {65536u, 65536u}, {65537u, 0u}})
        EXPECT_EQ(NextPowerOfTwo(n), power) << n;
}

TEST_F(ShaderManagerTest, DeviceLossRemakesTheTargetsBlackAndKeepsThePrograms)
{
    GfxDevice& d = start();
    ShaderManager& m = manager();
    ASSERT_TRUE(m.glow_target && m.blur_target && m.glow_depth);
    SurfaceDesc desc;
    ASSERT_EQ(rec().GetLevelDesc(m.glow_target, 0, &desc), kRenderOk);
    EXPECT_EQ(desc.width, 512u);
    EXPECT_EQ(desc.format, int(kFormatA8R8G8B8));
    // From 512 down to 1 by halves makes ten levels.
    EXPECT_EQ(rec().GetLevelCount(m.glow_target), 10u) << "a full mip chain";
    ASSERT_EQ(rec().GetSurfaceDesc(m.glow_depth, &desc), kRenderOk);
    EXPECT_EQ(desc.format, int(kFormatD24S8));

    // The address and ids are remembered so that the end of the test can tell the same objects
    // from equal ones made again.
    ShaderProgram* dlight = m.dlight.get();
    VertexProgramHandle program = dlight->vertex_shader;
    TextureHandle normaliser = m.NormaliserCube();
    ASSERT_TRUE(normaliser);
    // Release gives up the three targets only; Restore makes them again. The programs and the
    // normaliser are not part of this pair.
    m.Release();
    EXPECT_FALSE(m.glow_target || m.blur_target || m.glow_depth);
    m.Restore();
    ASSERT_TRUE(m.glow_target && m.blur_target && m.glow_depth);

    // Through a real reset: the targets come back, black, and the programs are the same objects.
    rec().SimulateDeviceLoss();
    rec().SimulateDeviceRestore();
    // The two calls before only change what the recorder reports. It is this reset that runs the
    // manager's hooks and so brings the targets back.
    ASSERT_TRUE(d.Reset());
    ASSERT_TRUE(m.glow_target && m.blur_target && m.glow_depth);
    EXPECT_TRUE(rec().IsValid(m.glow_target));
    for (TextureHandle t : {m.glow_target, m.blur_target}) {
        SurfaceHandle top;
        ASSERT_EQ(rec().GetSurfaceLevel(t, 0, &top), kRenderOk);
        LockedRect lr;
        ASSERT_EQ(rec().LockRect(top, nullptr, &lr, kLockReadOnly), kRenderOk);
        std::uint32_t first, last;
        std::memcpy(&first, lr.bits, 4);
        // The last pixel lies 511 rows and 511 pixels of four bytes from the start. With the first
        // pixel it shows that the clear reached both ends of the picture.
        std::memcpy(&last, static_cast<std::uint8_t*>(lr.bits) + 511 * lr.pitch + 511 * 4, 4);
        EXPECT_EQ(first, 0xff000000u);
        EXPECT_EQ(last, 0xff000000u);
        rec().UnlockRect(top);
        rec().Release(top);
    }
    EXPECT_EQ(m.dlight.get(), dlight);
    EXPECT_EQ(m.dlight->vertex_shader.id, program.id);
    EXPECT_TRUE(rec().IsValid(program));
    EXPECT_EQ(m.normaliser_cube.id, normaliser.id);
}

TEST_F(ShaderManagerTest, TheSkinnedMeshAndEffectProgramsFollowTheTargets)
{
    // The device's own reset inside Create comes before the targets and reaches nobody; the programs
    // of skinned meshes and effects are made once with the targets, not only after a later reset.
    start();
    ShaderManager& m = manager();
    SkinnedMeshRenderer& skinned = *SkinnedMeshRenderer::Instance();
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    EXPECT_TRUE(skinned.main && skinned.unlit && skinned.depth && skinned.dissolve);
    // A capacity above 0 stands for the beam buffers being there; it goes back to 0 when they are
    // released.
    EXPECT_TRUE(fx.cloak_program && fx.hyperjump_program && fx.beam_capacity > 0);
    // The live emitters' buffers go and come back with the rest.
    auto* emitter = new NodeEmitter(nullptr, 4, 0);
    // Adding the emitter while the device is up makes its buffers at once, which the next line
    // depends on.
    SpecialFxManager::Instance()->AddEmitter(emitter);
    ASSERT_TRUE(emitter->vertex_buffer && emitter->index_buffer);
    m.Release();
    EXPECT_FALSE(skinned.main || skinned.unlit || skinned.depth || skinned.dissolve);
    EXPECT_FALSE(emitter->vertex_buffer || emitter->index_buffer);
    EXPECT_FALSE(fx.cloak_program || fx.hyperjump_program || fx.beam_capacity > 0);
    m.Restore();
    EXPECT_TRUE(skinned.main && skinned.unlit && skinned.depth && skinned.dissolve);
    EXPECT_TRUE(fx.cloak_program && fx.hyperjump_program && fx.beam_capacity > 0);
    EXPECT_TRUE(emitter->vertex_buffer && emitter->index_buffer);
    delete emitter;

    // Before the targets exist, release and restore do nothing at all.
    m.ReleaseShaders();
    m.Release();
    // The fresh manager has no targets yet, which is the state a device reset meets before the
    // first set-up is complete.
    m = ShaderManager();
    rec().ClearLog();
    m.Release();
    m.Restore();
    EXPECT_TRUE(rec().log().empty()) << rec().LogText();
    EXPECT_FALSE(m.glow_target);
    EXPECT_FALSE(fx.cloak_program || fx.hyperjump_program);
    // The renderer is a singleton that outlives the test, so its programs and palette flag are
    // cleared by hand.
    skinned.ReleaseShaders();
    skinned.palette = false;
}

TEST_F(ShaderManagerTest, TheSceneLight)
{
    SceneLighting& l = *SceneLighting::Instance();
    EXPECT_NEAR(l.light_direction.x, 0.70711f, 1e-5f);
    EXPECT_NEAR(l.light_direction.y, 0.70711f, 1e-5f);
    EXPECT_EQ(l.light_direction.z, 0.0f);
    EXPECT_EQ(l.light_colour[1], 0.98f);
    EXPECT_EQ(l.ambient_colour[2], 0.2f);
    l.SetDirection(Vector(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(l.light_direction.x, 0.0f);
    EXPECT_EQ(l.light_direction.y, 0.0f);
    // The direction is brought to unit length: 0, 0, 5 becomes 0, 0, 1.
    EXPECT_EQ(l.light_direction.z, 1.0f);
}

TEST_F(ShaderManagerTest, TheSkyCubeIsTheEnvironmentMapWhileItLives)
{
    GfxDevice& d = start();
    ShaderManager& m = manager();
    // Five of the six faces get a picture. The upper one is left out on purpose, and the face
    // checks below depend on that.
    for (const char* suffix : {"_BK", "_FR", "_LF", "_RT", "_DN"})
        picture(std::string("four/sky") + suffix + ".tga", 4, 4);
    dir.write("four/sky.dds", cube_file(4, 0xff204060));
    resource_reindex_all();
    // Taken before any sky is loaded, to show later that the faces are not entered in the device's
    // texture table.
    std::size_t textures = d.textures.size();
    {
        SkyCube unloaded(10.0f, 0x123456);
        // The constructor makes the sky the manager's environment map, but it does not count as
        // one until a cube texture is loaded. The destructor takes it out again, as the null check
        // after this block shows.
        EXPECT_EQ(m.environment_map, &unloaded);
        EXPECT_FALSE(m.HasEnvironmentMap());
        rec().ClearLog();
        unloaded.Draw();
        EXPECT_TRUE(lines("DrawIndexedPrimitiveUP").empty()) << "no face without a picture";
    }
    EXPECT_EQ(m.environment_map, nullptr);

    SkyCube sky(10.0f, 0x123456);
    // Load returns true even when it finds nothing, so success has to be judged by
    // HasEnvironmentMap.
    EXPECT_TRUE(sky.Load("nowhere", ".tga", 20));
    EXPECT_FALSE(m.HasEnvironmentMap()) << "a missing cube map leaves none";
    EXPECT_TRUE(sky.Load("sky", ".tga", 20));
    EXPECT_TRUE(m.HasEnvironmentMap());
    EXPECT_EQ(edge_of(sky.cube_texture), 4u);
    EXPECT_EQ(d.textures.size(), textures) << "the faces are not in the device's table";
    EXPECT_EQ(sky.faces[5].tile_count(), 0) << "_UP has no picture";
    EXPECT_EQ(sky.faces[0].tiles[0]->corners[0].colour, 0xff123456u) << "opaque corners";

    Matrix turn;
    turn.RotateLocalY(30.0f);
    turn.SetTranslation(Vector(5.0f, 6.0f, 7.0f));
    sky.SetMatrix(turn);
    // SetMatrix keeps the turn and drops the move of 5, 6, 7, so the sky stays centred however far
    // the matrix moves.
    EXPECT_EQ(sky.orientation.GetTranslation().Length(), 0.0f);
    int mwm_top = d.mwm_top, wvm_top = d.wvm_top;
    rec().ClearLog();
    sky.Draw();
    EXPECT_EQ(lines("DrawIndexedPrimitiveUP").size(), 5u) << "the missing face is not drawn";
    EXPECT_EQ(d.mwm_top, mwm_top);
    EXPECT_EQ(d.wvm_top, wvm_top);
    // A stack of one holds just the base entry: each state that Draw pushed was popped again.
    for (int s = 0; s < kCachedStateCount; ++s) EXPECT_EQ(d.states[s].stack.size(), 1u) << "state " << s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The glow passes

namespace {

// Kept at file level because the queue takes a plain function, which cannot carry a counter of its
// own.
int callbacks_drawn = 0;
void count_callback(float, Mesh*, Matrix)
{
    ++callbacks_drawn;
}

ShaderManager::GlowPassRecord seen_glow;
int glow_calls = 0;
void observe_glow(const ShaderManager::GlowPassRecord& r)
{
    // The record is copied, so a test can look at it after the pass has returned. The count shows
    // that the observer ran at all.
    seen_glow = r;
    ++glow_calls;
}

// The references a handle has (one AddRef and its Release).
std::uint32_t references(RenderDevice& d, RenderHandle h)
{
    // AddRef raises the count by one and Release returns what is left, so the result is the count
    // before the call and nothing changes.
    d.AddRef(h);
    return d.Release(h);
}

} // namespace

TEST_F(ShaderManagerTest, TheGlowPassFollowsTheProgramSetAndTheQuality)
{
    struct Case {
        // Shader model 20 starts a 2.0 device and any other value a 1.1 device. Pass 2 is the
        // high-quality pass, used only for the 2.0 set at quality 1 or 2; pass 1 is the simpler
        // one.
        int shader_model, quality;
        int pass;
        const char *first, *second;
        bool intensity;
        int glow_stages;
    } cases[] = {
        {20, 2, 2, "glowFullScreen_2_0.vsh", "glowFullScreen_2_0.vsh", false, 1},
        {20, 1, 2, "glowFullScreen_2_0.vsh", "glowFullScreen_2_0.vsh", false, 1},
        {20, 0, 1, "glowFullScreen_2_0.vsh", "glowFullScreen_2_0.vsh", true, 1},
        {11, 2, 1, "glowFullScreen_1_1.vsh", "glowFullScreen2_1_1.vsh", true, 4},
        {11, 0, 1, "glowFullScreen_1_1.vsh", "glowFullScreen2_1_1.vsh", true, 4},
    };
    // An empty mesh is enough: its queued material makes the pass blur, though there is nothing in
    // it to draw.
    Mesh mesh;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shader model " << c.shader_model << " quality " << c.quality);
        if (c.shader_model == 20)
            start();
        else
            start(1, 1, 1, 1);
        ShaderManager& m = manager();
        m.SetQuality(c.quality);
        m.ClearQueues();
        // Glows in both passes. The callback item after it counts only in the high-quality pass,
        // so without this line the other cases would not blur at all.
        m.QueueMaterial(&mesh, 0, Matrix());
        m.QueueGlowMaterial(&mesh, 0, Matrix(), count_callback, 0.5f);
        callbacks_drawn = 0;
        traced.clear();
        rec().ClearLog();
        ShaderManager::constant_trace = trace;
        ShaderManager::glow_observer = observe_glow;
        m.DrawFullScreenGlow();
        ShaderManager::glow_observer = nullptr;
        ShaderManager::constant_trace = nullptr;

        EXPECT_EQ(seen_glow.pass, c.pass);
        EXPECT_EQ(seen_glow.first_blur, c.first);
        EXPECT_EQ(seen_glow.second_blur, c.second);
        EXPECT_EQ(callbacks_drawn, c.pass == 2 ? 1 : 0) << "callback items belong to the high-quality pass";
        const std::vector<std::string> blur = {"pixel BlurIntensity 2.5"};
        EXPECT_EQ(traced_texts(), c.intensity ? blur : std::vector<std::string>());
        // One full-screen quad for each of the two blurs: a fan of two triangles with 16 bytes a
        // vertex.
        EXPECT_EQ(lines("DrawPrimitiveUP(" + std::to_string(kPrimTriangleFan) + ", 2, stride 16)").size(), 2u);
        // After the second blur: blur_target on stage 0, and on the older set glow_target still on 1 to 3.
        EXPECT_EQ(rec().GetTexture(0).id, m.blur_target.id);
        // With one glow stage none of stages 1 to 3 may hold glow_target; with four, all three
        // must.
        for (int stage = 1; stage < 4; ++stage)
            EXPECT_EQ(rec().GetTexture(std::uint32_t(stage)).id == m.glow_target.id, stage < c.glow_stages) << stage;
        EXPECT_EQ(int(seen_glow.glow_target_stages.size()), c.glow_stages);
        stop();
    }
}

TEST_F(ShaderManagerTest, TheGlowPassPutsBackTheFrameAndHoldsNothing)
{
    GfxDevice& g = start();
    ShaderManager& m = manager();
    RenderDevice& d = rec();
    SurfaceHandle back, depth;
    ASSERT_EQ(d.GetRenderTarget(0, &back), kRenderOk);
    ASSERT_EQ(d.GetDepthStencilSurface(&depth), kRenderOk);
    // Counted while this test holds its own references to the two surfaces, so the second count
    // has to be taken before they are released at the end.
    const std::uint32_t refs[] = {references(d, back), references(d, depth), references(d, m.glow_target),
                                  references(d, m.blur_target), references(d, m.glow_depth)};
    const int wvm = g.wvm_top, mwm = g.mwm_top;
    // A hundred passes make a leak of even one reference, or one matrix left on a stack, stand out
    // clearly in the counts.
    for (int frame = 0; frame < 100; ++frame) m.DrawFullScreenGlow();

    SurfaceHandle now;
    ASSERT_EQ(d.GetRenderTarget(0, &now), kRenderOk);
    EXPECT_EQ(now.id, back.id);
    // The getter added a reference. It has to be given back before the second count, or the test
    // would find its own leak.
    d.Release(now);
    ASSERT_EQ(d.GetDepthStencilSurface(&now), kRenderOk);
    EXPECT_EQ(now.id, depth.id);
    d.Release(now);
    const std::uint32_t after[] = {references(d, back), references(d, depth), references(d, m.glow_target),
                                   references(d, m.blur_target), references(d, m.glow_depth)};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(after[i], refs[i]) << "handle " << i;
    EXPECT_EQ(g.wvm_top, wvm);
    EXPECT_EQ(g.mwm_top, mwm);
    std::uint32_t v = 0;
    struct State {
        std::uint32_t state, value;
    } states[] = {{kRsZEnable, 1}, {kRsSrcBlend, kBlendSrcAlpha}, {kRsDestBlend, kBlendInvSrcAlpha}};
    for (const State& s : states) {
        d.GetRenderState(s.state, &v);
        EXPECT_EQ(v, s.value) << "render state " << s.state;
    }
    for (std::uint32_t type : {std::uint32_t(kSampAddressU), std::uint32_t(kSampAddressV)}) {
        d.GetSamplerState(0, type, &v);
        EXPECT_EQ(v, std::uint32_t(kAddressWrap));
    }
    // The pass set those past the device's cache: what the drawing after it asks of the cache reaches the
    // render device, though the cache had sent the same before the pass (the HUD's depth test off).
    struct Cached {
        int cached;
        std::uint32_t state;
        int wanted;
    } asked[] = {{kStateZEnable, kRsZEnable, 0},
                 {kStateSrcBlend, kRsSrcBlend, kBlendOne},
                 {kStateDestBlend, kRsDestBlend, kBlendOne}};
    for (const Cached& s : asked) {
        g.SetState(s.cached, s.wanted);
        g.FlushStates();
        // Take the depth test: the flush before sent 0, and the pass leaves 1 on the device. If
        // the cache still believed that 0 was in force, the second flush would send nothing and
        // the value read would be 1.
        m.DrawFullScreenGlow();
        g.SetState(s.cached, s.wanted);
        g.FlushStates();
        d.GetRenderState(s.state, &v);
        EXPECT_EQ(v, std::uint32_t(s.wanted)) << "render state " << s.state;
    }
    d.Release(back);
    d.Release(depth);
}

TEST_F(ShaderManagerTest, WithoutAGlowTargetTheGlowCallDrawsNothingUntilTheRestore)
{
    start();
    ShaderManager& m = manager();
    const std::string quad = "DrawPrimitiveUP(" + std::to_string(kPrimTriangleFan) + ", 2, stride 16)";
    ShaderManager::glow_observer = observe_glow;
    glow_calls = 0;
    m.Release();
    rec().ClearLog();
    m.DrawFullScreenGlow();
    EXPECT_TRUE(lines("Draw").empty());
    EXPECT_TRUE(lines("SetRenderTarget").empty());
    // The observer is called even when there is no target. Pass 0 tells it that nothing was done.
    EXPECT_EQ(glow_calls, 1);
    EXPECT_EQ(seen_glow.pass, 0);

    m.Restore();
    Mesh mesh;
    // Something has to glow, or the pass after the restore would skip its two quads for another
    // reason.
    m.QueueMaterial(&mesh, 0, Matrix());
    rec().ClearLog();
    m.DrawFullScreenGlow();
    ShaderManager::glow_observer = nullptr;
    m.ClearQueues();
    EXPECT_EQ(lines(quad).size(), 2u);
    EXPECT_EQ(seen_glow.pass, 2);
}

namespace {

// The render device's whole state, and the graphics device's cached states, for comparing two frames.
struct StateSnapshot {
    DeviceState device;
    std::vector<int> cached;
    // Handle ids; 0 means the device gave no such surface.
    std::uint32_t target = 0, depth = 0;
};

StateSnapshot snapshot(RecordingDevice& d, GfxDevice& g)
{
    StateSnapshot s;
    s.device = d.state();
    for (int state = 0; state < kCachedStateCount; ++state) s.cached.push_back(g.GetState(state));
    SurfaceHandle h;
    if (render_ok(d.GetRenderTarget(0, &h))) {
        s.target = h.id;
        // Only the id is kept. Releasing at once means that taking a snapshot leaves the reference
        // counts as they were.
        d.Release(h);
    }
    if (render_ok(d.GetDepthStencilSurface(&h))) {
        s.depth = h.id;
        d.Release(h);
    }
    return s;
}

// The parts that differ, by name; empty when the two states are the same.
std::vector<std::string> differences(const StateSnapshot& a, const StateSnapshot& b)
{
    std::vector<std::string> out;
    // Compares whole arrays bit by bit, so floats count as equal only when their bits are: 0 and
    // -0 would be reported as a difference.
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    const DeviceState &x = a.device, &y = b.device;
    // Render states are compared one at a time so that the failure names the number; the larger
    // tables are reported as a group.
    for (std::uint32_t i = 0; i < kRenderStateCount; ++i)
        if (x.rs[i] != y.rs[i]) out.push_back("render state " + std::to_string(i));
    if (!same(x.tss, y.tss)) out.push_back("texture stage states");
    if (!same(x.samp, y.samp)) out.push_back("sampler states");
    if (!same(x.transforms, y.transforms)) out.push_back("transforms");
    if (!same(x.viewport, y.viewport)) out.push_back("viewport");
    if (!same(x.scissor, y.scissor)) out.push_back("scissor");
    if (!same(x.textures, y.textures)) out.push_back("textures");
    if (x.fvf != y.fvf || x.decl != y.decl) out.push_back("vertex format");
    if (!same(x.streams, y.streams)) out.push_back("streams");
    if (x.vertex_program != y.vertex_program || x.pixel_program != y.pixel_program) out.push_back("programs");
    if (!same(x.vs_const, y.vs_const) || !same(x.ps_const, y.ps_const)) out.push_back("program constants");
    if (a.cached != b.cached) out.push_back("cached states");
    if (a.target != b.target || a.depth != b.depth) out.push_back("surfaces");
    return out;
}

} // namespace

TEST_F(ShaderManagerTest, WithNothingGlowingThePassDrawsNoBlurAndLeavesTheSameStates)
{
    // What a frame queued: an occluder alone (nothing glows), a glowing material, a callback item (which
    // only the high-quality pass draws), a beam node, or the effects manager's beams.
    enum Queued { occluder, material, callback, node, beams };
    struct Case {
        int shader_model, quality;
        Queued queued;
        // Whether the pass has to run its two blurs. A callback item alone blurs at quality 2 of
        // the 2.0 set but not at quality 0 or on the 1.1 set, where the pass does not draw it.
        bool blurred;
    } cases[] = {
        {20, 2, occluder, false}, {20, 2, material, true}, {20, 2, callback, true}, {20, 2, node, true},
        {20, 2, beams, true},     {20, 0, occluder, false}, {20, 0, callback, false}, {20, 0, material, true},
        {11, 2, occluder, false}, {11, 2, callback, false}, {11, 2, node, true},
    };
    const std::string quad = "DrawPrimitiveUP(" + std::to_string(kPrimTriangleFan) + ", 2, stride 16)";
    Mesh mesh;
    ModelNode model_node;
    // The states after a pass that blurred, per program set and quality, to compare the others with.
    auto frame = [&](const Case& c, Queued queued, std::vector<std::string>* log) {
        // Every frame gets a new device and manager, so two snapshots start from the same state
        // and their handle ids can be compared.
        GfxDevice& g = c.shader_model == 20 ? start() : start(1, 1, 1, 1);
        ShaderManager& m = manager();
        m.SetQuality(c.quality);
        m.ClearQueues();
        // The occluder is queued in every case, so the frames differ only in what glows.
        m.QueueMesh(&mesh, Matrix());
        if (queued == material) m.QueueMaterial(&mesh, 0, Matrix());
        if (queued == callback) m.QueueGlowMaterial(&mesh, 0, Matrix(), count_callback, 0.5f);
        if (queued == node) m.QueueNode(&model_node, Matrix());
        // A beam too far away for the glow pass to draw still makes it blur.
        if (queued == beams)
            SpecialFxManager::Instance()->AddBeam(Vector(0.0f, 0.0f, 12000.0f), Vector(0.0f, 0.0f, 12500.0f), Vector(),
                                                  Matrix());
        rec().ClearLog();
        ShaderManager::glow_observer = observe_glow;
        m.DrawFullScreenGlow();
        ShaderManager::glow_observer = nullptr;
        if (log) *log = rec().log();
        // Taken before the queues are cleared and the device is destroyed by stop().
        StateSnapshot s = snapshot(rec(), g);
        m.ClearQueues();
        stop();
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shader model " << c.shader_model << " quality " << c.quality << " queued "
                                        << c.queued);
        std::vector<std::string> log;
        const StateSnapshot after = frame(c, c.queued, &log);
        auto count = [&](const std::string& prefix) {
            return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        };
        // Has to be read before the second frame below, whose pass overwrites the record.
        EXPECT_EQ(seen_glow.blurred, c.blurred);
        EXPECT_EQ(count(quad), c.blurred ? 2 : 0);
        EXPECT_EQ(count("Clear("), c.blurred ? 2 : 0);
        EXPECT_EQ(count("DrawIndexed"), 0) << "nothing of the empty mesh is drawn";
        if (!c.blurred) {
            // The comparison frame queues a material because that blurs at either quality and on
            // either set. An empty list means that skipping the blur left every compared state as
            // a full pass would.
            EXPECT_EQ(differences(after, frame(c, material, nullptr)), std::vector<std::string>());
        }
    }
}
