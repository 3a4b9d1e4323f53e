// The explosion emitter base: the particle pool, its timers, the view-space quads and their drawing.
#include "effects/explosion_emitter.h"

#include "effects/special_fx_manager.h"
#include "gfx/gfx_device.h"
#include "models/model_node.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Runs a fixed pool of particles and draws them as quads that face the viewer. Update moves and
// ages them, respawns or counts the dead and asks the manager to retire a spent emitter. Draw has
// BuildVertices turn the living ones into view-space quads and UploadVertices copy these to the
// device, then draws the children and last its own quads under identity matrices. An emitter set
// to use a captured matrix needs CaptureWorldMatrix before each Draw, unless it has an owner_tag.
// Children belong to their parent, which passes updates, draws and buffer calls on to them and
// deletes them.
constexpr std::uint32_t kEmitterFvf = kFvfXyz | kFvfDiffuse | kFvfTex1 | fvf_texcoord_size(0, 3);
// The stride has to agree with the format above: three position floats, a colour and three texture
// floats, 28 bytes.
constexpr std::uint32_t kEmitterStride = sizeof(EmitterVertex);
// 16-bit indices reach 65536 vertices: four a quad.
constexpr int kMaxCapacity = 16384;

// Texture coordinates of the four corners of a quad.
constexpr float kCornerUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a & 0xffu) << 24 | (r & 0xffu) << 16 | (g & 0xffu) << 8 | (b & 0xffu);
}

// A float truncated toward zero, kept to its low 8 bits (without the undefined conversion of a value
// beyond the int range).
std::uint32_t low_byte(float v)
{
    // The test is negated so that NaN gives 0 as well. Within the range, 300.7 becomes 300 and
    // keeps 44, and -1.5 becomes -1 and gives 255.
    if (!(v > -2147483648.0f && v < 2147483647.0f)) return 0;
    return std::uint32_t(std::int64_t(v)) & 0xffu;
}

} // namespace

// The capacity fixes the size of both device buffers. Without a device the pool still runs, and a
// later CreateDeviceBuffers call makes the buffers.
ExplosionEmitter::ExplosionEmitter(int count)
{
    capacity = std::clamp(count, 0, kMaxCapacity);
    live_count = capacity;
    particles.resize(std::size_t(capacity));
    CreateDeviceBuffers();
}

ExplosionEmitter::~ExplosionEmitter()
{
    // Never left on the manager's lists: a child retired in the frame its owner deletes the parent would
    // otherwise stay on the finished list.
    if (SpecialFxManager* manager = SpecialFxManager::Instance()) manager->RemoveEmitter(this);
    // Handles are released only on the device that made them; BuffersCurrent drops those of
    // another.
    if (buffer_device && BuffersCurrent()) {
        if (vertex_buffer) buffer_device->Release(vertex_buffer);
        if (index_buffer) buffer_device->Release(index_buffer);
    }
    vertex_buffer = VertexBufferHandle();
    index_buffer = IndexBufferHandle();
    if (parent) parent->RemoveChild(this);
    parent = nullptr;
    if (source_node) source_node->DetachEffect(this);
    source_node = nullptr;
    if (owner_tag) {
        if (owner_tag->emitter == this) owner_tag->emitter = nullptr;
        owner_tag->finished = 1;
        owner_tag = nullptr;
    }
    // The list is emptied and each child's parent cleared first, so that a child's destructor does
    // not call RemoveChild on the list being walked.
    std::vector<ExplosionEmitter*> own;
    own.swap(children);
    for (ExplosionEmitter* child : own) {
        child->parent = nullptr;
        delete child;
    }
    if (texture >= 0 && gfx_device && gfx_device == texture_device) gfx_device->ReleaseTexture(texture);
    texture = -1;
}

