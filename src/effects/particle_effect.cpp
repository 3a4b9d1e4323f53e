// The particle effect base: particles, placement, texture, definition keys, and the helpers the game's
// creators use on any effect.
#include "effects/particle_effects.h"

#include "core/game_random.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "models/effect_link.h"
#include "models/model_node.h"
#include "platform/render/render_codes.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

// Keeps an effect's particles and quads, places them under a parent and hands the drawable ones to
// the frame's shared batches. LoadTexture starts an effect: it works out the world position,
// starts the particles there and loads the texture. Update then counts the live particles,
// BuildVertices turns them into camera-facing quads, and AddToBatch queues those quads by blend
// mode and texture. The free functions at the end adjust an effect through its base pointer and
// ignore settings its kind does not have.
const char* const effect_kind_names[21] = {
    "Manual", "Sparks",   "Smoke",  "FlareLight", "BitmapExplosion", "Bubbles", "Snow",
    "ShockWave", "Laser", "Light",  "Electricity", "ShockWave3D",    "Shield",  "SparkRing",
    "Blood", "BloodSplat", "Animation", "Decal",   "Weather",         "Lightning", "Spiral"};

namespace {

// A definition's particle count is held to this; a count beyond it is a data error.
constexpr int kMaxDefinitionParticles = 65536;

const char* kind_name(int kind)
{
    // A code outside 0..20 falls back to "Manual", so kind 21 would look up its section as
    // owner.Manual.instance.
    return kind >= 0 && kind < kEffectKindCount ? effect_kind_names[kind] : effect_kind_names[0];
}

} // namespace

// ---- Placement ----

EffectTransform::~EffectTransform()
{
    if (parent_handle) {
        // The count is lowered while the link is still held, because the link may be gone once
        // Release returns.
        if (parent_handle->count > 0) --parent_handle->count;
        parent_handle->Release();
        parent_handle = nullptr;
    }
}

void EffectTransform::SetParentNode(ModelNode* node)
{
    // The node is kept as a plain pointer with no holder counted, so it must be set to null before
    // the node is destroyed; Update reads through it.
    parent_node = node;
    Update();
}

void EffectTransform::SetParentHandle(EffectLink* link)
{
    // Setting the same link again leaves its count alone; letting go first could drop the last
    // hold before it was taken back.
    if (link != parent_handle) {
        if (parent_handle) {
            if (parent_handle->count > 0) --parent_handle->count;
            parent_handle->Release();
        }
        parent_handle = link;
        if (link) ++link->count;
    }
    Update();
}

void EffectTransform::SetParentMatrix(const Matrix* matrix)
{
    // The pointer is kept, not a copy: the matrix must outlive its use here, and changes to it
    // show at the next Update.
    parent_matrix = matrix;
    Update();
}

void EffectTransform::Update()
{
    if (parent_node)
        world_matrix = parent_node->last_world_tm;
    else if (parent_handle) {
        // A link with no node still takes this branch, so a matrix parent set as well is not
        // consulted.
        if (parent_handle->node) world_matrix = parent_handle->node->last_world_tm;
    } else if (parent_matrix)
        world_matrix = *parent_matrix;
    else
        world_matrix.SetIdentity();
    // The offset turns and moves with the parent. Without a parent the matrix is the identity, and
    // an offset of (1, 2, 3) is the world position itself.
    world_position = offset.TransformedBy(world_matrix);
}

// ---- Helpers ----

