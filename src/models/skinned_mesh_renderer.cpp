// Skinned meshes on the card: the bone-blending programs and their constants, the dissolve textures, and
// the mesh side that binds the textures and draws the material ranges.
//
// Render states named "directly" go to the render device beneath the graphics device's cache.
#include "models/skinned_mesh_renderer.h"

#include "core/fatal_error.h"
#include "effects/scene_lighting.h"
#include "gfx/archive_textures.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "gfx/shader_manager.h"
#include "gfx/shader_program.h"
#include "models/mesh.h"
#include "platform/render/program_files.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Position, normal, texture coordinates, then the bone indices and the weights as two more pairs.
const VertexElement kSkinnedLayout[6] = {
    {0, 0, kDeclFloat3, kDeclMethodDefault, kDeclUsagePosition, 0},
    {0, 12, kDeclFloat3, kDeclMethodDefault, kDeclUsageNormal, 0},
    {0, 24, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 0},
    {0, 32, kDeclFloat4, kDeclMethodDefault, kDeclUsageTexCoord, 1},
    {0, 48, kDeclFloat4, kDeclMethodDefault, kDeclUsageTexCoord, 2},
    render_decl_end(),
};

// Null while there is no graphics device, which is why the callers test the result before they use
// it.
RenderDevice* render_device()
{
    return gfx_device ? gfx_device->render() : nullptr;
}

// The graphics device's cache does not learn of these changes, so a state set this way has to be
// put back this way too, as DrawSkinnedDissolve does after its loop.
void direct(std::uint32_t state, std::uint32_t value)
{
    if (RenderDevice* d = render_device()) d->SetRenderState(state, value);
}

// Goes through the graphics device without testing it; the mesh draws return early when it is
// missing.
void stage(int s, int type, std::uint32_t value)
{
    gfx_device->SetTextureStageState(s, type, value);
}

RenderMatrix to_render(const Matrix& m)
{
    RenderMatrix r;
    // A plain copy of the elements in their order, with no transposing. It relies on both matrix
    // types having the same element type and layout.
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

// Reports a constant just set to the optional hook. The count is in floats, not vectors: 4 for one
// vector, 16 for a matrix.
void trace(ShaderTable table, const char* name, const float* values, int count)
{
    if (ShaderManager::constant_trace) ShaderManager::constant_trace(table, name, values, count);
}

void set_vector(ShaderProgram& p, ShaderTable table, const char* name, const float v[4])
{
    ConstantTable* t = table == ShaderTable::Vertex ? p.GetConstantTable() : p.GetPixelConstantTable();
    // A program may have no table for this stage, or an empty one; the constant is then skipped
    // and not traced either.
    if (!t || !*t) return;
    t->SetVector(name, v);
    trace(table, name, v, 4);
}

// Vertex table only. The matrix is passed as given, so a caller that needs it transposed does that
// first.
void set_matrix(ShaderProgram& p, const char* name, const RenderMatrix& m)
{
    ConstantTable* t = p.GetConstantTable();
    if (!t || !*t) return;
    t->SetMatrix(name, m);
    trace(ShaderTable::Vertex, name, m.m, 16);
}

// The bones the constant arrays take: the first max_bones of a larger skeleton.
int uploaded_bones(const Mesh& mesh)
{
    const int count = static_cast<int>(mesh.bones.size());
    if (count > SkinnedMeshRenderer::max_bones) {
        // The text spells out the number 30, so it has to change together with max_bones.
        NullMessageSink::LogWithNumber("Skinned mesh drawn with its first 30 bones of ", count);
        return SkinnedMeshRenderer::max_bones;
    }
    return count;
}

// "quats" and "trans": each bone's rotation and translation.
void set_quaternions(ShaderProgram& p, const Mesh& mesh)
{
    const int count = uploaded_bones(mesh);
    // With no bones the arrays would be empty, so nothing is uploaded.
    if (count == 0) return;
    std::vector<float> quats, trans;
    for (int i = 0; i < count; ++i) {
        const MeshBone& b = mesh.bones[static_cast<std::size_t>(i)];
        quats.insert(quats.end(), {b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w});
        // Padded to four floats because the array is uploaded as four-component vectors. Two bones
        // make 8 floats in each array.
        trans.insert(trans.end(), {b.translation[0], b.translation[1], b.translation[2], 0.0f});
    }
    ConstantTable* t = p.GetConstantTable();
    if (!t || !*t) return;
    t->SetVectorArray("quats", quats.data(), static_cast<std::uint32_t>(count));
    trace(ShaderTable::Vertex, "quats", quats.data(), 4 * count);
    t->SetVectorArray("trans", trans.data(), static_cast<std::uint32_t>(count));
    trace(ShaderTable::Vertex, "trans", trans.data(), 4 * count);
}

// "boneMats[i]": each bone's skinning matrix as it is.
void set_palette(ShaderProgram& p, const Mesh& mesh)
{
    const int count = uploaded_bones(mesh);
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Each matrix is set by its own element name, "boneMats[0]", "boneMats[1]" and so on, and
        // is not transposed, unlike the three matrices of set_matrices_and_activate.
        std::snprintf(name, sizeof name, "boneMats[%d]", i);
        set_matrix(p, name, to_render(mesh.bones[static_cast<std::size_t>(i)].skinning_matrix));
    }
}