void ExplosionEmitter::LoadTexture(const char* name, bool volume)
{
    if (!gfx_device || !name || !*name) return;
    texture = gfx_device->LoadTexture(name, 0, volume ? kTexVolume | kTexOneLevel : kTexOneLevel, 0, 0);
    texture_device = texture >= 0 ? gfx_device : nullptr;
}

Vector ExplosionEmitter::NodeExtent(const ModelNode* node, bool enlarge)
{
    if (!node) return Vector(1.0f, 1.0f, 1.0f);
    Vector lo, hi;
    node->GetBounds(lo, hi);
    Vector e((hi.x - lo.x) / 8.6314f, (hi.y - lo.y) / 7.083f, (hi.z - lo.z) / 11.38256f);
    // z alone picks the factor, but all three axes are scaled by it: a z of 0.02 becomes 1, 0.04
    // also becomes 1, and 0.05 is left as it is.
    if (enlarge) {
        if (e.z < 0.025f)
            e.Scale(50.0f);
        else if (e.z < 0.05f)
            e.Scale(25.0f);
    }
    return e;
}

// Not clamped: a life of 3 with a lifetime of 2 gives 1.5, for which AgeRatio returns 0. A
// lifetime of 0 counts as fully aged.
float ExplosionEmitter::LifeRatio(int index) const
{
    return particle_lifetime != 0.0f ? particles[std::size_t(index)].life / particle_lifetime : 0.0f;
}

float ExplosionEmitter::AgeRatio(int index) const
{
    return std::clamp(1.0f - LifeRatio(index), 0.0f, 1.0f);
}

// The base revives nothing: with respawn set, a dead particle stays at life 0, undrawn, and is
// passed here again on each Update until something gives it life.
void ExplosionEmitter::RespawnParticle(int) {}

void ExplosionEmitter::Update(float seconds)
{
    if (particles.empty()) return;
    SpecialFxManager* manager = SpecialFxManager::Instance();

    // quad_count is what the last BuildVertices left. Without respawning, ten seconds of updates
    // with no quad in view retire the emitter, if it allows that.
    if (respawn || quad_count >= 1 || !retire_when_unseen) {
        unseen_timer = 10.0f;
    } else {
        unseen_timer -= seconds;
        // The emitter must outlive this call, since the rest of Update goes on using its members.
        if (unseen_timer < 0.0f && manager) manager->RetireEmitter(this);
    }

    // Exactly -1 means no fade is running. Holding a finished timer at 0 keeps it from landing on
    // -1 and reading as switched off, as 0.5 less a step of 1.5 would. Once respawning stops, the
    // remaining particles die out.
    if (fade_timer != -1.0f) {
        fade_timer -= seconds;
        if (fade_timer <= 0.0f) {
            fade_timer = 0.0f;
            respawn = false;
        }
    }

    if (counted.size() != particles.size()) counted.assign(particles.size(), 0);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        EmitterParticle& p = particles[i];
        p.position.Add(p.velocity.Times(seconds));
        p.life -= seconds;
        if (p.life < 0.0f) p.life = 0.0f;
        if (p.life <= 0.0f) {
            if (respawn) {
                counted[i] = 0;
                RespawnParticle(int(i));
            } else if (!counted[i]) {
                // Each particle leaves the live count once, in the step it is first found dead.
                counted[i] = 1;
                --live_count;
            }
        }
    }

    for (ExplosionEmitter* child : children) child->Update(seconds);

    // Reached once respawning is off and the last particle has been counted dead; the children are
    // then deleted with this emitter.
    if (live_count < 1 && manager) manager->RetireEmitter(this);
}

