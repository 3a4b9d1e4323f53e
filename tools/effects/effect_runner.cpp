/*
 * Makes particle effects from named options and steps them through a fixed number of frames on a
 * clock set by hand, recording the state as text. effect_run sets up the global clock, device and
 * effect list, calls effect_run_make for each copy, runs the passes and gathers lines from the
 * first copy. Settings come from field names matched to struct members, or from keys that go
 * through the definition store. Effects have to be made after the device exists and removed before
 * it is shut down, and the globals are put back at the end even when the run fails.
 */
#include "tools/effects/effect_runner.h"

#include "core/fatal_error.h"
#include "core/resource_set.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "effects/shield_effect.h"
#include "gfx/gfx_device.h"
#include "gfx/viewport.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device_factory.h"
#include "platform/render/render_pixels.h"
#include "tools/effects/effect_fields.h"
#include "tools/effects/effect_runner_extra_kinds.h"
#include "tools/models/render_model.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Has the shape that render_device_factory expects, so it can take the place of the platform's
// factory. It uses neither the window nor the error text.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// One field of the sparks settings by its name.
bool set_sparks_field(SparksSettings& s, const std::string& name, const std::string& value)
{
    struct FloatField {
        const char* name;
        float SparksSettings::*field;
    };
    // Pairs a name with a pointer to a member, so one loop can set any float of the struct. A new
    // float setting needs just a row here.
    static const FloatField floats[] = {
        {"size", &SparksSettings::size},           {"speed", &SparksSettings::speed},
        {"variation", &SparksSettings::variation}, {"gravity", &SparksSettings::gravity},
        {"birth_rate", &SparksSettings::birth_rate}, {"decay_speed", &SparksSettings::decay_speed},
        {"turbulence", &SparksSettings::turbulence}, {"alpha_flicker", &SparksSettings::alpha_flicker},
        {"flare_size", &SparksSettings::flare_size},
    };
    struct BoolField {
        const char* name;
        bool SparksSettings::*field;
    };
    static const BoolField bools[] = {
        {"stretch", &SparksSettings::stretch},     {"use_direction", &SparksSettings::use_direction},
        {"always_alive", &SparksSettings::always_alive}, {"colorify", &SparksSettings::colorify},
        {"fade_flare", &SparksSettings::fade_flare},
    };
    // A matching name settles the result: a known field with a bad value returns false at once and
    // is not tried against the later tables.
    for (const FloatField& f : floats)
        if (name == f.name) return parse_effect_float(value, s.*f.field);
    for (const BoolField& f : bools)
        if (name == f.name) return parse_effect_bool(value, s.*f.field);
    if (name == "direction") return parse_effect_vector(value, s.direction);
    if (name == "flare_texture") {
        s.flare_texture = value;
        return true;
    }
    return false;
}

// One field of the light settings by its name.
bool set_light_field(LightSettings& s, const std::string& name, const std::string& value)
{
    if (name == "direction") return parse_effect_vector(value, s.light_direction);
    if (name == "range") return parse_effect_float(value, s.light_range);
    if (name == "cone") return parse_effect_float(value, s.cone_angle);
    if (name == "make_light") return parse_effect_bool(value, s.make_light);
    if (name == "colour") {
        char* end = nullptr;
        // Read as hexadecimal with or without a 0x prefix, so "FF8000" and "0xFF8000" give the
        // same colour. Where unsigned long has 64 bits, the range test refuses "1FFFFFFFF", which
        // the cast to 32 bits would otherwise cut to FFFFFFFF.
        const unsigned long v = std::strtoul(value.c_str(), &end, 16);
        if (value.empty() || *end != '\0' || v > 0xFFFFFFFFul) return false;
        s.light_colour = std::uint32_t(v);
        return true;
    }
    return false;
}

