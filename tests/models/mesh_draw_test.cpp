// Drawing meshes on the recording device: the program each material is drawn with, its glow (queued or
// added at once), the occluders, the alpha rules of the texture database, the specular-add pass of the
// shader model 1.1 set, and a dynamic buffer after a device reset.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "core/game_config.h"
#include "effects/special_fx_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/shader_program.h"
#include "gfx/sky_cube.h"
#include "models/mesh.h"
#include "models/skinned_mesh_renderer.h"
#include "platform/file_write.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::uint32_t wanted_vs = make_vertex_shader_version(2, 0), wanted_ps = make_pixel_shader_version(2, 0);

// The states of one indexed draw.
struct DrawState {
    std::uint32_t program = 0; // vertex program
    std::uint32_t start_index = 0, primitives = 0;
    // The texture handles on stages 0 and 1, to be compared with what handle returns for a
    // texture's name.
    std::uint32_t texture[2] = {};
    std::uint32_t alpha_test = 0, alpha_ref = 0, alpha_blend = 0, src_blend = 0, dest_blend = 0;
    std::uint32_t stage1_coords = 0, stage1_colour = 0;
};

// A recording device of the wanted shader versions that keeps the states of every indexed draw.
class DrawRecordingDevice : public RecordingDevice {
  public:
    explicit DrawRecordingDevice(const PresentParams& params) : RecordingDevice(params)
    {
        // Replaces the versions the base class reported. They are set in the constructor, so
        // whoever asks the new device for its capabilities already sees the wanted ones.
        caps_.vertex_shader_version = wanted_vs;
        caps_.pixel_shader_version = wanted_ps;
    }
    RenderResult SetVertexProgram(VertexProgramHandle program) override
    {
        // The draw call does not name its program, so the last one set is remembered here for
        // DrawIndexedPrimitive. The call still goes on to the base class, which keeps its own
        // record.
        program_ = program.id;
        return RecordingDevice::SetVertexProgram(program);
    }
    RenderResult DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                      std::uint32_t vertex_count, std::uint32_t start_index,
                                      std::uint32_t primitive_count) override
    {
        // The states are copied at the moment of the draw. Later materials and the restoring of
        // states at the end of a mesh overwrite them, so reading them afterwards would show the
        // wrong values.
        DrawState s;
        s.program = program_;
        s.start_index = start_index;
        s.primitives = primitive_count;
        for (std::uint32_t t = 0; t < 2; ++t) s.texture[t] = GetTexture(t).id;
        GetRenderState(kRsAlphaTestEnable, &s.alpha_test);
        GetRenderState(kRsAlphaRef, &s.alpha_ref);
        GetRenderState(kRsAlphaBlendEnable, &s.alpha_blend);
        GetRenderState(kRsSrcBlend, &s.src_blend);
        GetRenderState(kRsDestBlend, &s.dest_blend);
        GetTextureStageState(1, kTssTexCoordIndex, &s.stage1_coords);
        GetTextureStageState(1, kTssColorOp, &s.stage1_colour);
        draws.push_back(s);
        return RecordingDevice::DrawIndexedPrimitive(type, base_vertex, min_index, vertex_count, start_index,
                                                     primitive_count);
    }
    // Grows with each indexed draw until a test clears it; the draw helper does so before it
    // draws.
    std::vector<DrawState> draws;

  private:
    std::uint32_t program_ = 0;
};

std::unique_ptr<RenderDevice> make_draw_device(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<DrawRecordingDevice>(params);
}

ModelSourceMaterial material(const char* base, const char* specular = nullptr, const char* glow = nullptr,
                             bool two_sided = false)
{
    // Slot 0 holds the base texture, slot 2 the specular map and slot 4 the glow map. A map passed
    // as null leaves its slot as it was made, and flag 1 makes the material two-sided.
    ModelSourceMaterial m;
    m.textures[0] = base;
    if (specular) m.textures[2] = specular;
    if (glow) m.textures[4] = glow;
    m.flags = two_sided ? 1u : 0u;
    return m;
}