// Cools from white through yellow to red and black as life runs out: a ratio of 1 gives white,
// 0.75 yellow, 0.6 red 255 with green 178, and 0.25 red 127. Particles past index 350 are dark
// grey throughout. The alpha follows the ratio before clamping.
std::uint32_t ExplosionEmitter::ColourParticle(int index)
{
    const float ratio = LifeRatio(index);
    const float r = std::clamp(ratio, 0.0f, 1.0f);
    std::uint32_t red, green, blue;
    if (index > 350) {
        red = green = blue = 16;
    } else if (r > 0.75f) {
        red = green = 255;
        blue = std::uint32_t((r - 0.75f) / 0.25f * 255.0f);
    } else if (r > 0.5f) {
        red = 255;
        green = std::uint32_t((r - 0.25f) / 0.5f * 255.0f);
        blue = 0;
    } else {
        red = std::uint32_t(r / 0.5f * 255.0f);
        green = blue = 0;
    }
    const std::uint32_t colour = argb(low_byte(ratio * 255.0f), red, green, blue);
    particles[std::size_t(index)].colour = colour;
    return colour;
}

void ExplosionEmitter::BuildVertices()
{
    quad_count = 0;
    Matrix m;
    if (use_captured_matrix) {
        // A capture serves one build, so an emitter whose model was not drawn this frame shows no
        // quads. One with an owner_tag may go on using its last capture.
        if (!captured_this_frame && !owner_tag) return;
        m = captured_matrix;
        captured_this_frame = false;
    } else if (gfx_device) {
        Matrix wvm;
        gfx_device->GetWVM(wvm);
        if (follow_node_matrix && source_node) {
            m = gfx_matrix_multiply(source_node->last_world_tm, wvm);
        } else {
            Matrix mwm;
            gfx_device->GetMWM(mwm);
            m = gfx_matrix_multiply(mwm, wvm);
        }
    }

    vertices.resize(particles.size() * 4);
    const float c = std::cos(spin_angle);
    const float s = std::sin(spin_angle);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const EmitterParticle& p = particles[i];
        if (!(p.life > 0.0f)) continue;
        const Vector at = p.position.TransformedBy(m);
        // Leaves out particles behind the viewer or nearer than 1; the negated test drops NaN too.
        if (!(at.z >= 1.0f)) continue;
        // size is the distance from centre to corner. A spin of 0 gives a diamond with corners at
        // size along each axis, and an eighth of a turn an upright square with sides of about 1.41
        // times size.
        const float k = c * p.size;
        const float j = s * p.size;
        // The age is the third texture coordinate, so with a volume texture a particle moves
        // through the depth slices from 0 when new to 1 at its end.
        const float w = AgeRatio(int(i));
        const std::uint32_t colour =
            white_alpha ? argb(low_byte(LifeRatio(int(i)) * 255.0f), 255, 255, 255) : ColourParticle(int(i));
        const float corner[4][2] = {{at.x + k, at.y + j}, {at.x + j, at.y - k}, {at.x - k, at.y - j}, {at.x - j, at.y + k}};
        // Living quads are packed at the front, so quad_count alone tells how much to upload and
        // draw.
        EmitterVertex* v = &vertices[std::size_t(quad_count) * 4];
        for (int q = 0; q < 4; ++q)
            v[q] = EmitterVertex{corner[q][0], corner[q][1], at.z, colour, kCornerUv[q][0], kCornerUv[q][1], w};
        ++quad_count;
    }
    UploadVertices();
}

// Besides answering, this forgets the handles when the answer is no, without releasing them. The
// serial is compared as well as the pointer, since a new device may sit at an old one's address.
bool ExplosionEmitter::BuffersCurrent()
{
    RenderDevice* render = gfx_device ? gfx_device->render() : nullptr;
    if (render && render == buffer_device && gfx_device->serial == buffer_serial) return true;
    // Buffers of a device that has gone went with it.
    vertex_buffer = VertexBufferHandle();
    index_buffer = IndexBufferHandle();
    indices_written = false;
    buffer_device = nullptr;
    return false;
}