// The three matrices of the current stacks, then the program bound.
void set_matrices_and_activate(ShaderProgram& p)
{
    // Reads the stacks of the graphics device without testing it, so the caller must have passed
    // usable() first. The bone constants are set before this call and the light after it.
    Matrix mwm, wvm, pm;
    gfx_device->GetMWM(mwm);
    gfx_device->GetWVM(wvm);
    gfx_device->GetPM(pm);
    // Multiplied in the order model, view, projection, which suits vectors written as rows on the
    // left; set_light turns the light direction by the same convention.
    const RenderMatrix model_view = render_matrix_multiply(to_render(mwm), to_render(wvm));
    const RenderMatrix model_clip = render_matrix_multiply(model_view, to_render(pm));
    RenderMatrix normal = model_view;
    // Row 3 holds the translation. Normals are directions, so they must be turned with the model
    // but not moved.
    normal.at(3, 0) = normal.at(3, 1) = normal.at(3, 2) = 0.0f;
    auto transposed = [](const RenderMatrix& m) {
        RenderMatrix t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t.at(r, c) = m.at(c, r);
        return t;
    };
    // The programs get these three transposed, so the products above stay in the row-vector form
    // until the upload.
    set_matrix(p, "view_proj_matrix", transposed(model_clip));
    set_matrix(p, "view_matrix", transposed(model_view));
    set_matrix(p, "normal_matrix", transposed(normal));
    p.Activate();
}

// The scene light and the ambient brightened by k (each channel at most 1).
void set_light(ShaderProgram& p, float k)
{
    // The direction is turned by the upper 3 x 3 part of the view matrix alone, since a direction
    // has no place to move. That puts it in the same space as the normals after normal_matrix.
    Matrix wvm;
    gfx_device->GetWVM(wvm);
    const SceneLighting& scene = *SceneLighting::Instance();
    const Vector& d = scene.light_direction;
    Vector v(d.x * wvm.m[0][0] + d.y * wvm.m[1][0] + d.z * wvm.m[2][0],
             d.x * wvm.m[0][1] + d.y * wvm.m[1][1] + d.z * wvm.m[2][1],
             d.x * wvm.m[0][2] + d.y * wvm.m[1][2] + d.z * wvm.m[2][2]);
    // Brings the length back to 1 in case the stored direction or the view matrix carries a scale.
    v.Normalize();
    const float light[4] = {v.x, v.y, v.z, 1.0f};
    set_vector(p, ShaderTable::Vertex, "dlightPos", light);
    set_vector(p, ShaderTable::Pixel, "dlightPos", light);
    const float colour[4] = {scene.light_colour[0], scene.light_colour[1], scene.light_colour[2], 1.0f};
    set_vector(p, ShaderTable::Pixel, "dlightColor", colour);
    // With k = 0.2 an ambient channel of 0.5 becomes 0.7 and one of 0.9 stops at 1. The ordinary
    // draws pass 0.2 and the dissolve passes 0.1.
    const float ambient[4] = {std::min(scene.ambient_colour[0] + k, 1.0f), std::min(scene.ambient_colour[1] + k, 1.0f),
                              std::min(scene.ambient_colour[2] + k, 1.0f), 10.0f};
    set_vector(p, ShaderTable::Pixel, "ambient", ambient);
    if (ConstantTable* t = p.GetPixelConstantTable(); t && *t) {
        t->SetFloat("specularPower", 55.0f);
        // The trace takes a pointer to floats, hence the local copy; it must keep the same value
        // as the SetFloat call, or the trace reports something that was not set.
        const float power = 55.0f;
        trace(ShaderTable::Pixel, "specularPower", &power, 1);
    }
}