// A test calls start first, since the models, textures and recorded draws all belong to the device
// it makes. It then adds an environment map if wanted, builds a mesh with model, draws it, and
// turns the recorded handles back into names with role and handle.
class MeshDraw : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        // From here on Create makes a DrawRecordingDevice; the cast in recorder depends on it.
        render_device_factory = make_draw_device;
        // The game's own shader files are copied into the test's data directory, so the programs
        // are made from the real sources and not from stand-alone test shaders.
        fs::path shaders = fs::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib2.zip/shaders";
        for (const auto& e : fs::directory_iterator(shaders))
            dir.write("two/" + e.path().filename().string(), read(e.path()));
        // a: plain, s: a specular map, p: drawn as a planet, t: alpha-tested, b: alpha-blended, g: a glow
        // map, f: a glow map of the glow flag.
        for (const char* name : {"a", "s", "p", "t", "b", "g", "f"})
            picture(std::string("four/") + name + ".tga", 4, 4);
        // After the name come the alpha test, the blending, the glow flag and the planet value.
        // The textures a, s and g have no line, so they show the behaviour of a texture the
        // database does not know.
        dir.write("four/TextureDB.ini", "p.tga f f f 1\r\nt.tga t f f 0\r\nb.tga f t f 0\r\nf.tga f f t 0\r\n");
        dir.write("four/sky.dds", cube_file(4, 0xff204060));
        for (const char* n : {"normalizer_128.dds", "normalizer_256.dds", "normalizer_512.dds"})
            dir.write(std::string("four/") + n, cube_file(2, 0xff8080ff));
        game_config.SetSettings(game_settings, game_setting_count);
        // Both kinds of map are switched on for each test, so it is the material, the environment
        // map and the quality that decide the role and the glow.
        game_config.SetBool("SpecularMaps", true);
        game_config.SetBool("GlowMaps", true);
    }
    void TearDown() override
    {
        // The order matters: the sky and the models go first, then the shaders, and the base class
        // ends last. The manager is a single instance that outlives the test, so it is overwritten
        // with a new one to drop its quality, queues and other state.
        sky.reset();
        models.clear();
        ShaderManager& m = *ShaderManager::Instance();
        m.ReleaseShaders();
        m.Release();
        m = ShaderManager();
        SkinnedMeshRenderer::Instance()->palette = false;
        model_lighting = 1;
        game_config.SetSettings(nullptr, 0);
        wanted_vs = make_vertex_shader_version(2, 0);
        wanted_ps = make_pixel_shader_version(2, 0);
        // The models were cleared above, so a mesh still in the cache would be held by something
        // other than its nodes.
        EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes";
        TextureFilesTest::TearDown();
    }
    static std::string read(const fs::path& p)
    {
        std::string out;
        EXPECT_TRUE(read_file(p.string(), out));
        return out;
    }

    // The device of the shader model (2.0 or 1.1) with the manager as its client.
    GfxDevice& start(int model, int quality = 2)
    {
        // A model of 20 asks for version 2.0, and any other value for 1.1.
        wanted_vs = make_vertex_shader_version(model == 20 ? 2 : 1, model == 20 ? 0 : 1);
        wanted_ps = make_pixel_shader_version(model == 20 ? 2 : 1, model == 20 ? 0 : 1);
        // The quality is set and the manager registered before the device exists, because the
        // manager makes its programs while the device is created.
        ShaderManager::Instance()->quality = quality;
        ShaderManager::RegisterDeviceClient();
        // The manager makes its programs on the graphics device while it is being created.
        device = std::make_unique<GfxDevice>(0);
        // The global pointer is set before Create and not after it, since the programs are made
        // through it during that call.
        gfx_device = device.get();
        device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
        EXPECT_EQ(device->Create(nullptr), 1);
        device->default_texture_format = kFormatA8R8G8B8;
        return *device;
    }
    // Valid only after start, and only while the factory makes DrawRecordingDevice objects.
    DrawRecordingDevice& recorder() { return *static_cast<DrawRecordingDevice*>(device->render()); }
    void environment_map()
    {
        // The sky cube is kept in the fixture because the environment map has to last through the
        // draws of the test. Once loaded, it stays in effect until sky is reset.
        sky = std::make_unique<SkyCube>(10.0f, 0xffffffu);
        sky->Load("sky", ".tga", kFormatA8R8G8B8);
        ASSERT_TRUE(ShaderManager::Instance()->HasEnvironmentMap());
    }
    // A model of squares, one per material.
    Mesh* model(std::vector<ModelSourceMaterial> materials, std::uint32_t mesh_flags = 0,
                const char* name = "squares.3D")
    {
        ModelSource s = squares_model(std::move(materials), "squares");
        s.root.mesh.flags = mesh_flags;
        // Gives an indexed mesh one normal index for each position, so the written model is
        // complete; the value 0 is enough, as the tests look at the chosen program and not at the
        // lighting.
        if (mesh_flags & MESH_INDEXED_NORMALS) s.root.mesh.normal_indices.assign(s.root.mesh.positions.size(), 0);
        // The node stays in models, and the returned pointer is good until that vector is cleared.
        models.push_back(read_model(model_file_write(s), name));
        return models.back()->GetMesh();
    }
    // Draws the mesh; the states of its draws.
    std::vector<DrawState> draw(Mesh& mesh, std::uint8_t opaque = 1)
    {
        // Earlier draws are dropped, so the result holds this call's draws alone. It is returned
        // as a copy and stays valid after the next draw.
        recorder().draws.clear();
        device->LoadIdentityMWM();
        mesh.Draw(opaque);
        return recorder().draws;
    }
    // The role whose program a draw used.
    std::string role(const DrawState& s)
    {
        ShaderManager& m = *ShaderManager::Instance();
        // The role is found by comparing program handles. Roles the current shader set did not
        // make are null and are skipped; a program outside the table comes back as its number,
        // which then shows in the failure message.
        const std::pair<const char*, ShaderProgram*> roles[] = {
            {"pos", m.pos.get()},
            {"dlight", m.dlight.get()},
            {"dlight_spec", m.dlight_spec.get()},
            {"envmap_base", m.envmap.get()},
            {"envmap_spec", m.envmap_spec.get()},
            {"planet", m.planet.get()},
            {"specular_add", m.specular_add.get()},
            {"specular_add_spec", m.specular_add_spec.get()},
        };
        for (const auto& [name, p] : roles)
            if (p && p->vertex_shader.id == s.program) return name;
        return "program #" + std::to_string(s.program);
    }
    std::uint32_t handle(int id)
    {
        TextureRecord* t = device->GetTextureRecord(id);
        // Turns the texture manager's number into the handle that the device records for a stage,
        // or 0 if there is no such record.
        return t ? t->texture.id : 0;
    }
    int texture(const char* name) { return device->FindTexture(name, true, 0, 0, 0); }

    std::unique_ptr<SkyCube> sky;
    std::vector<std::unique_ptr<ModelNode>> models;
};

} // namespace

