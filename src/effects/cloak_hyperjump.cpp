// The cloak and hyperjump programs of the special-effects manager, its textures and beam buffers
// around device resets, and the constants and states of a craft drawn through those programs.
#include "effects/model_effect_seams.h"
#include "effects/special_fx_manager.h"

#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "gfx/shader_manager.h"
#include "gfx/shader_program.h"
#include "models/mesh.h"
#include "platform/render/program_files.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Beams the shared buffers can hold. Each takes 4 vertices and 6 indices, so the buffers are made
// for 400 vertices and 600 indices.
constexpr int kBeamCapacity = 100;

RenderMatrix to_render(const Matrix& m)
{
    RenderMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = m.m[i][j];
    return r;
}

// transpose(model-world x world-view x projection) of the current stacks, as the programs take it.
RenderMatrix current_view_projection()
{
    // The matrices come from the device's current state, so a caller must have set the craft's
    // world, view and projection before asking.
    Matrix w, v, p;
    gfx_device->GetMWM(w);
    gfx_device->GetWVM(v);
    gfx_device->GetPM(p);
    const RenderMatrix m = render_matrix_multiply(render_matrix_multiply(to_render(w), to_render(v)), to_render(p));
    RenderMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.at(i, j) = m.at(j, i);
    return t;
}

// The largest extent of the mesh's bounding box.
float mesh_extent(const Mesh* mesh)
{
    if (!mesh) return 0.0f;
    float r = 0.0f;
    // This is the longest side, not the diagonal: a box of 4 by 10 by 6 gives 10. The absolute
    // value keeps the result right even if a box has its corners swapped.
    for (int i = 0; i < 3; ++i) r = std::max(r, std::fabs(mesh->box_max[i] - mesh->box_min[i]));
    return r;
}

// Covers an empty slot, a program without content and a missing device. The device test also
// protects current_view_projection, which uses the device without checking it.
bool usable(const std::unique_ptr<ShaderProgram>& p)
{
    return p && !p->IsEmpty() && gfx_device;
}

// Activates the program with the common constants, then those of the mesh's size and the progress.
void set_effect_constants(ShaderProgram* program, const Mesh* mesh, float t)
{
    // Half the longest side serves as the radius, 5 for a box whose longest side is 10. Without a
    // mesh it is 0.
    const float half = mesh_extent(mesh) / 2.0f;
    program->Activate();
    ShaderManager::Instance()->ApplyShader(program);
    ConstantTable* c = program->GetConstantTable();
    // The radius and the progress are repeated in the separate constants below; a change to either
    // must be made in both places.
    const float blend[4] = {half, t, t, t};
    c->SetVector("blendParams", blend);
    c->SetFloat("outerRadius", half);
    c->SetFloat("time_A", t);
    c->SetFloat("time", t);
    c->SetFloat("time_B", t);
}

// A null result leaves the slot empty, so the next CreateShaders tries again, while the usable
// test keeps the constant setters from touching it.
std::unique_ptr<ShaderProgram> make_program(RenderDevice& d, const char* description, const char* file)
{
    // A device that cannot run the profiles keeps the slot empty (the start-up has refused it already).
    if (!render_profile_supported(d.GetCaps(), "vs_1_1") || !render_profile_supported(d.GetCaps(), "ps_1_1"))
        return nullptr;
    auto p = std::make_unique<ShaderProgram>(description, file, "vs_main", "vs_1_1", true, "ps_main", "ps_1_1");
    p->CreateVertexDeclaration(mesh_vertex_layout);
    return p;
}

} // namespace

// May be called repeatedly: it makes only what is missing, so a call after a device change or a
// failed load fills the gaps and leaves the rest alone.
void SpecialFxManager::CreateShaders()
{
    if (!gfx_device || !gfx_device->render()) return;
    GfxDevice& g = *gfx_device;
    RenderDevice& d = *g.render();
    // What was made on an earlier device went with it.
    if (device_serial != g.serial) {
        // The old ids are forgotten, not released: on the new device the same numbers could stand
        // for someone else's textures or buffers. This has to happen before the checks below,
        // which take any id of 0 or more as still good.
        cloak_program.reset();
        hyperjump_program.reset();
        tunnel_texture = flare_texture = bolt_texture = -1;
        beam_vertex_buffer = beam_index_buffer = -1;
        beam_capacity = 0;
        device_serial = g.serial;
    }
    if (!cloak_program) cloak_program = make_program(d, "cloak device shader", "cloak_1_1.vsh");
    if (!hyperjump_program) hyperjump_program = make_program(d, "hyperjump external view shader", "hjump_1_1.vsh");

    // A missing picture is reported and leaves only its own effect bare: the other pictures and the beam
    // buffers are still made.
    struct Wanted {
        int* id;
        const char* name;
        const char* message;
    } wanted[] = {{&tunnel_texture, "hspace.png", "Couldn't load hspace.png!\n"},
                  {&flare_texture, "hjFlare.png", "Couldn't load hjFlare.png!\n"},
                  {&bolt_texture, "bolt.png", "Couldn't load bolt.png!\n"}};
    for (const Wanted& w : wanted) {
        // A picture that failed to load stays negative and is therefore tried again at the next
        // call.
        if (*w.id >= 0) continue;
        *w.id = g.LoadTexture(w.name, 21, 0, 0, 0);
        if (*w.id < 0) NullMessageSink::Log(w.message);
    }

    if (beam_vertex_buffer < 0) beam_vertex_buffer = g.CreateVertexBuffer(4 * kBeamCapacity, 1, kUsageDynamic | kUsageWriteOnly);
    if (beam_index_buffer < 0) beam_index_buffer = g.CreateIndexBuffer(6 * kBeamCapacity);
    // Beams need both buffers. If either is missing, the capacity is 0 even though the other one
    // exists.
    beam_capacity = beam_vertex_buffer >= 0 && beam_index_buffer >= 0 ? kBeamCapacity : 0;
}

