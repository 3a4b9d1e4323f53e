// The kinds of explosion emitter: fireballs, bursts, node fire, wreck fire, impact sparks and tag sparks.
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "gfx/shader_manager.h"
#include "models/model_node.h"

#include <new>
#include <numbers>

namespace {

// Sets up six kinds of emitter, each with its own starting motion, colours and settings. A
// constructor sizes the particle pool through the base, then sets the node, texture and extent,
// and only then starts the particles, because the respawn methods read those fields. The starts
// happen in the derived constructors since a virtual call from the base constructor would reach
// the base's empty RespawnParticle. Afterwards the same RespawnParticle serves restarts, while
// ColourParticle turns remaining life into brightness or alpha. Fireballs and wreck fires also own
// a burst child, made from the same node.
float rnd(float n)
{
    return random_float(n);
}

// A null node counts as not large, so emitters without a node get the smaller particle pool.
bool large_explosion(const ModelNode* node)
{
    return node && node->large_explosion;
}

// Does nothing while there is no manager. Constructors may pass KindName() here because a virtual
// call during construction resolves to the class being constructed.
void note_made(const char* kind)
{
    if (SpecialFxManager* manager = SpecialFxManager::Instance()) manager->CountMade(kind);
}

} // namespace

// ---- Fireball ----

const char* FireballEmitter::TagTexture(int r)
{
    // The tests run from the top down: 6 gives explosion2, 4 and 5 give explosion3, and 3 or less
    // gives explosion.
    return r > 5 ? "explosion2.dds" : r > 3 ? "explosion3.dds" : "explosion.dds";
}

const char* FireballEmitter::BreakupTexture(int r)
{
    // Same thresholds as TagTexture with the names moved round: 6 gives explosion3, 4 and 5 give
    // explosion, 3 or less gives explosion2.
    return r > 5 ? "explosion3.dds" : r > 3 ? "explosion.dds" : "explosion2.dds";
}

FireballEmitter::FireballEmitter(ModelNode* node, ModelNodeTag* tag, int)
    : ExplosionEmitter(large_explosion(node) ? 1250 : 100)
{
    alpha_blend = false;
    use_captured_matrix = true;
    particle_lifetime = 1.0f;
    owner_tag = tag;
    source_node = node;
    LoadTexture(TagTexture(int(rnd(7.0f))), true);
    // Small objects are enlarged here, unlike in the break-up constructor. The extent has to be
    // known before Start, whose respawns multiply by it.
    extent = NodeExtent(node, true);
    Start();
}

FireballEmitter::FireballEmitter(ModelNode* node) : ExplosionEmitter(100)
{
    alpha_blend = false;
    use_captured_matrix = true;
    particle_lifetime = 1.0f;
    source_node = node;
    LoadTexture(BreakupTexture(int(rnd(7.0f))), true);
    extent = NodeExtent(node, false);
    Start();
}

void FireballEmitter::Start()
{
    // Both constructors end here, so source_node and extent must already be set: the respawns use
    // the extent and the burst child takes the node.
    for (int i = 0; i < capacity; ++i) RespawnParticle(i);
    const ShaderManager* shaders = ShaderManager::Instance();
    if (!shaders || !shaders->HasEnvironmentMap()) AddChild(ORVAX_CHECK_ALLOC(new (std::nothrow) ParticleBurstEmitter(source_node, 0)));
    note_made(KindName());
}

void FireballEmitter::RespawnParticle(int index)
{
    EmitterParticle& p = particles[std::size_t(index)];
    p.position = Vector(0.0f, 0.0f, 0.0f);
    // C++ leaves the evaluation order of function arguments open, so drawing into locals first
    // fixes which random draw goes to which axis. A draw of 80 gives (80 - 50) / 7.5 = 4 units per
    // second before scaling by the extent.
    const float x = (rnd(100.0f) - 50.0f) / 7.5f;
    const float y = (rnd(100.0f) - 50.0f) / 7.5f;
    const float z = (rnd(100.0f) - 50.0f) / 7.5f;
    p.velocity = Vector(x, y, z);
    // Equal to particle_lifetime, so a new particle starts with an age ratio of 0.
    p.life = 1.0f;
    p.size = (rnd(100.0f) / 50.0f + 0.5f) * extent.z;
    p.position.MultiplyComponents(extent);
    p.velocity.MultiplyComponents(extent);
}