TEST_F(MeshDraw, EachMaterialTakesTheFirstRoleThatApplies)
{
    start(20);
    struct Row {
        const char* what;
        ModelSourceMaterial m;
        std::uint32_t mesh_flags;
        // The rows show the order of choice: a specular map other than the base comes first, then
        // the planet value, then the plain position program for two-sided materials and indexed
        // normals, and last the lit program. An environment map replaces just the two lit
        // programs; planet and pos stay.
        const char* lit;    // without an environment map
        const char* mapped; // with one
    } rows[] = {
        {"plain", material("a.tga"), 0, "dlight", "envmap_base"},
        {"specular map", material("a.tga", "s.tga"), 0, "dlight_spec", "envmap_spec"},
        {"specular map equal to the base", material("a.tga", "a.tga"), 0, "dlight", "envmap_base"},
        {"planet value", material("p.tga"), 0, "planet", "planet"},
        {"specular map before the planet value", material("p.tga", "s.tga"), 0, "dlight_spec", "envmap_spec"},
        {"two-sided", material("a.tga", nullptr, nullptr, true), 0, "pos", "pos"},
        {"two-sided with a specular map", material("a.tga", "s.tga", nullptr, true), 0, "dlight_spec", "envmap_spec"},
        {"indexed normals", material("a.tga"), MESH_INDEXED_NORMALS, "pos", "pos"},
        {"indexed normals, planet value", material("p.tga"), MESH_INDEXED_NORMALS, "planet", "planet"},
        {"indexed normals, specular map", material("a.tga", "s.tga"), MESH_INDEXED_NORMALS, "dlight_spec",
         "envmap_spec"},
    };
    // The lit pass has to run first, because the environment map stays loaded once it has been
    // made.
    for (int mapped = 0; mapped < 2; ++mapped) {
        if (mapped) environment_map();
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (mapped ? ", environment map" : ""));
            Mesh* mesh = model({r.m}, r.mesh_flags, mapped ? "mapped.3D" : "lit.3D");
            ASSERT_NE(mesh, nullptr);
            auto draws = draw(*mesh);
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(role(draws[0]), mapped ? r.mapped : r.lit);
            EXPECT_EQ(draws[0].texture[0], handle(texture(r.m.textures[0]->c_str())));
            // Matches both dlight_spec and envmap_spec, the two roles here that read a specular
            // map.
            if (role(draws[0]).find("spec") != std::string::npos) {
                EXPECT_EQ(draws[0].texture[1], handle(texture("s.tga"))) << "the specular map on stage 1";
                EXPECT_EQ(draws[0].stage1_coords, 1u) << "set 1 again for the draw";
            }
            // Not opaque, or drawn unlit, every material takes the plain position program.
            EXPECT_EQ(role(draw(*mesh, 0)[0]), "pos");
            // The global switch is put back to 1 at once, as the next row expects lit drawing
            // again.
            model_lighting = 0;
            EXPECT_EQ(role(draw(*mesh)[0]), "pos");
            model_lighting = 1;
            // The next row uses the same file name with another material, so this row's mesh must
            // be gone before it is read.
            models.clear();
        }
    }
}

