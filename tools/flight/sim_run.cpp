// The simulation harness's run: its end, the script read into directives, the inline data, the names
// of the objects it holds, and the game directory it loads.
#include "tools/flight/sim_internal.h"

#include "audio/sound.h"
#include "commands/menus.h"
#include "core/resource_set.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/crew_reports.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "data/resource_access.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "flight/object_update.h"
#include "dynamics/object_release.h"
#include "effects/effect_list.h"
#include "gfx/gfx_device_base.h"
#include "models/model_node.h"
#include "platform/audio/audio_device.h"
#include "terrain/terrain_height.h"
#include "tools/content/definition_sources.h"
#include "tools/content/write_objclass.h"
#include "tools/content/write_objdefs.h"
#include "tools/crew/commander_helpers.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"
#include "world/waypoints.h"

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

// Tears the run down in dependency order: the global hooks first, then the named objects, the
// region's shots, the commander and assets, and last the class and definition tables, once the
// objects held by name have been released.
SimRun::~SimRun()
{
    // With active_run cleared, note_object_end returns at once, so the releases below add no
    // entries to a run that is being destroyed. A different run that has become active is left in
    // place.
    if (active_run == this) active_run = nullptr;
    end_pad_planet();
    // Reads active_run after the line above may have cleared it, so the hook goes only when no run
    // is left and it is still the harness's own.
    if (tactical_step_hook == held_tactical_step && !active_run) tactical_step_hook = nullptr;
    test_ground = TestGround();
    for (Named& n : objects) {
        DynamicObject* o = n.object;
        if (!o) continue; // swept and freed by its region
        // The object comes off its region's list before it is released, so the list does not keep
        // a pointer to freed memory.
        if (o->region) region_remove_object(o->region, o, 0);
        release_dynamic(o, false);
        // A fleet record is a slot that outlives the run, so it is reset in place. Any other
        // object is owned by the run and deleted.
        if (n.fleet) {
            o->group = nullptr; // its box goes with the run; the record stays
            ship_record_reset(static_cast<ShipRecord*>(o));
            if (player_object == o) player_object = nullptr;
        } else {
            delete o;
        }
    }
    objects.clear();
    for (int list : waypoint_lists) waypoint_list_reset(list);
    if (region) {
        // Shots and anything else the run made are the region's.
        if (own_region) {
            // A region the run made is freed whole. A borrowed one survives the run, so only the
            // marks and shots are taken out of it.
            region_free(own_region.get());
        } else {
            region_marks_clear(region);
            for (WorldObject* s = region->shots; s;) {
                // The link is read before the delete, since it lives in the shot being freed.
                WorldObject* next = s->next;
                delete static_cast<MovingObject*>(s);
                s = next;
            }
            region->shots = nullptr;
        }
        // The run's shots are gone with it, and the next run of the process finds the region as this one did.
        region->flags &= ~(REGION_SIMULATED | REGION_MOVING_SHOTS);
    }
    shots.clear();
    active_regions = nullptr;
    if (own_commander) {
        // The player pointer is cleared before the commander goes, so that it does not outlast the
        // state made with it.
        player_object = nullptr;
        init_message_queue();
        delete gamer;
        gamer = nullptr;
        soundfx_free();
    }
    if (own_assets) asset_list.Free();
    for (BoxModel& box : box_models) {
        group_unlink(box.group); // a class's tag model is linked, as a loaded one is
        group_free(box.group);
        delete box.model;
    }
    box_models.clear();
    // Tables built from the script's own blocks go with the run. Without such blocks the loaded
    // tables stay for the next run.
    if (HasInlineData()) {
        objdefs_free();
        class_free_all();
    }
}