void FireballEmitter::Update(float seconds)
{
    // Replaces the base step without calling it: dead particles are not restarted, and live_count
    // and fade_timer stay untouched. Life is held at 0, the value that marks a particle dead.
    for (EmitterParticle& p : particles) {
        p.position.Add(p.velocity.Times(seconds));
        p.life -= seconds;
        if (p.life < 0.0f) p.life = 0.0f;
    }
    // The base update does not run for this kind, so the children have to be stepped here.
    for (ExplosionEmitter* child : children) child->Update(seconds);
    spin_angle += seconds * std::numbers::pi_v<float>;
}

// ---- Burst ----

ParticleBurstEmitter::ParticleBurstEmitter(ModelNode* node, int kind)
    : ExplosionEmitter(large_explosion(node) ? 500 : 100), burst_kind(kind)
{
    alpha_blend = true;
    retire_when_unseen = true;
    // Kind 1 gets the same 7.5 seconds as the destruction emitter that creates it, so parent and
    // child run out together.
    fade_timer = kind == 1 ? 7.5f : -1.0f;
    particle_lifetime = 2.0f;
    source_node = node;
    LoadTexture("particle_1.png", false);
    extent = NodeExtent(node, true);
    for (int i = 0; i < capacity; ++i) RespawnParticle(i);
    note_made(KindName());
}

void ParticleBurstEmitter::RespawnParticle(int index)
{
    EmitterParticle& p = particles[std::size_t(index)];
    p.position = Vector(0.0f, 0.0f, 0.0f);
    // Kind 0 starts each particle with the full 2 seconds. Kind 1 draws a life between 0 and 2, so
    // its particles start at different points of the fade and do not die in step.
    if (burst_kind == 0) {
        const float x = (rnd(100.0f) - 50.0f) / 10.0f;
        const float y = (rnd(100.0f) - 50.0f) / 10.0f;
        const float z = (rnd(100.0f) - 50.0f) / 10.0f;
        p.velocity = Vector(x, y, z);
        p.life = 2.0f;
    } else {
        // Upward speed runs from 15 to 35 while the sideways speeds stay within about 2, which
        // makes a narrow column.
        const float y = rnd(1000.0f) / 50.0f + 15.0f;
        const float x = (rnd(100.0f) - 50.0f) / 25.5f;
        const float z = (rnd(100.0f) - 50.0f) / 25.5f;
        p.velocity = Vector(x, y, z);
        p.life = rnd(200.0f) / 100.0f;
    }
    p.size = (rnd(100.0f) / 25.0f + 1.0f) * extent.z;
    p.position.MultiplyComponents(extent);
    p.velocity.MultiplyComponents(extent);
}

std::uint32_t ParticleBurstEmitter::ColourParticle(int index)
{
    // A particle at full life would reach 256, which wraps to an invisible 0: it is held at 255.
    const float v = LifeRatio(index) * 256.0f;
    // Zero or negative values take the last branch, since converting a negative float to unsigned
    // is undefined. With 0.5 of 2 seconds left, v is 64 and the colour is 0x40404040, so alpha and
    // brightness fade together.
    const std::uint32_t grey = v >= 255.0f ? 255u : v > 0.0f ? std::uint32_t(v) : 0u;
    const std::uint32_t colour = grey << 24 | grey << 16 | grey << 8 | grey;
    particles[std::size_t(index)].colour = colour;
    return colour;
}

