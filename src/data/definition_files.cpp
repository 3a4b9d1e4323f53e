/*
 * Takes a text definition file from the main resource set to a body that a parser can read, and
 * loads or frees the whole group of tables. Fetching gives raw bytes, verifying checks them and
 * drops what lies before the offset the digest check answers, and the reading functions chain the
 * two. In these steps 0 is success, 1 an error already logged and -1 a missing section file.
 */
#include "data/definition_files.h"

#include "data/base_defs.h"
#include "data/crew_reports.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "data/nav_chart.h"
#include "data/nav_data.h"
#include "data/resource_access.h"
#include "data/system_defs.h"
#include "data/weapon_defs.h"

#include "core/error_log.h"
#include "core/file_digest.h"
#include "crew/base_markets.h"

#include <cstring>

int definition_file_fetch(const DefinitionFile& file, std::vector<std::uint8_t>& bytes)
{
    if (main_resource_read(file.file_name, bytes)) return 0;
    if (file.family == DefinitionFamily::section) return -1;
    definition_error(std::string("unable to access ") + file.log_name);
    return 1;
}

int definition_file_verify(const DefinitionFile& file, std::span<const std::uint8_t> bytes, std::string& body)
{
    body.clear();
    int offset = md5_verify_buffer(bytes.data(), bytes.size());
    // The upper bound keeps the size_t subtraction below from wrapping round; an offset equal to
    // the size is accepted and gives an empty body.
    if (offset < 0 || static_cast<size_t>(offset) > bytes.size()) {
        definition_error(std::string("File ") + file.log_name + " authenticity verification failed");
        return 1;
    }
    body.assign(reinterpret_cast<const char*>(bytes.data()) + offset, bytes.size() - offset);
    return 0;
}

int definition_file_read(const DefinitionFile& file, std::string& body)
{
    body.clear();
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(file, bytes)) return r;
    return definition_file_verify(file, bytes, body);
}

int definition_file_read(const DefinitionFile& file, std::string_view file_name, std::string& body)
{
    const std::string name(file_name);
    DefinitionFile named = file;
    // The pointer borrows from `name`, which lives until the call returns. log_name stays that of
    // the kind, so the error lines do not show the other name.
    named.file_name = name.c_str();
    return definition_file_read(named, body);
}

void definition_error(const std::string& text)
{
    append_debug_log(text.c_str());
}

int definitions_load()
{
    for (int (*loader)() :
         {systems_load, items_load, navchart_load, navdata_load, soundfx_load, bases_load, loadouts_load}) {
        int r = loader();
        // A result of -1 does not stop the chain, so a missing section file leaves the later
        // loaders running.
        if (r >= 1) return r;
    }
    weapons_free();
    itemmgr_load();
    fpgear_load();
    build_base_markets();
    return 0;
}

void definitions_free()
{
    soundfx_free();
    navdata_free();
    navchart_free();
    items_free();
    systems_free();
    bases_free();
    weapons_free();
    loadouts_free();
    gear_free();
}