// The kinds that draw their own geometry, made as their creators make them (settings then come from
// --set keys).
ParticleEffect* make_geometry_effect(const EffectRunOptions& o, std::string& error)
{
    // Null stands for no texture given, and each kind below then picks its own default name.
    const char* texture = o.texture_given ? o.texture.c_str() : nullptr;
    if (o.kind == "light") {
        LightSettings s;
        for (const auto& [name, value] : o.fields)
            if (!set_light_field(s, name, value)) {
                error = "bad light field " + name + "=" + value;
                return nullptr;
            }
        return ORVAX_CHECK_ALLOC(new (std::nothrow) LightEffect(o.at, &s, o.blend, texture ? texture : "flare3.bmp", 9));
    }
    if (o.kind == "shield") {
        // The hit code's settings around a model of the given radius.
        ShieldSettings s;
        // Set before the fields are read, so a pulse field replaces the value given here. The
        // radius and the scale below follow the same rule.
        s.alpha_range = 10.0f;
        s.alpha_speed = 50.0f;
        s.alpha_start = 30.0f;
        s.pulse = 0;
        s.tex_move_speed = 0.2f;
        s.tex_rot_speed = 0.3f;
        float radius = 20.0f;
        Vector scale(1.0f, 1.0f, 1.0f);
        for (const auto& [name, value] : o.fields) {
            // The pulse branch uses the comma operator: it stores whether the text is "1", then
            // yields whether the text was "0" or "1" at all. "yes" is therefore refused even
            // though the assignment has already run.
            const bool ok = name == "radius"  ? parse_effect_float(value, radius)
                            : name == "scale" ? parse_effect_vector(value, scale)
                            : name == "pulse" ? (s.pulse = value == "1", value == "0" || value == "1")
                                              : false;
            if (!ok) {
                error = "bad shield field " + name + "=" + value;
                return nullptr;
            }
        }
        ParticleEffect* e = shield_effect_create(nullptr, radius, scale, s, texture ? texture : "shock8.tga");
        // The create call above is not given the position, so it is put in place here.
        e->transform.offset = o.at;
        e->LoadTexture();
        return e;
    }
    // The kinds below have no table of field names. Refusing fields here keeps a setting from
    // being dropped without notice.
    if (!o.fields.empty()) {
        error = "the " + o.kind + " effect takes its settings from --set keys";
        return nullptr;
    }
    if (o.kind == "shockwave")
        return ORVAX_CHECK_ALLOC(new (std::nothrow) ShockWaveEffect(o.at, nullptr, o.blend, texture ? texture : "shock7.tga", 7));
    if (o.kind == "shockwave3d")
        return ORVAX_CHECK_ALLOC(
            new (std::nothrow) ShockWave3DEffect(o.at, nullptr, o.blend, texture ? texture : "shock7.tga", 11));
    if (o.kind == "electricity") {
        ElectricitySettings s;
        // Taken whether or not an end was given; without one it is the option record's starting
        // value.
        s.end_point = o.end;
        return ORVAX_CHECK_ALLOC(new (std::nothrow) ElectricityEffect(o.at, &s, o.blend, texture ? texture : "bolt.png", 10));
    }
    error = "unknown effect kind " + o.kind;
    return nullptr;
}

