#pragma once
#include "world_fixture.h"

#include "game/game_main.h"
#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "support/model_fixtures.h"
#include "tools/content/write_group_file.h"
#include "world/group.h"
#include "world/group_file.h"

#include <string>
#include <vector>

// The world of WorldTest with group files: region 0 ("Alpha") has three content slots (a planet whose
// gate value holds the float 0.02, a jump gate and a station; ids 1..3), the group files are written
// into a folder that becomes the fourth resource set, and every group is freed afterwards.
class GroupTest : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        groups_free_all();
        contents_.resize(3);
        const char* names[] = {"Planet", "Gate", "Station"};
        const std::int16_t types[] = {1, 4, 8};
        for (int i = 0; i < 3; ++i) {
            contents_[i].name = names[i];
            contents_[i].type = types[i];
            contents_[i].id = static_cast<std::int16_t>(i + 1);
        }
        contents_[0].gate_value = 0x3ca3d70au;
        Region& alpha = region(0);
        alpha.contents = contents_.data();
        alpha.content_count = 3;
        alpha.first_content_id = 1;
    }

    void TearDown() override
    {
        WorldTest::TearDown();
        for (int i = 0; i < 4; ++i) {
            region(i).content_group = nullptr;
            region(i).loaded = 0;
        }
        for (RegionContent& c : contents_) c.object = nullptr;
        groups_free_all();
        resource_close_all();
        resource_definitions.clear();
        resource_handles[3] = 0;
        archive_main = 0;
    }

    // A static of the file standing for content `id`, with model group child `child`.
    static GroupFileStatic content_static(int id, int child, double x = 0, double y = 0, double z = 0)
    {
        GroupFileStatic s;
        s.content_id = static_cast<std::int16_t>(id);
        s.child_index = child;
        s.position[0] = x;
        s.position[1] = y;
        s.position[2] = z;
        return s;
    }

    // An inline child group of a box with half-extent `size`.
    static GroupFileGroup box_child(const std::string& name, double size, float radius)
    {
        GroupFileGroup g;
        g.name = name;
        g.points = {{-size, -size, -size}, {size, size, size}};
        g.radius = radius;
        return g;
    }

    // A group file for region Alpha: a static per content slot, two inline children.
    static GroupFileGroup alpha_group()
    {
        GroupFileGroup root;
        root.children = {box_child("body", 100, 173.0f), box_child("gate", 5, 8.5f)};
        root.statics = {content_static(1, 0, 10, 20, 30), content_static(2, 1, 500, 0, 0), content_static(3, 1)};
        return root;
    }

    static std::string bytes(const std::vector<std::uint8_t>& image) { return std::string(image.begin(), image.end()); }

    // Writes the files into the folder of the fourth resource set and opens it; the set also serves as the
    // model set (models are written into it too).
    void open_group_set(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [name, content] : files) dir_.write("groups/" + name, content);
        resource_close_all();
        resource_setup_parse("[RESOURCE]\narchive=RESLIB4.RES\ndirectory=groups\\\ninclude=*.*\n",
                             dir_.path().string());
        resource_handles[3] = resource_open("RESLIB4.RES");
        ASSERT_GT(resource_handles[3], 0);
        archive_main = resource_handles[3];
    }

    std::vector<RegionContent> contents_;

  private:
    TempDir dir_;
};
