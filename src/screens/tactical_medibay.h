#pragma once
#include "crew/crew_member.h"
#include "screens/screen_image.h"

#include <cstdint>
#include <string>

struct HotZone;

// The Tactical computer's medibay page: the people in the medibay and the dead or cloning officers and
// pilots, with the four treatments (heal, clone, release, cure) of the one selected. The list is a
// snapshot of the opening; treatments change the commander record at once and only redraw its row.

inline constexpr int MEDIBAY_PATIENTS_MAX = 197;
inline constexpr int MEDIBAY_ROWS = 20;
enum : int { MEDIBAY_HEAL = 0, MEDIBAY_CLONE = 1, MEDIBAY_RELEASE = 2, MEDIBAY_CURE = 3 };
// The stores' radiation treatment (with ITEM_MEDPAK and ITEM_NUTRIPAK, crew/crew_member.h).
inline constexpr int ITEM_VACPAK = 38;

// Roster indices of the list and their count.
extern std::int16_t medibay_patients[MEDIBAY_PATIENTS_MAX];
extern std::int16_t medibay_patient_count;
extern std::int32_t medibay_page_number;
extern std::int32_t medibay_selected; // list index, -1 none
// "tmb%d%d.bmp": button 0..3, variant 0 inactive and 1 active.
extern ScreenImage medibay_buttons[4][2];

int medibay_page();
void medibay_patients_build();
bool medical_officer_on_station();
void medibay_list_draw();
void medibay_row_draw(int index, bool redraw);
void medibay_header_draw();
void medibay_buttons_draw(int index);

bool can_heal(int patient);
bool can_clone(int patient);
bool can_release(int patient);
bool can_cure(int patient);
// Category 0..7 of a roster index and its place in it.
int roster_category_of(int n);
int roster_offset_in_category(int n);

// The texts of a patient's row as the page draws them.
struct MedibayRow {
    std::string name, life, fatigue, status, assignment;
};
MedibayRow medibay_row_texts(int patient);
// Treatment `button` of a patient when its predicate holds; false (nothing done) otherwise.
bool medibay_treat(int patient, int button);

std::int32_t medibay_row_clicked(HotZone* zone);
std::int32_t medibay_scroll_clicked(HotZone* zone);
std::int32_t medibay_treatment_clicked(HotZone* zone);
void medibay_minute_hook();
