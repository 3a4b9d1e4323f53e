#pragma once
// The target and weapon choices that the flight keys ask the HUD for (commands/key_commands.h), noted in
// order as "name number" ("select_nearest_craft 34"; the name alone for a zero or no number) before the
// real choice is made, so that a test sees which choices a key made without building the contacts the
// choices read.
#include <string>
#include <vector>

class TargetChoiceLog {
  public:
    TargetChoiceLog();  // starts noting, with an empty list
    ~TargetChoiceLog(); // the real choices alone again

    TargetChoiceLog(const TargetChoiceLog&) = delete;
    TargetChoiceLog& operator=(const TargetChoiceLog&) = delete;

    // The choices noted since the last call.
    std::vector<std::string> take();
};
