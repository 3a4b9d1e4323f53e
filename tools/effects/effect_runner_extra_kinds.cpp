/*
 * Makes six of the runner's effect kinds and prints a line on some of them after a frame.
 * make_extra_effect branches on o.kind, starts from a default settings record, lets apply
 * overwrite it from the name=value pairs, and constructs the effect from the result, so a refused
 * field ends the call before anything is allocated. The other two public functions take a finished
 * effect and find its type by dynamic_cast, so they do not depend on the options' kind. The
 * weather branch also fills one file-wide matrix that must outlive the call.
 */
#include "tools/effects/effect_runner_extra_kinds.h"
#include "tools/effects/effect_fields.h"

#include "core/fatal_error.h"
#include "effects/extra_particle_kinds.h"
#include "effects/weather_effects.h"
#include "tools/models/render_model.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Offers each pair to the kind's table first and to `extra` only when the table refuses it. Pairs
// are applied in the order given, and the first one neither accepts stops the loop with its name
// and value in `error`. Pairs before it have already changed `s`, so a caller must drop the record
// on false.
template <class S, class Extra>
bool apply(const EffectRunOptions& o, S& s, const FieldTables<S>& fields, Extra extra, std::string& error)
{
    for (const auto& [name, value] : o.fields)
        if (!set_field(fields, s, name, value) && !extra(s, name, value)) {
            error = "bad " + o.kind + " field " + name + "=" + value;
            return false;
        }
    return true;
}

// A generic lambda, so it fits any settings type. Refusing each name leaves the table as the full
// list of accepted fields.
const auto no_extra = [](auto&, const std::string&, const std::string&) { return false; };

// The camera the weather follows: the runner's view from the eye toward the origin.
Matrix weather_camera;

// Tests texture_given and not for an empty string, so a name given as empty still replaces the
// fallback. The pointer borrows the buffer of o.texture and holds only while `o` lives unchanged.
const char* texture_or(const EffectRunOptions& o, const char* fallback)
{
    return o.texture_given ? o.texture.c_str() : fallback;
}

// Any negative count means the fallback, while 0 is passed on as a real count.
int count_or(const EffectRunOptions& o, int fallback)
{
    return o.count >= 0 ? o.count : fallback;
}

} // namespace

// The names have to match the branches of make_extra_effect. A kind listed here without a branch
// there ends in its unknown kind error.
bool extra_effect_kind(const std::string& kind)
{
    return kind == "weather" || kind == "lightning" || kind == "sparkring" || kind == "blood" || kind == "decal" ||
           kind == "rising";
}