// Reads the script in one pass and checks its form only: known directives, word counts, frame
// numbers and matching blocks. What the words mean is left to each directive's handler, called
// from Execute. It stops at the first error, with its line number in the text. Directives run to
// the end of their line and are kept in script order.
bool SimRun::Parse(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    std::string line_text;
    int line = 0;
    while (std::getline(in, line_text)) {
        ++line;
        // A `#` cuts the line wherever it stands, even inside a word. Lines within a block are
        // read by the inner loop and keep theirs.
        const std::size_t hash = line_text.find('#');
        if (hash != std::string::npos) line_text.erase(hash);
        std::istringstream words_in(line_text);
        SimDirective d;
        d.line = line;
        for (std::string word; words_in >> word;) d.words.push_back(word);
        if (d.words.empty()) continue;
        // Only the bare word opens a block; with more words on the line it goes on to the ordinary
        // directive lookup.
        if (d.words.size() == 1 && (d.words[0] == "definitions" || d.words[0] == "classes")) {
            // A block in the form of the content sources, up to a line `end`.
            const bool definitions = d.words[0] == "definitions";
            // Non-empty text is the sign that a block was seen. That is why an empty block is
            // stored below as a single newline: a second block is still noticed, and the pairing
            // checks after the loop still count it.
            if (!(definitions ? definitions_text : classes_text).empty()) {
                error = "line " + std::to_string(line) + ": a second `" + d.words[0] + "` block";
                return false;
            }
            (definitions ? definitions_line : classes_line) = line;
            std::string block;
            bool ended = false;
            while (std::getline(in, line_text)) {
                ++line;
                std::istringstream check(line_text);
                std::string first, rest;
                // The block ends only at a line whose sole word is `end`, with blanks around it
                // allowed. A line such as `end x` is part of the block.
                if (check >> first && first == "end" && !(check >> rest)) {
                    ended = true;
                    break;
                }
                block += line_text + "\n";
            }
            if (!ended) {
                // Names the line that opened the block, since the running count has reached the
                // end of the script by now.
                error = "line " + std::to_string(d.line) + ": `" + d.words[0] + "` without `end`";
                return false;
            }
            (definitions ? definitions_text : classes_text) = block.empty() ? "\n" : block;
            continue;
        }
        if (d.words[0] == "at") {
            std::int64_t f;
            // The size test comes first, because it makes words[1] safe to read and guarantees a
            // directive after the frame. The upper limit keeps the value well inside an int for
            // the cast below.
            if (d.words.size() < 3 || !parse_int(d.words[1], f) || f < 1 || f > 10000000) {
                error = "line " + std::to_string(line) + ": expected `at FRAME DIRECTIVE` with FRAME >= 1";
                return false;
            }
            d.frame = static_cast<int>(f);
            // Once the prefix is dropped, a timed directive looks like any other: `at 30 foo a b`
            // becomes frame 30 with the words foo, a, b, and the checks below see two arguments.
            d.words.erase(d.words.begin(), d.words.begin() + 2);
            if (setup_only(d.words[0])) {
                error = "line " + std::to_string(line) + ": `" + d.words[0] + "` belongs to the set-up";
                return false;
            }
        }
        const DirectiveKind* kind = find_kind(d.words[0]);
        if (!kind) {
            error = "line " + std::to_string(line) + ": unknown directive \"" + d.words[0] + "\"";
            return false;
        }
        const int n = static_cast<int>(d.words.size()) - 1;
        // The directive's own word is not counted. A negative max_words means there is no upper
        // limit.
        if (n < kind->min_words || (kind->max_words >= 0 && n > kind->max_words)) {
            error = "line " + std::to_string(line) + ": wrong number of words for `" + d.words[0] + "`";
            return false;
        }
        directives.push_back(std::move(d));
    }
    // The two blocks come together or not at all. This is tested after the whole script is read,
    // so they may stand in either order.
    if (!classes_text.empty() && definitions_text.empty()) {
        error = "line " + std::to_string(classes_line) + ": `classes` needs a `definitions` block";
        return false;
    }
    if (!definitions_text.empty() && classes_text.empty()) {
        error = "line " + std::to_string(definitions_line) + ": `definitions` needs a `classes` block";
        return false;
    }
    return true;
}

