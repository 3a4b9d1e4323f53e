#pragma once

struct Region;

// Creates the region's scripted objects from its object list of the mission file.
void load_mission_objects(Region* region);
void mission_texts_free();