void random_direction(Vector& out, float)
{
    const float theta = random_float(1.0f) * 2.0f * 3.14159265358979f;
    // The cosine of phi is drawn evenly, not phi, because equal steps of height cut equal areas
    // from a sphere; even angles would crowd the poles. A draw of 0.5 gives acos(0), a direction
    // on the equator.
    const float phi = std::acos(random_float(1.0f) * 2.0f - 1.0f);
    out = Vector(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
}

void apply_blend_mode(int blend_mode)
{
    if (!gfx_device) return;
    GfxDevice& g = *gfx_device;
    // Stage 1 is switched off so that state left by an earlier two-texture draw cannot mix into
    // these quads.
    g.SetTextureStageState(1, kTssColorOp, kTopDisable);
    g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    g.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    if (blend_mode == 0) {
        g.SetState(kStateSrcBlend, kBlendSrcAlpha);
        g.SetState(kStateDestBlend, kBlendOne);
        // Additive quads take their alpha from the vertex colour alone; the texture's alpha plays
        // no part.
        g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    } else if (blend_mode == 1) {
        g.SetState(kStateSrcBlend, kBlendSrcAlpha);
        g.SetState(kStateDestBlend, kBlendInvSrcAlpha);
        g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        // Texture alpha and vertex alpha are multiplied: 0.5 and 0.5 give 0.25, so a quarter of
        // the quad's colour is laid over three quarters of the background.
        g.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    }
}

// ---- The base effect ----

ParticleEffect::ParticleEffect(int particles, const Vector& position, int blend, const char* texture, int kind_code,
                               bool keeps_quads)
    : texture_name(texture ? texture : ""), blend_mode(blend), kind(kind_code), stores_quads(keeps_quads)
{
    // Only the offset is set here; world_position stays at the origin until transform.Update runs,
    // through LoadTexture, FollowParent or a parent setter.
    transform.offset = position;
    SetParticleCount(particles > 0 ? unsigned(particles) : 0u);
    ++effect_counts.made[kind_code >= 0 && kind_code < kEffectKindCount ? kind_code : 0];
}

ParticleEffect::~ParticleEffect()
{
    // In a destructor this call reaches the base version, so a kind with its own ClearParticles
    // has to free its extra data in its own destructor.
    ClearParticles();
    // The slot is written through a stored address, so it must live at least as long as the
    // effect.
    if (holder_clear_) holder_clear_(holder_slot_, this);
}

void ParticleEffect::ClearParticles()
{
    particles.clear();
    quads.clear();
}

void ParticleEffect::SetParticleCount(unsigned count)
{
    // Zero is ignored, so emptying an effect takes ClearParticles. Particles added by growing have
    // flag bits of 0 and stay dead until something starts them.
    if (count == 0) return;
    particles.resize(count);
    if (stores_quads) quads.resize(count);
}

bool ParticleEffect::SetTexture(const char* name)
{
    if (!name) return false;
    // The new texture is loaded before the old one is released, so a failed load leaves the effect
    // drawing as before. Without a device this counts as a failure.
    const int id = gfx_device ? gfx_device->LoadTexture(name, 21, 1, 0, 0) : -1;
    if (id < 0) {
        NullMessageSink::LogWithText("Cannot load particle texture", name);
        return false;
    }
    texture_name = name;
    if (texture_id >= 0 && gfx_device) gfx_device->ReleaseTexture(texture_id);
    texture_id = id;
    return true;
}

int ParticleEffect::LoadTexture()
{
    // The placement comes first because InitParticle copies world_position into each particle.
    transform.Update();
    texture_id = -1;
    live_count = 0;
    // live_count is still 0 after this, so AddToBatch queues nothing until Update has counted the
    // particles.
    RespawnAll();
    if (!texture_name.empty()) {
        texture_id = gfx_device ? gfx_device->LoadTexture(texture_name.c_str(), 21, 1, 0, 0) : -1;
        if (texture_id < 0) NullMessageSink::LogWithText("Cannot load particle texture", texture_name.c_str());
    }
    return 0;
}

void ParticleEffect::InitParticle(Particle& p)
{
    p.position = transform.world_position;
    p.set_alive(true);
    // For a draw of 0 or more this gives 55..254, above the 0 at which Update retires a particle.
    // A draw of 45 gives alpha 100 and the colour 0x64FFFFFF.
    p.alpha = float(game_rand() % 200 + 55);
    p.colour = (std::uint32_t(round_to_int(p.alpha)) << 24) | 0x00FFFFFFu;
    p.velocity = Vector(0.0f, 0.0f, 0.0f);
    p.size = random_float(10.0f) + 1.0f;
}

void ParticleEffect::RespawnAll()
{
    live_count = 0;
    for (Particle& p : particles) InitParticle(p);
}

void ParticleEffect::FollowParent()
{
    transform.Update();
}

bool ParticleEffect::Update()
{
    int live = 0;
    for (Particle& p : particles) {
        if (!p.alive()) continue;
        // Nothing here ages a particle; it only retires those whose alpha or size has run out. An
        // effect with no particles reports that it has finished on its first Update.
        if (p.alpha > 0.0f && p.size > 0.0f)
            ++live;
        else
            p.set_alive(false);
    }
    live_count = live;
    return live_count > 0;
}

void ParticleEffect::CameraCorners(const Matrix& to_view, Vector corners[4], Vector* centre)
{
    // Most effects of a frame are built under the same matrix: the last answer is kept with the matrix
    // it came from (compared bit for bit) and given again instead of a new inverse.
    static Matrix last_to_view;
    // These are shared by all effects, so calls must not overlap on different threads.
    static Vector last_corners[4];
    static Vector last_centre;
    static bool held = false;
    if (!held || std::memcmp(last_to_view.m, to_view.m, sizeof to_view.m) != 0) {
        Matrix inverse;
        inverse.Inverse(to_view);
        static const float unit[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        last_centre = Vector(0.0f, 0.0f, 0.0f).TransformedBy(inverse);
        // Subtracting the centre's image removes the translation and leaves offsets usable at any
        // particle. If the matrix only moves by (0, 0, 5), the first corner maps to (-0.5, -0.5,
        // -5) and the centre to (0, 0, -5), giving (-0.5, -0.5, 0).
        for (int k = 0; k < 4; ++k)
            last_corners[k] = Vector(unit[k][0], unit[k][1], 0.0f).TransformedBy(inverse).Minus(last_centre);
        last_to_view = to_view;
        held = true;
    }
    for (int k = 0; k < 4; ++k) corners[k] = last_corners[k];
    if (centre) *centre = last_centre;
}

void ParticleEffect::BuildVertices()
{
    Matrix view;
    if (gfx_device) gfx_device->GetWVM(view);
    Vector offsets[4];
    CameraCorners(view, offsets, nullptr);
    // The length comes from the quad array, so an effect that keeps no quads builds none.
    place_particle_quads(quads.data(), particles.data(), quads.size(), offsets);
}

void ParticleEffect::AddToBatch()
{
    if (!current_effect_list || live_count <= 0) return;
    RenderBatch& batch = current_effect_list->Batch(blend_mode, texture_id);
    batch.quads.reserve(batch.quads.size() + std::size_t(live_count));
    const std::size_t n = particles.size();
    // The batch borrows pointers into the quad array: resizing or clearing it before the batch is
    // drawn would leave them dangling. A kind without quads must override this method.
    for (std::size_t i = 0; i < n; ++i)
        if (particles[i].alive()) batch.quads.push_back(&quads[i]);
}

int ParticleEffect::ReadDefinition(const char* owner, const char* instance)
{
    EffectSection* section = EffectDefinitionStore::FindSection(owner, kind_name(kind), instance);
    if (!section) return -1;
    ++effect_counts.sections_read[std::string(owner ? owner : "") + "." + kind_name(kind) + "." + (instance ? instance : "")];
    // Needed because SetParticleCount ignores 0; without it a section asking for no particles
    // would keep the old ones.
    ClearParticles();
    const char* texture = EffectDefinitionStore::GetString(section, "Texture");
    texture_name = texture ? texture : "";
    // A missing key keeps the current blend mode, while any word other than AlphaBlend selects
    // additive.
    if (const char* blend = EffectDefinitionStore::GetString(section, "BlendMode"))
        blend_mode = NamedEntry{blend}.Matches("AlphaBlend") ? 1 : 0;
    int n = 0;
    EffectDefinitionStore::GetInt(section, "NumParticles", n);
    // A negative count means none; a count beyond the limit is cut to it.
    if (n < 0) n = 0;
    if (n > kMaxDefinitionParticles) {
        debug_printf("effect [%s.%s.%s]: NumParticles %d cut to %d\n", owner, kind_name(kind), instance, n,
                  kMaxDefinitionParticles);
        n = kMaxDefinitionParticles;
    }
    SetParticleCount(unsigned(n));
    // A virtual call, so the kind's own restart runs, after the name and the count it depends on
    // are set.
    LoadTexture();
    return 0;
}

int ParticleEffect::WriteDefinition(const char* owner, const char* instance)
{
    EffectSection* section = EffectDefinitionStore::AddSection(owner, kind_name(kind), instance);
    EffectDefinitionStore::SetString(section, "Texture", texture_name.c_str());
    EffectDefinitionStore::SetString(section, "BlendMode", blend_mode == 1 ? "AlphaBlend" : "AddAlpha");
    // The current array length is written, so an earlier scaling of the count is saved with it.
    EffectDefinitionStore::SetInt(section, "NumParticles", int(particles.size()));
    return 0;
}

ParticleEffect* create_plain_effect(const Vector& position, const char* name, int value)
{
    return ORVAX_CHECK_ALLOC(new (std::nothrow) ParticleEffect(0, position, 0, name, value));
}

// ---- The helpers of the game's creators; each does nothing on a null effect ----

ParticleEffect* sparks_effect_create(const Vector& position, const char* texture)
{
    // Starts with one spark, default settings and additive blending. Scaling multiplies the
    // current count, so read the definition before scaling; reading it afterwards replaces the
    // scaled count.
    return ORVAX_CHECK_ALLOC(new (std::nothrow) SparksEffect(1, position, nullptr, 0, texture, 1));
}

void particle_effect_read_definition(ParticleEffect* effect, const char* owner, const char* instance)
{
    if (effect) effect->ReadDefinition(owner, instance);
}

bool particle_effect_set_texture(ParticleEffect* effect, const char* name)
{
    return effect && effect->SetTexture(name);
}

void particle_effect_scale_count(ParticleEffect* effect, float factor)
{
    if (!effect) return;
    const float n = float(effect->particles.size()) * factor;
    // Truncated; a product outside the count's range makes no change.
    if (n >= 0.0f && n <= float(kMaxDefinitionParticles)) effect->SetParticleCount(unsigned(n));
}

void particle_effect_scale_setting(ParticleEffect* effect, const char* key, float factor)
{
    if (!effect || !key) return;
    const NamedEntry name{key};
    if (auto* sparks = dynamic_cast<SparksEffect*>(effect)) {
        SparksSettings& s = sparks->settings;
        // Fields and names are paired by index, so a new setting goes at the same place in both
        // arrays. "Speed" matches index 1 and scales s.speed.
        float* fields[] = {&s.size, &s.speed, &s.variation, &s.gravity, &s.birth_rate, &s.decay_speed, &s.flare_size};
        const char* names[] = {"Size", "Speed", "Variation", "Gravity", "BirthRate", "DecaySpeed", "FlareSize"};
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (name.Matches(names[i])) *fields[i] *= factor;
    } else if (auto* smoke = dynamic_cast<SmokeEffect*>(effect)) {
        SmokeSettings& s = smoke->settings;
        float* fields[] = {&s.energy_speed,  &s.scale_speed,   &s.wind_distortion, &s.init_size_min,
                           &s.init_size_max, &s.init_energy_min, &s.init_energy_max, &s.birth_rate};
        const char* names[] = {"EnergySpeed",   "ScaleSpeed",    "WindDistortion", "InitSizeMin",
                               "InitSizeMax",   "InitEnergyMin", "InitEnergyMax",  "BirthRate"};
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (name.Matches(names[i])) *fields[i] *= factor;
        // A vector does not fit the table of float pointers, so it is matched on its own.
        if (name.Matches("WindDirection")) s.wind_direction = s.wind_direction.Times(factor);
    }
}

void sparks_effect_set_direction(ParticleEffect* effect, const Vector& direction)
{
    // The cast gives null for a null effect and for other kinds, which are left unchanged.
    if (auto* sparks = dynamic_cast<SparksEffect*>(effect)) sparks->settings.direction = direction;
}

void sparks_effect_set_extras(ParticleEffect* effect, float turbulence, float alpha_flicker)
{
    if (auto* sparks = dynamic_cast<SparksEffect*>(effect)) {
        sparks->settings.turbulence = turbulence;
        sparks->settings.alpha_flicker = alpha_flicker;
    }
}

void effect_set_parent_handle(ParticleEffect* effect, EffectLink* handle)
{
    // A null handle lets the current link go and places the effect again at once by whatever
    // parent remains.
    if (effect) effect->transform.SetParentHandle(handle);
}

void effect_set_parent_node(ParticleEffect* effect, ModelNode* node)
{
    if (effect) effect->transform.SetParentNode(node);
}
