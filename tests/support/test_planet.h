#pragma once
#include "terrain/terrain_engine.h"

#include <cstdio>

// A planet definition made current in the one terrain engine without reading any file: its name and
// size (zones along a side), a day length, its mission zones and terrain regions; the day clock at a
// minute. Everything is put back when the object goes.
struct TestPlanet {
    TerrainEngine& engine = terrain_engine_object();
    TerrainEngine* saved = terrain_engine;
    PlanetDef* def = nullptr;

    TestPlanet(const char* name, int size, int day_length = 1440)
    {
        terrain_engine = &engine;
        engine.planet_defs.clear();
        engine.planet_defs.reserve(4);
        def = &engine.planet_defs.emplace_back();
        std::snprintf(def->name, sizeof def->name, "%s", name);
        def->size = size;
        def->planet_day = day_length;
        engine.current_planet = def;
        engine.current_planet_index = 0;
        engine.planet_size = size;
        engine.planet_extent = size * 256 * 800;
        engine.day_length = day_length;
        engine.day_clock = 0;
    }
    ~TestPlanet()
    {
        engine.current_planet = nullptr;
        engine.current_planet_index = -1;
        engine.current_planet_type = nullptr;
        engine.planet_size = engine.planet_extent = engine.day_length = engine.day_clock = 0;
        engine.planet_defs.clear();
        terrain_engine = saved;
    }
    Mzone& AddZone(const char* name, int zone_x, int zone_z)
    {
        auto& zone = *def->mzone_storage.emplace_back(std::make_unique<Mzone>());
        std::snprintf(zone.name, sizeof zone.name, "%s", name);
        zone.zone_x = zone_x;
        zone.zone_z = zone_z;
        zone.index = static_cast<int>(def->mzone_storage.size()) - 1;
        if (def->last_mzone)
            def->last_mzone->next = &zone;
        else
            def->first_mzone = &zone;
        def->last_mzone = &zone;
        return zone;
    }
    // H: half the planet's extent.
    double Half() const { return def->size * 256.0 * 800.0 * 0.5; }
};

#include "terrain/terrain_height.h"

// The test ground laid by a test, taken up when the object goes.
struct LaidGround {
    LaidGround() = default;
    explicit LaidGround(double height) { Flat(height); }
    LaidGround(const LaidGround&) = delete;
    LaidGround& operator=(const LaidGround&) = delete;
    ~LaidGround() { test_ground = {}; }
    // A flat ground at that height under every point.
    void Flat(double height)
    {
        test_ground = {};
        test_ground.shape = TestGround::flat;
        test_ground.height = static_cast<float>(height);
    }
};