bool usable(const std::unique_ptr<ShaderProgram>& p)
{
    // Every draw asks this before anything else: a slot stays null when the card lacks the
    // profiles, and the code after it uses gfx_device without a test.
    return p && !p->IsEmpty() && gfx_device;
}

// A dissolve texture from the model's archives; null when neither has it.
TextureHandle load_texture(const char* name)
{
    std::vector<std::uint8_t> bytes;
    RenderDevice* d = render_device();
    // The caller owns the handle; ReleaseShaders gives the two stored ones back to the device.
    if (!d || !gfx_read_archive_file(name, bytes)) return TextureHandle();
    return gfx_texture_from_file(*d, bytes, ImageKind::k2D, 0);
}

} // namespace

SkinnedMeshRenderer* SkinnedMeshRenderer::Instance()
{
    // Never destroyed: its programs live as long as the device, which goes after every static.
    static SkinnedMeshRenderer* renderer = ORVAX_CHECK_ALLOC(new (std::nothrow) SkinnedMeshRenderer);
    return renderer;
}

// Defined here, where ShaderProgram is a complete type, as the unique_ptr members need it to
// delete their programs.
SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

// Can be called again: filled slots are skipped, so just the empty ones are tried. After
// ReleaseShaders everything is built anew.
void SkinnedMeshRenderer::CreateShaders()
{
    RenderDevice* d = render_device();
    if (!d) return;
    // Both the version number and the profile must allow 2.0. The choice picks the files and pixel
    // profiles of main and dissolve, while the vertex profile is vs_1_1 for all four.
    const bool model_20 = d->GetCaps().pixel_shader_version >= make_pixel_shader_version(2, 0) &&
                          render_profile_supported(d->GetCaps(), "ps_2_0");
    struct Wanted {
        // Points at the renderer's own member, so the loop below can test and fill it in place.
        std::unique_ptr<ShaderProgram>* slot;
        const char* description;
        const char* file;
        const char* pixel_profile;
    };
    const Wanted wanted[] = {
        {&main, "skel anims", model_20 ? "skelanimmatrix_2_0.vsh" : "skelanim_1_1.vsh", model_20 ? "ps_2_0" : "ps_1_1"},
        {&unlit, "skel anim unlit", "skelanim_unlit_1_1.vsh", "ps_1_1"},
        {&depth, "skel anim depth", "skelanim_depth_1_1.vsh", "ps_1_1"},
        {&dissolve, "skel anims", model_20 ? "skelanim_entropy_2_0.vsh" : "skelanim_entropy_1_1.vsh",
         model_20 ? "ps_2_0" : "ps_1_1"},
    };
    for (const Wanted& w : wanted) {
        // A card that cannot run the profiles keeps the slot empty (the start-up has refused it already).
        if (*w.slot || !render_profile_supported(d->GetCaps(), "vs_1_1") ||
            !render_profile_supported(d->GetCaps(), w.pixel_profile))
            continue;
        *w.slot = std::make_unique<ShaderProgram>(w.description, w.file, "vs_main", "vs_1_1", true, "ps_main",
                                                  w.pixel_profile);
        // The 2.0 main program is made from the matrix file and takes "boneMats". The flag makes
        // Draw send it those instead of "quats" and "trans", so the file name in the table and
        // this line belong together.
        if (w.slot == &main && model_20) palette = true;
        (*w.slot)->CreateVertexDeclaration(kSkinnedLayout);
    }
    // One loaded texture is enough to skip this part, so death_texture is not tried again in a
    // later call if decay_texture was found. If decay.png fails, death_e.png is not attempted.
    if (decay_texture || death_texture) return;
    decay_texture = load_texture("decay.png");
    if (!decay_texture) {
        NullMessageSink::Log("Couldn't load decay.png!\n");
        return;
    }
    death_texture = load_texture("death_e.png");
    if (!death_texture) NullMessageSink::Log("Couldn't load death_e.png!\n");
}

void SkinnedMeshRenderer::ReleaseShaders()
{
    // Without a device there is nothing to release the textures to, but the handles are cleared
    // all the same, so a second call cannot release them twice and CreateShaders will load them
    // again.
    if (RenderDevice* d = render_device()) {
        if (decay_texture) d->Release(decay_texture);
        if (death_texture) d->Release(death_texture);
    }
    decay_texture = TextureHandle();
    death_texture = TextureHandle();
    main.reset();
    unlit.reset();
    depth.reset();
    dissolve.reset();
}

