#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HotZone;

// The assignments a person aboard may take now, by the crew category, the craft the ship carries, their
// free seats, the state of craft and systems and the ship's condition; and the crew page's pop-up of
// them.

inline constexpr int ASSIGNMENT_CYCLE_FIRST = 743;
inline constexpr int ASSIGNMENT_CYCLE_LAST = 899;

// One line of the pop-up.
struct AssignmentChoice {
    std::int32_t code = 0;
    std::string text;
};

// The next code after `code` that person `index` (a roster index) may take, walking the cycle 743 ..
// 899, 0x7fff with direction +1 or backwards with -1. A locked assignment (a seat in a craft that is
// away, an evacuation pod, a place the person was set down at...) comes back unchanged. Direction 0
// tests the code alone: the code when it is allowed, else off duty (0x7fff).
int next_assignment(int index, int code, int direction);
// Whether `code` is a locked assignment of person `index`.
bool assignment_locked(int index, int code);

// Every code the person may take, each given to him in turn as the list is made (so its duty text can
// be read), sorted by code. The person is left with the last code tried: the caller gives him the one
// chosen, or the former one.
std::vector<AssignmentChoice> assignment_choices(int index);

// Callback of a crew row's picker zone: value the post in the category shown, tag the row's position.
std::int32_t assignment_picker_clicked(HotZone* zone);
