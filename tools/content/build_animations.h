#pragma once
#include "tools/content/build_models.h"

#include <string>
#include <vector>

struct ModelSource;

// The demo models' animation files, made from the model as it is written: MARINE.ini (count form) with
// MARINE.3DM ("idle" and "walk", which carries a morph target), and STATION.ini (file form) with one
// file per sequence ("open" slides the door up, "pulse" swells the beacon's vertex-keyframed lamp).
// Nothing for other models.
void make_demo_animation(const std::string& model_name, const ModelSource& model, const std::string& folder,
                         std::vector<BuiltModel>& out);
