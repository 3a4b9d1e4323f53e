/*
 * Builds the page that lists the patients, treats the selected one and shows the stores left.
 * medibay_page takes a snapshot of roster indices into medibay_patients, draws it and runs the
 * screen loop; the drawing routines add hot zones whose click handlers redraw only what changed.
 * The same can_ predicates decide which buttons are active and whether medibay_treat acts. Page
 * number and selection are shared by the drawing code, the handlers and the minute hook, so a
 * handler must change them before it redraws. Selections and row numbers are list positions, while
 * predicates and treatments take roster indices.
 */
#include "screens/tactical_medibay.h"

#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ptr_list.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "gfx/gfx_device.h"
#include "screens/crew_page.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "screens/tactical_screen.h"

#include <cstdio>

// Holds each roster index 0 to 196 at most once, so medibay_patients_build can append without a
// bounds check.
std::int16_t medibay_patients[MEDIBAY_PATIENTS_MAX] = {};
std::int16_t medibay_patient_count = 0;
std::int32_t medibay_page_number = 0;
std::int32_t medibay_selected = -1;
ScreenImage medibay_buttons[4][2];

namespace {

constexpr std::uint32_t kGrey = 0xffaaaaaau;
constexpr std::uint32_t kBlack = 0xff000000u;
constexpr int kMedicalOfficer = 6;
constexpr int kMedibayRoom = 17;
constexpr int kLastPatient = 196;
// The cloning module has two numbers: 23 among the ship's systems, for presence and damage, and 18
// among the power consumers, for its status and supply. They can't be swapped.
constexpr int kCloningModuleSystem = 23;
constexpr int kMainComputerSystem = 3;
constexpr int kCloningModuleConsumer = 18;
constexpr int kStartCloning = 2, kSuspendCloning = 3;

// The font is passed by address; tactical_font is loaded by tactical_screen before a page opens,
// and -1 selects no front-end font.
void select_font(bool frontend)
{
    const int none = -1;
    frontend_font_select(frontend ? &tactical_font : &none);
}

// Null without a commander record, so code holding a non-null result may use gamer without testing
// it again.
CrewMember* person(int index)
{
    return gamer ? gamer->crew_member(index) : nullptr;
}

bool in_medibay_room(const CrewMember* p)
{
    return p->location_record() && gamer->locations &&
           p->location_record() == list_nth(gamer->locations.get(), kMedibayRoom);
}

// A system without a record counts as not destroyed, which is why can_clone asks for HasSystem
// first.
bool ship_system_destroyed(int n)
{
    const ShipSystem* system = gamer ? gamer->ship_system(n) : nullptr;
    return system && system_is_destroyed(system);
}

// A suspended cloning counts too: such a patient can't be healed, cured, released or cloned a
// second time.
bool cloning(CrewMember* p)
{
    return (p->flags() & (CREW_CLONING | CREW_CLONING_SUSPENDED)) != 0;
}

// The medical officer treats when on station; he may always treat himself.
bool medical_officer_available(int patient)
{
    const CrewMember* mo = person(kMedicalOfficer);
    return patient == kMedicalOfficer || (mo && mo->location() == LOCATION_ON_STATION);
}

// Maps a button number to its test; an unknown number is refused, so medibay_treat does nothing
// for it.
bool predicate(int patient, int button)
{
    switch (button) {
    case MEDIBAY_HEAL:
        return can_heal(patient);
    case MEDIBAY_CLONE:
        return can_clone(patient);
    case MEDIBAY_RELEASE:
        return can_release(patient);
    case MEDIBAY_CURE:
        return can_cure(patient);
    default:
        return false;
    }
}

std::string number_or_na(bool aboard, int value)
{
    return aboard ? std::to_string(value) : std::string("N/A");
}

} // namespace

// Stricter than medical_officer_available: the officer must also be in the medibay room itself. It
// only chooses the line of text at the foot of the page, not which treatments are offered.
bool medical_officer_on_station()
{
    CrewMember* mo = person(kMedicalOfficer);
    return mo && mo->location() == LOCATION_ON_STATION && in_medibay_room(mo);
}

// Roster indices up to 16 are listed when they lie in the medibay, and also wherever they are if
// dead or being cloned, since only they can be cloned. Higher indices must be in the medibay with
// flags other than exactly vacant or dead: a dead number 10 is listed from anywhere, number 40
// with only the dead flag is not.
void medibay_patients_build()
{
    medibay_patient_count = 0;
    if (!gamer) return;
    for (int i = 0; i <= kLastPatient; ++i) {
        CrewMember* p = person(i);
        if (!p || !p->is_present()) continue;
        const std::uint16_t flags = p->flags();
        const bool in_bay = p->location() == LOCATION_MEDIBAY && in_medibay_room(p);
        bool listed = false;
        if (i <= 16)
            listed = (in_bay && flags != CREW_VACANT) || (flags & (CREW_DEAD | CREW_CLONING | CREW_CLONING_SUSPENDED));
        else
            listed = in_bay && flags != CREW_VACANT && flags != CREW_DEAD;
        if (listed) medibay_patients[medibay_patient_count++] = static_cast<std::int16_t>(i);
    }
}

