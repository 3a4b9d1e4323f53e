// The text definition files: the section tokenizer and every section parser, the line reader and
// every line parser, over the same bytes.
#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/crew_reports.h"
#include "data/definition_reader.h"
#include "data/entity_defs.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "data/nav_chart.h"
#include "data/nav_data.h"
#include "data/system_defs.h"
#include "data/weapon_defs.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The parsers write their error-log lines into the working directory: keep them in a scratch folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enter_scratch_dir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);

    // Walk every section and its tokens the way the loaders do.
    std::string token;
    for (size_t p = ini_find_keyword(text, 0, "CLASS"); p != ini_npos;
         p = ini_find_keyword(text, ini_section_end(text, p), "CLASS")) {
        for (size_t q = p; size_t n = ini_next_token(text, q, token); q += n) {
        }
    }

    AssetList assets;
    assets.Parse(text);
    EntityDefinitions entities;
    entities.Parse(text);
    itemmgr_parse(text);
    fpgear_parse(text);

    systems_parse(text);
    items_parse(text);
    loadouts_free();
    loadouts_parse(text);
    bases_parse(text);
    navchart_parse(text);
    navdata_parse(text);
    soundfx_parse(text);
    return 0;
}