// ---- Node fire ----

NodeEmitter::NodeEmitter(ModelNode* node, int count, int timed) : ExplosionEmitter(count)
{
    alpha_blend = false;
    use_captured_matrix = true;
    particle_lifetime = 0.5f;
    source_node = node;
    // -1 means no time limit; Update compares against exactly this value.
    emit_timer = timed ? 2.0f : -1.0f;
    LoadTexture("explosion.dds", true);
    extent = NodeExtent(node, false);
    // The first start is on the node's centre line, without the random spread.
    first_start = true;
    for (int i = 0; i < capacity; ++i) RespawnParticle(i);
    first_start = false;
    note_made(KindName());
}

void NodeEmitter::RespawnParticle(int index)
{
    EmitterParticle& p = particles[std::size_t(index)];
    // Only the constructor's loop sees first_start set; later restarts spread up to 1 unit
    // sideways in x and y, before scaling.
    if (first_start) {
        p.position = Vector(0.0f, 0.0f, 0.25f);
    } else {
        const float px = (rnd(100.0f) - 50.0f) / 50.0f;
        const float py = (rnd(100.0f) - 50.0f) / 50.0f;
        p.position = Vector(px, py, 0.25f);
    }
    const float vx = (rnd(100.0f) - 50.0f) / 3.5f;
    const float vy = (rnd(100.0f) - 50.0f) / 3.5f;
    p.velocity = Vector(vx, vy, -10.0f);
    // Lives lie between 0 and 0.5 seconds, within particle_lifetime, which staggers the restarts.
    p.life = rnd(100.0f) / 200.0f;
    p.size = extent.z;
    p.position.MultiplyComponents(extent);
    p.velocity.MultiplyComponents(extent);
}

void NodeEmitter::Update(float seconds)
{
    if (emit_timer != -1.0f) {
        emit_timer -= seconds;
        // The timer is handled before the base step, so the step that takes it below 0 already
        // restarts nothing. Exactly 0 still emits: with steps of 0.5, the fifth one ends emission.
        if (emit_timer < 0.0f) respawn = false;
    }
    ExplosionEmitter::Update(seconds);
}

// ---- Wreck fire ----

DestructionEmitter::DestructionEmitter(ModelNode* node) : ExplosionEmitter(100)
{
    alpha_blend = false;
    use_captured_matrix = true;
    fade_timer = 7.5f;
    particle_lifetime = 2.0f;
    source_node = node;
    LoadTexture("explosion.dds", true);
    extent = NodeExtent(node, false);
    for (int i = 0; i < capacity; ++i) RespawnParticle(i);
    AddChild(ORVAX_CHECK_ALLOC(new (std::nothrow) ParticleBurstEmitter(node, 1)));
    note_made(KindName());
}

void DestructionEmitter::RespawnParticle(int index)
{
    EmitterParticle& p = particles[std::size_t(index)];
    // Starts lie on a flat square from -1 to 1 in x and z, scaled by the extent, and rise with the
    // same speed ranges as a kind 1 burst.
    const float px = rnd(10.0f) / 5.0f - 1.0f;
    const float pz = rnd(10.0f) / 5.0f - 1.0f;
    p.position = Vector(px, 0.0f, pz);
    const float y = rnd(1000.0f) / 50.0f + 15.0f;
    const float x = (rnd(100.0f) - 50.0f) / 25.5f;
    const float z = (rnd(100.0f) - 50.0f) / 25.5f;
    p.velocity = Vector(x, y, z);
    p.life = rnd(200.0f) / 100.0f;
    p.size = (rnd(100.0f) / 25.0f + 0.5f) * extent.z;
    p.position.MultiplyComponents(extent);
    p.velocity.MultiplyComponents(extent);
}

// ---- Impact sparks ----