// In each branch the settings record is a local that ends with the branch, and the constructor
// gets its address, so that pointer must not be used after construction.
ParticleEffect* make_extra_effect(const EffectRunOptions& o, std::string& error)
{
    if (o.kind == "weather") {
        using S = WeatherSettings;
        // Static, so the table is built on the first call and reused. It holds names and member
        // pointers, no values, so nothing carries over from one effect to the next. The three
        // lists are told apart by position, which is why an empty one keeps its braces.
        static const FieldTables<S> f{{{"radius", &S::radius},
                                  {"height", &S::height},
                                  {"size_min", &S::size_min},
                                  {"size_max", &S::size_max},
                                  {"alpha_min", &S::alpha_min},
                                  {"alpha_max", &S::alpha_max},
                                  {"jitter", &S::jitter},
                                  {"stretch", &S::stretch},
                                  {"extra_life", &S::extra_life}},
                                 {},
                                 {{"direction", &S::direction}}};
        S s;
        if (!apply(o, s, f, no_extra, error)) return nullptr;
        auto* e = ORVAX_CHECK_ALLOC(new (std::nothrow)
                                        WeatherEffect(count_or(o, 400), o.at, &s, o.blend, texture_or(o, "particle_rain.tga"), 18));
        // As the views attach it: to the camera's view matrix, placed at the camera.
        weather_camera = look_at_lh(o.eye, Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f));
        // The address given is that of the file-wide matrix, which stays valid after this call
        // returns. Making another weather effect refills the same matrix.
        e->transform.SetParentMatrix(&weather_camera);
        // Comes after the constructor, which was given o.at, so the position set last is the
        // eye's.
        e->SetPosition(o.eye);
        return e;
    }
    if (o.kind == "lightning") {
        using S = LightningSettings;
        static const FieldTables<S> f{{{"floor", &S::floor},
                                  {"width", &S::width},
                                  {"lifetime", &S::lifetime},
                                  {"v_scale", &S::v_scale},
                                  {"length_min", &S::length_min},
                                  {"length_max", &S::length_max},
                                  {"branch_min", &S::branch_min},
                                  {"branch_max", &S::branch_max}},
                                 {},
                                 {}};
        S s;
        if (!apply(o, s, f, no_extra, error)) return nullptr;
        // o.count is not read in this branch, so a count given for this kind changes nothing.
        return ORVAX_CHECK_ALLOC(new (std::nothrow) LightningEffect(o.at, &s, o.blend, texture_or(o, "lightning.tga"), 19));
    }
    if (o.kind == "sparkring") {
        using S = SparkRingSettings;
        static const FieldTables<S> f{{{"size", &S::size},
                                  {"variation", &S::variation},
                                  {"gravity", &S::gravity},
                                  {"birth_rate", &S::birth_rate},
                                  {"decay_speed", &S::decay_speed},
                                  {"radius", &S::radius},
                                  {"rotate_speed", &S::rotate_speed},
                                  {"move_speed", &S::move_speed},
                                  {"life_time", &S::life_time}},
                                 {{"colorify", &S::colorify}},
                                 {{"axis0", &S::axis0}, {"axis1", &S::axis1}, {"move_axis", &S::move_axis}}};
        S s;
        // The number of systems is a whole number with an upper limit, so it gets its own parser.
        // The end pointer must reach the terminator, which refuses "3x", and the empty test is
        // needed because strtol on empty text also stops at the terminator. Both 0 and
        // kMaxRingSystems are accepted.
        const auto systems = [](S& r, const std::string& name, const std::string& value) {
            if (name != "num_systems") return false;
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0 || n > kMaxRingSystems) return false;
            r.num_systems = std::int32_t(n);
            return true;
        };
        if (!apply(o, s, f, systems, error)) return nullptr;
        return ORVAX_CHECK_ALLOC(new (std::nothrow) SparkRingEffect(count_or(o, 100), o.at, &s, o.blend,
                                                                     texture_or(o, "particle_fire1.tga"), 13));
    }
    if (o.kind == "blood") {
        using S = BloodSettings;
        static const FieldTables<S> f{{{"size", &S::size},
                                  {"speed", &S::speed},
                                  {"variation", &S::variation},
                                  {"gravity", &S::gravity},
                                  {"birth_rate", &S::birth_rate}},
                                 {{"use_direction", &S::use_direction}},
                                 {{"direction", &S::direction}}};
        S s;
        // Takes the names whose values are a string or sit in the nested splat_settings record,
        // which the table's direct member pointers do not reach.
        const auto splat = [](S& r, const std::string& name, const std::string& value) {
            // The comma operator assigns first and then yields true, so any text is accepted as a
            // name, the empty one included.
            if (name == "splat_texture") return r.splat_texture = value, true;
            if (name == "splat_life_time") return parse_effect_float(value, r.splat_settings.splat_life_time);
            if (name == "splat_fade_speed") return parse_effect_float(value, r.splat_settings.splat_fade_speed);
            if (name == "splat_size") return parse_effect_float(value, r.splat_settings.splat_size);
            return false;
        };
        if (!apply(o, s, f, splat, error)) return nullptr;
        return ORVAX_CHECK_ALLOC(new (std::nothrow)
                                     BloodEffect(count_or(o, 100), o.at, &s, o.blend, texture_or(o, "particle_blood1.bmp"), 14));
    }
    if (o.kind == "decal") {
        using S = DecalSettings;
        static const FieldTables<S> f{{{"hold_time", &S::hold_time},
                                  {"fade_time", &S::fade_time},
                                  {"half_size", &S::half_size},
                                  {"frames_per_second", &S::frames_per_second}},
                                 {{"loop_frames", &S::loop_frames}, {"managed", &S::managed}},
                                 {{"axis_point", &S::axis_point}, {"plane_point", &S::plane_point}, {"centre", &S::centre}}};
        S s;
        if (!apply(o, s, f, no_extra, error)) return nullptr;
        // The decal is placed by its centre; --at moves the whole plane.
        s.centre = s.centre.Plus(o.at);
        // All three points shift by the same offset, so their positions relative to each other
        // stay as set. The fields were applied before this, so --at adds to them: a centre of
        // 1,0,0 with --at 0,0,5 ends at 1,0,5.
        s.axis_point = s.axis_point.Plus(o.at);
        s.plane_point = s.plane_point.Plus(o.at);
        return ORVAX_CHECK_ALLOC(new (std::nothrow) DecalEffect(&s, o.blend, texture_or(o, "blink")));
    }
    if (o.kind == "rising") {
        using S = RisingParticleSettings;
        static const FieldTables<S> f{{{"growth_rate", &S::growth_rate},
                                  {"min_start_size", &S::min_start_size},
                                  {"max_start_size", &S::max_start_size}},
                                 {},
                                 {{"velocity", &S::velocity}}};
        S s;
        if (!apply(o, s, f, no_extra, error)) return nullptr;
        return ORVAX_CHECK_ALLOC(new (std::nothrow) RisingParticleEffect(count_or(o, 20), o.at, &s, o.blend,
                                                                          texture_or(o, "particle_smoke1.tga"), 0));
    }
    error = "unknown effect kind " + o.kind;
    return nullptr;
}

