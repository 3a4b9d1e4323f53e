// The labels of the craft groups.
#include "commands/craft_groups.h"

#include <cstdio>

// Turns a group number into its label by ranges of sixteen, subtracting the last number before the
// range, so 20 gives SC4 and 50 gives TEAM2.
void craft_group_label(int group, char* buffer, std::size_t size)
{
    if (!buffer || size == 0 || group < 0 || group > 64) return;
    if (group == 0)
        std::snprintf(buffer, size, "CC");
    else if (group <= 16)
        std::snprintf(buffer, size, "FC%d", group);
    else if (group <= 32)
        std::snprintf(buffer, size, "SC%d", group - 16);
    else if (group <= 48)
        std::snprintf(buffer, size, "OC%d", group - 32);
    else
        std::snprintf(buffer, size, "TEAM%d", group - 48);
}

const char* craft_group_label(int group)
{
    static char label[8];
    // Stays empty when the number is refused; the longest label, TEAM16, needs 7 bytes.
    label[0] = '\0';
    craft_group_label(group, label, sizeof label);
    return label;
}
