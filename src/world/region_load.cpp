/*
 * Fills a region that is not yet marked loaded, setting the mark after its group file is read and
 * before mission objects are made.
 */
#include "world/region_load.h"

#include "core/debug_log.h"
#include "data/connect.h"
#include "data/load_failure.h"
#include "world/group_file.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/script_signals.h"

#include <string>

Region* region_load(Region* region, int load_objects, int start_scripts)
{
    if (!region) {
        debug_printf("NULL region in region_load\n");
        data_load_fatal("NULL region in region_load", 1);
    }
    // A repeat call's flags are ignored: after a restore loads with 0, 0, later calls add no
    // mission objects beside the saved ones.
    if (region->loaded) return region;
    region_append_active(region);

    const std::string file =
        region->planet_surface ? std::string("NULL.3DC") : std::string(region->name ? region->name : "") + ".3DC";
    if (!load_group(file.c_str(), region)) data_load_fatal("Error Loading " + file, 1);
    region->loaded = 1;

    if (load_objects) {
        load_mission_objects(region);
        // Without load_objects this flag has no effect.
        if (start_scripts)
            for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
                if (o->script) script_start_object(region, o);
    }
    return region;
}