// A null or non-weather effect fails the cast and is left alone. An option of 0 matches no frame
// as long as frames are numbered from 1. When both options name the same frame, Resume runs last.
void extra_effect_before_frame(const EffectRunOptions& o, int frame, ParticleEffect* first)
{
    auto* weather = dynamic_cast<WeatherEffect*>(first);
    if (!weather) return;
    if (frame == o.suspend_at) weather->Suspend();
    if (frame == o.resume_at) weather->Resume();
}

// Adds exactly one line when it returns true and none when it returns false. A null effect fails
// each cast and returns false. There is no branch for the blood or rising kinds.
bool describe_extra_effect(const ParticleEffect* e, std::vector<std::string>& lines)
{
    char line[256];
    if (const auto* w = dynamic_cast<const WeatherEffect*>(e)) {
        std::snprintf(line, sizeof line, "  weather suspended %s", w->suspended ? "yes" : "no");
    } else if (const auto* b = dynamic_cast<const LightningEffect*>(e)) {
        std::snprintf(line, sizeof line, "  bolt nodes %d vertices %d indices %d", b->node_count, b->vertex_count,
                      b->index_count);
    } else if (const auto* r = dynamic_cast<const SparkRingEffect*>(e)) {
        std::snprintf(line, sizeof line, "  ring systems %zu per_system %u speed %.3f", r->spark_systems.size(),
                      unsigned(r->per_system_count), double(r->EmitterSpeed()));
    } else if (const auto* d = dynamic_cast<const DecalEffect*>(e)) {
        // The first corner stands for the whole quad in the line.
        const EffectVertex& v = d->quad_vertices[0];
        // Without a particle there is no alpha to read, so 0 is printed and the empty list is not
        // indexed.
        const float alpha = d->particles.empty() ? 0.0f : d->particles[0].alpha;
        std::snprintf(line, sizeof line, "  decal alpha %.2f colour 0x%08X v0 %.3f %.3f %.3f uv %.0f %.0f", double(alpha),
                      unsigned(v.colour), double(v.x), double(v.y), double(v.z), double(v.u), double(v.v));
    } else {
        return false;
    }
    lines.emplace_back(line);
    return true;
}
