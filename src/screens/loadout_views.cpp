// The two loadout views of the character creation form's picture area.
#include "crew/crew_member.h"
#include "data/asset_classes.h"
#include "data/definition_reader.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "screens/character_form.h"
#include "screens/frontend_text.h"
#include "screens/personal_gear.h"

#include <cstdio>
#include <map>

namespace {

constexpr std::uint32_t kHeadingColour = 0xffd88a01u;
constexpr std::uint32_t kItemColour = 0xffaaaaaau;
constexpr int kSummaryTop = 85;
constexpr int kSummaryHeadingRight = 420;
constexpr int kSummaryItemLeft = 430;
constexpr int kLineHeight = 15;
constexpr int kListingRight = 610;
constexpr int kListingBottom = 370;

// Tries each start at which the word still fits, so a word longer than the text gives false
// without a substr past the end, and an empty word matches at once.
bool contains_nocase(std::string_view text, std::string_view word)
{
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (text_equals_nocase(text.substr(i, word.size()), word)) return true;
    return false;
}

} // namespace

// Leaves the heading colour and label font selected on return, so text printed next without
// choosing its own comes out as a heading.
void loadout_item_line(int y, int x, const GearItem& entry)
{
    text_colour(kItemColour);
    form_value_font_select();
    text_left(entry.name.c_str(), y, x);
    char count[16];
    std::snprintf(count, sizeof count, "%d", entry.i1);
    // The name's width is measured while the value font it was printed in is still selected;
    // another font would misplace the count.
    text_left(count, y, x + text_width(entry.name.c_str()) + 5);
    text_colour(kHeadingColour);
    form_label_font_select();
}

void loadout_summary()
{
    const int choice = career_form_choice[FORM_PLAYER_GEAR];
    // The choice is an index into the career's profiles, so a negative or too large one draws
    // nothing.
    if (!gear_career || choice < 0 || choice >= static_cast<int>(gear_career->profiles.size())) return;
    const PersonalLoadout& profile = gear_career->profiles[std::size_t(choice)];
    struct Shown {
        GearList list;
        const char* heading;
    };
    static constexpr Shown shown[] = {
        {gear_standard, "STANDARD:"},   {gear_primary, "PRIMARY:"}, {gear_secondary, "SECONDARY:"},
        {gear_auxiliary, "AUXILIARY:"}, {gear_armor, "ARMOR:"},     {gear_ammo, "AMMO:"},
    };
    int y = kSummaryTop;
    for (const Shown& s : shown) {
        const std::vector<GearItem>& entries = profile.lists[s.list];
        // An empty list takes no line, heading included. Only items move y on, so a heading shares
        // the line of its first item: two standard items and one primary put STANDARD at 85, the
        // items at 85 and 100, and PRIMARY at 115.
        if (entries.empty()) continue;
        text_colour(kHeadingColour);
        form_label_font_select();
        text_right(s.heading, y, kSummaryHeadingRight);
        for (const GearItem& entry : entries) {
            loadout_item_line(y, kSummaryItemLeft, entry);
            y += kLineHeight;
        }
    }
}

// Choice 0 or below takes the loadout of the chosen fighter type, while choice n takes table entry
// n - 1, so 3 reads entry 2. The result pairs each item index with its number of uses, and is
// empty when no loadout is found.
std::vector<std::pair<int, int>> asset_loadout_counts()
{
    const LoadoutRecord* entry = nullptr;
    // Declared at function level because entry may point at it until the counting below is done.
    LoadoutRecord own{};
    const int choice = career_form_choice[FORM_ASSET_LOADOUT];
    if (choice > 0) {
        entry = loadout_table_entry(choice - 1);
    } else {
        const char* class_text = career_form_chosen_text(FORM_ASSET_CLASS);
        const char* type = career_form_chosen_text(FORM_ASSET_TYPE);
        if (!class_text || !contains_nocase(class_text, "FIGHTER") || !type) return {};
        const AssetClass* found = nullptr;
        for (int i = 0; !found && i < asset_class_count(); ++i)
            if (const AssetClass* c = asset_class_at(i); c && text_equals_nocase(asset_name(c), type)) found = c;
        if (!found) return {};
        if (found->has_loadout()) {
            for (int i = 0; i < 10; ++i) own[std::size_t(i)] = found->loadout_item(i);
            entry = &own;
        } else {
            // The table's entry 1 may not exist: then nothing is listed.
            entry = loadout_table_entry(1);
        }
    }
    if (!entry) return {};
    // The map merges repeats and sorts by item index: items 5, 3, 5 come back as (3, 1), (5, 2).
    std::map<int, int> counts;
    for (int item : *entry) ++counts[item];
    return {counts.begin(), counts.end()};
}

// Prints from the bottom up: the lowest item index stands at y 370, the next at 355. An index
// without a definition is skipped and leaves no gap.
int asset_loadout_listing()
{
    text_colour(kHeadingColour);
    int y = kListingBottom;
    for (const auto& [item, count] : asset_loadout_counts()) {
        const ItemDefinition* record = item_at(item);
        if (!record) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%dx %s", count, record->item_name.c_str());
        text_right(line, y, kListingRight);
        y -= kLineHeight;
    }
    return 0;
}
