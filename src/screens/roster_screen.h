#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The roster screen's own operations (the shared ones are in screens/roster.h).

class Gamer;
struct HotZone;

// The first post shown by a crew list: 0 or the page size.
extern int roster_page_offset;

void roster_show_tab(int n);
// Category c = tab - 1.
void roster_column_headers(int c);
void roster_list_page(int c);
std::int32_t roster_page_clicked(HotZone* zone);
std::int32_t roster_row_hover(HotZone* zone);

// The row functions: the cells of a post (up to 12) and their colours.
void officer_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);
void pilot_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);
void systems_engineer_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);
void flight_engineer_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);
void medic_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);
void marine_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);
void guest_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);
void prisoner_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours);

// A drawn row of a crew list page as the list lays it out: the post, its slot on the page, its group,
// y, the end of its last column and the cell texts as drawn ("N/A", "%" appended).
struct RosterRow {
    int post = 0, slot = 0, group = 0, y = 0, end_x = 0;
    std::string cells[12];
    std::uint32_t colours[12] = {};
};
// The rows of the page at roster_page_offset of category c.
std::vector<RosterRow> roster_page_rows(Gamer& g, int c);
// The commander's portrait file: the profile's when the main set has it, else "mcmdr_RACE.bmp" or
// "fcmdr_RACE.bmp".
std::string commander_portrait_name(const Gamer& g);