// What a frame left of the kinds that draw their own geometry.
void describe_geometry(const ParticleEffect* e, std::vector<std::string>& lines)
{
    // The extra kinds are asked first. A true result means they have dealt with the effect, and
    // nothing more is added here.
    if (describe_extra_effect(e, lines)) return;
    char line[256];
    // The casts are tried in turn and the first that fits wins, so a class derived from one of
    // these would have to be tested before its base.
    if (const auto* w = dynamic_cast<const ShockWaveEffect*>(e)) {
        const ShockWaveSettings& s = w->settings;
        std::snprintf(line, sizeof line, "  ring inner %.3f %.2f outer %.3f %.2f vertices %zu indices %zu",
                      double(s.inner_radius), double(s.inner_alpha), double(s.outer_radius), double(s.outer_alpha),
                      w->wave_vertices.size(), w->wave_indices.size());
    } else if (const auto* w3 = dynamic_cast<const ShockWave3DEffect*>(e)) {
        std::snprintf(line, sizeof line, "  sphere radius %.3f alpha %.2f vertices %zu indices %zu",
                      double(w3->settings.radius), double(w3->settings.start_alpha), w3->wave_vertices.size(),
                      w3->wave_indices.size());
    } else if (const auto* b = dynamic_cast<const ElectricityEffect*>(e)) {
        std::snprintf(line, sizeof line, "  bolt nodes %d vertices %d indices %d alpha %.2f", b->node_count,
                      b->vertex_counter, b->index_counter, double(b->settings.start_alpha));
    } else if (const auto* l = dynamic_cast<const LightEffect*>(e)) {
        // These zeros are printed when the effect holds no device light, which a negative id
        // marks, or when there is no device to ask.
        int type = 0;
        float range = 0.0f, inner = 0.0f, outer = 0.0f;
        if (l->light_id >= 0 && gfx_device) {
            gfx_device->GetLightType(l->light_id, type);
            gfx_device->GetLightRange(l->light_id, range);
            gfx_device->GetLightSpotCone(l->light_id, inner, outer);
        }
        std::snprintf(line, sizeof line, "  light id %d type %d range %.3f cone %.4f %.4f", l->light_id, type,
                      double(range), double(inner), double(outer));
    } else if (const auto* sh = dynamic_cast<const ShieldEffect*>(e)) {
        // Worked out from the device and the two alphas, not from draws that were seen, so it has
        // to be kept in step with the shield's own drawing test.
        const bool drawn = gfx_device && gfx_device->IsDirect3D() && (sh->shield_alpha > 0.0f || sh->hit_alpha > 0.0f);
        std::snprintf(line, sizeof line, "  shield alpha %.2f hit %.2f vertices %zu indices %zu drawn %s",
                      double(sh->shield_alpha), double(sh->hit_alpha), sh->vertices.size(), sh->indices.size(),
                      drawn ? "yes" : "no");
    } else {
        // The remaining kinds, such as sparks, have nothing to add beyond the frame line.
        return;
    }
    lines.emplace_back(line);
}

bool set_smoke_field(SmokeSettings& s, const std::string& name, const std::string& value)
{
    using S = SmokeSettings;
    // The three lists are in the order FieldTables declares them: floats, flags, vectors. The
    // table is static, so it is built on the first call and shared by later ones.
    static const FieldTables<S> t{{{"scale_speed", &S::scale_speed},
                                   {"energy_speed", &S::energy_speed},
                                   {"wind_distortion", &S::wind_distortion},
                                   {"init_size_min", &S::init_size_min},
                                   {"init_size_max", &S::init_size_max},
                                   {"init_energy_min", &S::init_energy_min},
                                   {"init_energy_max", &S::init_energy_max},
                                   {"birth_rate", &S::birth_rate},
                                   {"alpha_jitter", &S::alpha_jitter}},
                                  {{"always_alive", &S::always_alive}},
                                  {{"wind_direction", &S::wind_direction}}};
    return set_field(t, s, name, value);
}

bool set_laser_field(LaserSettings& s, const std::string& name, const std::string& value)
{
    using S = LaserSettings;
    static const FieldTables<S> t{{{"thickness", &S::thickness},
                                   {"start_alpha", &S::start_alpha},
                                   {"end_alpha", &S::end_alpha},
                                   {"start_alpha_speed", &S::start_alpha_speed},
                                   {"end_alpha_speed", &S::end_alpha_speed},
                                   {"tiling", &S::tiling},
                                   {"scroll_speed", &S::scroll_speed},
                                   {"flare_size", &S::flare_size}},
                                  {{"fade_flare", &S::fade_flare}},
                                  {{"end_point", &S::end_point}}};
    // Handled apart because the tables have no list for strings. Any text is taken, even an empty
    // one.
    if (name == "flare_texture") {
        s.flare_texture = value;
        return true;
    }
    return set_field(t, s, name, value);
}

bool set_spiral_field(SpiralSettings& s, const std::string& name, const std::string& value)
{
    using S = SpiralSettings;
    static const FieldTables<S> t{{{"size", &S::size},
                                   {"radial_speed", &S::radial_speed},
                                   {"angular_speed", &S::angular_speed},
                                   {"speed", &S::speed},
                                   {"birth_rate", &S::birth_rate},
                                   {"decay", &S::decay}},
                                  {},
                                  {}};
    // The setting is stored as the number 1 or 0, not as a bool, so no list of FieldTables fits
    // it; the text is parsed as a flag and converted.
    if (name == "continuous") {
        bool on = false;
        if (!parse_effect_bool(value, on)) return false;
        s.continuous = on ? 1u : 0u;
        return true;
    }
    return set_field(t, s, name, value);
}

