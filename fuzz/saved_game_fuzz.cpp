// Fuzz target: the saved-game reader over a small world: three regions without group files, the kinds
// of the demo's definitions (a capital ship, a fighter, a person) with their classes, and the fleet
// records as at start-up. Every input is walked; one that walks is restored too and the world freed.
// With ORVAX_FUZZ_WRITE_SEED=FILE the target writes the image of a small saved world there instead
// (the seed of fuzz/corpus/saved_game/).
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "fuzz_support.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/saved_game.h"
#include "world/scenario.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

Region galaxy[3];

void add_definition(int kind)
{
    ObjectDefinition definition;
    definition.kind = static_cast<std::int16_t>(kind);
    object_definitions.table.push_back(definition);
    object_definitions.names.emplace_back();
    object_definitions.count = static_cast<int>(object_definitions.table.size());
    auto entry = std::make_unique<ClassEntry>();
    entry->definition_index = static_cast<std::int16_t>(object_definitions.count - 1);
    class_table.classes.push_back(std::move(entry));
    class_table.count = static_cast<int>(class_table.classes.size());
}

void build_world()
{
    const char* names[] = {"Alpha", "Beta", "nulspace"};
    for (int i = 0; i < 3; ++i) {
        galaxy[i].index = static_cast<std::int16_t>(i);
        galaxy[i].name = names[i];
    }
    regions = galaxy;
    region_count = 3;
    for (int kind : {0, 24, 22, 5}) add_definition(kind);
    fleet_records_init();
}

DynamicObject* place(Region* region, DynamicObject* o, int definition)
{
    o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    o->definition_index = static_cast<std::int16_t>(definition);
    o->definition = &object_definitions.table[static_cast<std::size_t>(definition)];
    region_add_object(region, o, nullptr);
    return o;
}

// A fighter in Alpha aimed at a person in Beta, and the capital ship beside the fighter.
void write_seed(const char* path)
{
    DynamicObject* fighter = place(&galaxy[0], new DynamicObject, 2);
    DynamicObject* person = place(&galaxy[1], new DynamicObject, 3);
    ShipRecord* ship = &fleet_records[0];
    place(&galaxy[0], ship, 1);
    ship->fleet_slot = 0;
    fighter->target = person;
    fighter->leader = ship;
    ship->designations[0].target = fighter;
    loaded_profile = 0;
    std::vector<std::uint8_t> image;
    if (save_build_image(image) != 1 || save_walk(image, nullptr, true).status != 1) {
        std::fprintf(stderr, "the seed does not walk\n");
        std::exit(1);
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) std::exit(1);
    std::exit(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    build_world();
    if (const char* seed = std::getenv("ORVAX_FUZZ_WRITE_SEED")) write_seed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> image(data, size);
    if (save_walk(image, nullptr, true).status != 1) return 0;
    fuzz_read_until_fatal([&] { save_restore_image(image); });
    free_world();
    return 0;
}
