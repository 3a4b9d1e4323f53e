// Skinned meshes drawn on the recording device: the program by the card's pixel shader version, the bone
// constants of both forms, the dissolve with its textures and alpha references, the bone limit and the
// occluder queued in the mesh's pose.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "effects/scene_lighting.h"
#include "gfx/null_message_sink.h"
#include "gfx/shader_manager.h"
#include "models/mesh.h"
#include "models/skinned_mesh_renderer.h"
#include "platform/file_write.h"
#include "platform/image/png_codec.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Pixel shader version that the next device reports. The device reads it once, in its constructor,
// so it must be set before the device is created; the teardown puts 2.0 back.
std::uint32_t card_ps = make_pixel_shader_version(2, 0);

// State at the moment of one indexed draw. It is copied because the code under test may change the
// alpha test again right after drawing.
struct SkinnedDraw {
    std::uint32_t program = 0, alpha_test = 0, alpha_ref = 0;
};

// Adds two things to the recording device: capabilities that follow card_ps, and a list of draws
// with the program and alpha state each one used.
class SkinnedRecordingDevice : public RecordingDevice {
  public:
    explicit SkinnedRecordingDevice(const PresentParams& params) : RecordingDevice(params)
    {
        // The vertex shader version goes with the pixel shader's: 2.0 from pixel shader 2.0 on,
        // otherwise 1.1. A 1.4 card thus reports vertex shader 1.1.
        caps_.vertex_shader_version = make_vertex_shader_version(card_ps >= make_pixel_shader_version(2, 0) ? 2 : 1,
                                                                 card_ps >= make_pixel_shader_version(2, 0) ? 0 : 1);
        caps_.pixel_shader_version = card_ps;
    }
    RenderResult SetVertexProgram(VertexProgramHandle program) override
    {
        // Kept here because DrawIndexedPrimitive has no argument that tells which program is
        // bound.
        program_ = program.id;
        return RecordingDevice::SetVertexProgram(program);
    }
    RenderResult DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                      std::uint32_t vertex_count, std::uint32_t start_index,
                                      std::uint32_t primitive_count) override
    {
        SkinnedDraw d;
        d.program = program_;
        GetRenderState(kRsAlphaTestEnable, &d.alpha_test);
        GetRenderState(kRsAlphaRef, &d.alpha_ref);
        draws.push_back(d);
        return RecordingDevice::DrawIndexedPrimitive(type, base_vertex, min_index, vertex_count, start_index,
                                                     primitive_count);
    }
    std::vector<SkinnedDraw> draws;

  private:
    std::uint32_t program_ = 0;
};

std::unique_ptr<RenderDevice> make_skinned_device(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<SkinnedRecordingDevice>(params);
}

// The constants set since the last clear, by name (the last value of each).
std::map<std::string, std::vector<float>>& constants()
{
    // Held in a function so that the trace callback, which captures nothing, can reach it. It
    // outlives a single test, so SetUp and start clear it.
    static std::map<std::string, std::vector<float>> seen;
    return seen;
}

std::vector<std::string>& messages()
{
    static std::vector<std::string> seen;
    return seen;
}

// A skinned box whose `bones` bones all hang from the first; positions 0..3 follow bone 0, 4..7 bone 1.
ModelSource skinned_box(int bones)
{
    // Needs at least two bones, since half of the box's positions are tied to bone 1.
    ModelSource s;
    s.skinned = true;
    s.root.mesh = box_mesh("body", 1.0f);
    s.root.mesh.materials[0].textures[0] = "skin.tga";
    s.root.mesh.bones.resize(std::size_t(bones));
    for (int b = 0; b < bones; ++b) {
        s.root.mesh.bones[std::size_t(b)].name = "bone" + std::to_string(b);
        // Bone 0 is the root, marked by parent -1; all others are its direct children.
        s.root.mesh.bones[std::size_t(b)].parent = b == 0 ? -1 : 0;
    }
    // Each position has four slots. Only the first is used, with the full weight of 1, and -1
    // marks the rest as empty. A moved bone therefore carries its four positions along whole.
    for (int p = 0; p < 8; ++p) s.root.mesh.weights.push_back(SkinWeight{{p < 4 ? 0 : 1, -1, -1, -1}, {1, 0, 0, 0}});
    return s;
}