// Turns the two text blocks into images of the binary data files and passes those to the parsers,
// which fill the global tables. The definitions are read first because the class reader takes them
// as input. Both texts are read before a table is freed, so an error in the text leaves the
// earlier tables as they were.
bool SimRun::LoadInlineData(std::string& error)
{
    // The block's line numbers count from its first line; the error names the block's place.
    ObjdefsSource defs;
    if (!read_objdefs_text("definitions", definitions_text, defs, error)) {
        error = "line " + std::to_string(definitions_line) + ": " + error;
        return false;
    }
    std::vector<ClassSource> classes;
    if (!read_classes_text("classes", classes_text, defs, classes, error)) {
        error = "line " + std::to_string(classes_line) + ": " + error;
        return false;
    }
    const std::vector<std::uint8_t> objdefs_image = objdefs_write(defs.defs, defs.names, defs.depleted_definition_index);
    objdefs_free();
    if (!objdefs_parse(objdefs_image, object_definitions)) {
        error = "line " + std::to_string(definitions_line) + ": the definitions do not make a valid file";
        return false;
    }
    const std::vector<std::uint8_t> classes_image = objclass_write(classes);
    class_free_all();
    ClassLoadError class_error;
    if (!class_parse(classes_image, "objclass.dat", class_table, class_error)) {
        error = "line " + std::to_string(classes_line) + ": " + class_error.text;
        return false;
    }
    // The fleet records are set up last, once both tables are in place, the same order as in
    // sim_load_game_directory.
    fleet_records_init();
    return true;
}

// The handler writes its error without a place, and the script line is put in front here. Parse
// has already refused unknown words, so the lookup finds an entry for any directive it produced.
bool SimRun::Execute(const SimDirective& d, std::string& error)
{
    if (find_kind(d.words[0])->run(*this, d.words, error)) return true;
    error = "line " + std::to_string(d.line) + ": " + error;
    return false;
}

// Returns null both for an unknown name and for an object that has been swept, so callers cannot
// tell the two apart from the result.
DynamicObject* SimRun::Find(const std::string& name) const
{
    for (const Named& n : objects)
        if (n.name == name) return n.object;
    return nullptr;
}

MovingObject* SimRun::FindShot(const std::string& name) const
{
    for (const NamedShot& n : shots)
        if (n.name == name) return n.shot;
    return nullptr;
}

// Names an object by address alone and never follows the pointer, so it may be given one that is
// already freed. Live entries are tried first, because a new object can stand where an old one
// did: if `probe` was freed and `new.1` now has its address, the answer is `new.1`. A null pointer
// gives "-", an address never held gives "?".
std::string SimRun::NameOf(const void* object) const
{
    if (!object) return "-";
    for (const Named& n : objects)
        if (n.object == object) return n.name;
    for (const NamedShot& n : shots)
        if (n.shot == object) return n.name;
    // Gone: the last made of those that stood there.
    for (auto n = objects.rbegin(); n != objects.rend(); ++n)
        if (n->address == object) return n->name;
    for (auto n = shots.rbegin(); n != shots.rend(); ++n)
        if (n->address == object) return n->name;
    return "?";
}

bool SimRun::Quiet(const std::string& name) const
{
    return std::find(quiet_calls.begin(), quiet_calls.end(), name) != quiet_calls.end();
}


// Tells whether PrintCalls would print anything, so it has to apply the same quiet filter. Ends
// with quiet names alone do not count.
bool SimRun::CallsDue() const
{
    for (const End& e : ends)
        if (!Quiet(e.name)) return true;
    return !queued_messages.empty();
}

namespace sim_harness_detail {

// The destruction code's word that an object leaves play, kept for the frame's lines.
void note_object_end(ObjectEnd how, WorldObject* object, WorldObject* culprit, int pods, const char* reason)
{
    if (!active_run) return;
    // Only the pointers are kept here; their names are looked up when the line is printed. A null
    // reason becomes empty text.
    active_run->ends.push_back({how == ObjectEnd::killed ? "kill_object" : "vanish_object", object, culprit, pods,
                                reason ? reason : ""});
}

} // namespace sim_harness_detail