// Keeps the last category whose first index is not above n, so crew_category_first must be
// ascending. An index below all of them falls into category 0.
int roster_category_of(int n)
{
    int category = 0;
    for (int c = 0; c < 8; ++c)
        if (crew_category_first[c] <= n) category = c;
    return category;
}

int roster_offset_in_category(int n)
{
    return n - crew_category_first[roster_category_of(n)];
}

bool can_heal(int patient)
{
    CrewMember* p = person(patient);
    return p && medical_officer_available(patient) && !cloning(p) && gamer->item_count(ITEM_MEDPAK) >= 1 &&
           p->location() == LOCATION_MEDIBAY && crew_life_factor(p) < 100;
}

// Needs a dead patient of index 16 or less who is not already being cloned, and a working cloning
// module. With the main computer destroyed the medical officer must be on station; otherwise he
// isn't needed.
bool can_clone(int patient)
{
    CrewMember* p = person(patient);
    const AssetClass* ship = player_asset_record();
    if (!p || !ship || !ship->HasSystem(kCloningModuleSystem)) return false;
    const CrewMember* mo = person(kMedicalOfficer);
    const bool mo_on_station = mo && mo->location() == LOCATION_ON_STATION;
    return (p->flags() & CREW_DEAD) && !cloning(p) && patient <= 16 && !ship_system_destroyed(kCloningModuleSystem) &&
           !(ship_system_destroyed(kMainComputerSystem) && !mo_on_station);
}

bool can_release(int patient)
{
    CrewMember* p = person(patient);
    if (!p) return false;
    const std::uint16_t flags = p->flags();
    return flags != CREW_VACANT && !(flags & (CREW_DEAD | CREW_CLONING | CREW_CLONING_SUSPENDED)) &&
           p->location() == LOCATION_MEDIBAY;
}

// An infection asks for one MEDPAK, radiation for two VACPAKs, the number medibay_treat takes for
// it.
bool can_cure(int patient)
{
    CrewMember* p = person(patient);
    if (!p || !medical_officer_available(patient) || cloning(p) || p->location() != LOCATION_MEDIBAY) return false;
    const std::uint16_t flags = p->flags();
    return ((flags & CREW_INFECTED) && gamer->item_count(ITEM_MEDPAK) >= 1) ||
           ((flags & CREW_RADIATED) && gamer->item_count(ITEM_VACPAK) > 1);
}

MedibayRow medibay_row_texts(int patient)
{
    MedibayRow row;
    CrewMember* p = person(patient);
    if (!p) return row;
    const std::uint16_t flags = p->flags();
    if (flags == CREW_VACANT) {
        row.name = "VACANT";
    } else {
        switch (roster_category_of(patient)) {
        case 0:
            // The commander's entry shows his own name, the other officers of this category their
            // post title.
            row.name = patient == 0 ? gamer->crew_slot_name(0) : officer_post_titles[patient];
            break;
        case 1: {
            auto* officer = dynamic_cast<Officer*>(p);
            const char* name = officer ? officer->name() : nullptr;
            row.name = name ? name : "";
            break;
        }
        case 6:
            row.name = p->crew_member_name();
            break;
        default:
            row.name = gamer->crew_slot_name(patient);
            break;
        }
    }
    // Someone not aboard has no meaningful factors, so both columns read N/A.
    row.life = number_or_na(p->is_aboard(), crew_life_factor(p));
    row.fatigue = number_or_na(p->is_aboard(), crew_fatigue_factor(p));
    row.status = p->medical_state_text();
    // The list is not rebuilt after a release, so the patient keeps his row and it turns to
    // RELEASED once he has left the medibay.
    row.assignment =
        p->location() == LOCATION_MEDIBAY || (flags & CREW_DEAD) ? gamer->crew_duty_text(patient) : "RELEASED";
    return row;
}