ShockwaveEmitter::ShockwaveEmitter(ModelNode* node, const Vector& point, const Vector& direction)
    : ExplosionEmitter(50), impact_point(point), impact_direction(direction)
{
    alpha_blend = false;
    use_captured_matrix = true;
    white_alpha = true;
    respawn = false;
    particle_lifetime = 1.0f;
    source_node = node;
    LoadTexture("explosion.dds", true);
    extent = NodeExtent(node, false);
    for (int i = 0; i < capacity; ++i) RespawnParticle(i);
    // Nothing restarts here, so the count begins at the full pool and IsAlive() holds from
    // construction.
    live_count = capacity;
    if (node) node->AttachEffect(this);
    note_made(KindName());
}

void ShockwaveEmitter::RespawnParticle(int index)
{
    EmitterParticle& p = particles[std::size_t(index)];
    p.position = impact_point;
    // Doubling the direction before adding up to 0.5 per axis keeps the spread narrow: for a unit
    // direction, sparks stay within about 26 degrees of it. Normalizing then gives them all the
    // speed 56.5, and neither position nor velocity is scaled by the extent.
    Vector v = impact_direction.Times(2.0f);
    const float x = rnd(100.0f) / 100.0f - 0.5f;
    const float y = rnd(100.0f) / 100.0f - 0.5f;
    const float z = rnd(100.0f) / 100.0f - 0.5f;
    v.Add(Vector(x, y, z));
    v.Normalize();
    p.velocity = v.Times(56.5f);
    p.life = 1.0f;
    p.size = source_node && source_node->large_sparks ? 1.0f : 0.25f;
}

std::uint32_t ShockwaveEmitter::ColourParticle(int index)
{
    const float a = LifeRatio(index) * 255.0f;
    // Only alpha fades and the colour stays white: half the life left gives 127, so 0x7fffffff.
    // Scaling by 255 lets full life fit the byte without a clamp.
    const std::uint32_t alpha = a > 0.0f ? std::uint32_t(std::int64_t(a)) & 0xffu : 0u;
    const std::uint32_t colour = alpha << 24 | 0xffffffu;
    particles[std::size_t(index)].colour = colour;
    return colour;
}

// ---- Tag sparks ----

TagEmitter::TagEmitter(ModelNode* node, const char* texture_name, const Vector& offset, float size)
    : ExplosionEmitter(50), tag_offset(offset), spark_size(size)
{
    alpha_blend = false;
    use_captured_matrix = true;
    particle_lifetime = 2.0f;
    source_node = node;
    LoadTexture(texture_name, false);
    extent = NodeExtent(node, false);
    for (int i = 0; i < capacity; ++i) RespawnParticle(i);
    note_made(KindName());
}

void TagEmitter::RespawnParticle(int index)
{
    EmitterParticle& p = particles[std::size_t(index)];
    // The offset and the size are used as given; only the velocity is scaled by the extent.
    p.position = tag_offset;
    const float z = -2.0f - rnd(500.0f) / 250.0f;
    const float x = (rnd(100.0f) - 50.0f) / 500.0f;
    const float y = (rnd(100.0f) - 50.0f) / 500.0f;
    p.velocity = Vector(x, y, z);
    // Lives of 1 to 2 seconds against a lifetime of 2 mean that a spark starts between half and
    // full brightness.
    p.life = rnd(100.0f) / 100.0f + 1.0f;
    p.size = spark_size;
    p.velocity.MultiplyComponents(extent);
}

std::uint32_t TagEmitter::ColourParticle(int index)
{
    const float a = LifeRatio(index) * 255.0f;
    // Unlike the impact sparks, all four bytes fade: 1 of 2 seconds left gives 127, so 0x7f7f7f7f.
    const std::uint32_t grey = a > 0.0f ? std::uint32_t(std::int64_t(a)) & 0xffu : 0u;
    const std::uint32_t colour = grey << 24 | grey << 16 | grey << 8 | grey;
    particles[std::size_t(index)].colour = colour;
    return colour;
}