void SimRun::Adopt(MovingObject* m)
{
    if (!m) return;
    if (Knows(m)) return;
    AdoptUnknown(m);
}

// Builds the name from the launcher's: the first two things launched by `ship` become `ship.1` and
// `ship.2`, and something launched by `ship.1` becomes `ship.1.1`. Without a known launcher the
// base is `new`. Objects and shots share one counter per base, so their made names do not collide.
// The caller must have checked that the object is not yet known.
void SimRun::AdoptUnknown(MovingObject* m)
{
    std::string base = NameOf(m->launcher);
    if (base == "-" || base == "?") base = "new";
    const std::string name = base + "." + std::to_string(++made_names[base]);
    // The pointer is stored twice. ForgetSwept clears one when the object goes; the other stays as
    // the address NameOf uses for things that are gone.
    if (DynamicObject* d = as_dynamic(m))
        objects.push_back({name, d, d, is_fleet_record(d), d->serial, {}});
    else
        shots.push_back({name, m, m, m->serial});
}

// Applies the same identity rule as the sets in AdoptNew, one object at a time. A change to the
// rule must be made in both.
bool SimRun::Knows(const MovingObject* m) const
{
    for (const Named& n : objects)
        if (n.object == m && (n.fleet || n.serial == m->serial)) return true;
    for (const NamedShot& n : shots)
        if (n.shot == m && n.serial == m->serial) return true;
    return false;
}

void SimRun::AdoptNew()
{
    // Known by identity, as Adopt tells them, without a walk over every name for each object. A fleet
    // record is its slot; any other object is its serial, since a new one may stand where a freed one was.
    std::set<std::pair<const void*, std::uint32_t>> known;
    std::unordered_set<const void*> fleet;
    for (const Named& n : objects)
        if (n.object) {
            if (n.fleet)
                fleet.insert(n.object);
            else
                known.insert({n.object, n.serial});
        }
    for (const NamedShot& n : shots)
        if (n.shot) known.insert({n.shot, n.serial});
    const auto adopt = [&](MovingObject* m) {
        // The insert succeeds only for a pair not seen before, so it both tests and records, and
        // an object met twice in the walk is named once. Fleet records are tested by address
        // first, whatever their serial.
        if (!fleet.count(m) && known.insert({m, m->serial}).second) AdoptUnknown(m);
    };
    // Objects go before shots in each region, so a shot fired by an object found in this same pass
    // can take its name, such as `new.1.1` from `new.1`.
    for (Region* r = active_regions; r; r = r->next_active) {
        for (DynamicObject* o = r->objects; o; o = next_dynamic(o)) adopt(o);
        for (WorldObject* s = r->shots; s; s = s->next) adopt(static_cast<MovingObject*>(s));
    }
}

// Loads the game's data from the current directory into the global tables. The resource sets have
// to be open before the class, definition and connection files are read. A missing setup file or
// named set is reported on stderr and returns false.
bool sim_load_game_directory()
{
    if (!resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool: no qxsetup.ini here (run in a game directory)\n");
        return false;
    }
    const char* names[5];
    resource_set_names(names);
    for (int i = 0; i < 5; ++i) {
        resource_handles[i] = resource_open(names[i]);
        if (resource_handles[i] == 0) {
            std::fprintf(stderr, "orvax-tool: cannot open the resource set %s\n", names[i]);
            return false;
        }
    }
    resource_main = resource_handles[0];
    // The model sets, as the graphics device opens them: the objects' models are read from there.
    archive_main = resource_open("RESLIB4.RES");
    archive_fallback = resource_open("RESLIB2.RES");
    language_set(0);
    class_load("objclass.dat");
    objdefs_load("objdefs.dat");
    // Runs only after both the classes and the definitions are loaded.
    class_verify();
    connect_load("connect.dat");
    fleet_records_init();
    return true;
}