TEST_F(MeshDraw, TheShaderModel11SetAddsTheSpecularPassToLitMaterials)
{
    start(11);
    // One plain, one specular and one two-sided material. The last is the one the added pass must
    // leave out, which makes 3 + 2 = 5 draws.
    Mesh* mesh = model({material("a.tga"), material("a.tga", "s.tga"), material("a.tga", nullptr, nullptr, true)});
    auto draws = draw(*mesh);
    ASSERT_EQ(draws.size(), 5u) << "three materials, then the pass over the two that are not two-sided";
    EXPECT_EQ(role(draws[0]), "dlight");
    EXPECT_EQ(role(draws[1]), "dlight_spec");
    EXPECT_EQ(role(draws[2]), "pos");
    EXPECT_EQ(role(draws[3]), "specular_add");
    EXPECT_EQ(draws[3].start_index, 0u);
    EXPECT_EQ(role(draws[4]), "specular_add_spec");
    // Each square is two triangles, or six indices, so the second material's range starts at 6.
    // The pass thus draws the same faces again and not the whole mesh.
    EXPECT_EQ(draws[4].start_index, 6u);
    EXPECT_EQ(draws[4].texture[0], handle(texture("s.tga"))) << "the specular map on stage 0";
    // One and one as blend factors add the specular light to what the first three draws left,
    // without dimming it.
    for (int i = 3; i < 5; ++i) {
        EXPECT_EQ(draws[i].alpha_blend, 1u);
        EXPECT_EQ(draws[i].src_blend, std::uint32_t(kBlendOne));
        EXPECT_EQ(draws[i].dest_blend, std::uint32_t(kBlendOne));
    }

    // Both materials would get the pass on an ordinary mesh; with indexed normals there is just
    // one draw for each.
    Mesh* indexed = model({material("a.tga"), material("a.tga", "s.tga")}, MESH_INDEXED_NORMALS, "indexed.3D");
    EXPECT_EQ(draw(*indexed).size(), 2u) << "no pass for a mesh with indexed normals";
}

