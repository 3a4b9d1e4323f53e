// Fuzz target: a scenario's mission files loaded into a small galaxy (objects of every region, wing
// entries, debris fields, user events, the chain, the texts), then the scripts placed, their order
// lists followed, every signal given, and each object's statements run from every position of its
// script. The input is a 4-byte little-endian length, a ".MIS" image of that length, then a ".DAT"
// image.
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "world/events.h"
#include "world/group.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"
#include "world/waypoints.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Definitions 0 (nothing), 1 a fighter and 2 a person, each with its class.
void build_definitions()
{
    object_definitions = ObjectDefinitions{};
    class_table = ClassTable{};
    const std::int16_t kinds[] = {0, 22, 5};
    const char* models[] = {"NULL.3D", "CRAFT.3D", "PERSON.3D"};
    for (int i = 0; i < 3; ++i) {
        ObjectDefinition definition;
        definition.kind = kinds[i];
        definition.shield_max = 100;
        definition.armor_max = 100;
        object_definitions.table.push_back(definition);
        ObjectDefinitionName name;
        name.model_file = models[i];
        object_definitions.names.push_back(name);
        auto entry = std::make_unique<ClassEntry>();
        entry->name = models[i];
        entry->has_name = true;
        entry->class_id = static_cast<std::int16_t>(i + 1);
        entry->definition_index = static_cast<std::int16_t>(i);
        class_table.classes.push_back(std::move(entry));
    }
    object_definitions.count = 3;
    class_table.count = 3;
}

// Every scripted object of the region, taken before anything runs (actions spawn and move objects).
std::vector<DynamicObject*> scripted(Region& region)
{
    std::vector<DynamicObject*> out;
    for (DynamicObject* o = region.objects; o; o = next_dynamic(o))
        if (o->script) out.push_back(o);
    return out;
}

// A wing of a launch or of a hostile group is as large as its int16 count says, and each craft is
// linked at the end of its region's list: tens of thousands take minutes without finding anything new.
// Every byte that could start such a record gets a count of at most 8.
void limit_wing_counts(DynamicObject* o)
{
    for (int p = 0; p < o->script_length; ++p) {
        const int code = o->script[p];
        const int at = code == 63 ? p + 5 : code == 114 ? p + 7 : -1;
        if (at < 0 || at + 1 >= o->script_length) continue;
        const int count = static_cast<std::int16_t>(o->script[at] | o->script[at + 1] << 8);
        if (count > 8) {
            o->script[at] = 8;
            o->script[at + 1] = 0;
        }
    }
}

// Placement, the order lists, every signal and the sensor search, then each object's statements from
// every position of its script.
void run_scripts(Region (&galaxy)[3])
{
    for (Region& r : galaxy)
        for (DynamicObject* o : scripted(r)) limit_wing_counts(o);
    if (!acm_records.empty()) acm_current = &acm_records.front();
    std::vector<DynamicObject*> all;
    for (Region& r : galaxy)
        for (DynamicObject* o : scripted(r)) {
            script_start_object(&r, o);
            script_signal_begin(o);
            all.push_back(o);
        }
    script_start_scenario_objects();
    for (DynamicObject* o : all) {
        delete[] o->tracked;
        o->tracked = new WorldObject*[all.size()];
        for (std::size_t i = 0; i < all.size(); ++i) o->tracked[i] = all[i];
        o->max_tracked = static_cast<std::int8_t>(std::min<std::size_t>(all.size(), 127));
    }
    for (DynamicObject* o : all) {
        for (int i = 0; i < 4; ++i) waypoint_navigate(o);
        script_object_activated(o);
        script_signal_attacked(o);
        script_signal_damage_level(o, 100, 0);
        script_signal_reach(o, 1, 0);
        script_signal_transit(o, 1);
        script_signal_docked(o, 1);
        script_signal_landed(o, 1);
        script_sensor_search(o);
        script_signal_hit(o);
        script_signal_destroyed(o, all.front());
        script_signal_captured(o, nullptr);
    }
    for (int n = 0; n < 4; ++n) script_signal_user_event(n);
    script_signal_region();
    for (Event* e = minute_events; e; e = e->next)
        if (e->kind == EVENT_RST_DETECT && e->object) script_rst_detect(e->object, e->value);
    // Launches add craft to the regions at every run; past a few hundred the runs only grow slower.
    const auto crowded = [&galaxy] {
        int n = 0;
        for (const Region& r : galaxy) n += r.object_count;
        return n > 256;
    };
    for (DynamicObject* o : all) {
        script_signal_removed(o);
        for (int p = 0; p <= o->script_length && !crowded(); ++p) run_script(o, o->script + p);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Region galaxy[3];
    static RegionContent contents[3];
    static bool built = false;
    if (!built) {
        build_definitions();
        const char* names[] = {"Alpha", "Beta", "Surface"};
        for (int i = 0; i < 3; ++i) {
            galaxy[i].index = static_cast<std::int16_t>(i);
            galaxy[i].name = names[i];
            contents[i].id = static_cast<std::int16_t>(i + 1);
        }
        galaxy[2].planet_surface = 1;
        galaxy[0].contents = contents;
        galaxy[0].content_count = 3;
        galaxy[0].first_content_id = 1;
        built = true;
    }
    if (size < 4) return 0;
    const std::size_t split = data[0] | data[1] << 8 | data[2] << 16 | std::size_t(data[3]) << 24;
    if (split > size - 4) return 0;
    const std::span<const std::uint8_t> mis(data + 4, split);
    const std::span<const std::uint8_t> dat(data + 4 + split, size - 4 - split);

    regions = galaxy;
    region_count = 3;
    active_regions = nullptr;
    for (Region& r : galaxy) region_append_active(&r);

    // An object of a definition without a class is fatal, as the object initialisation has it: that
    // ends the region's list here (what was made stays linked and is freed below).
    for (Region& r : galaxy) (void)fuzz_read_until_fatal([&] { (void)mission_objects_apply(&r, mis); });
    (void)mission_ag_apply(mis);
    (void)mission_acm_apply(mis);
    if (mission_texts_apply(dat))
        for (int n : {-1, 0, 1, 2, 100}) (void)mission_text(static_cast<std::int16_t>(n));

    // Actions may end the game on damaged data (a class of no definition, a region list grown past its
    // guard); what they made stays linked and is freed below.
    (void)fuzz_read_until_fatal([&] { run_scripts(galaxy); });

    for (Region& r : galaxy) region_free(&r);
    free_events(minute_events);
    free_events(ms_events);
    mission_acm_free();
    mission_texts_free();
    std::memset(script_id_flags, 0, sizeof script_id_flags);
    groups_free_all();
    active_regions = nullptr;
    regions = nullptr;
    region_count = 0;
    return 0;
}
