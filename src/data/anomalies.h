#pragma once

struct Region;

// Frees the hyperspace anomalies of a region.
void anomalies_free(Region* region);
