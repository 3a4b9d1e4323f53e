// Starting, stopping and restarting the terrain engine for the game.
#include "gfx/gfx_device.h"
#include "terrain/mission_zones.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"

std::uint8_t pte_started = 0;
std::uint8_t pte_objects_dirty = 0;
std::uint8_t pte_view_dirty = 0;
std::int32_t pte_last_cells[4] = {};

void pte_init()
{
    // The engine makes device resources, so it waits for the graphics device.
    if (!pte_started && gfx_device) {
        terrain_engine = &terrain_engine_object();
        terrain_engine->Init();
        pte_started = 1;
        for (std::int32_t& c : pte_last_cells) c = -1;
    }
    pte_objects_dirty = 1;
    pte_view_dirty = 1;
}

void pte_free()
{
    if (!pte_started) return;
    terrain_engine->Shutdown();
    pte_started = 0;
    pte_forget_names();
    pte_loaded_for.clear();
}

void pte_restart()
{
    if (!pte_started) return;
    pte_mark_dirty();
    pte_free();
    pte_init();
}

void pte_mark_dirty()
{
    pte_objects_dirty = 1;
    pte_view_dirty = 1;
}