// Applies every --field to the settings; false with the reason in `error`.
template <class Settings>
bool apply_fields(const EffectRunOptions& o, Settings& s,
                  bool (*set)(Settings&, const std::string&, const std::string&), std::string& error)
{
    // Stops at the first refused field, with the earlier ones already stored, so after false the
    // caller must not use the settings. A name given twice keeps its last value.
    for (const auto& [name, value] : o.fields) {
        if (!set(s, name, value)) {
            error = "bad " + o.kind + " field " + name + "=" + value;
            return false;
        }
    }
    return true;
}

std::string texture_name(int id)
{
    // The device is tested before the id is looked up, and a dash is the answer for no device, a
    // negative id or no record.
    const TextureRecord* r = gfx_device && id >= 0 ? gfx_device->GetTextureRecord(id) : nullptr;
    return r ? r->name : "-";
}

// The draws of the frame being run, printed after its line.
std::vector<std::string>* drawing_lines = nullptr;

void note_chunk(int texture, int blend, int first_vertex, int vertices, bool discard)
{
    // The observer functions carry no context argument, so the lines reach the running frame
    // through the file's drawing_lines pointer. While that is null, draws are ignored.
    if (!drawing_lines) return;
    char line[256];
    std::snprintf(line, sizeof line, "  draw %s blend %d vertex %d count %d lock %s", texture_name(texture).c_str(),
                  blend, first_vertex, vertices, discard ? "discard" : "nooverwrite");
    drawing_lines->emplace_back(line);
}

void note_buffers()
{
    if (drawing_lines) drawing_lines->emplace_back("  create quad buffers");
}

} // namespace

ParticleEffect* effect_run_make(const EffectRunOptions& o, std::string& error)
{
    // On success the caller takes over the new effect and has to add it to the list or delete it.
    // Null means that nothing was made and the run should stop with the error text.
    ParticleEffect* effect = nullptr;
    if (o.kind == "plain") {
        if (!o.fields.empty()) {
            error = "the plain effect has no settings";
            return nullptr;
        }
        // The plain effect as the start-up makes it, then restarted once.
        effect = create_plain_effect(o.at, o.texture.c_str(), 0);
        effect->blend_mode = o.blend;
        // For this kind a count of zero or less keeps the particles that creation gave it, whereas
        // sparks, smoke and spiral pass a zero on and treat only a negative count as not given.
        if (o.count > 0) effect->SetParticleCount(unsigned(o.count));
        effect->LoadTexture();
    } else if (o.kind == "sparks") {
        SparksSettings s;
        for (const auto& [name, value] : o.fields) {
            if (!set_sparks_field(s, name, value)) {
                error = "bad sparks field " + name + "=" + value;
                return nullptr;
            }
        }
        effect = ORVAX_CHECK_ALLOC(new (std::nothrow) SparksEffect(
            o.count >= 0 ? o.count : 1, o.at, &s, o.blend, o.texture_given ? o.texture.c_str() : "particle_fire1.tga", 1));
    } else if (o.kind == "smoke") {
        SmokeSettings s;
        if (!apply_fields(o, s, set_smoke_field, error)) return nullptr;
        effect = ORVAX_CHECK_ALLOC(new (std::nothrow) SmokeEffect(
            o.count >= 0 ? o.count : 1, o.at, &s, o.blend, o.texture_given ? o.texture.c_str() : "particle_smoke1.tga",
            2));
    } else if (o.kind == "laser") {
        // The settings record's own defaults (both ends fading), not a creator's.
        LaserSettings s;
        // Set ahead of the fields, so an end_point field wins over the --end option when both are
        // given.
        if (o.end_given) s.end_point = o.end;
        if (!apply_fields(o, s, set_laser_field, error)) return nullptr;
        effect = ORVAX_CHECK_ALLOC(new (std::nothrow)
                                       LaserEffect(o.at, &s, o.blend, o.texture_given ? o.texture.c_str() : "beam7.tga", 8));
    } else if (o.kind == "spiral") {
        SpiralSettings s;
        if (!apply_fields(o, s, set_spiral_field, error)) return nullptr;
        effect = ORVAX_CHECK_ALLOC(new (std::nothrow) SpiralEffect(
            o.count >= 0 ? o.count : 600, o.at, &s, o.blend,
            o.texture_given ? o.texture.c_str() : "particle_fire1.tga", 20));
    } else if (extra_effect_kind(o.kind)) {
        effect = make_extra_effect(o, error);
        if (!effect) return nullptr;
    } else {
        effect = make_geometry_effect(o, error);
        if (!effect) return nullptr;
    }
    // The kind is sure to be a known one by now. The effect is not in the list yet, so it is
    // deleted directly.
    if (o.end_given && o.kind != "laser" && o.kind != "electricity") {
        error = "--end is the laser's or the arc's end point";
        delete effect;
        return nullptr;
    }
    if (!o.sets.empty()) {
        // The section is filed under the name that belongs to the effect's own kind number, not
        // under the word from the command line, so that it matches the effect being read.
        const char* kind = effect_kind_names[effect->kind];
        EffectSection* section = EffectDefinitionStore::AddSection("orvax", kind, "tool");
        // The count and the texture that the effect already has go in first, so that reading the
        // section back finds them, and a --set of the same key comes after and has the last word.
        EffectDefinitionStore::SetInt(section, "NumParticles", int(effect->particles.size()));
        if (!effect->texture_name.empty())
            EffectDefinitionStore::SetString(section, "Texture", effect->texture_name.c_str());
        for (const auto& [key, value] : o.sets)
            EffectDefinitionStore::SetString(EffectDefinitionStore::FindSection("orvax", kind, "tool"), key.c_str(),
                                             value.c_str());
        // The owner and instance here must be the same as in the section filled above. That
        // section stays in the global store after this call.
        effect->ReadDefinition("orvax", "tool");
    }
    return effect;
}