// Binds the program and its constants but draws no triangles; Mesh::DrawSkinned does that
// afterwards. With model_lighting at 1 it uses main, fed by matrices or quaternions as palette
// says; any other value takes the unlit program with quaternions.
void SkinnedMeshRenderer::Draw(Mesh& mesh)
{
    if (model_lighting == 1 && palette) {
        DrawMatrixPalette(mesh);
        return;
    }
    // A reference, since a unique_ptr cannot be copied and the slot must keep its program.
    std::unique_ptr<ShaderProgram>& program = model_lighting == 1 ? main : unlit;
    if (!usable(program)) return;
    last_program = program.get();
    // The same limit that uploaded_bones applies, so the count matches what the constants receive.
    last_bone_count = std::min(static_cast<int>(mesh.bones.size()), max_bones);
    set_quaternions(*program, mesh);
    set_matrices_and_activate(*program);
    // A program without a pixel constant table gets no light at all, not even the vertex-side
    // "dlightPos".
    if (program->GetPixelConstantTable()) set_light(*program, 0.2f);
}

// Expects main to be the matrix program, which Draw makes sure of by testing palette first.
void SkinnedMeshRenderer::DrawMatrixPalette(Mesh& mesh)
{
    if (!usable(main)) return;
    last_program = main.get();
    last_bone_count = std::min(static_cast<int>(mesh.bones.size()), max_bones);
    set_palette(*main, mesh);
    set_matrices_and_activate(*main);
    if (main->GetPixelConstantTable()) set_light(*main, 0.2f);
}

// The depth program takes "boneMats" on every card, whatever palette says, so it must not be fed
// through set_quaternions.
void SkinnedMeshRenderer::DrawBoneMatrices(Mesh& mesh)
{
    if (!usable(depth)) return;
    last_program = depth.get();
    last_bone_count = std::min(static_cast<int>(mesh.bones.size()), max_bones);
    set_palette(*depth, mesh);
    set_matrices_and_activate(*depth);
    if (depth->GetPixelConstantTable()) set_light(*depth, 0.2f);
}

void SkinnedMeshRenderer::DrawDissolve(Mesh& mesh, float amount)
{
    if (!usable(dissolve)) return;
    last_program = dissolve.get();
    last_bone_count = std::min(static_cast<int>(mesh.bones.size()), max_bones);
    set_quaternions(*dissolve, mesh);
    set_matrices_and_activate(*dissolve);
    // Leaves before the textures and the alpha test are set, since the entropy has no table to go
    // to.
    if (!dissolve->GetPixelConstantTable()) return;
    set_light(*dissolve, 0.1f);
    // An amount of 0.5 gives an entropy of 4 and, further down, an alpha reference of 127.
    const float entropy = amount * 8.0f;
    if (ConstantTable* t = dissolve->GetPixelConstantTable(); *t) {
        t->SetFloat("entropy", entropy);
        trace(ShaderTable::Pixel, "entropy", &entropy, 1);
    }
    RenderDevice* d = render_device();
    if (!d) return;
    // Set on the render device itself, past the graphics device. Stage 0 is left for the
    // material's own texture, which bind_material sets for each range.
    d->SetTexture(1, decay_texture);
    d->SetTexture(2, death_texture);
    d->SetRenderState(kRsAlphaTestEnable, 1);
    d->SetRenderState(kRsAlphaFunc, kCmpGreater);
    // A starting value: DrawSkinnedDissolve sets the reference again for each range it draws, with
    // a scale of 2048.
    d->SetRenderState(kRsAlphaRef, alpha_reference(amount, 255.0f));
    d->SetSamplerState(2, kSampAddressU, kAddressClamp);
    d->SetSamplerState(2, kSampAddressV, kAddressClamp);
}

std::uint32_t SkinnedMeshRenderer::alpha_reference(float amount, float scale)
{
    const float v = amount * scale;
    // The negated test sends NaN as well as zero and negative values to 0. The upper limit is
    // tested before the cast, which would be undefined for a float too large for the type.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255u : static_cast<std::uint32_t>(v);
}

// ---- The mesh side ----

