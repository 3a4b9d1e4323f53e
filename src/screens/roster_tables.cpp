// The crew lists' column kinds and the roster screen's layouts of tabs 1..8.
#include "screens/roster.h"

// The index is the column kind, shared with the four tables after this one, so a new kind needs an
// entry at the same place in each of them. A title has an upper and a lower line; a one-word title
// leaves the upper one empty, and kind 11 has no text at all.
const char* const roster_column_titles[kRosterColumnKinds][2] = {
    {"", "TITLE"},         {"", "NAME"},           {"LIFE", "FACTOR"},      {"FATIGUE", "FACTOR"},
    {"ARTIFICIAL", "INTELLIGENCE"}, {"HUNGER", "FACTOR"}, {"DOG", "FIGHTING"}, {"BOMBING", "ACCURACY"},
    {"COMBAT", "MISSIONS"}, {"COMBAT", "KILLS"},    {"", "STATUS"},          {"", ""},
    {"MARINE", "TYPE"},    {"", "ASSIGNMENT"},
};
const int roster_column_widths[kRosterColumnKinds] = {120, 120, 55, 55, 80, 50, 64, 66, 60, 55, 55, 20, 55, 130};
const int roster_column_alignments[kRosterColumnKinds] = {0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
const bool roster_column_frontend_font[kRosterColumnKinds] = {true,  true,  false, false, false, false, false,
                                                              false, false, false, true,  false, false, false};
const bool roster_column_percent[kRosterColumnKinds] = {false, false, true,  true,  true,  false, true,
                                                        true,  false, false, false, false, false, false};

// Row c belongs to tab c + 1. The list of column kinds is padded with -1 to twelve entries, and
// the widths after it stand in the same order, so the two must be changed together. They can
// differ from the general widths: kind 1 is 120 there, but 100 for pilots and 140 for guests.
const RosterCategory roster_categories[8] = {
    // command personnel
    {90, 20, {0, 1, 2, 3, 4, 10, -1, -1, -1, -1, -1, -1}, {140, 140, 60, 60, 80, 60}, {50, 0}, 1, 0, 9},
    // pilots
    {90, 20, {1, 2, 3, 4, 6, 7, 8, 9, 10, -1, -1, -1}, {100, 55, 55, 80, 64, 66, 60, 55, 55}, {25, 0}, 1, 0, 8},
    // systems engineers
    {95, 20, {11, 2, 3, 4, 10, -1, -1, -1, -1, -1, -1, -1}, {20, 55, 55, 80, 54}, {28, 340}, 2, 10, 20},
    // flight engineers
    {95, 20, {11, 2, 3, 4, 10, -1, -1, -1, -1, -1, -1, -1}, {20, 55, 55, 80, 54}, {28, 340}, 2, 10, 20},
    // medics
    {69, 15, {11, 2, 3, 4, 10, -1, -1, -1, -1, -1, -1, -1}, {20, 60, 60, 80, 60}, {180, 0}, 1, 20, 20},
    // marines
    {69, 15, {11, 2, 3, 4, 10, -1, -1, -1, -1, -1, -1, -1}, {20, 55, 55, 80, 55}, {30, 335}, 2, 20, 40},
    // guests
    {69, 15, {1, 2, 3, 4, 10, -1, -1, -1, -1, -1, -1, -1}, {140, 60, 60, 80, 80}, {100, 0}, 1, 20, 40},
    // prisoners
    {69, 15, {11, 2, 3, 4, 10, -1, -1, -1, -1, -1, -1, -1}, {20, 55, 55, 80, 55}, {30, 335}, 2, 20, 40},
};
