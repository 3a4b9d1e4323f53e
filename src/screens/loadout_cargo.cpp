#include "screens/loadout_cargo.h"

#include "crew/gamer.h"

namespace {

constexpr int first_people_kind = 445;

bool valid_item(int item)
{
    return item >= 0 && item < ITEM_KIND_COUNT;
}
bool valid_craft(int index)
{
    return index >= 0 && index < CRAFT_RECORD_COUNT;
}

} // namespace

int craft_cargo_count(int kind, int index, int item)
{
    if (!gamer || !valid_item(item)) return 0;
    switch (kind) {
    case 0: return gamer->item_count(item);
    case 2:
        if (item >= first_people_kind) return gamer->item_count(item);
        return valid_craft(index) ? gamer->shuttles[index].cargo[item] : 0;
    case 3: return valid_craft(index) ? gamer->other_craft[index].cargo[item] : 0;
    case 4: return gamer->reserve_count(item);
    default: return 0;
    }
}
