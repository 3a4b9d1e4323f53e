#pragma once
#include <cstdint>

struct HotZone;

// The Tactical loadout's people function: the posts of one crew category (0 the commander and officers,
// 1 pilots, 2 systems engineers, 3 flight engineers, 4 medics, 5 marines, 6 guests, 7 prisoners), 20 a
// page, with a board and a leave arrow per row that put a person aboard the selected transporter,
// shuttle or other craft (his assignment becomes the craft's seat code) or send him back on station.
// loadout_seats_build and people_list_draw are declared in screens/loadout_cargo.h.

inline constexpr int PEOPLE_MAX_SEATS = 20;
inline constexpr int PEOPLE_PAGE_ROWS = 20;
inline constexpr std::int16_t PEOPLE_FREE_SEAT = 255;

// The seats of the selected craft as the function opened: the seat count and the roster index in each
// seat (PEOPLE_FREE_SEAT for a free one). A snapshot, kept up to date by the two arrows only.
struct PeopleSeats {
    std::int16_t count = 0;
    std::int16_t seat[PEOPLE_MAX_SEATS] = {};
};
extern PeopleSeats people_seats;
// The assignment of a seat in that craft: 841 the transporter, 842 + k shuttle k, 883 + k other craft k.
extern std::int32_t people_seat_code;
// The category shown.
extern std::int32_t people_category;

// A row of the page: post `item_first` + i drawn at list position `position`, with its arrows when
// `buttons` is set (never for prisoners, nor while the craft is not on board).
void people_row_draw(int i, int position, bool buttons);

// Whether the post of the category shown may take a seat: he must be aboard and not held by a fighter
// that is away, an evacuation pod, a landing party or a shuttle that is away or lost. A marine is put
// through PREP FOR COMBAT and back to his assignment first.
bool person_may_board(int post);
// The rules behind the arrows, on post `post` of the category shown: true when the seat was taken or
// given up (every refusal changes nothing).
bool person_board(int post);
bool person_leave(int post);

// Zone callbacks.
std::int32_t people_scroll_clicked(HotZone* zone);
std::int32_t people_category_clicked(HotZone* zone);
std::int32_t person_board_clicked(HotZone* zone);
std::int32_t person_leave_clicked(HotZone* zone);