class SkinnedMeshDraw : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        render_device_factory = make_skinned_device;
        fs::path shaders = fs::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib2.zip/shaders";
        // The programs are the game's own shader files, so the names and constants that the tests
        // check come from the real sources.
        for (const auto& e : fs::directory_iterator(shaders)) {
            std::string text;
            ASSERT_TRUE(read_file(e.path().string(), text));
            dir.write("two/" + e.path().filename().string(), text);
        }
        for (const char* n : {"normalizer_128.dds", "normalizer_256.dds", "normalizer_512.dds"})
            dir.write(std::string("four/") + n, cube_file(2, 0xff8080ff));
        picture("four/skin.tga", 4, 4);
        // Both records are static and may still hold entries from an earlier test or from an
        // earlier round of a loop.
        constants().clear();
        messages().clear();
        ShaderManager::constant_trace = [](ShaderTable, const char* name, const float* v, int n) {
            // The values are copied, because the pointer is only known to be good during the call.
            // A constant set twice keeps its last value.
            constants()[name] = std::vector<float>(v, v + n);
        };
        NullMessageSink::observer = [](const char* text) { messages().push_back(text); };
    }
    void TearDown() override
    {
        // The hooks go first, so nothing that happens during the release is recorded.
        ShaderManager::constant_trace = nullptr;
        NullMessageSink::observer = nullptr;
        // The order matters: nodes first, then the shaders of both singletons, and the base
        // teardown last. Some tests call this function themselves between rounds, so it must leave
        // everything ready for another SetUp.
        root.reset();
        ShaderManager& m = *ShaderManager::Instance();
        m.ReleaseShaders();
        m.Release();
        // The singletons live as long as the process, so their state is set back by hand; the same
        // holds for the palette flag, the ambient colour and the lighting switch below.
        m = ShaderManager();
        SkinnedMeshRenderer::Instance()->ReleaseShaders();
        SkinnedMeshRenderer::Instance()->palette = false;
        SceneLighting::Instance()->ambient_colour[0] = 0.2f;
        model_lighting = 1;
        card_ps = make_pixel_shader_version(2, 0);
        EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes";
        TextureFilesTest::TearDown();
    }

    // The device of the card with the manager as its client, then the skinned box of `bones` bones, posed
    // between two frames of its own.
    Mesh& start(std::uint32_t ps, int bones = 2, bool dissolve_textures = true)
    {
        // When false, neither picture is written and the renderer has to manage without them. The
        // files must be in place before the device is created below.
        if (dissolve_textures)
            for (const char* name : {"decay.png", "death_e.png"}) {
                std::vector<std::uint8_t> bgra(4 * 4 * 4, 0x80);
                std::vector<std::uint8_t> png = png_encode(bgra.data(), 4, 4);
                dir.write(std::string("four/") + name, std::string(png.begin(), png.end()));
            }
        card_ps = ps;
        // Registered before Create, so that the manager is already a client when the device comes
        // up.
        ShaderManager::RegisterDeviceClient();
        device = std::make_unique<GfxDevice>(0);
        gfx_device = device.get();
        device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
        EXPECT_EQ(device->Create(nullptr), 1);
        root = read_model(model_file_write(skinned_box(bones)), "skinned.3D");
        Mesh& mesh = *root->GetMesh();
        // Room for one sequence of two frames. The sequence is then filled in by hand, because the
        // model source holds bones and weights but no animation.
        mesh.AllocateAnimation(1, 2);
        MeshSequence& bend = mesh.sequences[0];
        bend = MeshSequence();
        bend.name = "bend";
        bend.frame_rate = 10;
        bend.first_frame = 0;
        bend.end_frame = 2;
        mesh.sequence_count = 1;
        // Both frames begin as the identity for every bone, so the single shift set below is the
        // only movement.
        for (SkinFrame& f : mesh.skin_frames) {
            f.rotations.assign(std::size_t(bones), Quaternion{0, 0, 0, 1});
            f.translations.assign(std::size_t(bones), Vector(0, 0, 0));
        }
        mesh.skin_frames[1].translations[1] = Vector(0, 2, 0);
        // Halfway between frame 0 and frame 1, bone 1 is at (0, 1, 0). The tests look for that 1
        // in the constants.
        mesh.AnimateVertices(0, 1, 0.5f);
        // What was recorded while loading is dropped, so a test sees only its own draws.
        recorder().draws.clear();
        constants().clear();
        return mesh;
    }
    // The cast holds because SetUp installed the factory that makes this type; it needs a device
    // created by start.
    SkinnedRecordingDevice& recorder() { return *static_cast<SkinnedRecordingDevice*>(device->render()); }
    static bool has(const char* name) { return constants().count(name) != 0; }

    std::unique_ptr<ModelNode> root;
};

} // namespace

