#pragma once
// The player's craft in a space region that holds a planet feature leading to the planet region, with a
// commander record: for the view sequences, the approach reports and the hyperspace transit.
#include "flight/flight_fixture.h"

#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "flight/proximity.h"
#include "flight/view_sequences.h"
#include "hud/view_state.h"
#include "support/said_messages.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

struct SequenceFixture : FlightFixture {
    TempDir dir; // the commander record logs the files it misses here
    ScopedCwd cwd{dir.path()};
    SaidMessages said;
    RecordGuard ship{0}, fighter1{1}, shuttle17{17}, oc33{33}, foot{66};
    DynamicObject planet_object;
    Region* planet_links[1] = {&planet};
    RegionContent planet_feature;

    SequenceFixture()
    {
        gamer = new Gamer;
        planet_object.flags = OBJECT_WORLD;
        planet_object.position = Vector3d(1000000, 0, 0);
        planet_object.radius = 5000.0f;
        planet_object.region = &space;
        planet_feature.type = content_planet;
        planet_feature.name = "Terra";
        planet_feature.object = &planet_object;
        planet_feature.position = planet_object.position;
        planet_feature.links = planet_links;
        planet_feature.link_count = 1;
        space.contents = &planet_feature;
        space.content_count = 1;
        space.loaded = planet.loaded = 1;
        planet.related = &space;
        view_sequence_timer = 0;
        camera_target = nullptr;
        external_view = 0;
        view_mode = 0;
        proximity_report_ms = 0;
        wormhole_pull = 0;
    }
    ~SequenceFixture() override
    {
        init_message_queue();
        delete gamer;
        gamer = nullptr;
        camera_target = nullptr;
        external_view = 0;
        view_mode = -1;
        view_sequence_timer = 0;
        proximity_report_ms = 0;
        space.contents = nullptr;
        space.content_count = 0;
    }

    // The record of the slot, active in the region at the position, is the player's craft.
    ShipRecord* Control(RecordGuard& guard, Vector3d at, Region* region = nullptr)
    {
        ShipRecord& r = guard.record;
        r.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        r.fleet_slot = static_cast<std::int16_t>(&r - fleet_records);
        r.life_state = LIFE_ACTIVE;
        r.definition = &fighter;
        r.position = r.orientation.translation = at;
        r.region = region ? region : &space;
        r.radius = 10.0f;
        r.state = SLOT_IN_USE;
        r.planet_data = nullptr;
        r.orbit_state = 0;
        player_object = &r;
        return &r;
    }

    // The speaker and text of every crew message queued so far ("SPEAKER TEXT VOICE TIME COLOUR PROMPT").
    std::vector<std::string> Messages() const { return said.lines(); }
};
