#pragma once

struct DynamicObject;

// The movement of an object through the hyperspace anomaly it travels in.
void hyperspace_transit(DynamicObject* object, int frame_ms);
// Launches fighter slot i (or shuttle slot i) while the capital ship is in hyperspace.
void launch_craft_in_hyperspace(int i);
void launch_team_in_hyperspace(int i);