bool medibay_treat(int patient, int button)
{
    // Tested again at the click because the minute hook redraws rows but not buttons, so an active
    // button may be out of date. A predicate that holds also guarantees that the person exists.
    if (!gamer || !predicate(patient, button)) return false;
    CrewMember* p = person(patient);
    switch (button) {
    case MEDIBAY_HEAL:
        gamer->heal_roster_member(patient);
        gamer->add_items(ITEM_MEDPAK, -1);
        break;
    case MEDIBAY_CLONE: {
        AssetClass* ship = gamer->ship_asset();
        const int needed = asset_power_entry(ship, kCloningModuleConsumer).needed_power;
        const bool unpowered = ship_system_status(kCloningModuleConsumer) < 1;
        // Without enough spare power the cloning is started and suspended at once, so it is on
        // record but does not run. If the module needs 40 and 30 is spare, it is suspended; with
        // 40 spare, the power is allocated first and the cloning runs. A module already powered
        // takes no more.
        if (unpowered && gamer->spare_power() < needed) {
            p->command(kStartCloning);
            p->command(kSuspendCloning);
        } else {
            if (unpowered) gamer->allocate_power(asset_power_index(ship, kCloningModuleConsumer), needed);
            p->command(kStartCloning);
        }
        break;
    }
    case MEDIBAY_RELEASE:
        gamer->crew_order(patient, LOCATION_OFF_DUTY);
        break;
    case MEDIBAY_CURE:
        if (p->flags() & CREW_INFECTED) {
            gamer->add_items(ITEM_MEDPAK, -1);
            gamer->cure_infection(patient);
        } else {
            gamer->add_items(ITEM_VACPAK, -2);
            if (p->flags() & CREW_RADIATED) p->clear_flags(CREW_RADIATED);
        }
        break;
    default:
        return false;
    }
    return true;
}

void medibay_header_draw()
{
    select_font(true);
    text_colour(kGrey);
    text_aligned(68, 50, 0, "NAME");
    text_aligned(52, 190, 2, "LIFE");
    text_aligned(68, 190, 2, "FACTOR");
    text_aligned(52, 250, 2, "FATIGUE");
    text_aligned(68, 250, 2, "FACTOR");
    text_aligned(68, 310, 2, "STATUS");
    text_aligned(68, 460, 1, "ASSIGNMENT");
    if (gfx_device) {
        gfx_device->DrawLine2D(50.f, 84.f, 460.f, 84.f, kGrey);
        gfx_device->DrawLine2D(50.f, 86.f, 460.f, 86.f, kGrey);
    }
}

// Rebuilds the list's zones together with its picture, so rows of the previous page can't be
// clicked. The restored area spans 20 rows of 16 pixels plus the arrow column on the left.
void medibay_list_draw()
{
    zones_clear(3, true);
    const ScreenImage& up_off = shell_arrows[0][0];
    const int x = 45 - up_off.width;
    screen_restore_rect(100, x, 320, up_off.width + 416);
    if (medibay_page_number > 0)
        zone_add_image_button(shell_arrows[0][1], 100, x, 3, -1, medibay_scroll_clicked);
    else
        image_blit(up_off, 100, x, true);
    // Active only if a further page has a patient: with 45 patients page 1 gives 40 < 45 and can
    // go on, page 2 gives 60 and can't.
    if (medibay_page_number * MEDIBAY_ROWS + MEDIBAY_ROWS < medibay_patient_count)
        zone_add_image_button(shell_arrows[1][1], 120, x, 3, 1, medibay_scroll_clicked);
    else
        image_blit(shell_arrows[1][0], 120, x, true);
    for (int r = 0; r < MEDIBAY_ROWS; ++r) medibay_row_draw(medibay_page_number * MEDIBAY_ROWS + r, false);
}

// With redraw false the row also gets its click zone; with redraw true the zone is already there,
// so only the background is restored before drawing. Indices outside the list are ignored, which
// lets callers run through all 20 rows of a short page.
void medibay_row_draw(int index, bool redraw)
{
    if (index < 0 || index >= medibay_patient_count) return;
    // The position depends on the place within the page: index 27 is row 7, at y 212.
    const int y = (index % MEDIBAY_ROWS) * 16 + 100;
    select_font(true);
    if (!redraw)
        zone_add_rect(y - 2, 50, y + 14, 460, 3, index, medibay_row_clicked);
    else
        screen_restore_rect(y - 4, 50, 18, 411);
    const int patient = medibay_patients[index];
    std::uint32_t colour = gamer ? gamer->crew_list_colour(patient) : kGrey;
    if (index == medibay_selected) {
        if (gfx_device) gfx_device->FillRect(50, y - 3, 460, y + 12, colour);
        colour = kBlack;
    }
    text_colour(colour);
    const MedibayRow row = medibay_row_texts(patient);
    text_background(kBlack);
    text_aligned(y, 50, 0, row.name.c_str());
    text_aligned(y, 190, 2, row.life.c_str());
    text_aligned(y, 250, 2, row.fatigue.c_str());
    text_aligned(y, 310, 2, row.status.c_str());
    text_aligned(y, 460, 1, row.assignment.c_str());
    text_background(0);
}

