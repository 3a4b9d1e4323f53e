// The simulation harness's trace lines: crew messages, screens, effects, ends and each object's line.
#include "tools/flight/sim_internal.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/ship_location.h"
#include "data/anomalies.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "dynamics/collisions.h"
#include "dynamics/dynamic_object.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "flight/floating.h"
#include "flight/hyperspace_transit.h"
#include "onfoot/fp_character.h"
#include "platform/audio/audio_device.h"
#include "terrain/terrain_height.h"
#include "tools/crew/commander_helpers.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

using namespace sim_harness_detail;

namespace sim_harness_detail {

// The crew messages and screens seen since the last printed frame.
std::vector<std::string> queued_messages;

// The crew messages queued since the last printed frame, as "M <frame> <speaker> <display_ms> <prompt> <text>".
void note_queued_message(const CrewMessage& m)
{
    // A line longer than the buffer is cut at 399 characters. A message queued while no run is
    // active is given frame 0.
    char line[400];
    std::snprintf(line, sizeof line, "M %d %d %d %d %s", active_run ? active_run->frame : 0, m.speaker, m.display_ms,
                  m.prompt, m.text ? m.text : "");
    queued_messages.emplace_back(line);
    // A prompt with no display time is remembered as the run's open question. Other messages leave
    // the earlier question standing.
    if (active_run && m.display_ms == 0 && m.prompt != 0) active_run->question = m.prompt;
}

// A front-end screen opened since the last look: "S FRAME SCREEN TEXT".
void note_screen(SimRun& run)
{
    // Both the screen and its text are compared, so new text on the same screen gives a new line,
    // while an unchanged screen gives none.
    if (active_screen == run.screen && screen_message == run.screen_text) return;
    run.screen = active_screen;
    run.screen_text = screen_message;
    char line[200];
    std::snprintf(line, sizeof line, "S %d %d %s", run.frame, active_screen, screen_message.c_str());
    queued_messages.emplace_back(line);
}

} // namespace sim_harness_detail

// Each effect added to the live list since the last look: "effect KIND texture T count N" and, for
// sparks, the settings the creator shaped.
void SimRun::NoteEffects()
{
    // Effects are told apart by address. The set is rebuilt at each look from what is live now, so
    // an effect that has ended is forgotten and its address can be reported again for a later one.
    std::unordered_set<const void*> now;
    for (const ParticleEffect* e : effect_list.Effects()) {
        now.insert(e);
        if (effects_seen_.count(e)) continue;
        char line[400];
        // A kind outside the table is shown under entry 0, so the name array is not read past its
        // ends.
        std::snprintf(line, sizeof line, "effect %s texture %s count %zu",
                      effect_kind_names[e->kind >= 0 && e->kind < kEffectKindCount ? e->kind : 0],
                      e->texture_name.empty() ? "-" : e->texture_name.c_str(), e->particles.size());
        std::string text = line;
        // The cast gives null for other kinds of effect, whose line then ends at the count. The
        // buffer can be used again here because text already holds a copy of the first part.
        if (const auto* sparks = dynamic_cast<const SparksEffect*>(e)) {
            const SparksSettings& s = sparks->settings;
            std::snprintf(line, sizeof line,
                          " size %.3f speed %.3f variation %.3f direction %.1f %.1f %.1f turbulence %.2f flicker %.2f",
                          double(s.size), double(s.speed), double(s.variation), double(s.direction.x),
                          double(s.direction.y), double(s.direction.z), double(s.turbulence),
                          double(s.alpha_flicker));
            text += line;
        }
        queued_messages.push_back(text);
    }
    effects_seen_ = std::move(now);
}

// Prints what has gathered since the last call, messages, screens and effects first and then the
// ends, and empties both lists. Quiet ends are dropped with the rest, not held for later. Names
// are looked up now, so an object already swept is still found by the address it had.
void SimRun::PrintCalls(std::FILE* out)
{
    for (const std::string& line : queued_messages) std::fprintf(out, "  %s\n", line.c_str());
    queued_messages.clear();
    for (const End& e : ends) {
        if (Quiet(e.name)) continue;
        // The blank before the reason is printed only when there is one, so a line without a
        // reason ends at the pod count.
        std::fprintf(out, "  call %s %s %s %d%s%s\n", e.name.c_str(), NameOf(e.object).c_str(),
                     NameOf(e.culprit).c_str(), e.pods, e.reason.empty() ? "" : " ", e.reason.c_str());
    }
    ends.clear();
}

