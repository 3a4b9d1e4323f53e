/*
 * Puts wrappers into the key_target_choices hooks that note the call and then make the real
 * choice, until the destructor resets the hooks. The noted list is shared by the file and emptied
 * at both ends, so two logs must not overlap.
 */
#include "support/target_choice_log.h"

#include "commands/key_commands.h"
#include "hud/contact_selection.h"
#include "hud/weapon_list.h"

namespace {

std::vector<std::string> noted;

void note(const char* name, int number)
{
    noted.push_back(number ? std::string(name) + " " + std::to_string(number) : std::string(name));
}

} // namespace

TargetChoiceLog::TargetChoiceLog()
{
    noted.clear();
    key_target_choices.select_contact = [](int mode) {
        note("select_contact", mode);
        select_contact(mode);
    };
    key_target_choices.select_contact_ahead = [] {
        note("select_contact_ahead", 0);
        select_contact_ahead();
    };
    key_target_choices.select_nearest_craft = [](int flags) {
        // The result goes back to the key code, which therefore acts as it would without the log.
        note("select_nearest_craft", flags);
        return select_nearest_craft(flags);
    };
    key_target_choices.cycle_weapon = [](int previous) {
        note("cycle_weapon", previous);
        cycle_weapon(previous);
    };
}

TargetChoiceLog::~TargetChoiceLog()
{
    key_target_choices_reset();
    noted.clear();
}

std::vector<std::string> TargetChoiceLog::take()
{
    std::vector<std::string> out;
    out.swap(noted);
    return out;
}
