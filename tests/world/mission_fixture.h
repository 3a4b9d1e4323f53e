#pragma once
#include "world_fixture.h"

#include "tools/content/mission_source.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/mission_files.h"
#include "world/script_interpreter.h"

#include <cstring>
#include <string>
#include <vector>

// The two files of a mission source, assembled as orvax-tool mis-asm does.
struct MissionImages {
    std::vector<std::uint8_t> mis;
    std::vector<std::uint8_t> dat;
};

inline MissionImages assemble_mission(const std::string& text)
{
    MissionSource source;
    MissionImages out;
    std::string error;
    EXPECT_TRUE(mission_source_parse(text, "test", source, error) &&
                mission_source_encode(source, out.mis, out.dat, error))
        << error;
    return out;
}

// The bytes of a script source (the lines between "script" and "end_script").
inline std::vector<std::uint8_t> assemble_script(const std::string& lines)
{
    MissionSource source;
    std::string error;
    EXPECT_TRUE(
        mission_source_parse("region 0\nobject 2049\nscript\n" + lines + "\nend_script\n", "test", source, error))
        << error;
    std::vector<std::uint8_t> bytes;
    if (!source.regions.empty()) {
        EXPECT_TRUE(script_encode(source.regions[0].front().script, bytes, error)) << error;
    }
    return bytes;
}

// The world of WorldTest with missions: Alpha has three content slots (ids 1..3), definition 1 is a
// fighter (shields 200, armour 80) and 2 a person; the chain, the texts and the script flags start
// empty, and the groups the objects load are freed afterwards.
class MissionTest : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        fighter_ = add_definition(22, 0);
        person_ = add_definition(5, 0, 0, "PERSON.3D");
        object_definitions.table[fighter_].shield_max = 200;
        object_definitions.table[fighter_].armor_max = 80;
        contents_.resize(3);
        const char* names[] = {"Planet", "Gate", "Station"};
        for (int i = 0; i < 3; ++i) {
            contents_[i].name = names[i];
            contents_[i].id = static_cast<std::int16_t>(i + 1);
        }
        region(0).contents = contents_.data();
        region(0).content_count = 3;
        region(0).first_content_id = 1;
        reset_scripts();
    }

    void TearDown() override
    {
        WorldTest::TearDown();
        region(0).contents = nullptr;
        region(0).content_count = 0;
        groups_free_all();
        reset_scripts();
        player_object = nullptr;
    }

    static void reset_scripts()
    {
        mission_acm_free();
        mission_texts_free();
        std::memset(script_id_flags, 0, sizeof script_id_flags);
        script_other_object = nullptr;
        script_trigger_object = nullptr;
    }

    // Assembles a source and applies every part to the world: the objects of each region, the wing
    // entries, debris fields and user events, the chain and the texts.
    void load(const std::string& text)
    {
        const MissionImages images = assemble_mission(text);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(mission_objects_apply(&region(i), images.mis));
        ASSERT_TRUE(mission_ag_apply(images.mis));
        ASSERT_TRUE(mission_acm_apply(images.mis));
        ASSERT_TRUE(mission_texts_apply(images.dat));
    }

    // The dynamic objects of a region carrying a script id, in list order.
    std::vector<DynamicObject*> with_id(int region_index, int id)
    {
        std::vector<DynamicObject*> out;
        for (DynamicObject* o = region(region_index).objects; o; o = next_dynamic(o))
            if (o->script_id == id) out.push_back(o);
        return out;
    }

    DynamicObject* find(int region_index, int id)
    {
        auto all = with_id(region_index, id);
        return all.empty() ? nullptr : all.front();
    }

    // A heap object of the fighter definition linked into a region.
    DynamicObject* add_object(int region_index, int id, int id2 = 0)
    {
        DynamicObject* o = new_object(fighter_);
        o->script_id = static_cast<std::int16_t>(id);
        o->script_id2 = static_cast<std::int16_t>(id2);
        region_add_object(&region(region_index), o, nullptr);
        return o;
    }

    int fighter_ = 0;
    int person_ = 0;
    std::vector<RegionContent> contents_;
};