TEST_F(MeshDraw, GlowIsQueuedOrAddedAtOnce)
{
    struct Row {
        const char* what;
        ModelSourceMaterial m;
        // The glow waits in the queue when there is an environment map and is added at once when
        // there is none. The flagged map f.tga is never queued and is added at once only at
        // quality 0. The last two rows have no environment map, so only the opacity and the
        // two-sided flag can suppress their glow.
        bool keyframed, sky;
        int quality;
        std::uint8_t opaque;
        bool queued, at_once;
    } rows[] = {
        {"environment map", material("a.tga", nullptr, "g.tga"), false, true, 2, 1, true, false},
        {"no environment map", material("a.tga", nullptr, "g.tga"), false, false, 2, 1, false, true},
        {"glow flag, high quality", material("a.tga", nullptr, "f.tga"), false, true, 2, 1, false, false},
        {"glow flag, quality 0", material("a.tga", nullptr, "f.tga"), false, true, 0, 1, false, true},
        {"vertex keyframes", material("a.tga", nullptr, "g.tga"), true, true, 2, 1, false, false},
        {"vertex keyframes, no environment map", material("a.tga", nullptr, "g.tga"), true, false, 2, 1, false, true},
        {"not opaque", material("a.tga", nullptr, "g.tga"), false, false, 2, 0, false, false},
        {"two-sided (plain)", material("a.tga", nullptr, "g.tga", true), false, false, 2, 1, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row builds its own device, since the quality must be known before the shaders are
        // made.
        start(20, r.quality);
        if (r.sky) environment_map();
        Mesh* mesh = model({r.m});
        // Set on the loaded mesh, so the model needs no keyframe data; the draw only looks at the
        // flag.
        if (r.keyframed) mesh->flags |= MESH_VERTEX_KEYFRAMES;
        ShaderManager& m = *ShaderManager::Instance();
        // The matrix is popped again before the queue is examined. A queued item must therefore
        // hold its own copy of the placement, or the z of 3 would be lost by then.
        device->PushMWM();
        Matrix place;
        place.SetTranslation(Vector(1, 2, 3));
        device->SetMWM(place);
        recorder().draws.clear();
        mesh->Draw(r.opaque);
        device->PopMWM();
        auto draws = recorder().draws;

        ASSERT_EQ(m.glow_material_items.size(), r.queued ? 1u : 0u);
        if (r.queued) {
            EXPECT_EQ(m.glow_material_items[0].mesh, mesh);
            EXPECT_EQ(m.glow_material_items[0].matrix.GetTranslation().z, 3.0f) << "model to view at queuing";
        }
        // One draw is the material itself; a second one appears only when the glow is added at
        // once.
        ASSERT_EQ(draws.size(), r.at_once ? 2u : 1u);
        if (r.at_once) {
            EXPECT_EQ(role(draws[1]), "pos");
            EXPECT_EQ(draws[1].texture[1], handle(texture(r.m.textures[4]->c_str()))) << "the glow map on stage 1";
            // Set 0, the coordinates of the base texture, where a specular map in the lit programs
            // uses set 1. The product of the two textures is then added to the picture by the
            // blend factors below.
            EXPECT_EQ(draws[1].stage1_coords, 0u);
            EXPECT_EQ(draws[1].stage1_colour, std::uint32_t(kTopModulate)) << "the glow map lights the base texture";
            EXPECT_EQ(draws[1].src_blend, std::uint32_t(kBlendOne));
            EXPECT_EQ(draws[1].dest_blend, std::uint32_t(kBlendOne));
        }
        // Occluders: every mesh but a keyframed one.
        EXPECT_EQ(m.occluder_items.size(), r.keyframed ? 0u : 1u);
        // Taken down from the user to the used: the queues name the mesh, the mesh and the sky use
        // the device, and the shaders were made on it. The global pointer is cleared last so that
        // it does not point to the destroyed device.
        m.ClearQueues();
        models.clear();
        sky.reset();
        m.ReleaseShaders();
        m.Release();
        m = ShaderManager();
        device.reset();
        gfx_device = nullptr;
    }
}

TEST_F(MeshDraw, UnlitDrawingQueuesKeyframedMeshesAsOccludersToo)
{
    start(20);
    Mesh* mesh = model({material("a.tga")});
    // The lit test above expects no occluder for a keyframed mesh. With lighting off the same flag
    // must not keep it out, so one item is expected here.
    mesh->flags |= MESH_VERTEX_KEYFRAMES;
    model_lighting = 0;
    draw(*mesh);
    EXPECT_EQ(ShaderManager::Instance()->occluder_items.size(), 1u);
}

TEST_F(MeshDraw, AlphaRulesOfTheTextureDatabaseHoldForTheirMaterialOnly)
{
    start(20);
    // Materials with and without rules take turns, so a state left on by t.tga shows in a.tga, and
    // one left on by b.tga in g.tga.
    Mesh* mesh = model({material("t.tga"), material("a.tga"), material("b.tga"), material("g.tga")});
    auto draws = draw(*mesh);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].alpha_test, 1u);
    EXPECT_EQ(draws[0].alpha_ref, 0u);
    EXPECT_EQ(draws[1].alpha_test, 0u) << "the alpha test goes with its material";
    // Blending brings an alpha test with it although the database line of b.tga does not ask for
    // one, and its reference is 143 instead of the 0 of t.tga.
    EXPECT_EQ(draws[2].alpha_test, 1u);
    EXPECT_EQ(draws[2].alpha_ref, 143u);
    EXPECT_EQ(draws[2].alpha_blend, 1u);
    EXPECT_EQ(draws[2].src_blend, std::uint32_t(kBlendSrcAlpha));
    EXPECT_EQ(draws[2].dest_blend, std::uint32_t(kBlendInvSrcAlpha));
    EXPECT_EQ(draws[3].alpha_test, 0u);
    EXPECT_EQ(draws[3].alpha_blend, 0u) << "blending goes with its material";

    // Not opaque: blended and alpha-tested at reference 0 throughout.
    for (const DrawState& s : draw(*mesh, 0)) {
        EXPECT_EQ(s.alpha_blend, 1u);
        EXPECT_EQ(s.alpha_test, 1u);
    }
    // The cached states come back as they were.
    for (int n : {int(kStateCullMode), int(kStateSrcBlend), int(kStateDestBlend), int(kStateAlphaBlend)})
        EXPECT_EQ(device->states[n].stack.size(), 1u) << n;
    EXPECT_EQ(device->states[kStateCullMode].wanted, 2) << "the value before the draw";
}

