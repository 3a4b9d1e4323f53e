// The shader manager's roles and the sky cube drawn by OpenGL, headless, against reference pictures,
// with the program files and demo textures of the game's data.
#include "texture_files.h"

#include "effects/scene_lighting.h"
#include "gfx/shader_manager.h"
#include "gfx/sky_cube.h"
#include "platform/clock.h"
#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"
#include "tools/content/build_textures.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Ten tightly packed floats, 40 bytes. draw_roles passes sizeof(MeshVertex) as the stride, so a
// field added, dropped or moved here changes what the render device reads for every vertex.
struct MeshVertex { // the mesh layout: position, normal, two coordinate pairs
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};

// A sphere of radius 1 with its seam at the back (+z): clockwise triangles seen from outside.
void make_sphere(std::vector<MeshVertex>& vertices, std::vector<std::uint16_t>& indices)
{
    // 33 columns by 17 rows give 561 vertices, and 32 x 16 quads give 1024 triangles or 3072
    // indices. A much finer sphere would outgrow the 16-bit indices.
    const int slices = 32, stacks = 16;
    const float pi = 3.14159265f;
    for (int t = 0; t <= stacks; ++t)
        for (int s = 0; s <= slices; ++s) {
            // phi starts at pi / 2, where the cosine is 0 and the sine 1, which puts column 0 at
            // +z. Column 32 lands on the same spot after a full turn, but as vertices of its own,
            // because its u is 2 and not 0.
            float theta = pi * float(t) / float(stacks), phi = pi / 2 + 2 * pi * float(s) / float(slices);
            float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            // u runs from 0 to 2, so a texture repeats twice around the sphere. This needs wrapped
            // addressing on the stages that sample it, which draw_roles sets for every cell.
            float u = 2.0f * float(s) / float(slices), v = float(t) / float(stacks);
            vertices.push_back(MeshVertex{x, y, z, x, y, z, u, v, u, v});
        }
    // Next to the poles one triangle of each quad shrinks to practically nothing, since a whole
    // row of vertices meets in one point there. The indices stay regular all the same, with six
    // for each quad.
    for (int t = 0; t < stacks; ++t)
        for (int s = 0; s < slices; ++s) {
            // A row holds slices + 1 vertices because of the doubled seam. The largest index is
            // at(32, 16) = 16 * 33 + 32 = 560, the last vertex.
            auto at = [&](int ss, int tt) { return std::uint16_t(tt * (slices + 1) + ss); };
            for (std::uint16_t i : {at(s, t), at(s + 1, t), at(s + 1, t + 1), at(s, t), at(s + 1, t + 1), at(s, t + 1)})
                indices.push_back(i);
        }
}

// A perspective of aspect 1 for a square cell, as the device makes them (left-handed, depth 0..1).
Matrix square_perspective(float fov_degrees, float zn, float zf)
{
    Matrix m;
    // 0.017453292 turns degrees into radians. For the 45 degrees used below, tan(22.5) is about
    // 0.4142 and the scale about 2.414.
    float scale = 1.0f / std::tan(fov_degrees * 0.5f * 0.017453292f);
    m.m[0][0] = scale;
    m.m[1][1] = scale;
    // A row vector is multiplied from the left, so depth becomes (z * zf - zn * zf) / (zf - zn)
    // and w becomes z. After the division by w, z = zn gives 0 and z = zf gives 1. With 0.5 and 20
    // the two terms are about 1.0256 and -0.5128.
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zn * zf / (zf - zn);
    m.m[3][3] = 0.0f;
    return m;
}

// Prepares data at two levels: the textures are built once for the suite into a folder of its own,
// then copied for each test into that test's set folders. A test calls start() for a device,
// draws, and compares what back_buffer() returns with a stored picture.
class ShaderReference : public TextureFilesTest {
  protected:
    // Shared by all tests of the suite and owned here: made in SetUpTestSuite and deleted in
    // TearDownTestSuite. The tests only read from it.
    static TempDir* built;

    // The demo textures these pictures use, made once by the data builder's own recipes.
    static void SetUpTestSuite()
    {
        built = new TempDir;
        fs::path content = fs::path(ORVAX_SOURCE_DIR) / "content";
        std::ifstream in(content / "textures.txt");
        std::ostringstream wanted;
        // Keeps only the recipe lines that contain one of these names anywhere, so a short name
        // such as demosky takes every line that mentions it. line[0] is looked at only after a
        // name was found, so an empty line is never indexed.
        for (std::string line; std::getline(in, line);)
            for (const char* name : {"demosky", "ExtPlanetCloudMap", "normalizer_128", "checker.tga", "gradient.dds"})
                if (line.find(name) != std::string::npos && line[0] != '#') wanted << line << "\n";
        built->write("content/textures.txt", wanted.str());
        ASSERT_TRUE(build_textures(built->path() / "content", built->path() / "tree"));
    }
    static void TearDownTestSuite()
    {
        delete built;
        built = nullptr;
    }

