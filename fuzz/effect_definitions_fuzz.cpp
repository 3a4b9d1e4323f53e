// The effect definitions reader on arbitrary text, then every section of a kind that runs: the effect
// made, shaped from the section, run for three frames on the recording device and written back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/extra_particle_kinds.h"
#include "effects/particle_effects.h"
#include "effects/shield_effect.h"
#include "effects/weather_effects.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/recording_device.h"

namespace {

// Turns arbitrary text into effect definitions and drives an effect through each section whose
// kind it can build. The sections are first copied into a flat list of names; then, one name at a
// time, an effect is made, put on the global effect list, shaped from its section, stepped through
// three frames, written back and removed. The device is made once and serves every input, while
// the effect list and the definition store are emptied at the end of each input.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    auto device = std::make_unique<RecordingDevice>(params);
    // The device outlives every input, so the calls drawn for them are not to be logged.
    device->SetLogging(false);
    return device;
}

GfxDevice* fuzz_device()
{
    // Made on the first call only and kept for the life of the process. The factory is set before
    // Create, so that the device is built on the recording one and needs no window.
    static GfxDevice* device = [] {
        render_device_factory = make_recording;
        auto* d = new GfxDevice(0);
        d->SetDisplaySettings(1, 64, 64, 32, 2, 0);
        d->Create(nullptr);
        return d;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gfx_device = fuzz_device();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    EffectDefinitionStore::Load(in);
    // The names first: making an effect writes no section, but reading the tree while it changes would not do.
    struct Name {
        // Copies of the strings, not references into the tree, so they stay valid when
        // WriteDefinition changes the store.
        std::string owner, kind, instance;
        bool rising = false; // rising particles take the kind their creator gives: here Manual's
    };
    std::vector<Name> names;
    for (const EffectOwnerEntry& o : effect_definitions)
        for (const EffectKindEntry& k : o.kinds)
            for (const EffectSection& s : k.sections) {
                names.push_back({o.name, k.name, s.name});
                // A Manual section is queued twice, first for a plain effect and then for rising
                // particles: one Manual and one Sparks section give three entries.
                if (NamedEntry{"Manual"}.Matches(k.name.c_str())) names.push_back({o.name, k.name, s.name, true});
            }
    std::uint32_t clock = 1000;
    for (const Name& n : names) {
        ParticleEffect* effect = nullptr;
        // Tested before the kinds, because a rising entry also carries the kind Manual and would
        // otherwise end up in the plain branch below.
        if (n.rising)
            effect = new (std::nothrow) RisingParticleEffect(4, Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "particle_smoke1.tga", 0);
        else if (NamedEntry{"Sparks"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) SparksEffect(1, Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "particle_fire1.tga", 1);
        else if (NamedEntry{"Smoke"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) SmokeEffect(1, Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "particle_smoke1.tga", 2);
        else if (NamedEntry{"Laser"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) LaserEffect(Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "beam7.tga", 8);
        else if (NamedEntry{"Spiral"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) SpiralEffect(8, Vector(0.0f, 0.7f, 0.0f), nullptr, 0, "particle_fire1.tga", 20);
        else if (NamedEntry{"Manual"}.Matches(n.kind.c_str()))
            effect = create_plain_effect(Vector(0.0f, 0.0f, 0.0f), "", 0);
        else if (NamedEntry{"ShockWave"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) ShockWaveEffect(Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "shock7.tga", 7);
        else if (NamedEntry{"ShockWave3D"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) ShockWave3DEffect(Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "shock7.tga", 11);
        else if (NamedEntry{"Electricity"}.Matches(n.kind.c_str())) {
            ElectricitySettings s;
            // An end away from the origin gives the bolt a length, here about 11.2 units.
            s.end_point = Vector(10.0f, 5.0f, 0.0f);
            effect = new (std::nothrow) ElectricityEffect(Vector(0.0f, 0.0f, 0.0f), &s, 0, "bolt.png", 10);
        } else if (NamedEntry{"Light"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) LightEffect(Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "flare3.bmp", 9);
        else if (NamedEntry{"Shield"}.Matches(n.kind.c_str())) {
            effect = shield_effect_create(nullptr, 10.0f, Vector(1.0f, 0.5f, 1.0f), ShieldSettings{}, "shock8.tga");
            shield_effect_add_hit(effect, Vector(0.0f, 0.0f, 0.0f), 0.5f, 0);
            shield_effect_add_hit(effect, Vector(1.0f, 2.0f, 3.0f), 0.5f, 1);
        } else if (NamedEntry{"Weather"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) WeatherEffect(16, Vector(0.0f, 0.0f, 0.0f), nullptr, 1, "particle_rain.tga", 18);
        else if (NamedEntry{"Lightning"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) LightningEffect(Vector(0.0f, 200.0f, 0.0f), nullptr, 0, "lightning.tga", 19);
        else if (NamedEntry{"SparkRing"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) SparkRingEffect(20, Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "particle_fire1.tga", 13);
        else if (NamedEntry{"Blood"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) BloodEffect(8, Vector(0.0f, 0.2f, 0.0f), nullptr, 1, "particle_blood1.bmp", 14);
        else if (NamedEntry{"Decal"}.Matches(n.kind.c_str()))
            effect = new (std::nothrow) DecalEffect(nullptr, 1, "blink");
        // Null when no branch above matches the kind, or when the allocation failed.
        if (!effect) continue;
        effect_list.Add(effect);
        effect->SetHolder(effect);
        effect->ReadDefinition(n.owner.c_str(), n.instance.c_str());
        for (int frame = 0; frame < 3; ++frame) {
            // The clock moves 50 a frame and runs on from one effect to the next: the first effect
            // sees 1050, 1100 and 1150, the second starts at 1200.
            platform_clock_set_manual(clock += 50);
            // The passes run over the whole list, so they also take in whatever earlier effects of
            // this input left there.
            effect_list.AnimateAll();
            effect_list.FollowParents();
            effect_list.UpdateAll();
            effect_list.BuildAll();
            effect_list.DrawAll();
        }
        // Tested again because the pointer was handed to SetHolder before the frames ran, and
        // writing back and removing need an effect that is still there.
        if (effect) {
            effect->WriteDefinition(n.owner.c_str(), n.instance.c_str());
            effect_list.Remove(effect);
        }
    }
    // What the effects made for themselves (splats, ring emitters) goes with the input.
    effect_list.Clear();
    // Drops the sections written back as well as those loaded, so that the next input starts
    // without them.
    EffectDefinitionStore::Reset();
    return 0;
}
