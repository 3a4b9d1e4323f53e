#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/frame_state.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "support/temp_dir.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

// A small world for the tests: a table of regions (made the galaxy for the test), the object
// definitions the test adds, the fleet records prepared as at start-up, empty event lists, and the
// debug log on a file whose lines the test can read.
class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_regions_ = regions;
        saved_count_ = region_count;
        saved_definitions_ = object_definitions;
        object_definitions = ObjectDefinitions{};
        saved_classes_ = std::move(class_table);
        class_table = ClassTable{};
        add_definition(0, 0); // index 0 is never a real kind
        table_.resize(4);
        for (size_t i = 0; i < table_.size(); ++i) table_[i].index = static_cast<std::int16_t>(i);
        names_ = {"Alpha", "Beta", "Surface", "nulspace"};
        for (size_t i = 0; i < table_.size(); ++i) table_[i].name = names_[i].c_str();
        table_[2].planet_surface = 1;
        regions = table_.data();
        region_count = static_cast<int>(table_.size());
        active_regions = nullptr;
        region_append_active(&table_[0]);
        region_append_active(&table_[1]);
        region_append_active(&table_[2]);
        fleet_records_init();
        free_events(minute_events);
        free_events(ms_events);
        event_clock_ms = 0;
        game_clock_minutes = 0;
        frame_ms = 0;
    }

    void TearDown() override
    {
        close_log();
        free_events(minute_events);
        free_events(ms_events);
        for (Region& region : table_) region_free(&region);
        for (ShipRecord& record : fleet_records) {
            ship_record_reset(&record);
            record.next = nullptr;
            record.definition = nullptr;
            record.life_state = LIFE_ACTIVE;
            record.home = nullptr;
        }
        fleet_records_free_designations();
        active_regions = nullptr;
        regions = saved_regions_;
        region_count = saved_count_;
        object_definitions = saved_definitions_;
        class_table = std::move(saved_classes_);
    }

    // Appends a definition; returns its index.
    int add_definition(int kind, int wreck_minutes, std::uint32_t flags = 0, const char* model = "CRAFT.3D",
                       int top_speed = 0)
    {
        ObjectDefinition definition;
        definition.kind = static_cast<std::int16_t>(kind);
        definition.wreck_minutes = wreck_minutes;
        definition.flags = flags;
        definition.top_speed = top_speed;
        object_definitions.table.push_back(definition);
        ObjectDefinitionName name;
        name.model_file = model;
        object_definitions.names.push_back(name);
        object_definitions.count = static_cast<int>(object_definitions.table.size());
        const int index = object_definitions.count - 1;
        // Every definition has its class, as objects are only made of classes.
        auto entry = std::make_unique<ClassEntry>();
        entry->name = model;
        entry->has_name = true;
        entry->class_id = static_cast<std::int16_t>(class_table.classes.size() + 1);
        entry->definition_index = static_cast<std::int16_t>(index);
        class_table.classes.push_back(std::move(entry));
        class_table.count = static_cast<int>(class_table.classes.size());
        return index;
    }

    // A heap object as the region lists hold them (the sweep and region_free delete it).
    static DynamicObject* new_object(int definition_index = 0)
    {
        auto* o = new DynamicObject;
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->definition_index = static_cast<std::int16_t>(definition_index);
        if (definition_index > 0) o->definition = &object_definitions.table[definition_index];
        return o;
    }

    static ShipRecord& fleet(int slot)
    {
        ShipRecord& record = fleet_records[slot];
        record.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        return record;
    }

    void open_log()
    {
        log_path_ = (dir_ / "debug.log").string();
        ASSERT_TRUE(debug_log_open(log_path_.c_str()));
    }
    void close_log()
    {
        if (debug_log_is_open()) debug_log_close();
    }
    // The lines of the debug log so far that start with `prefix`.
    std::vector<std::string> log_lines(const std::string& prefix)
    {
        std::fflush(debug_log);
        std::vector<std::string> lines;
        FILE* f = std::fopen(log_path_.c_str(), "r");
        if (!f) return lines;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, f)) {
            std::string line(buffer);
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        std::fclose(f);
        return lines;
    }

    Region& region(int i) { return table_[static_cast<size_t>(i)]; }

  private:
    Region* saved_regions_ = nullptr;
    int saved_count_ = 0;
    ObjectDefinitions saved_definitions_;
    ClassTable saved_classes_;
    std::vector<Region> table_;
    std::vector<std::string> names_;
    TempDir dir_;
    std::string log_path_;
};
