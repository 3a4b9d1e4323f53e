#pragma once

// Frees the world: regions' contents, groups, events, and resets the fleet records.
void free_world();