TEST_F(MeshDraw, ADynamicBufferIsFilledAgainAfterADeviceReset)
{
    start(20);
    ModelSource s = squares_model({material("a.tga")}, "posed");
    // A mesh with a sequence can change its vertices, and that gives it a dynamic vertex buffer.
    // The assertion on the usage makes sure of it, as the reset would otherwise test a different
    // kind of buffer.
    s.root.mesh.sequence_count = 1;
    models.push_back(read_model(model_file_write(s), "posed.3D"));
    const Mesh* mesh = models.back()->GetMesh();
    ASSERT_EQ(device->vertex_buffers[mesh->vertex_buffer].usage & kUsageDynamic, std::uint32_t(kUsageDynamic));
    ASSERT_TRUE(device->Reset());
    const auto* bytes =
        static_cast<const std::uint8_t*>(device->LockVertexBuffer(mesh->vertex_buffer, 0, mesh->vertex_count, 0));
    ASSERT_NE(bytes, nullptr);
    // The mesh keeps its vertices in memory, and after the reset the buffer must equal them byte
    // for byte.
    EXPECT_EQ(std::memcmp(bytes, mesh->vertices.data(), mesh->vertices.size() * sizeof(MeshVertex)), 0);
    device->UnlockVertexBuffer(mesh->vertex_buffer);
}