namespace {

// Stage 0 passes the texture through, stage 1 is off.
void skinned_stages()
{
    stage(0, kTssColorOp, kTopSelectArg1);
    stage(0, kTssColorArg1, kTaTexture);
    stage(0, kTssAlphaOp, kTopSelectArg1);
    stage(0, kTssAlphaArg1, kTaTexture);
    stage(1, kTssColorOp, kTopDisable);
    stage(1, kTssAlphaOp, kTopDisable);
}

// Material i belongs to draw range i, so i must stay below range_count, which the loops of both
// callers use as their limit.
void bind_material(const Mesh& mesh, std::size_t i)
{
    gfx_device->SetTexture(mesh.materials[i].textures[0], 0);
    ShaderManager::Instance()->ApplyTextureFiltering(0);
    stage(0, kTssTexCoordIndex, 0);
    stage(0, kTssColorOp, kTopSelectArg1);
    stage(0, kTssColorArg1, kTaTexture);
    stage(1, kTssColorOp, kTopDisable);
}

std::size_t range_count(const Mesh& mesh)
{
    // Materials and ranges are paired by index, so the shorter list decides: 3 materials and 5
    // ranges draw the first 3 ranges.
    return std::min(mesh.materials.size(), mesh.draw_ranges.size());
}

} // namespace

// Draws the mesh in its current frame pair, then hands it to the shader manager's queue. The early
// return stands before anything is bound; a new one further down would skip the EndDlightShader
// call at the end.
void Mesh::DrawSkinned()
{
    if (!gfx_device) return;
    if (static_cast<int>(bones.size()) <= SkinnedMeshRenderer::max_bones && model_lighting == 0)
        BlendFrames(frame_a, frame_b, blend, true);
    // Must come after the blending above, because it copies the bones into the program's constants
    // as they stand at this moment.
    SkinnedMeshRenderer::Instance()->Draw(*this);
    skinned_stages();
    for (std::size_t i = 0; i < range_count(*this); ++i) {
        if (draw_ranges[i].face_count == 0) continue;
        bind_material(*this, i);
        DrawRange(static_cast<int>(i));
    }
    // Read from the stacks while they still belong to this mesh, and passed on as one product
    // together with the frames and the blend.
    Matrix mwm, wvm;
    gfx_device->GetMWM(mwm);
    gfx_device->GetWVM(wvm);
    ShaderManager::Instance()->QueueMeshWithParams(this, gfx_matrix_multiply(mwm, wvm), frame_a, frame_b, blend);
    ShaderManager::Instance()->EndDlightShader();
}

// Differs from DrawSkinned in that it blends the frames whatever model_lighting is, and does not
// queue the mesh afterwards.
void Mesh::DrawSkinnedDissolve(float amount)
{
    if (!skinned || !gfx_device) return;
    if (static_cast<int>(bones.size()) <= SkinnedMeshRenderer::max_bones) BlendFrames(frame_a, frame_b, blend, true);
    SkinnedMeshRenderer::Instance()->DrawDissolve(*this, amount);
    skinned_stages();
    for (std::size_t i = 0; i < range_count(*this); ++i) {
        if (draw_ranges[i].face_count == 0) continue;
        bind_material(*this, i);
        direct(kRsAlphaTestEnable, 1);
        direct(kRsAlphaFunc, kCmpGreater);
        // The larger scale makes the reference climb fast: an amount of 0.1 gives 204, and from
        // about 0.125 it stays at 255.
        direct(kRsAlphaRef, SkinnedMeshRenderer::alpha_reference(amount, 2048.0f));
        DrawRange(static_cast<int>(i));
    }
    // Undone by the same direct route that set them. The compare function is left as it is, which
    // has no effect while the test is off.
    direct(kRsAlphaTestEnable, 0);
    direct(kRsAlphaRef, 0);
    // The texture comes first and the stage second, so this takes the texture off stage 2.
    gfx_device->SetTexture(-1, 2);
    // Through the graphics device, which keeps no sampler state: sampler 2 stays clamped.
    gfx_device->SetSamplerState(2, kSampAddressU, kAddressWrap);
    gfx_device->SetSamplerState(2, kSampAddressV, kAddressWrap);
    ShaderManager::Instance()->EndDlightShader();
}

// Draws with the depth program. No material is bound, so the loop runs over all draw ranges and
// not just those that have one. The frames are not blended here, so the skinning matrices must
// already be up to date.
void Mesh::DrawAnimatedSkinned()
{
    if (!gfx_device) return;
    SkinnedMeshRenderer::Instance()->DrawBoneMatrices(*this);
    for (std::size_t i = 0; i < draw_ranges.size(); ++i)
        if (draw_ranges[i].face_count != 0) DrawRange(static_cast<int>(i));
    ShaderManager::Instance()->EndDlightShader();
}
