// The ship classes of the carried craft.
#include "crew/craft_status.h"

#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "world/fleet_records.h"

// The tests run from the most specific to the most general: a class stored in the record, then the
// capital ship's lists, then the player's own ship class. A slot outside the table gives null, so
// callers must test the result.
AssetClass* craft_asset_class(int slot)
{
    if (slot < 0 || slot >= FLEET_RECORD_COUNT) return nullptr;
    const ShipRecord& record = fleet_records[slot];
    if ((slot == 16 || slot == 32 || slot == 48) && record.asset) return record.asset;
    AssetClass* ship = player_asset_record();
    if (slot != FLEET_CAPITAL_SHIP && ship_record_active(&fleet_records[FLEET_CAPITAL_SHIP])) {
        // List entries count from 0 within each block of sixteen slots, so slot 18 is SC entry 1.
        if (slot >= 1 && slot <= 16) return asset_fc_class(ship, slot - 1);
        if (slot >= 17 && slot <= 32) return asset_sc_class(ship, slot - 17);
        if (slot >= 33 && slot <= 48) return asset_oc_class(ship, slot - 33);
    }
    return ship;
}

namespace {

const char* class_name_of(int slot)
{
    const AssetClass* c = craft_asset_class(slot);
    return c ? asset_name(c).c_str() : "";
}

} // namespace

const char* fc_class_name(int n)
{
    return n >= 0 && n < 16 ? class_name_of(n + 1) : "";
}
const char* sc_class_name(int n)
{
    return n >= 0 && n < 16 ? class_name_of(n + 17) : "";
}
const char* oc_class_name(int n)
{
    return n >= 0 && n < 16 ? class_name_of(n + 33) : "";
}
