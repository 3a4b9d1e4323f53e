/*
 * Builds the set of shader programs that the device can run and binds them, one drawing role at a
 * time, with matrices, light and textures. Device creation leads through InitRenderTargets to
 * CreateShaders, which picks shader_path from the device's capabilities and has CreateProgramSet
 * fill the slots from a table. A role's Apply goes through Begin, which loads the matrices and
 * activates the program, then adds its own constants and texture stages. Textures and glow targets
 * belong to the device remembered in device_, and are released only while that is still the
 * current one. Release and Restore free and remake the glow targets around a reset, and do nothing
 * until InitRenderTargets has run.
 */
#include "gfx/shader_manager.h"

#include "core/fatal_error.h"
#include "effects/scene_lighting.h"
#include "effects/scenery.h"
#include "effects/special_fx_manager.h"
#include "gfx/archive_textures.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "gfx/sky_cube.h"
#include "models/skinned_mesh_renderer.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/render/program_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Lives outside the class, so no pointer to member can name it; the tables below mark it with a
// null slot, and code that walks them has to treat that case separately.
std::unique_ptr<ShaderProgram> planet_cloud_shader;
ShaderManager::ConstantTrace ShaderManager::constant_trace = nullptr;

namespace {

// One program of a set: its slot, file and profiles (no pixel profile: no pixel stage).
struct ProgramSpec {
    // A pointer to member rather than an address, so the tables can be constant and are applied to
    // an instance with this->*.
    std::unique_ptr<ShaderProgram> ShaderManager::*slot; // null: planet_cloud_shader
    const char* file;
    const char* vertex_profile;
    const char* pixel_profile;
};

// The two sets in their order of creation.
const ProgramSpec kModel20Set[] = {
    {&ShaderManager::envmap, "envmap_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {&ShaderManager::envmap_spec, "envmapSpec_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {&ShaderManager::dlight, "dlight_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {&ShaderManager::dlight_spec, "dlightSpec_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {&ShaderManager::planet, "planet_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {nullptr, "planetCloud_1_1_lo.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::planet_glow, "planetglow_1_1.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::full_screen_glow, "glowFullScreen_2_0.vsh", "vs_1_1", "ps_2_0"},
    {&ShaderManager::full_screen_glow2, "glowFullScreen8Tap_2_0.vsh", "vs_1_1", "ps_2_0"},
    {&ShaderManager::pos, "pos.vsh", "vs_1_1", nullptr},
};
// Fills all eleven member slots and the cloud program, while the 2.0 set leaves specular_add and
// specular_add_spec empty. Here dlight and dlight_spec are two separate programs built from the
// same file.
const ProgramSpec kModel11Set[] = {
    {&ShaderManager::specular_add, "specularAdd_1_1.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::specular_add_spec, "specularAddSpec_1_1.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::dlight, "dlight_1_1_hi.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::dlight_spec, "dlight_1_1_hi.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::envmap, "envmap_1_1_lo.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::envmap_spec, "envmapSpec_1_1_hi.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::pos, "pos.vsh", "vs_1_1", nullptr},
    {&ShaderManager::planet, "planet_1_1_hi.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::full_screen_glow, "glowFullScreen_1_1.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::full_screen_glow2, "glowFullScreen2_1_1.vsh", "vs_1_1", "ps_1_1"},
    {&ShaderManager::planet_glow, "planetglow_1_1.vsh", "vs_1_1", "ps_1_1"},
    {nullptr, "planetCloud_1_1_lo.vsh", "vs_1_1", "ps_1_1"},
};

// The manager's own slots by name.
const struct {
    // Both CreateProgramSet and ReleaseShaders empty the slots by walking this list, so a new
    // program member has to be entered here too, or ReleaseShaders would leave it alive.
    const char* name;
    std::unique_ptr<ShaderProgram> ShaderManager::*member;
} kSlots[] = {
    {"pos", &ShaderManager::pos},
    {"full_screen_glow", &ShaderManager::full_screen_glow},
    {"dlight", &ShaderManager::dlight},
    {"dlight_spec", &ShaderManager::dlight_spec},
    {"envmap", &ShaderManager::envmap},
    {"envmap_spec", &ShaderManager::envmap_spec},
    {"planet", &ShaderManager::planet},
    {"planet_glow", &ShaderManager::planet_glow},
    {"full_screen_glow2", &ShaderManager::full_screen_glow2},
    {"specular_add", &ShaderManager::specular_add},
    {"specular_add_spec", &ShaderManager::specular_add_spec},
};

// Copies raw bytes, which relies on both matrix types holding the same element type in the same
// order.
RenderMatrix to_render(const Matrix& m)
{
    RenderMatrix r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

// The matrices here are built for row vectors, with the translation in row 3. Transposing moves it
// to column 3 for the shader constants: element (3, 0) ends up at (0, 3).
RenderMatrix transposed(const RenderMatrix& m)
{
    RenderMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.at(r, c) = m.at(c, r);
    return t;
}

// Leaves only the part that turns and scales, since a direction must not be shifted by the
// position of the model or the camera.
void clear_translation(RenderMatrix& m)
{
    m.at(3, 0) = m.at(3, 1) = m.at(3, 2) = 0.0f;
}

RenderDevice* current_render_device()
{
    return gfx_device ? gfx_device->render() : nullptr;
}

} // namespace

// A function-local static, so the manager is constructed by the first call and not at program
// start.
ShaderManager* ShaderManager::Instance()
{
    static ShaderManager manager;
    return &manager;
}

// The hooks capture nothing and fetch the instance when they run, so registering does not
// construct the manager.
void ShaderManager::RegisterDeviceClient()
{
    GfxDeviceClientHooks hooks;
    hooks.created = [] { ShaderManager::Instance()->InitRenderTargets(); };
    hooks.release = [] { ShaderManager::Instance()->Release(); };
    hooks.restore = [] { ShaderManager::Instance()->Restore(); };
    gfx_device_set_client(GfxDeviceClient::ShaderManager, hooks);
}

// Walks the table of the current shader_path first, then kSlots for whatever that table lacks. On
// the 2.0 path the two specular_add slots therefore come last, with empty programs. The returned
// pointers address the slots themselves, so they stay usable when the programs are made again, but
// the program behind one may be null.
std::vector<ShaderManager::Slot> ShaderManager::Slots()
{
    std::vector<Slot> out;
    auto add = [&](const char* name, std::unique_ptr<ShaderProgram>* program) {
        // Slots are compared by address, because the second walk over kSlots meets again those
        // that the set has already added.
        for (const Slot& s : out)
            if (s.program == program) return;
        out.push_back(Slot{name, program});
    };
    auto name_of = [](std::unique_ptr<ShaderProgram> ShaderManager::*member) {
        for (const auto& slot : kSlots)
            if (slot.member == member) return slot.name;
        return "";
    };
    auto add_set = [&](const ProgramSpec* set, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (set[i].slot)
                add(name_of(set[i].slot), &(this->*set[i].slot));
            else
                add("planet_cloud_shader", &planet_cloud_shader);
        }
    };
    if (shader_path == 2)
        add_set(kModel20Set, std::size(kModel20Set));
    else
        add_set(kModel11Set, std::size(kModel11Set));
    for (const auto& slot : kSlots) add(slot.name, &(this->*slot.member));
    return out;
}

// Gives null when the current device is not the one that device_ recorded, so that handles made on
// one device are not released on another.
RenderDevice* ShaderManager::live_device() const
{
    RenderDevice* d = current_render_device();
    return d && d == device_ ? d : nullptr;
}

// CreateShaders has to come first: it records device_, and without that live_device gives null and
// no glow targets are made.
void ShaderManager::InitRenderTargets()
{
    CreateShaders();
    targets_ready = true;
    if (RenderDevice* d = live_device()) CreateTargets(*d, false);
    // The skinned-mesh and effect programs are otherwise made only by a restore after a device reset;
    // the first skinned or effect draw needs them before any reset happened.
    SkinnedMeshRenderer::Instance()->CreateShaders();
    SpecialFxManager::Instance()->CreateShaders();
}

void ShaderManager::CreateShaders()
{
    RenderDevice* d = current_render_device();
    if (!d) return;
    // Must run before device_ changes. The old handles are then checked against the device that
    // made them; after the assignment they would be released on the new one.
    ReleaseTextures();
    device_ = d;

    const DeviceCaps& caps = d->GetCaps();
    // Both 2.0 profiles are needed, because that set mixes them. A device with ps_2_0 but no
    // vs_2_0 drops to the 1.1 set if it supports ps_1_1.
    if (render_profile_supported(caps, "ps_2_0") && render_profile_supported(caps, "vs_2_0")) {
        shader_path = 2;
    } else if (render_profile_supported(caps, "ps_1_1")) {
        shader_path = 0;
    } else {
        NullMessageSink::Log("FATAL ERROR! Video card does not support pixel shader 1.1 or higher");
        fatal_error("FATAL ERROR! Video card does not support pixel shader 1.1 or higher");
        return;
    }
    CreateProgramSet();
    // Runs on each creation, so SetQuality also puts the rim colour back to this value; a colour
    // of the caller's own has to be set again afterwards.
    SetRimColor(0.0f, 1.0f, 1.0f);

    for (ShaderProgram* p : {dlight.get(), envmap.get(), envmap_spec.get(), pos.get(), planet.get(),
                             planet_cloud_shader.get(), planet_glow.get(), dlight_spec.get()})
        if (p) p->CreateVertexDeclaration(mesh_vertex_layout);
    if (full_screen_glow) full_screen_glow->CreateVertexDeclaration(full_screen_vertex_layout);
    if (full_screen_glow2) full_screen_glow2->CreateVertexDeclaration(full_screen_vertex_layout);
    // Null on the 2.0 path, where CreateProgramSet has emptied the slot and the table does not
    // refill it.
    if (specular_add) {
        specular_add->CreateVertexDeclaration(mesh_vertex_layout);
        if (specular_add_spec) specular_add_spec->CreateVertexDeclaration(mesh_vertex_layout);
    }

    // The normaliser cube is large and only the older cards' specular pass samples it: it is read on its
    // first use (NormaliserCube). Here only its file is looked for.
    if (!gfx_archive_file_exists(NormaliserFileName(quality))) {
        NullMessageSink::Log("Couldn't load Normalization Cube Map!\n");
        return;
    }
    normaliser_wanted = true;
    std::vector<std::uint8_t> bytes;
    if (!gfx_read_archive_file("ExtPlanetCloudMap.png", bytes)) {
        NullMessageSink::Log("Could'nt load ExtPlanetCloudMap.png!\n");
        return;
    }
    cloud_map = gfx_texture_from_file(*d, bytes, ImageKind::k2D, 0);
}

// Empties every slot before filling any, so that after a change of shader_path no program of the
// other set remains in a slot that the new set does not use.
void ShaderManager::CreateProgramSet()
{
    const ProgramSpec* set = shader_path == 2 ? kModel20Set : kModel11Set;
    std::size_t count = shader_path == 2 ? std::size(kModel20Set) : std::size(kModel11Set);
    for (const auto& slot : kSlots) (this->*slot.member).reset();
    planet_cloud_shader.reset();
    for (std::size_t i = 0; i < count; ++i) {
        const ProgramSpec& s = set[i];
        // A null pixel profile turns the pixel-stage flag off and is replaced by an empty string,
        // so the constructor is not handed a null pointer for it.
        auto program =
            std::make_unique<ShaderProgram>("", s.file, "vs_main", s.vertex_profile, s.pixel_profile != nullptr,
                                            "ps_main", s.pixel_profile ? s.pixel_profile : "");
        if (s.slot)
            this->*s.slot = std::move(program);
        else
            planet_cloud_shader = std::move(program);
    }
}

// Any level other than 0 and 1, negative ones included, gets the largest cube.
const char* ShaderManager::NormaliserFileName(int level)
{
    switch (level) {
    case 0:
        return "normalizer_128.dds";
    case 1:
        return "normalizer_256.dds";
    default:
        return "normalizer_512.dds";
    }
}

TextureHandle ShaderManager::NormaliserCube()
{
    if (normaliser_wanted) {
        RenderDevice* d = live_device();
        if (!d) return normaliser_cube;
        // Cleared before the read, so a file that cannot be read is tried once and not again at
        // each draw. With no live device the method has already returned above, leaving the flag
        // set for a later call.
        normaliser_wanted = false;
        std::vector<std::uint8_t> bytes;
        if (gfx_read_archive_file(NormaliserFileName(quality), bytes))
            normaliser_cube = gfx_texture_from_file(*d, bytes, ImageKind::kCube, 1);
    }
    return normaliser_cube;
}

// If the device that made the textures is no longer current, the handles are only forgotten.
// Clearing normaliser_wanted also cancels a read of the cube that is still pending.
void ShaderManager::ReleaseTextures()
{
    if (RenderDevice* d = live_device()) {
        if (normaliser_cube) d->Release(normaliser_cube);
        if (cloud_map) d->Release(cloud_map);
    }
    normaliser_cube = TextureHandle();
    normaliser_wanted = false;
    cloud_map = TextureHandle();
}

// Destroys the programs, so raw pointers taken from the slots earlier are no longer valid. The
// glow targets are not touched.
void ShaderManager::ReleaseShaders()
{
    ReleaseTextures();
    for (const auto& slot : kSlots) (this->*slot.member).reset();
    planet_cloud_shader.reset();
}

void ShaderManager::SetQuality(int level)
{
    // Stored first, because CreateShaders picks the normaliser file by it. If there is no device,
    // the programs stay empty until CreateShaders runs with one.
    quality = level;
    ReleaseShaders();
    CreateShaders();
}

bool ShaderManager::HasEnvironmentMap() const
{
    return environment_map && environment_map->cube_texture;
}

void ShaderManager::ApplyTextureFiltering(int sampler)
{
    RenderDevice* d = current_render_device();
    if (!d) return;
    std::uint32_t s = std::uint32_t(sampler);
    std::uint32_t filter = filter_mode == 0 ? kFilterLinear : kFilterAnisotropic;
    d->SetSamplerState(s, kSampMagFilter, filter);
    d->SetSamplerState(s, kSampMinFilter, filter);
    d->SetSamplerState(s, kSampMipFilter, kFilterLinear);
    // With a device maximum of 16, mode 0 sets 1, mode 1 sets 8 and mode 2 sets 16. Mode 1 on a
    // maximum of 1 would halve to 0 and is raised to 1. Another mode gets the anisotropic filters
    // but leaves the sampler's maximum as it was.
    std::uint32_t max = d->GetCaps().max_anisotropy;
    if (filter_mode == 0)
        d->SetSamplerState(s, kSampMaxAnisotropy, 1);
    else if (filter_mode == 1) // half the maximum, and at least one sample (a device without anisotropy)
        d->SetSamplerState(s, kSampMaxAnisotropy, std::max<std::uint32_t>(max >> 1, 1));
    else if (filter_mode == 2)
        d->SetSamplerState(s, kSampMaxAnisotropy, max);
}

// Only stores the colour; it reaches the program at the next ApplyPlanetGlowShader.
void ShaderManager::SetRimColor(float red, float green, float blue)
{
    rim_color[0] = red;
    rim_color[1] = green;
    rim_color[2] = blue;
}

// ---------------------------------------------------------------------------------------------
// Constants

void ShaderManager::SetVector(ShaderProgram& program, ShaderTable table, const char* name, const float* v)
{
    ConstantTable* t = table == ShaderTable::Vertex ? program.GetConstantTable() : program.GetPixelConstantTable();
    // A missing or empty table makes this a silent no-op, so roles can set constants without
    // asking whether the program has that stage. The trace is skipped as well and sees only values
    // that were passed on.
    if (!t || !*t) return;
    t->SetVector(name, v);
    if (constant_trace) constant_trace(table, name, v, 4);
}

void ShaderManager::SetFloat(ShaderProgram& program, ShaderTable table, const char* name, float v)
{
    ConstantTable* t = table == ShaderTable::Vertex ? program.GetConstantTable() : program.GetPixelConstantTable();
    if (!t || !*t) return;
    t->SetFloat(name, v);
    if (constant_trace) constant_trace(table, name, &v, 1);
}

void ShaderManager::SetMatrix(ShaderProgram& program, const char* name, const RenderMatrix& m)
{
    // Matrices go to the vertex table alone. The trace receives the 16 values as the shader gets
    // them, already transposed by Begin.
    ConstantTable* t = program.GetConstantTable();
    if (!t || !*t) return;
    t->SetMatrix(name, m);
    if (constant_trace) constant_trace(ShaderTable::Vertex, name, m.m, 16);
}

// Loads the three matrices and activates the program, in that order; on false nothing has been set
// or bound. With a model moved by (1, 0, 0), a view moved by (0, 0, 5) and no rotation, row 3 of
// model_view begins 1, 0, 5, and in the normal matrix those three become 0.
bool ShaderManager::Begin(ShaderProgram* program)
{
    if (!program || program->IsEmpty() || !gfx_device) return false;
    Matrix mwm, wvm, pm;
    gfx_device->GetMWM(mwm);
    gfx_device->GetWVM(wvm);
    gfx_device->GetPM(pm);
    // Row vectors: model to world, then to view, then to clip.
    RenderMatrix model_view = render_matrix_multiply(to_render(mwm), to_render(wvm));
    RenderMatrix model_clip = render_matrix_multiply(model_view, to_render(pm));
    // Uses the model-view part directly and not its inverse transpose, which keeps normals
    // perpendicular under rotation and even scaling.
    RenderMatrix normal = model_view;
    clear_translation(normal);
    SetMatrix(*program, "view_proj_matrix", transposed(model_clip));
    SetMatrix(*program, "view_matrix", transposed(model_view));
    SetMatrix(*program, "normal_matrix", transposed(normal));
    program->Activate();
    return true;
}

// Needs gfx_device to exist, which the Apply methods ensure by calling Begin first.
void ShaderManager::SetLightDirection(ShaderProgram& program, ShaderTable table)
{
    // The scene light turned into view space: the view's rotation only, so that moving the camera
    // without turning it leaves the light where it was.
    Matrix wvm;
    gfx_device->GetWVM(wvm);
    const Vector& d = SceneLighting::Instance()->light_direction;
    // A row vector times the upper 3 x 3 of the view matrix: a light of (0, 0, 1) comes out as
    // that matrix's third row. Normalising afterwards removes any scale and the length of the
    // stored direction.
    Vector v(d.x * wvm.m[0][0] + d.y * wvm.m[1][0] + d.z * wvm.m[2][0],
             d.x * wvm.m[0][1] + d.y * wvm.m[1][1] + d.z * wvm.m[2][1],
             d.x * wvm.m[0][2] + d.y * wvm.m[1][2] + d.z * wvm.m[2][2]);
    v.Normalize();
    Vec4 light;
    light.Set(v.x, v.y, v.z, 1.0f);
    SetVector(program, table, "dlightPos", light.data());
}

void ShaderManager::SetLightColour(ShaderProgram& program)
{
    const float* c = SceneLighting::Instance()->light_colour;
    Vec4 colour;
    colour.Set(c[0], c[1], c[2], 1.0f);
    SetVector(program, ShaderTable::Pixel, "dlightColor", colour.data());
}

// The fourth component is not part of the colour but a number that each role chooses: 10 for
// dlight and for the planet without a sky cube, 1 for the other callers.
void ShaderManager::SetSceneAmbient(ShaderProgram& program, float w)
{
    const float* c = SceneLighting::Instance()->ambient_colour;
    Vec4 ambient;
    ambient.Set(c[0], c[1], c[2], w);
    SetVector(program, ShaderTable::Pixel, "ambient", ambient.data());
}

void ShaderManager::BindTexture(int stage, TextureHandle texture)
{
    if (RenderDevice* d = current_render_device()) d->SetTexture(std::uint32_t(stage), texture);
}

// ---------------------------------------------------------------------------------------------
// Roles

void ShaderManager::ApplyShader(ShaderProgram* program)
{
    // By the time a missing pixel table is noticed, Begin has already activated the program with
    // its matrices, so such a program is still ready to draw.
    if (!Begin(program) || !program->GetPixelConstantTable()) return;
    SetLightDirection(*program, ShaderTable::Vertex);
    SetLightDirection(*program, ShaderTable::Pixel);
    SetLightColour(*program);
    SetSceneAmbient(*program, 1.0f);
    SetFloat(*program, ShaderTable::Pixel, "specularPower", 55.0f);
}

void ShaderManager::ApplyPosShader()
{
    ApplyShader(pos.get());
}

void ShaderManager::ApplyEnvmapBase()
{
    // Tested here as well as in Begin, so that stage 1 keeps its texture when there is no program
    // to use the cube.
    if (!envmap || envmap->IsEmpty()) return;
    ApplyShader(envmap.get());
    if (environment_map) BindTexture(1, environment_map->cube_texture);
}

// Sets its constants itself instead of calling ApplyShader, whose ambient w of 1 and specular
// power of 55 differ from the 10 and 15 wanted here.
void ShaderManager::ApplyDlightShader()
{
    ShaderProgram* p = dlight.get();
    if (!Begin(p)) return;
    SetLightDirection(*p, ShaderTable::Pixel);
    SetLightDirection(*p, ShaderTable::Vertex);
    SetLightColour(*p);
    SetSceneAmbient(*p, 10.0f);
    SetFloat(*p, ShaderTable::Vertex, "specularPower", 15.0f);
    SetFloat(*p, ShaderTable::Pixel, "specularPower", 15.0f);
    // Empties stage 1, where ApplyEnvmapBase may have left the environment cube.
    BindTexture(1, TextureHandle());
}

void ShaderManager::ApplyDlightSpecShader()
{
    ShaderProgram* p = dlight_spec.get();
    if (!Begin(p)) return;
    SetLightDirection(*p, ShaderTable::Pixel);
    SetLightColour(*p);
    SetSceneAmbient(*p, 1.0f);
    SetFloat(*p, ShaderTable::Pixel, "specularPower", 5.0f);
}

void ShaderManager::EndDlightShader()
{
    if (dlight) dlight->EndPixelShader();
}

void ShaderManager::ApplyEnvmapShader()
{
    ShaderProgram* p = envmap_spec.get();
    if (!Begin(p)) return;
    SetLightDirection(*p, ShaderTable::Pixel);
    SetLightColour(*p);
    SetSceneAmbient(*p, 1.0f);
    SetFloat(*p, ShaderTable::Pixel, "specularPower", 5.0f);
    // The cube goes to stage 2 here, not to stage 1 as in ApplyEnvmapBase; stages 0 and 1 are left
    // as the caller set them.
    if (environment_map) BindTexture(2, environment_map->cube_texture);
}

// Does nothing on the 2.0 path, where both programs are null. Otherwise the cube goes to two
// stages in a row: 1 and 2 with a specular texture, 0 and 1 without.
void ShaderManager::ApplySpecularAddShader(bool with_specular_texture)
{
    ShaderProgram* p = with_specular_texture ? specular_add_spec.get() : specular_add.get();
    if (!p || p->IsEmpty()) return;
    ApplyShader(p);
    // The normaliser follows the specular map when there is one on stage 0.
    int first = with_specular_texture ? 1 : 0;
    RenderDevice* d = current_render_device();
    for (int stage = first; stage < first + 2; ++stage) {
        // The first call may read the cube from its file in the middle of drawing; later ones
        // return the stored handle.
        BindTexture(stage, NormaliserCube());
        if (!d) continue;
        d->SetSamplerState(std::uint32_t(stage), kSampAddressU, kAddressClamp);
        d->SetSamplerState(std::uint32_t(stage), kSampAddressV, kAddressClamp);
        d->SetSamplerState(std::uint32_t(stage), kSampAddressW, kAddressClamp);
    }
}

void ShaderManager::EndSpecularAddShader()
{
    if (specular_add) specular_add->EndPixelShader();
}

void ShaderManager::ApplyPlanetShader()
{
    ShaderProgram* p = planet.get();
    if (!Begin(p)) return;
    SetLightDirection(*p, ShaderTable::Pixel);
    SetLightColour(*p);
    // With a sky cube, a fixed mid grey replaces the scene's ambient colour, so changes to the
    // scene's ambient do not reach the planet.
    if (skybox_cube) {
        Vec4 grey;
        grey.Set(0.5f, 0.5f, 0.5f, 1.0f);
        SetVector(*p, ShaderTable::Pixel, "ambient", grey.data());
    } else {
        SetSceneAmbient(*p, 10.0f);
    }
}

void ShaderManager::ApplyPlanetCloudShader(int tile)
{
    ShaderProgram* p = planet_cloud_shader.get();
    if (!Begin(p)) return;
    // Where the tile lies on the planet's map of 4 x 2 tiles, for the cloud map over the whole sphere.
    Vec4 place;
    // Column and row of the tile: tile 3 gives (3, 0) and tile 5 gives (1, 1). The row test does
    // not limit the range, so the caller must keep to 0..7.
    place.Set(float(tile % 4), tile >= 4 ? 1.0f : 0.0f, 0.0f, 0.0f);
    SetVector(*p, ShaderTable::Vertex, "cloudTile", place.data());
    SetLightDirection(*p, ShaderTable::Pixel);
    SetLightColour(*p);
    Vec4 grey;
    grey.Set(0.5f, 0.5f, 0.5f, 1.0f);
    SetVector(*p, ShaderTable::Pixel, "ambient", grey.data());
    // Grows by 1 every ten seconds, so 25,000 ms gives 2.5. The division is done in double, and
    // precision is cut to float only at the end.
    SetFloat(*p, ShaderTable::Vertex, "cloudTime", float(double(platform_clock_ms()) / 10000.0));
    BindTexture(1, cloud_map);
}

void ShaderManager::EndPlanetShader()
{
    if (planet) planet->EndPixelShader();
}

void ShaderManager::ApplyPlanetGlowShader()
{
    ShaderProgram* p = planet_glow.get();
    // Returns before the render states below are touched, so a missing program does not leave
    // additive blending switched on.
    if (!p || p->IsEmpty()) return;
    ApplyShader(p);
    Vec4 rim;
    rim.Set(rim_color[0], rim_color[1], rim_color[2], 1.0f);
    SetVector(*p, ShaderTable::Pixel, "rim_color", rim.data());
    gfx_device->SetState(kStateCullMode, kCullCcw);
    gfx_device->SetState(kStateAlphaBlend, 1);
    // Source and destination both count in full, so the glow adds to what is drawn: 0.3 under a
    // glow of 0.5 becomes 0.8.
    gfx_device->SetState(kStateSrcBlend, kBlendOne);
    gfx_device->SetState(kStateDestBlend, kBlendOne);
}

void ShaderManager::EndPlanetGlowShader()
{
    // The states go back only when the apply set them.
    ShaderProgram* p = planet_glow.get();
    if (!p || p->IsEmpty() || !gfx_device) return;
    p->EndPixelShader();
    // Puts back the blend factors for ordinary transparency; the cull mode and the alpha-blend
    // switch stay as the apply set them.
    gfx_device->SetState(kStateSrcBlend, kBlendSrcAlpha);
    gfx_device->SetState(kStateDestBlend, kBlendInvSrcAlpha);
}

// ---------------------------------------------------------------------------------------------
// Glow targets and device loss

void ShaderManager::CreateTargets(RenderDevice& d, bool fill_black)
{
    std::uint32_t size = NextPowerOfTwo(512);
    for (TextureHandle* target : {&glow_target, &blur_target}) {
        // Targets that exist are kept, so a repeated call fills only the gaps. One that failed is
        // left as an empty handle and is tried again next time.
        if (*target) continue;
        if (render_failed(d.CreateTexture(size, size, 0, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, target))) {
            *target = TextureHandle();
            continue;
        }
        if (!fill_black) continue;
        SurfaceHandle top;
        // The surface is fetched only for the fill and released straight after; the texture stays
        // with the manager. The fill value is opaque black, with alpha at 255.
        if (render_ok(d.GetSurfaceLevel(*target, 0, &top))) {
            d.ColorFill(top, nullptr, 0xff000000u);
            d.Release(top);
        }
    }
    // Has the same 512 x 512 size as the colour targets, so the two sizes should change together.
    if (!glow_depth &&
        render_failed(d.CreateDepthStencilSurface(512, 512, kFormatD24S8, kMultisampleNone, true, &glow_depth)))
        glow_depth = SurfaceHandle();
}

void ShaderManager::Release()
{
    // The flag stays set afterwards, since Restore tests it to know that there are targets to make
    // again.
    if (!targets_ready) return;
    if (RenderDevice* d = live_device()) {
        if (glow_target) d->Release(glow_target);
        if (blur_target) d->Release(blur_target);
        if (glow_depth) d->Release(glow_depth);
    }
    // Cleared even when there was no live device to release them on, because CreateTargets skips
    // any handle that is still set.
    glow_target = blur_target = TextureHandle();
    glow_depth = SurfaceHandle();
    SkinnedMeshRenderer::Instance()->ReleaseShaders();
    SpecialFxManager::Instance()->ReleaseShaders();
    SpecialFxManager::Instance()->ReleaseEmitterBuffers();
}

void ShaderManager::Restore()
{
    if (!targets_ready) return;
    // Asks for the black fill, as the contents of a newly made target are not defined until
    // something is drawn into it.
    if (RenderDevice* d = live_device()) CreateTargets(*d, true);
    SkinnedMeshRenderer::Instance()->CreateShaders();
    SpecialFxManager::Instance()->CreateShaders();
    SpecialFxManager::Instance()->RestoreEmitterBuffers();
}

std::uint32_t NextPowerOfTwo(std::uint32_t n)
{
    // The upper limit also keeps the loop finite: for n above 2^31 the shift would push the only
    // set bit out, and p would stay 0 for ever. Within range, 512 gives 512 and 513 gives 1024.
    if (n == 0 || n > 65536) return 0;
    std::uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}