void ExplosionEmitter::UploadVertices()
{
    // Cleared first, so that Draw skips the emitter's own quads after any early return below.
    buffers_filled = false;
    if (quad_count < 1 || !vertex_buffer || !index_buffer || !BuffersCurrent()) return;
    RenderDevice* render = buffer_device;
    // Written once for the whole capacity, as the pattern does not depend on which particles live.
    // Quad 2 gets 8, 9, 10 and 10, 11, 8; the last possible quad ends at index 65535, the most 16
    // bits hold.
    if (!indices_written) {
        void* p = nullptr;
        const std::uint32_t bytes = std::uint32_t(capacity) * 6 * sizeof(std::uint16_t);
        if (render_failed(render->LockIndexBuffer(index_buffer, 0, bytes, &p, 0)) || !p) return;
        auto* index = static_cast<std::uint16_t*>(p);
        for (int q = 0; q < capacity; ++q) {
            const std::uint16_t b = std::uint16_t(q * 4);
            const std::uint16_t six[6] = {b, std::uint16_t(b + 1), std::uint16_t(b + 2),
                                          std::uint16_t(b + 2), std::uint16_t(b + 3), b};
            std::memcpy(index + q * 6, six, sizeof six);
        }
        render->UnlockIndexBuffer(index_buffer);
        indices_written = true;
    }
    void* out = nullptr;
    const std::uint32_t bytes = std::uint32_t(quad_count) * 4 * kEmitterStride;
    if (render_failed(render->LockVertexBuffer(vertex_buffer, 0, bytes, &out, kLockDiscard)) || !out) return;
    std::memcpy(out, vertices.data(), bytes);
    render->UnlockVertexBuffer(vertex_buffer, bytes);
    buffers_filled = true;
}

void ExplosionEmitter::Draw()
{
    if (skip_next_draw) {
        skip_next_draw = false;
        return;
    }
    BuildVertices();
    // With no quads of its own the emitter does not draw its children either.
    if (quad_count < 1) return;
    GfxDevice* g = gfx_device;
    if (!g) {
        for (ExplosionEmitter* child : children) child->Draw();
        return;
    }
    if (use_captured_matrix) {
        // Compared before the pushes, so that this return leaves the matrix stacks balanced.
        if (g->current_viewport != captured_viewport) return;
        g->PushMWM();
        g->PushWVM();
        g->LoadIdentityMWM();
        g->SetWVM(captured_matrix);
    }
    // A child drawn from the device matrices draws in this emitter's captured frame. The list is copied:
    // a child may not leave it while it draws, but nothing here relies on that.
    for (ExplosionEmitter* child : std::vector<ExplosionEmitter*>(children)) child->Draw();
    if (use_captured_matrix) {
        g->PopMWM();
        g->PopWVM();
    }
    // A buffer that could not be made or filled draws nothing.
    RenderDevice* render = g->render();
    if (!buffers_filled || !render || render != buffer_device) return;

    // The vertices are already in view space; any other matrix here would transform them twice.
    g->PushMWM();
    g->PushWVM();
    g->LoadIdentityMWM();
    g->LoadIdentityWVM();
    g->PushState(kStateZWrite, 0);
    g->PushState(kStateAlphaBlend, 1);
    g->PushState(kStateSrcBlend, kBlendSrcAlpha);
    g->PushState(kStateDestBlend, alpha_blend ? kBlendInvSrcAlpha : kBlendOne);
    g->PushState(kStateCullMode, kCullNone);
    g->SetState(kStateSpecular, 0);
    g->SetState(kStateLighting, 0);
    render->SetRenderState(kRsAlphaTestEnable, 0);
    g->SetTexture(texture, 0);
    g->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    g->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    g->SetTextureStageState(0, kTssColorOp, white_alpha ? kTopSelectArg1 : kTopModulate);
    g->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    g->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    // Additive drawing takes its alpha from the vertex alone, while alpha blending multiplies it
    // by the texture's.
    g->SetTextureStageState(0, kTssAlphaOp, alpha_blend ? kTopModulate : kTopSelectArg2);
    g->SetTextureStageState(1, kTssColorOp, kTopDisable);
    g->SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    g->FlushStates();
    render->SetVertexProgram(VertexProgramHandle());
    render->SetPixelProgram(PixelProgramHandle());
    render->SetFVF(kEmitterFvf);
    render->SetStreamSource(0, vertex_buffer, 0, kEmitterStride);
    render->SetIndices(index_buffer);
    render->DrawIndexedPrimitive(kPrimTriangleList, 0, 0, std::uint32_t(quad_count) * 4, 0,
                                 std::uint32_t(quad_count) * 2);
    g->PopMWM();
    g->PopWVM();
    g->PopState(kStateCullMode);
    g->PopState(kStateDestBlend);
    g->PopState(kStateSrcBlend);
    g->PopState(kStateAlphaBlend);
    g->PopState(kStateZWrite);
    // The stage states were set without a push, so they and the cull mode are put to fixed values
    // here rather than to what they were before.
    g->SetState(kStateCullMode, kCullCcw);
    g->SetTextureStageState(0, kTssColorOp, kTopModulate);
    g->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
}

