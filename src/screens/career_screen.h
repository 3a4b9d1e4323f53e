#pragma once
// The career screen: the ten player profiles, restored, deleted or started anew (career_screen itself is
// declared with the other screens in screens/screen_functions.h).
#include <cstdint>

extern std::int16_t entry_profile; // PlayerProfile when the screen was entered

enum ConfirmKind : int { CONFIRM_RESTORE = 1, CONFIRM_DELETE = 3 };
// The yes/no prompt over the screen; true for yes. The kind does not change the prompt.
bool confirm_prompt(int kind);
// Ends a restore (restored 1) or a new career (0): the exit option for a changed profile, a new career's
// starting money by caste, the rank and salary; the roster next. 1.
int career_finish(int restored);
// A new career on the current record: the form's choices applied, the captain's log's first entry
// naming the asset, then `career_finish` (0).
void begin_new_career();
// Deletes the profile's saved game and its ten slots, each name tried once; -1.
int delete_profile_files(int profile);
// The money a new career starts with for the commander's caste (the current salary for the others).
std::int64_t career_starting_money(int caste, std::int32_t salary);
