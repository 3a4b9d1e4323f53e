#pragma once
#include <cstddef>

// The labels of the craft groups the waypoint lists and the order menus name: 0 "CC" (the command
// craft), 1..16 "FC1".."FC16", 17..32 "SC1".."SC16", 33..48 "OC1".."OC16", 49..64 "TEAM1".."TEAM16".

// Writes the group's label into the buffer (cut to its size); another number leaves the buffer as it is.
void craft_group_label(int group, char* buffer, std::size_t size);
// The group's label, "" for another number; valid until the next call.
const char* craft_group_label(int group);