    void SetUp() override
    {
        TextureFilesTest::SetUp();
        // Assigned after the base SetUp, so this factory is the one in place when start() creates
        // the device.
        render_device_factory = platform_create_render_device;
        fs::create_directories(dir / "four");
        fs::create_directories(dir / "two");
        // directory_iterator needs a real directory, so textures.zip is a folder with that name
        // and not an archive. The files go flat into the RESLIB4 folder of the test.
        for (const auto& e : fs::directory_iterator(built->path() / "tree/data/models/textures.zip"))
            fs::copy_file(e.path(), dir / "four" / e.path().filename());
        // The shader programs go into the other set, RESLIB2. They are copied straight from the
        // source tree, with no build step.
        fs::path shaders = fs::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib2.zip/shaders";
        for (const auto& e : fs::directory_iterator(shaders))
            fs::copy_file(e.path(), dir / "two" / e.path().filename());
    }
    void TearDown() override
    {
        // The manager and the lighting are singletons that outlive a test. The shaders and the
        // manager's other resources are released first and the objects then overwritten with fresh
        // ones, all before the base TearDown, so that the next test starts from default values.
        ShaderManager& m = *ShaderManager::Instance();
        m.ReleaseShaders();
        m.Release();
        m = ShaderManager();
        *SceneLighting::Instance() = SceneLighting();
        // Environment and clock belong to the whole process. Left as they were, the 1.1 choice and
        // the stopped clock would carry over into whichever test runs next.
        unsetenv("ORVAX_SHADER_MODEL");
        platform_clock_set_real();
        TextureFilesTest::TearDown();
    }

    // A 320 x 240 GL device with the manager as its client, on the normaliser of quality 0.
    GfxDevice& start()
    {
        // Settings, quality and the manager's registration all come before Create, so they are in
        // place when the device is made. Create is checked with EXPECT because ASSERT cannot be
        // used in a function that returns a value; callers therefore test render() themselves
        // before drawing.
        device = std::make_unique<GfxDevice>(0);
        gfx_device = device.get();
        device->SetDisplaySettings(1, 320, 240, 32, 2, 0);
        ShaderManager::Instance()->quality = 0;
        ShaderManager::RegisterDeviceClient();
        EXPECT_EQ(device->Create(nullptr), 1);
        return *device;
    }

    Viewport cell(int x, int y, int w, int h, float fov, float zn, float zf)
    {
        Viewport v;
        v.x = x, v.y = y, v.width = w, v.height = h;
        v.field_of_view = fov, v.near_distance = zn, v.far_distance = zf;
        return v;
    }