bool effect_run(const EffectRunOptions& o, EffectRunResult& result, std::string& error)
{
    // Without a readable resource setup the run still goes on, just with no archives opened or
    // handed to the device.
    const bool sets_read = resource_setup_read();
    if (sets_read) {
        archive_main = resource_open("RESLIB4.RES");
        archive_fallback = resource_open("RESLIB2.RES");
    }
    // Chosen before the device is created, and put back to the platform's factory at the end of
    // the run.
    render_device_factory = o.gl ? platform_create_render_device : make_recording;
    const std::uint32_t start_ms = 1000;
    // Time is set by hand so that the output depends on the frame length asked for, not on the
    // speed of the machine.
    platform_clock_set_manual(start_ms);
    bool ok = true;
    {
        auto device = std::make_unique<GfxDevice>(0);
        // The global has to point at the device before effects are made or described, since code
        // such as texture_name looks there.
        gfx_device = device.get();
        device->SetDisplaySettings(1, o.width, o.height, 32, 2, 0);
        if (sets_read) device->SetTextureSources(archive_main, archive_fallback);
        effect_list_register_device_client();
        if (device->Create(nullptr) != 1 || !device->render()) {
            // The device may have no text or an empty one, and both are reported as unknown.
            const char* why = device->GetLastErrorText();
            error = std::string("no graphics device: ") + (why && *why ? why : "unknown");
            ok = false;
        }
        // The cast is valid only because the factory chosen above makes a RecordingDevice whenever
        // gl is off; the two choices must stay in step.
        if (ok && !o.gl) static_cast<RecordingDevice*>(device->render())->SetLogging(false);
        device->default_texture_format = kFormatA8R8G8B8;
        // The step is constant for the whole run and agrees with the clock: 40 ms gives 0.04
        // seconds per frame.
        device->frame_seconds = float(o.frame_ms) / 1000.0f;

        // The parent node a moving effect follows: its frame moves by `move` each frame.
        std::unique_ptr<ModelNode> parent;
        if (o.move_given) parent = std::make_unique<ModelNode>();
        // Effects that the made ones add themselves (a ring's emitters, blood's splats) go with the run too.
        const std::size_t listed_before = effect_list.Count();
        // Sized in full before the loop and never resized, so the slots passed to SetHolder stay
        // in place. A failed device leaves it empty, which also skips the making loop.
        std::vector<ParticleEffect*> made(std::size_t(ok ? std::max(o.copies, 0) : 0), nullptr);
        for (std::size_t i = 0; ok && i < made.size(); ++i) {
            ParticleEffect* e = effect_run_make(o, error);
            if (!e) {
                // The copies made so far stay in their slots and are taken down by the common
                // clean-up below.
                ok = false;
                break;
            }
            effect_list.Add(e);
            made[i] = e;
            // The holder is this copy's slot in made. The code below reads an empty slot as an
            // effect that has gone.
            e->SetHolder(made[i]);
            if (parent) e->transform.SetParentNode(parent.get());
        }
        std::vector<std::string> draws;
        drawing_lines = &draws;
        // Kept so that the observer in place before the run can be put back afterwards.
        const EffectDrawObserver was_observing = effect_draw_observer;
        if (o.draws) effect_draw_observer = {note_chunk, note_buffers};
        const Matrix view = look_at_lh(o.eye, Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f));
        Viewport v;
        v.width = o.width;
        v.height = o.height;
        v.field_of_view = 60.0f;
        v.near_distance = 1.0f;
        v.far_distance = 10000.0f;
        for (int f = 1; ok && f <= o.frames; ++f) {
            // Frames count from 1 and the first runs at the start time: with 40 ms steps, frame 3
            // has the clock at 1000 + 2 * 40 = 1080.
            const std::uint32_t clock = start_ms + std::uint32_t(f - 1) * std::uint32_t(o.frame_ms);
            platform_clock_set_manual(clock);
            if (parent) {
                // Row 3 of the matrix holds the translation. It is worked out from the frame
                // number instead of being added up, so rounding errors do not pile up: a move of 2
                // along x gives 0 in frame 1 and 6 in frame 4.
                parent->last_world_tm.m[3][0] = o.move.x * float(f - 1);
                parent->last_world_tm.m[3][1] = o.move.y * float(f - 1);
                parent->last_world_tm.m[3][2] = o.move.z * float(f - 1);
            }
            GfxDevice& g = *device;
            // Done before the passes, so the frame named is the first one run without the effect.
            // Just the first copy is removed.
            if (f == o.remove_at && !made.empty() && made[0]) effect_list.Remove(made[0]);
            if (!made.empty()) extra_effect_before_frame(o, f, made[0]);
            for (const EffectRunOptions::Hit& h : o.hits)
                if (h.frame == f && !made.empty()) shield_effect_add_hit(made[0], h.point, h.spread, h.mode);
            if (f == o.lose_at) {
                // Loss, restore and reset all happen before the scene begins, so the same frame's
                // passes already run on the reset device.
                g.render()->SimulateDeviceLoss();
                g.render()->SimulateDeviceRestore();
                g.Reset();
            }
            g.SetViewport(0, v);
            g.SelectViewport(0);
            g.BeginScene();
            const std::uint32_t black = 0xff000000u;
            g.SetClearValue(1, &black);
            g.Clear(kClearTarget | kClearZBuffer);
            g.SetState(kStateFogEnable, 0);
            g.SetState(kStateLighting, 0);
            g.SetState(kStateZEnable, 1);
            g.LoadIdentityMWM();
            // Pairs with PopWVM after the passes, so the view set here does not build up from one
            // frame to the next.
            g.PushWVM();
            g.SetWVM(view);
            // The order of the passes matters: the parent's new position was written above and is
            // in place for FollowParents, and the building pass has to come before the drawing
            // pass.
            effect_list.AnimateAll();
            effect_list.FollowParents();
            effect_list.UpdateAll();
            effect_list.BuildAll();
            effect_list.DrawAll();
            g.PopWVM();
            g.EndScene();
            if (o.quiet) {
                // The observer may still have added lines, and without this they would pile up
                // over a long quiet run.
                draws.clear();
                continue;
            }
            // The text describes the first copy alone, while the effect count in the frame line
            // covers the whole list. Null here prints as "gone" and skips the lines about its
            // state.
            const ParticleEffect* first = made.empty() ? nullptr : made[0];
            char line[200];
            std::snprintf(line, sizeof line, "frame %d clock %u effects %zu live %s", f, clock, effect_list.Count(),
                          first ? std::to_string(first->live_count).c_str() : "gone");
            result.lines.emplace_back(line);
            if (f == o.lose_at) result.lines.emplace_back("  device lost and reset before the passes");
            if (const auto* laser = dynamic_cast<const LaserEffect*>(first)) {
                const LaserSettings& ls = laser->settings;
                std::snprintf(line, sizeof line, "  laser start_alpha %.2f end_alpha %.2f scroll %.3f end %.3f %.3f %.3f flare %.2f",
                              double(ls.start_alpha), double(ls.end_alpha), double(laser->scroll),
                              double(ls.end_point.x), double(ls.end_point.y), double(ls.end_point.z),
                              double(laser->flare_alpha));
                result.lines.emplace_back(line);
            }
            result.lines.insert(result.lines.end(), draws.begin(), draws.end());
            // Emptied for the next frame, or its draws would be listed again under later frames.
            draws.clear();
            if (first) describe_geometry(first, result.lines);
            if (o.kind == "light") {
                // Asked of the device, so it counts the lights of all copies and is printed even
                // after the first copy has gone.
                std::snprintf(line, sizeof line, "  device lights enabled %d", g.CountEnabledLights());
                result.lines.emplace_back(line);
            }
            if (o.particles && first) {
                // Dead particles are listed too, marked alive 0, so an index means the same
                // particle slot from frame to frame as long as the count stays the same.
                for (std::size_t i = 0; i < first->particles.size(); ++i) {
                    const Particle& p = first->particles[i];
                    std::snprintf(line, sizeof line, "  p %zu alive %d pos %.3f %.3f %.3f alpha %.2f colour 0x%08X", i,
                                  p.alive() ? 1 : 0, double(p.position.x), double(p.position.y),
                                  double(p.position.z), double(p.alpha), unsigned(first->QuadOf(i).colour));
                    result.lines.emplace_back(line);
                }
            }
        }
        effect_draw_observer = was_observing;
        // The pointer refers to a local vector of this block, so it has to be cleared before that
        // vector ends.
        drawing_lines = nullptr;
        if (ok && !o.write.empty()) {
            // The first dot splits the name, so "orvax.big.one" gives the owner "orvax" and the
            // instance "big.one".
            const std::size_t dot = o.write.find('.');
            const std::string owner = o.write.substr(0, dot);
            const std::string instance = dot == std::string::npos ? "" : o.write.substr(dot + 1);
            if (made.empty() || !made[0]) {
                result.lines.emplace_back("write: the effect has gone");
            } else {
                made[0]->WriteDefinition(owner.c_str(), instance.c_str());
                const char* kind = effect_kind_names[made[0]->kind];
                result.lines.push_back("[" + owner + "." + kind + "." + instance + "]");
                // The keys are read back from the store, so the lines show what was really stored
                // and not what the effect was expected to write.
                if (EffectSection* s = EffectDefinitionStore::FindSection(owner.c_str(), kind, instance.c_str()))
                    for (const EffectKeyEntry& k : s->keys) result.lines.push_back(k.name + "=" + k.value);
            }
        }
        // Has to come before the device is shut down; the recording device is left out, and the
        // result then keeps an empty picture.
        if (ok && o.gl) read_back_buffer_bgra(*device->render(), result.width, result.height, result.bgra);
        for (ParticleEffect* e : made)
            if (e) effect_list.Remove(e);
        while (effect_list.Count() > listed_before) effect_list.Remove(effect_list.Effects().back());
        // The parent goes after the effects, because their transforms were given a pointer to it.
        parent.reset();
        // The list outlives this run, so its buffers are released while their device still exists,
        // and its batches and vertex position are reset for the next one.
        effect_list.ReleaseBuffers();
        effect_list.batches.clear();
        effect_list.next_vertex = 0;
        device->Shutdown();
        device.reset();
        // Cleared last, so the global still points at the device during Shutdown, and later tests
        // for a device find none.
        gfx_device = nullptr;
    }
    render_device_factory = platform_create_render_device;
    platform_clock_set_real();
    // The device was given these archives as texture sources, so they are closed once it has gone,
    // and only if they were opened here.
    if (sets_read) resource_close_all();
    return ok;
}
