#pragma once

// The height of the current planet's terrain under the world point (x, y); 0 without a planet. Sets
// terrain_height_valid to 1 when terrain exists there.
float terrain_height(double x, double y);
extern int terrain_height_valid;