TEST_F(SkinnedMeshDraw, TheCardChoosesThePaletteOrTheQuaternionProgram)
{
    struct Case {
        std::uint32_t ps;
        int lighting;
        const char* file;
        bool palette;
    };
    // The palette program needs both a 2.0 card and lighting. Without lighting the same card takes
    // the quaternion form, and a 1.4 card takes that form even when lit.
    const Case cases[] = {
        {make_pixel_shader_version(2, 0), 1, "skelanimmatrix_2_0.vsh", true},
        {make_pixel_shader_version(2, 0), 0, "skelanim_unlit_1_1.vsh", false},
        {make_pixel_shader_version(1, 4), 1, "skelanim_1_1.vsh", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Mesh& mesh = start(c.ps);
        SkinnedMeshRenderer& r = *SkinnedMeshRenderer::Instance();
        // This flag tells what the card can do, not which program draws. It is true in the unlit
        // case too, although the quaternion program is used there.
        EXPECT_EQ(r.palette, c.ps >= make_pixel_shader_version(2, 0));
        ASSERT_TRUE(r.main && !r.main->IsEmpty());
        EXPECT_EQ(r.depth->file_name, "skelanim_depth_1_1.vsh");
        EXPECT_EQ(r.dissolve->file_name, c.ps >= make_pixel_shader_version(2, 0) ? "skelanim_entropy_2_0.vsh"
                                                                                   : "skelanim_entropy_1_1.vsh");
        // The 64-byte layout: bone indices and weights as two more coordinate sets of four floats.
        ASSERT_EQ(r.main->layout.size(), 5u);
        // The indices fill bytes 32 to 47 and the weights 48 to 63, four floats of four bytes
        // each.
        EXPECT_EQ(r.main->layout[3].offset, 32);
        EXPECT_EQ(r.main->layout[3].type, kDeclFloat4);
        EXPECT_EQ(r.main->layout[3].usage_index, 1);
        EXPECT_EQ(r.main->layout[4].offset, 48);
        EXPECT_EQ(r.main->layout[4].usage_index, 2);

        // Set after the device and mesh are ready, as the choice between lit and unlit is made
        // when drawing.
        model_lighting = c.lighting;
        mesh.Draw(1);
        ASSERT_NE(r.last_program, nullptr);
        EXPECT_EQ(r.last_program->file_name, c.file);
        ASSERT_EQ(recorder().draws.size(), 1u);
        EXPECT_EQ(recorder().draws[0].program, r.last_program->vertex_shader.id);
        // Each form sends its own constants and not the other's: seeing both, or neither, fails
        // one of the two checks.
        EXPECT_EQ(has("boneMats[0]") && has("boneMats[1]"), c.palette);
        EXPECT_FALSE(has("boneMats[2]"));
        EXPECT_EQ(has("quats") && has("trans"), !c.palette);
        if (c.palette) {
            // Bone 1's skinning matrix as it is: halfway up to (0, 2, 0).
            EXPECT_EQ(constants()["boneMats[1]"][13], 1.0f);
        } else {
            // Four floats for each of two bones. Index 5 is the y of bone 1, 4 + 1, and holds the
            // halfway shift.
            EXPECT_EQ(constants()["trans"].size(), 8u);
            EXPECT_EQ(constants()["trans"][5], 1.0f);
        }
        EXPECT_EQ(constants()["ambient"], (std::vector<float>{0.4f, 0.4f, 0.4f, 10.0f}));
        EXPECT_EQ(constants()["specularPower"], std::vector<float>{55.0f});
        // Queued as an occluder in its own pose.
        const GlowQueueItem& item = ShaderManager::Instance()->occluder_items.back();
        EXPECT_EQ(item.mesh, &mesh);
        // The item keeps the two frames and the blend given to AnimateVertices, so the occluder
        // can be drawn later in the same pose.
        EXPECT_EQ(item.pose_a, 0);
        EXPECT_EQ(item.pose_b, 1);
        EXPECT_EQ(item.pose_blend, 0.5f);
        // Each case needs a device with other capabilities, so the fixture is taken down and set
        // up by hand. The last SetUp leaves it whole for the teardown that the test framework
        // runs.
        TearDown();
        SetUp();
    }
}

TEST_F(SkinnedMeshDraw, TheDissolveSetsItsTexturesAndAlphaReferences)
{
    Mesh& mesh = start(make_pixel_shader_version(2, 0));
    SkinnedMeshRenderer& r = *SkinnedMeshRenderer::Instance();
    ASSERT_TRUE(r.decay_texture);
    ASSERT_TRUE(r.death_texture);
    // High enough for the sum to pass 1, so the upper limit shows in the first component while the
    // second, at 0.2, shows the plain addition.
    SceneLighting::Instance()->ambient_colour[0] = 0.95f;
    const std::size_t queued = ShaderManager::Instance()->occluder_items.size();

    // The renderer and the mesh set different alpha references for the same amount: DrawDissolve
    // leaves the first, and DrawSkinnedDissolve draws with the second.
    struct Case {
        float amount;
        std::uint32_t renderer_ref, mesh_ref;
    };
    for (const Case& c : {Case{0.5f, 127, 255}, Case{0.05f, 12, 102}}) {
        SCOPED_TRACE(c.amount);
        // Cleared once for both calls below. A single draw is expected after them, so DrawDissolve
        // on its own only sets state.
        recorder().draws.clear();
        r.DrawDissolve(mesh, c.amount);
        std::uint32_t ref = 0, address = 0;
        recorder().GetRenderState(kRsAlphaRef, &ref);
        // The amount times 255, cut to a whole number: 0.5 gives 127 and 0.05 gives 12.
        EXPECT_EQ(ref, c.renderer_ref);
        EXPECT_EQ(recorder().GetTexture(1).id, r.decay_texture.id);
        EXPECT_EQ(recorder().GetTexture(2).id, r.death_texture.id);
        recorder().GetSamplerState(2, kSampAddressU, &address);
        EXPECT_EQ(address, std::uint32_t(kAddressClamp));
        // 0.5 is sent as 4 and 0.05 as 0.4.
        EXPECT_EQ(constants()["entropy"], std::vector<float>{c.amount * 8.0f});
        const std::vector<float> ambient = constants()["ambient"];
        ASSERT_EQ(ambient.size(), 4u);
        EXPECT_EQ(ambient[0], 1.0f) << "0.95 + 0.1, at most 1";
        EXPECT_NEAR(ambient[1], 0.3f, 1e-6f);
        EXPECT_EQ(ambient[3], 10.0f);

        mesh.DrawSkinnedDissolve(c.amount);
        ASSERT_EQ(recorder().draws.size(), 1u);
        EXPECT_EQ(recorder().draws[0].program, r.dissolve->vertex_shader.id);
        EXPECT_EQ(recorder().draws[0].alpha_test, 1u);
        // The references fit the amount times 8 times 255 with a limit of 255: 0.05 gives 102,
        // while 0.5 would give 1020 and ends at 255.
        EXPECT_EQ(recorder().draws[0].alpha_ref, c.mesh_ref);
        // The alpha test is on during the draw and off again afterwards, so it does not leak into
        // later draws.
        recorder().GetRenderState(kRsAlphaTestEnable, &ref);
        EXPECT_EQ(ref, 0u);
        // The graphics device keeps no sampler state: sampler 2 stays clamped.
        recorder().GetSamplerState(2, kSampAddressU, &address);
        EXPECT_EQ(address, std::uint32_t(kAddressClamp));
    }
    EXPECT_EQ(ShaderManager::Instance()->occluder_items.size(), queued) << "a dissolving mesh hides no glow";

    // The glow pass draws the occluder in its pose with the depth program and the palette.
    constants().clear();
    recorder().draws.clear();
    // The frames are swapped and the blend is new, so the check of frame_a shows that the pose
    // comes from these arguments and not from the one set in start.
    mesh.DrawAnimated(1, 0, 0.25f);
    ASSERT_EQ(recorder().draws.size(), 1u);
    EXPECT_EQ(recorder().draws[0].program, r.depth->vertex_shader.id);
    EXPECT_TRUE(has("boneMats[1]"));
    EXPECT_EQ(mesh.frame_a, 1);
}

TEST_F(SkinnedMeshDraw, MoreThanThirtyBonesDrawWithTheFirstThirtyAndNoForcedPose)
{
    // The last count that fits and the first that does not.
    for (int bones : {30, 31}) {
        SCOPED_TRACE(bones);
        Mesh& mesh = start(make_pixel_shader_version(2, 0), bones);
        // Unlit draws pose in the quaternion form first, unless the mesh has too many bones.
        model_lighting = 0;
        // A rotation that no frame contains, used as a marker. Posing writes the identity over it,
        // so an unchanged 0.5 means that the mesh was not posed.
        mesh.bones[0].rotation = Quaternion{0.5f, 0.5f, 0.5f, 0.5f};
        mesh.Draw(1);
        const bool posed = mesh.bones[0].rotation.x != 0.5f;
        EXPECT_EQ(posed, bones <= 30);
        // Four floats for each bone and 30 bones in both rounds: the 31st is left out, not written
        // past the end.
        EXPECT_EQ(constants()["quats"].size(), 4u * 30u);
        mesh.DrawSkinnedDissolve(0.5f);
        // The dissolve follows the same limit: with 31 bones the marker is still untouched after
        // it.
        EXPECT_EQ(mesh.bones[0].rotation.x != 0.5f, posed);
        model_lighting = 1;
        mesh.Draw(1);
        // Indices run from 0 to 29, so the last matrix is 29 and none is sent for bone 30 even
        // when the mesh has one.
        EXPECT_TRUE(has("boneMats[29]"));
        EXPECT_FALSE(has("boneMats[30]"));
        bool told = false;
        for (const std::string& m : messages()) told = told || m == "Skinned mesh drawn with its first 30 bones of 31";
        // The message has to appear for 31 bones and must not for 30, where nothing is dropped.
        EXPECT_EQ(told, bones == 31);
        TearDown();
        SetUp();
    }
}

TEST_F(SkinnedMeshDraw, WithoutTheDecayPictureNeitherDissolveTextureIsLoaded)
{
    // The false keeps both pictures from being written.
    Mesh& mesh = start(make_pixel_shader_version(2, 0), 2, false);
    SkinnedMeshRenderer& r = *SkinnedMeshRenderer::Instance();
    EXPECT_FALSE(r.decay_texture);
    EXPECT_FALSE(r.death_texture);
    bool told = false;
    // Matched in full, including the line break at its end.
    for (const std::string& m : messages()) told = told || m == "Couldn't load decay.png!\n";
    EXPECT_TRUE(told);
    mesh.DrawSkinnedDissolve(0.5f);
    EXPECT_EQ(recorder().draws.size(), 1u) << "the dissolve still draws";
}
