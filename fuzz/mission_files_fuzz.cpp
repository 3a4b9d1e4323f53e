// Fuzz target: a scenario's mission files loaded into a small galaxy (objects of every region, wing
// entries, debris fields, user events, the chain, the texts), then each object's statements run from
// every position of its script. The input is a 4-byte little-endian length, a ".MIS" image of that
// length, then a ".DAT" image.
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "world/events.h"
#include "world/group.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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

    for (Region& r : galaxy)
        for (DynamicObject* o = r.objects; o; o = next_dynamic(o))
            for (int p = 0; p <= o->script_length; ++p) run_script(o, o->script + p);

    for (Region& r : galaxy) region_free(&r);
    free_events(minute_events);
    mission_acm_free();
    mission_texts_free();
    std::memset(script_id_flags, 0, sizeof script_id_flags);
    groups_free_all();
    active_regions = nullptr;
    regions = nullptr;
    region_count = 0;
    return 0;
}
