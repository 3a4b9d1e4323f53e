#pragma once
// Placement on planet surfaces and the drone slots' vehicle names.
#include "dynamics/capture.h"
#include "dynamics/surface_operations.h"