// Any index outside the list, such as -1, clears the column and leaves it without buttons.
void medibay_buttons_draw(int index)
{
    zones_clear(4, true);
    const int h = medibay_buttons[0][0].height, w = medibay_buttons[0][0].width;
    if (index < 0 || index >= medibay_patient_count) {
        // Seven slots of h + 10 pixels: four buttons and the three stock lines below them. All
        // buttons are taken to be the size of the first.
        screen_restore_rect(150, 500, 7 * h + 70, w);
        return;
    }
    const int patient = medibay_patients[index];
    int y = 150;
    for (int b = 0; b < 4; ++b, y += h + 10) {
        // The zone carries the list index as its value and the button number as its tag;
        // medibay_treatment_clicked needs both.
        if (predicate(patient, b))
            zone_add_image_button(medibay_buttons[b][1], y, 500, 4, index, medibay_treatment_clicked)->tag = b;
        else
            image_blit(medibay_buttons[b][0], y, 500, true);
    }
    select_font(true); // the stocks fit beside their labels in the front-end font
    text_colour(kGrey);
    const struct {
        const char* label;
        int item;
    } stocks[3] = {{"MEDIPAK:", ITEM_MEDPAK}, {"VACPAK:", ITEM_VACPAK}, {"NUTRIPAK:", ITEM_NUTRIPAK}};
    for (const auto& s : stocks) {
        text_aligned(y, 505, 0, s.label);
        text_aligned(y, w + 495, 1, std::to_string(gamer ? gamer->item_count(s.item) : 0).c_str());
        y += h + 10;
    }
}

std::int32_t medibay_row_clicked(HotZone* zone)
{
    if (!zone) return 0;
    if (medibay_selected != -1) {
        const int old = medibay_selected;
        // Deselected before drawing, or the old row would be painted highlighted again. It is on
        // the visible page, because scrolling drops the selection.
        medibay_selected = -1;
        medibay_row_draw(old, true);
    }
    medibay_selected = zone->value;
    medibay_buttons_draw(zone->value);
    medibay_row_draw(zone->value, true);
    return 0;
}

// The value is -1 or 1. No range check is needed, as an arrow is clickable only when there is a
// page in its direction.
std::int32_t medibay_scroll_clicked(HotZone* zone)
{
    if (!zone) return 0;
    medibay_page_number += zone->value;
    medibay_selected = -1;
    medibay_buttons_draw(-1);
    medibay_list_draw();
    return 0;
}

std::int32_t medibay_treatment_clicked(HotZone* zone)
{
    if (!zone || zone->value < 0 || zone->value >= medibay_patient_count) return 0;
    if (!medibay_treat(medibay_patients[zone->value], zone->tag)) return 0;
    medibay_selected = -1;
    medibay_buttons_draw(-1);
    medibay_row_draw(zone->value, true);
    return 0;
}

// Refreshes the visible rows as game time passes, keeping the highlight. Passing true matters:
// false would add another set of click zones every time.
void medibay_minute_hook()
{
    for (int r = 0; r < MEDIBAY_ROWS; ++r) medibay_row_draw(medibay_page_number * MEDIBAY_ROWS + r, true);
}

int medibay_page()
{
    select_font(false);
    screen_open("tac-med.bmp");
    for (int b = 0; b < 4; ++b)
        for (int v = 0; v < 2; ++v) {
            char name[16];
            std::snprintf(name, sizeof name, "tmb%d%d.bmp", b, v);
            image_load(name, medibay_buttons[b][v]);
        }
    medibay_patients_build();
    text_colour(kGrey);
    text_aligned(420, 470, 2,
                 medical_officer_on_station() ? "MEDICAL OFFICER IS ON STATION" : "MEDICAL OFFICER IS UNAVAILABLE");
    medibay_page_number = 0;
    medibay_selected = -1;
    // Group 1 holds the Tactical computer's page buttons, so clearing from 2 leaves them usable
    // for changing page.
    zones_clear(2, true);
    if (medibay_patient_count > 0) {
        medibay_header_draw();
        medibay_list_draw();
    } else {
        text_aligned(200, 320, 2, "THERE IS NOBODY IN MEDIBAY");
    }
    // Set only while the loop runs, after the list has been built, and removed before the page is
    // torn down.
    minute_hook = medibay_minute_hook;
    const int result = screen_run();
    minute_hook = nullptr;
    for (auto& pair : medibay_buttons)
        for (ScreenImage& image : pair) image_free(image);
    zones_clear(2, true);
    return result;
}
