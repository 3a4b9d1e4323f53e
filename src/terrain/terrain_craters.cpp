// Craters pressed into a planet's ground: the crater systems' patches, the planets' crater lists and
// the craters near the viewer.
#include "core/debug_log.h"
#include "data/load_failure.h"
#include "terrain/terrain_engine.h"

#include <cmath>
#include <memory>
#include <string>

namespace {
constexpr std::size_t crater_patch_size = 32768; // 128 rows: 128 height bytes, then 128 texture codes
} // namespace

// Needs crater_systems already filled by LoadDefinitions, since each patch file name is built from
// the system's own name.
void TerrainEngine::LoadCraterPatches()
{
    for (CraterSystem& system : crater_systems) {
        const std::string name = std::string(system.name) + ".pcr";
        std::string bytes = terrain_read_required(*this, name.c_str());
        // A patch of another size would be read past its end or leave bytes unset: it is as unusable
        // as a missing one.
        if (bytes.size() != crater_patch_size)
            data_load_fatal("Cannot use file " + name + ": " + std::to_string(bytes.size()) + " bytes, not " +
                                std::to_string(crater_patch_size),
                            1);
        system.patch_data.assign(bytes.begin(), bytes.end());
    }
}

// An unknown planet name does not fail: FindPlanetDef falls back to the first planet, so nullptr
// comes back only when no planets are loaded.
PlanetCrater* TerrainEngine::AddCrater(const char* planet, double x, double z, int radius)
{
    PlanetDef* def = FindPlanetDef(planet);
    if (!def) return nullptr;
    auto crater = std::make_unique<PlanetCrater>();
    PlanetCrater* last = def->craters;
    while (last && last->next) last = last->next;
    crater->index = last ? last->index + 1 : 0;
    // Both steps round towards zero: 1700.9 gives cell 2, and -500 gives cell 0.
    crater->cell_x = static_cast<std::int32_t>(std::trunc(x)) / 800;
    crater->cell_z = static_cast<std::int32_t>(std::trunc(z)) / 800;
    crater->x = x;
    crater->z = z;
    crater->radius = radius;
    crater->value = 100;
    PlanetCrater* added = crater.get();
    // The storage owns the crater while the list links raw pointers, so the address is taken
    // before the move.
    def->crater_storage.push_back(std::move(crater));
    (last ? last->next : def->craters) = added;
    refresh_pending = 1;
    return added;
}

void TerrainEngine::CollectNearCraters()
{
    // Zeroed before the planet check, so having no planet leaves an empty list and not the
    // previous one.
    near_crater_count = 0;
    if (!current_planet) return;
    bool full_logged = false;
    for (PlanetCrater* c = current_planet->craters; c; c = c->next) {
        c->near_x0 = static_cast<float>(c->cell_x - viewer_cell_x - c->radius);
        c->near_z0 = static_cast<float>(c->cell_z - viewer_cell_z - c->radius);
        c->near_x1 = static_cast<float>(c->cell_x + c->radius - viewer_cell_x);
        c->near_z1 = static_cast<float>(c->cell_z + c->radius - viewer_cell_z);
        // The tests are strict: with radius 3, a crater 130 cells away starts at 127 and is kept,
        // one 131 away starts at 128 and is dropped.
        if (!(c->near_x0 < 128.0f && c->near_x1 > -128.0f && c->near_z0 < 128.0f && c->near_z1 > -128.0f)) continue;
        if (near_crater_count >= near_crater_capacity) {
            if (!full_logged) debug_printf("More than %d craters near the viewer: the rest are left out\n", near_crater_capacity);
            full_logged = true;
            // The walk goes on when the list is full, so the later craters still get fresh near
            // bounds.
            continue;
        }
        near_craters[static_cast<std::size_t>(near_crater_count++)] = c;
    }
}
