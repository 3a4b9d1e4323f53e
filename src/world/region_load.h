#pragma once

struct Region;

// Loads a region's contents once: appends it to active_regions, reads its group file ("<name>.3DC", or
// "NULL.3DC" for a planet surface) into its content group and, when asked, creates its mission objects
// and starts their scripts. A null region and a group file that will not load are fatal.
Region* region_load(Region* region, int load_mission_objects, int start_scripts);