// Clears the pointer of each named thing that is no longer on an active region's lists, and keeps
// the entry so its name still prints as gone. It has to run after objects are freed and before
// Print, which follows the pointers. The stored pointers are only compared here, never followed,
// since their memory may already be gone; the serial comes from the entry itself.
void SimRun::ForgetSwept()
{
    // Listed by identity: an object made where a swept one stood is not the swept one.
    std::set<std::pair<const void*, std::uint32_t>> listed_objects, listed_shots;
    for (Region* r = active_regions; r; r = r->next_active) {
        for (const DynamicObject* o = r->objects; o; o = next_dynamic(o)) listed_objects.insert({o, o->serial});
        for (const WorldObject* s = r->shots; s; s = s->next) listed_shots.insert({s, s->serial});
    }
    // Fleet records are exempt: the slot stays valid even when the ship is on no active region's
    // list.
    for (Named& n : objects)
        if (n.object && !n.fleet && !listed_objects.count({n.object, n.serial})) n.object = nullptr;
    for (NamedShot& n : shots)
        if (n.shot && !listed_shots.count({n.shot, n.serial})) n.shot = nullptr;
}

// Writes the state of the region, then one line for each named object and shot in the order they
// were adopted. Swept entries keep their place as `gone`, so the lines of two frames can be
// compared one by one.
void SimRun::Print(std::FILE* out)
{
    // The flags go through an unsigned 16-bit type so that a set top bit is not spread upwards:
    // -32768 prints as 0x8000, not 0xffff8000.
    std::fprintf(out, "  region flags 0x%04x collision_pairs_tested %d collision_pairs_close %d\n",
                 static_cast<unsigned>(static_cast<std::uint16_t>(region->flags)), collision_pairs_tested,
                 collision_pairs_close);
    for (const Named& n : objects) {
        DynamicObject* o = n.object;
        if (!o) {
            std::fprintf(out, "  %s gone\n", n.name.c_str());
            continue;
        }
        const Transform& t = o->orientation;
        // The first and third columns of the rotation are printed as the forward and up
        // directions.
        std::fprintf(out, "  %s pos %s vel %s fwd %s up %s mission %d action %d nav %d life %d", n.name.c_str(),
                     vector_text(o->position, precision).c_str(), vector_text(o->velocity, precision).c_str(),
                     vector_text(matrix_column(t.rotation, 0), precision).c_str(),
                     vector_text(matrix_column(t.rotation, 2), precision).c_str(), o->mission, o->action, o->nav_mode,
                     o->life_state);
        std::fprintf(out, " shield %d armor %d ratings %d %d %d %d cond %d low %d disabled %d lifetime %d", o->shield,
                     o->armor, o->engine_rating, o->weapons_rating, o->structure_rating, o->systems_rating, o->condition,
                     o->condition_low, o->disabled, o->lifetime_ms);
        std::fprintf(out, " launcher %s launcher_hold_ms %d spin_rate %d", NameOf(o->launcher).c_str(),
                     o->launcher_hold_ms, o->spin_rate);
        for (const std::string& name : print_fields) {
            // The result of find_field is used directly, so print_fields may hold only names that
            // it knows.
            const FieldRef ref = find_field(name)->ref(o);
            std::string value;
            // The kind decides what ref.p points at. For the plain number, vector and link kinds
            // it is the field itself; for the computed ones it is the whole object, from which the
            // value is worked out here.
            switch (ref.kind) {
            case FieldRef::none: value = "n/a"; break;
            case FieldRef::i8: value = std::to_string(*static_cast<std::int8_t*>(ref.p)); break;
            case FieldRef::u8: value = std::to_string(*static_cast<std::uint8_t*>(ref.p)); break;
            case FieldRef::i16: value = std::to_string(*static_cast<std::int16_t*>(ref.p)); break;
            case FieldRef::i32: value = std::to_string(*static_cast<std::int32_t*>(ref.p)); break;
            case FieldRef::u32: value = std::to_string(*static_cast<std::uint32_t*>(ref.p)); break;
            case FieldRef::f32: value = number_text(*static_cast<float*>(ref.p), precision); break;
            case FieldRef::f64: value = number_text(*static_cast<double*>(ref.p), precision); break;
            case FieldRef::vec3: value = vector_text(*static_cast<Vector3d*>(ref.p), precision); break;
            // The field holds a pointer, so ref.p points to a pointer. It is printed as the run's
            // name for the target, "-" when null.
            case FieldRef::link: value = NameOf(*static_cast<WorldObject**>(ref.p)); break;
            case FieldRef::name: value = quoted(object_name(static_cast<DynamicObject*>(ref.p))); break;
            case FieldRef::tracked: value = std::to_string(tracked_count(static_cast<DynamicObject*>(ref.p))); break;
            case FieldRef::slots: value = slot_states(static_cast<DynamicObject*>(ref.p)); break;
            case FieldRef::region: {
                const Region* r = static_cast<DynamicObject*>(ref.p)->region;
                value = r && r->name ? quoted(r->name) : "-";
                break;
            }
            // The same for every object, as it looks at the global player and not at ref.p; -1
            // means there is no player.
            case FieldRef::player: value = std::to_string(player_object ? player_object->fleet_slot : -1); break;
            case FieldRef::height: {
                const DynamicObject* d = static_cast<DynamicObject*>(ref.p);
                // Height above the ground directly below: at z 120 over terrain at 100 the value
                // is 20, and it is negative below the surface.
                value = number_text(d->position.z - terrain_height(d->position.x, d->position.y), precision);
                break;
            }
            case FieldRef::posture: {
                const FpCharacter* gear = static_cast<DynamicObject*>(ref.p)->fp_character;
                // A dash means the object has no on-foot data at the moment, while "n/a" above
                // means the field gave nothing to read.
                value = gear ? std::to_string(gear->posture) : "-";
                break;
            }
            case FieldRef::path_fraction: {
                const Anomaly* a = static_cast<DynamicObject*>(ref.p)->anomaly;
                // Uses a fixed 4 in place of the run's own precision.
                value = number_text(hyperspace_path_fraction(a->timer_ms, a->duration_ms), 4);
                break;
            }
            case FieldRef::water_level:
                value = number_text(water_level(static_cast<DynamicObject*>(ref.p)), precision);
                break;
            case FieldRef::life_factor: {
                const CrewMember* crew = crew_member_by_index(static_cast<DynamicObject*>(ref.p)->crew_index);
                value = crew ? std::to_string(crew_life_factor(crew)) : "-";
                break;
            }
            case FieldRef::base_distance: value = base_distance_text(static_cast<DynamicObject*>(ref.p), precision); break;
            // One kind serves several fields, so the name is passed along to choose between them.
            case FieldRef::onfoot: value = onfoot_text(name, static_cast<DynamicObject*>(ref.p), precision); break;
            }
            std::fprintf(out, " %s %s", name.c_str(), value.c_str());
        }
        // The line is closed only here, after the requested fields have been added to it.
        std::fprintf(out, "\n");
    }
    // Shots get a shorter line without the requested fields, which are read from a DynamicObject.
    for (const NamedShot& n : shots) {
        const MovingObject* s = n.shot;
        if (!s) {
            std::fprintf(out, "  %s gone\n", n.name.c_str());
            continue;
        }
        std::fprintf(out, "  %s shot pos %s vel %s fwd %s life %d lifetime %d\n", n.name.c_str(),
                     vector_text(s->position, precision).c_str(), vector_text(s->velocity, precision).c_str(),
                     vector_text(matrix_column(s->orientation.rotation, 0), precision).c_str(), s->life_state,
                     s->lifetime_ms);
    }
}