    // Returns the picture without padding, four bytes a pixel from the top row down: 320 * 240 * 4
    // = 307200 bytes here.
    std::vector<std::uint8_t> back_buffer()
    {
        RenderDevice& r = *device->render();
        SurfaceHandle bb;
        EXPECT_EQ(r.GetBackBuffer(&bb), kRenderOk);
        SurfaceDesc desc;
        r.GetSurfaceDesc(bb, &desc);
        std::vector<std::uint8_t> out(std::size_t(desc.width) * desc.height * 4);
        LockedRect lr;
        EXPECT_EQ(r.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
        // Copied row by row because the pitch of the locked surface may be larger than width * 4,
        // while the output has no gaps.
        for (std::uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&out[std::size_t(y) * desc.width * 4], static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch,
                        std::size_t(desc.width) * 4);
        r.UnlockRect(bb);
        r.Release(bb);
        return out;
    }

    // Every role on a sphere, one 80 x 80 cell each, four to a row: pos, dlight, dlight_spec,
    // envmap_base / envmap, specular_add, specular_add_spec, planet / planet_cloud, planet_glow.
    void draw_roles(const char* reference)
    {
        // A failed ASSERT in here leaves only draw_roles; the calling test still goes on to its
        // check of shader_path.
        GfxDevice& d = start();
        ASSERT_NE(d.render(), nullptr);
        ShaderManager& m = *ShaderManager::Instance();
        SceneLighting::Instance()->SetDirection(Vector(0.6f, -0.5f, 0.6f));
        platform_clock_set_manual(200000); // the clouds drift with the clock
        // Nothing draws this sky. It is loaded for the environment map that the manager must
        // report before the test goes on.
        SkyCube sky(100.0f, 0xffffff);
        ASSERT_TRUE(sky.Load("demosky", ".tga", 21));
        ASSERT_TRUE(m.HasEnvironmentMap());
        int base = d.LoadTexture("checker.tga", 0, 0, 0, 0);
        int gloss = d.LoadTexture("gradient.dds", 0, 0, 0, 0);
        ASSERT_GE(base, 0);
        ASSERT_GE(gloss, 0);

        std::vector<MeshVertex> vertices;
        std::vector<std::uint16_t> indices;
        make_sphere(vertices, indices);
        std::uint32_t black = 0xff000000u;
        // Viewport 0 covers the whole picture and is cleared first. The ten cells fill two rows
        // and half of the third, so the 160 x 80 pixels at the lower right get their black from
        // this clear alone.
        d.SetViewport(0, cell(0, 0, 320, 240, 60.0f, 1.0f, 100.0f));
        d.SelectViewport(0);
        d.SetClearValue(1, &black);
        d.Clear(kClearTarget | kClearZBuffer);

        using Role = void (*)(ShaderManager&);
        // One row per role. The end call must match the apply call: the dlight and envmap roles
        // share EndDlightShader, and the cloud role ends as the planet does. A stage of -1 leaves
        // that stage without a texture. The lambdas capture nothing, which lets them convert to
        // plain function pointers.
        struct Cell {
            // Points at the owner and not at the program, so an empty owner can be told apart and
            // its cell skipped.
            const std::unique_ptr<ShaderProgram>* program;
            Role apply, end;
            int stage0, stage1; // textures the drawer binds
        } cells[] = {
            {&m.pos, [](ShaderManager& s) { s.ApplyPosShader(); }, [](ShaderManager& s) { s.EndPosShader(); }, base, -1},
            {&m.dlight, [](ShaderManager& s) { s.ApplyDlightShader(); }, [](ShaderManager& s) { s.EndDlightShader(); },
             base, -1},
            {&m.dlight_spec, [](ShaderManager& s) { s.ApplyDlightSpecShader(); },
             [](ShaderManager& s) { s.EndDlightShader(); }, base, gloss},
            {&m.envmap, [](ShaderManager& s) { s.ApplyEnvmapBase(); }, [](ShaderManager& s) { s.EndDlightShader(); },
             base, -1},
            {&m.envmap_spec, [](ShaderManager& s) { s.ApplyEnvmapShader(); },
             [](ShaderManager& s) { s.EndDlightShader(); }, base, gloss},
            {&m.specular_add, [](ShaderManager& s) { s.ApplySpecularAddShader(false); },
             [](ShaderManager& s) { s.EndSpecularAddShader(); }, -1, -1},
            {&m.specular_add_spec, [](ShaderManager& s) { s.ApplySpecularAddShader(true); },
             [](ShaderManager& s) { s.EndSpecularAddShader(); }, gloss, -1},
            {&m.planet, [](ShaderManager& s) { s.ApplyPlanetShader(); }, [](ShaderManager& s) { s.EndPlanetShader(); },
             base, -1},
            {&planet_cloud_shader, [](ShaderManager& s) { s.ApplyPlanetCloudShader(); },
             [](ShaderManager& s) { s.EndPlanetShader(); }, base, -1},
            {&m.planet_glow, [](ShaderManager& s) { s.ApplyPlanetGlowShader(); },
             [](ShaderManager& s) { s.EndPlanetGlowShader(); }, -1, -1},
        };
        d.BeginScene();
        Matrix place;
        // The sphere sits 3 units ahead and spans depths 2 to 4, well between 0.5 and 20. Seen
        // from there its outline is about 19.5 degrees off the axis, inside the 22.5 degrees of
        // half the field of view, so it fits in the cell.
        place.RotateLocalX(-20.0f);
        place.SetTranslation(Vector(0.0f, 0.0f, 3.0f));
        for (int i = 0; i < int(std::size(cells)); ++i) {
            const Cell& c = cells[i];
            // Column is i % 4 and row is i / 4: cell 6 starts at x = 160, y = 80.
            d.SetViewport(1, cell(i % 4 * 80, i / 4 * 80, 80, 80, 45.0f, 0.5f, 20.0f));
            d.SelectViewport(1);
            d.SetClearValue(1, &black);
            d.Clear(kClearTarget | kClearZBuffer);
            // Uses the same angle and depth range as the viewport of the cell; change them
            // together.
            d.SetPM(square_perspective(45.0f, 0.5f, 20.0f));
            d.LoadIdentityWVM();
            d.SetMWM(place);
            // All of these states are set again for every cell, so that what one role leaves
            // behind does not show in the picture of the next.
            d.SetState(kStateZEnable, 1);
            d.SetState(kStateZWrite, 1);
            d.SetState(kStateCullMode, kCullNone);
            d.SetState(kStateLighting, 0);
            d.SetState(kStateAlphaBlend, 0);
            d.SetState(kStateSrcBlend, kBlendSrcAlpha);
            d.SetState(kStateDestBlend, kBlendInvSrcAlpha);
            // The drawer's own sampler states: the specular pass leaves its stages clamped.
            for (std::uint32_t stage = 0; stage < 3; ++stage) {
                d.render()->SetSamplerState(stage, kSampAddressU, kAddressWrap);
                d.render()->SetSamplerState(stage, kSampAddressV, kAddressWrap);
            }
            // Both stages are emptied first, otherwise a role with -1 would still see the texture
            // bound for the cell before it.
            d.render()->SetTexture(0, TextureHandle());
            d.render()->SetTexture(1, TextureHandle());
            if (c.stage0 >= 0) d.SetTexture(c.stage0, 0);
            if (c.stage1 >= 0) d.SetTexture(c.stage1, 1);
            // A role of the other set has no program: the drawer draws nothing for it.
            if (!*c.program) continue;
            c.apply(m);
            // The draw below goes directly to the render device, so states set through d have to
            // be sent on before it.
            d.FlushStates();
            d.render()->DrawIndexedPrimitiveUP(kPrimTriangleList, 0, std::uint32_t(vertices.size()),
                                               std::uint32_t(indices.size() / 3), indices.data(), kFormatIndex16,
                                               vertices.data(), sizeof(MeshVertex));
            // Undone straight after the draw. A skipped cell reaches neither call, so apply and
            // end stay paired.
            c.end(m);
        }
        d.EndScene();
        d.SelectViewport(0);

        auto pixels = back_buffer();
        auto result = compare_test_reference("gfx", reference, pixels.data(), 320, 240, 3, 60);
        EXPECT_TRUE(result.ok) << result.message;
    }
};
// Null until SetUpTestSuite runs, and null again after TearDownTestSuite.
TempDir* ShaderReference::built = nullptr;

TEST_F(ShaderReference, EveryRoleOnTheShaderModel20Set)
{
    draw_roles("shader_roles_2_0");
    EXPECT_EQ(ShaderManager::Instance()->shader_path, 2);
}

TEST_F(ShaderReference, EveryRoleOnTheShaderModel11Set)
{
    // Has to be set before draw_roles, which creates the device and with it the manager's shader
    // set.
    setenv("ORVAX_SHADER_MODEL", "1.1", 1);
    draw_roles("shader_roles_1_1");
    EXPECT_EQ(ShaderManager::Instance()->shader_path, 0);
}

TEST_F(ShaderReference, TheDemoSkyFromTwoOrientations)
{
    GfxDevice& d = start();
    ASSERT_NE(d.render(), nullptr);
    SkyCube sky(2000.0f, 0xffffff);
    ASSERT_TRUE(sky.Load("demosky", ".tga", 20));
    // One tile per face is the layout this test expects of the demo sky; a failure prints the
    // number of the face.
    for (int f = 0; f < 6; ++f) ASSERT_EQ(sky.faces[f].tile_count(), 1) << f;
    d.SetViewport(3, cell(0, 0, 320, 240, 60.0f, 1.0f, 10000.0f));
    d.SelectViewport(3);

    Matrix ahead;
    Matrix corner;
    // Turned about its own y axis first and then about its own x axis. The order matters, since
    // the second turn uses axes already moved by the first.
    corner.RotateLocalY(40.0f);
    corner.RotateLocalX(-25.0f);
    for (auto [turn, name] :
         {std::pair<const Matrix*, const char*>{&ahead, "demosky_ahead"}, {&corner, "demosky_corner"}}) {
        d.BeginScene();
        // World and view are left at their defaults, so the only turn in the picture is the one
        // given to sky.SetMatrix.
        d.SetWVM(Matrix());
        d.SetMWM(Matrix());
        sky.SetMatrix(*turn);
        // The sky is drawn with neither depth test nor depth writes. The loop clears nothing
        // between the turns, so the second picture counts on the sky to cover the first.
        d.SetState(kStateZEnable, 0);
        d.SetState(kStateZWrite, 0);
        sky.Draw();
        d.EndScene();
        auto pixels = back_buffer();
        auto result = compare_test_reference("gfx", name, pixels.data(), 320, 240, 3, 60);
        EXPECT_TRUE(result.ok) << result.message;
    }
}

} // namespace
