#pragma once
// A debris field for the tests: a content of a region whose static object (with a group, as loaded
// regions have) gives the centre and the radius, its range band the whole sphere.
#include "data/connect.h"
#include "dynamics/moving_object.h"
#include "world/group.h"

struct DebrisFieldFixture {
    Group group;
    MovingObject centre;
    RegionContent content;

    void Attach(Region& region, const Vector3d& position, float radius, int per_cluster, int type = 12)
    {
        centre.group = &group;
        centre.position = position;
        centre.radius = radius;
        content.object = &centre;
        content.type = std::int16_t(type);
        content.lower_range = 0;
        content.upper_range = 100;
        content.third_range = std::int16_t(per_cluster);
        region.contents = &content;
        region.content_count = 1;
        region.first_content_id = 1;
    }
    // The group and object are the fixture's own: nothing of them is freed.
    ~DebrisFieldFixture() { centre.group = nullptr; }
};