// Call this while the matrices to draw under are loaded on the device: their product is stored
// along with the viewport, which Draw compares.
void ExplosionEmitter::CaptureWorldMatrix()
{
    if (gfx_device) {
        Matrix mwm, wvm;
        gfx_device->GetMWM(mwm);
        gfx_device->GetWVM(wvm);
        captured_matrix = gfx_matrix_multiply(mwm, wvm);
        captured_viewport = gfx_device->current_viewport;
    }
    captured_ever = true;
    captured_this_frame = true;
}

// The child now belongs to this emitter. It may be added once and to one parent, as the destructor
// deletes each entry.
void ExplosionEmitter::AddChild(ExplosionEmitter* child)
{
    if (!child || child == this) return;
    children.push_back(child);
    child->parent = this;
}

// Leaves the child alive and its parent pointer as it was; a caller that keeps the child has to
// clear that pointer.
void ExplosionEmitter::RemoveChild(ExplosionEmitter* child)
{
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

// Makes only what is missing, so it can be called again after ReleaseDeviceBuffers or on a new
// device.
void ExplosionEmitter::CreateDeviceBuffers()
{
    for (ExplosionEmitter* child : children) child->CreateDeviceBuffers();
    BuffersCurrent();
    RenderDevice* render = gfx_device ? gfx_device->render() : nullptr;
    if (!render || capacity < 1) return;
    buffer_device = render;
    buffer_serial = gfx_device->serial;
    if (!vertex_buffer &&
        render_failed(render->CreateVertexBuffer(std::uint32_t(capacity) * 4 * kEmitterStride,
                                                 kUsageWriteOnly | kUsageDynamic, kEmitterFvf, kPoolDefault,
                                                 &vertex_buffer)))
        vertex_buffer = VertexBufferHandle();
    if (!index_buffer) {
        // A new index buffer is empty, so UploadVertices has to write the indices again.
        indices_written = false;
        if (render_failed(render->CreateIndexBuffer(std::uint32_t(capacity) * 6 * sizeof(std::uint16_t),
                                                    kUsageWriteOnly, kFormatIndex16, kPoolDefault, &index_buffer)))
            index_buffer = IndexBufferHandle();
    }
}

// Buffers in the default pool have to go before a Direct3D 9 device is reset. Until they are made
// again, the particles still age but UploadVertices returns early and none are drawn.
void ExplosionEmitter::ReleaseDeviceBuffers()
{
    for (ExplosionEmitter* child : children) child->ReleaseDeviceBuffers();
    if (BuffersCurrent()) {
        if (vertex_buffer) buffer_device->Release(vertex_buffer);
        if (index_buffer) buffer_device->Release(index_buffer);
    }
    vertex_buffer = VertexBufferHandle();
    index_buffer = IndexBufferHandle();
    indices_written = false;
    buffers_filled = false;
}