TEST_F(MeshDraw, EntryPointsOfTheGlowPassesAndTheEffects)
{
    start(20);
    // The two materials share a glow map and differ in the base texture, so the alpha test of
    // t.tga alone explains why the second is skipped.
    Mesh* mesh = model({material("a.tga", nullptr, "g.tga"), material("t.tga", nullptr, "g.tga")});

    // The glow layer and the glow material: the glow map on stage 0 over the base texture on stage 1,
    // nothing for an alpha-tested base texture or a material out of range.
    for (void (Mesh::*entry)(int) : {&Mesh::DrawGlowLayer, &Mesh::DrawGlowMaterial}) {
        recorder().draws.clear();
        (mesh->*entry)(0);
        (mesh->*entry)(1);
        (mesh->*entry)(2);
        (mesh->*entry)(-1);
        // Of the four calls only material 0 draws: 1 has an alpha-tested base, 2 is one past the
        // end and -1 lies before the start.
        ASSERT_EQ(recorder().draws.size(), 1u);
        EXPECT_EQ(recorder().draws[0].texture[0], handle(texture("g.tga")));
        EXPECT_EQ(recorder().draws[0].texture[1], handle(texture("a.tga")));
    }
    // The effects draw every range through their own programs and constants.
    SpecialFxManager& fx = *SpecialFxManager::Instance();
    ASSERT_TRUE(fx.cloak_program && fx.hyperjump_program);
    // Reads the value of the constant "time" recorded for the vertex program. A missing program or
    // constant gives -1, which neither check below accepts.
    const auto time = [&](const std::unique_ptr<ShaderProgram>& p) {
        const Resource* r = recorder().Find(p->vertex_shader.id);
        if (!r || !r->named_constant_index.count("time")) return -1.0f;
        return r->named_constants[r->named_constant_index.find("time")->second].values[0];
    };
    recorder().draws.clear();
    mesh->DrawCloaked(0.25f);
    mesh->DrawHyperjump(1.0f);
    // Two effects over two material ranges make four draws: 0 and 1 are the cloak, 2 and 3 the
    // hyperjump.
    ASSERT_EQ(recorder().draws.size(), 4u);
    EXPECT_EQ(recorder().draws[0].program, fx.cloak_program->vertex_shader.id);
    EXPECT_EQ(recorder().draws[2].program, fx.hyperjump_program->vertex_shader.id);
    EXPECT_EQ(time(fx.cloak_program), 0.25f);
    // The cloak passes its value on unchanged, while the hyperjump turns it into a sine of a
    // quarter turn: 1.0 becomes sin(pi / 2) = 1.
    EXPECT_EQ(time(fx.hyperjump_program), 1.0f) << "sin(pi / 2)";

    // All faces at once with the fixed pipeline; posed again only for another pose.
    recorder().draws.clear();
    mesh->DrawGeometryUnlit();
    mesh->DrawAnimated(0, 0, 0.0f);
    mesh->DrawAnimated(1, 2, 0.5f);
    ASSERT_EQ(recorder().draws.size(), 3u);
    // Both squares go out in a single draw, 2 * 2 = 4 triangles, where the material passes need
    // one draw for each range.
    EXPECT_EQ(recorder().draws[0].primitives, 4u);
    // The mesh remembers the two frames and the blend of its last pose; a later call compares with
    // them to see whether it has to pose again.
    EXPECT_EQ(mesh->frame_a, 1);
    EXPECT_EQ(mesh->frame_b, 2);
    EXPECT_EQ(mesh->blend, 0.5f);

    // A mesh that is never drawn, and a skinned one, which the skinned drawing takes.
    mesh->flags |= MESH_NOT_DRAWN;
    recorder().draws.clear();
    mesh->Draw(1);
    mesh->DrawGeometry();
    mesh->DrawGeometryUnlit();
    EXPECT_TRUE(recorder().draws.empty());
    mesh->flags &= ~MESH_NOT_DRAWN;
    mesh->skinned = 1;
    recorder().draws.clear();
    mesh->Draw(1);
    // The count is taken before the cloak call, so the comparison after it shows whether the cloak
    // added a draw.
    const std::size_t skinned_draws = recorder().draws.size();
    mesh->DrawCloaked(0.5f);
    EXPECT_EQ(recorder().draws.size(), skinned_draws) << "no cloak for a skinned mesh";
    // One draw for each of the two materials, now with the skinned renderer's main program instead
    // of a role of the manager.
    ASSERT_EQ(skinned_draws, 2u);
    EXPECT_EQ(recorder().draws[0].program, SkinnedMeshRenderer::Instance()->main->vertex_shader.id);
    // The mesh was read as an unskinned one and is so again by the time TearDown releases it.
    mesh->skinned = 0;
}