void SpecialFxManager::ReleaseShaders()
{
    cloak_program.reset();
    hyperjump_program.reset();
    // Ids are given back only to the device that issued them. If it has been replaced or is gone,
    // g is null and the code below just forgets them.
    GfxDevice* g = gfx_device && gfx_device->serial == device_serial ? gfx_device : nullptr;
    for (int* id : {&tunnel_texture, &flare_texture, &bolt_texture}) {
        if (g && *id >= 0) g->ReleaseTexture(*id);
        *id = -1;
    }
    if (g && beam_index_buffer >= 0) g->ReleaseIndexBuffer(beam_index_buffer);
    if (g && beam_vertex_buffer >= 0) g->ReleaseVertexBuffer(beam_vertex_buffer);
    // Clearing the ids makes a second release harmless and lets CreateShaders make everything
    // again, even on the same device.
    beam_index_buffer = beam_vertex_buffer = -1;
    beam_capacity = 0;
}

int SpecialFxManager::BoltTexture()
{
    // An id from an earlier device is reported as -1, so a caller never binds a number that now
    // means something else.
    return gfx_device && gfx_device->serial == device_serial ? bolt_texture : -1;
}

void SpecialFxManager::SetCloakConstants(Mesh* mesh, float progress)
{
    // Without a usable program nothing is activated and no constant is set.
    if (usable(cloak_program)) set_effect_constants(cloak_program.get(), mesh, progress);
}

void SpecialFxManager::SetHyperjumpConstants(Mesh* mesh, float progress)
{
    if (usable(hyperjump_program)) set_effect_constants(hyperjump_program.get(), mesh, progress);
}

// Sets fixed texture stages: stage 0 takes its colour from the texture and its alpha from the
// diffuse colour, and stage 1 multiplies its own texture into that colour. It needs only a device,
// so it also runs when the program could not be made.
void SpecialFxManager::ResetShaderStates()
{
    if (!gfx_device) return;
    GfxDevice& g = *gfx_device;
    g.SetPixelShader(-1);
    g.SetState(kStateCullMode, kCullCw);
    g.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    g.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
    g.SetTextureStageState(1, kTssColorOp, kTopModulate);
    g.SetTextureStageState(1, kTssColorArg1, kTaCurrent);
    g.SetTextureStageState(1, kTssColorArg2, kTaTexture);
    g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
}

// The transform is read from the device's current matrices, so they must be set for this craft
// before the call. The states are set even if the program is unusable.
void draw_cloaked_mesh(float progress, Mesh* mesh, Matrix)
{
    SpecialFxManager* manager = SpecialFxManager::Instance();
    if (!manager) return;
    SpecialFxManager& fx = *manager;
    if (usable(fx.cloak_program)) fx.cloak_program->GetConstantTable()->SetMatrix("view_proj_matrix", current_view_projection());
    fx.SetCloakConstants(mesh, progress);
    fx.ResetShaderStates();
}

void draw_hyperjump_mesh(float signed_progress, Mesh* mesh, Matrix)
{
    SpecialFxManager* manager = SpecialFxManager::Instance();
    if (!manager) return;
    SpecialFxManager& fx = *manager;
    // One number carries two things: the sign is the direction and the size is the progress. A
    // value of -0.25 means reversed at 0.25; 0 counts as forward.
    const bool reverse = signed_progress < 0.0f;
    const bool ready = usable(fx.hyperjump_program);
    if (ready) fx.hyperjump_program->GetConstantTable()->SetMatrix("view_proj_matrix", current_view_projection());
    fx.SetHyperjumpConstants(mesh, std::fabs(signed_progress));
    // The shared constant function does not know about the direction, so it is set here, for this
    // program only.
    if (ready) fx.hyperjump_program->GetConstantTable()->SetBool("direction", reverse);
    fx.ResetShaderStates();
}

// Changes the direction alone and leaves the other constants as they are. The next
// draw_hyperjump_mesh sets it again from the sign of its progress.
void hyperjump_set_direction(bool reverse)
{
    SpecialFxManager* fx = SpecialFxManager::Instance();
    if (fx && usable(fx->hyperjump_program)) fx->hyperjump_program->GetConstantTable()->SetBool("direction", reverse);
}

int hyperjump_flare_texture()
{
    const SpecialFxManager* fx = SpecialFxManager::Instance();
    // Applies the same test as BoltTexture: the id counts only on the device it was loaded on.
    return fx && gfx_device && gfx_device->serial == fx->device_serial ? fx->flare_texture : -1;
}
