/*
 * Runs the medical bay's list and treatments and the launch controls from a script. The medibay
 * command fills a shared patient list, and treat then picks from that list by position, so medibay
 * has to come first. Launch commands put the chosen craft into shared globals, which the launch
 * functions work on, and then print that craft's record. Bad input ends a command with an error
 * text.
 */
#include "tools/crew/commander_medibay.h"

#include "tools/crew/commander_helpers.h"

#include "crew/gamer.h"
#include "screens/craft_selection.h"
#include "screens/tactical_launch.h"
#include "screens/tactical_medibay.h"

#include <cstdio>

const char commander_medibay_usage[] =
    "  medibay                 the medibay page's list, taken anew: officer on-station|unavailable, stock\n"
    "                          MEDIPAK VACPAK NUTRIPAK, then per patient I roster R \"NAME\" life L fatigue F\n"
    "                          \"STATUS\" \"ASSIGNMENT\" heal H clone C release E cure U\n"
    "  treat I BUTTON          treatment BUTTON (0 heal, 1 clone, 2 release, 3 cure) of patient I of the last\n"
    "                          list: the patient's line again, then flags 0xNNNN cloning-power P spare S\n"
    "  launch KIND K ACTION    launch control of craft K of KIND (1 fighter, 2 shuttle, 3 other craft): step\n"
    "                          up|down the mission or order; for fighters also arm, engineer up|down, pilot\n"
    "                          POST|dismiss, copilot POST|dismiss; then fighter K state S ready R mission M\n"
    "                          arming A pilot P copilot C engineers E, shuttle K order O or oc K order O\n";

namespace {

// Takes a position in the patient list, not a roster number; the list translates one into the
// other. The four flags are asked for anew at each call, so after a treatment they show what is
// possible now.
void PatientLine(int i)
{
    const int patient = medibay_patients[i];
    const MedibayRow row = medibay_row_texts(patient);
    std::printf("%d roster %d \"%s\" life %s fatigue %s \"%s\" \"%s\" heal %d clone %d release %d cure %d\n", i,
                patient, row.name.c_str(), row.life.c_str(), row.fatigue.c_str(), row.status.c_str(),
                row.assignment.c_str(), can_heal(patient) ? 1 : 0, can_clone(patient) ? 1 : 0,
                can_release(patient) ? 1 : 0, can_cure(patient) ? 1 : 0);
}

bool Medibay()
{
    // Rebuilt on each call, which can give a patient a different position; numbers from an older
    // listing should not be reused after it.
    medibay_patients_build();
    std::printf("officer %s\n", medical_officer_on_station() ? "on-station" : "unavailable");
    std::printf("stock %d %d %d\n", gamer->item_count(ITEM_MEDPAK), gamer->item_count(ITEM_VACPAK),
                gamer->item_count(ITEM_NUTRIPAK));
    for (int i = 0; i < medibay_patient_count; ++i) PatientLine(i);
    return true;
}

bool Treat(const std::vector<std::string>& w, std::string& error)
{
    int i = 0, button = 0;
    // Without this check an empty list would give the range 0 to -1, and the error would not say
    // that a list is needed.
    if (medibay_patient_count < 1) {
        error = "treat: no patient in the last medibay list";
        return false;
    }
    if (!command_number(w[1], "I", 0, medibay_patient_count - 1, i, error) ||
        !command_number(w[2], "BUTTON", 0, 3, button, error))
        return false;
    // The list is not rebuilt here, so a script can treat several patients by the numbers of one
    // listing. In treat 0 2 the first patient listed gets button 2, release.
    const int patient = medibay_patients[i];
    medibay_treat(patient, button);
    PatientLine(i);
    std::printf("flags 0x%04X cloning-power %d spare %d\n", gamer->crew_member(patient)->flags(),
                ship_system_status(18), gamer->spare_power());
    return true;
}

bool Launch(const std::vector<std::string>& w, std::string& error)
{
    int kind = 0, k = 0;
    if (!command_number(w[1], "KIND", 1, 3, kind, error)) return false;
    // K is limited by the number of craft the class has of this kind: with two shuttles, 0 and 1
    // are accepted. No craft at all is reported separately, as it leaves no valid K.
    const int count = craft_count_of_type(kind);
    if (count < 1) {
        error = "launch: the class has no craft of kind " + w[1];
        return false;
    }
    if (!command_number(w[2], "K", 0, count - 1, k, error)) return false;
    // The launch functions are given only a step or a post, so the craft has to be in these
    // globals before any of them is called.
    launch_kind = kind;
    launch_craft = k;
    const std::string& action = w[3];
    const std::string argument = w.size() == 5 ? w[4] : "";
    // delta is -1 for anything but up, so it may be used only where direction has been found true.
    const bool direction = argument == "up" || argument == "down";
    const int delta = argument == "up" ? 1 : -1;
    // Shared by pilot and copilot, which differ only in the function passed in. The word dismiss
    // skips parsing and passes -1, while pilot 3 passes 3; a bad number returns false before
    // anything is assigned.
    auto post = [&](void (*assign)(int)) {
        int n = -1;
        if (argument != "dismiss" && !command_number(argument, "POST", 0, 7, n, error)) return false;
        assign(n);
        return true;
    };
    bool ok = true;
    // Stepping works for all three kinds; the branches after it require a fighter. Word counts are
    // part of the match, so arm with an extra word, or step without up or down, ends as an unknown
    // action.
    if (action == "step" && direction) {
        launch_step_order(delta);
    } else if (kind == 1 && action == "arm" && w.size() == 4) {
        launch_toggle_arming();
    } else if (kind == 1 && action == "engineer" && direction) {
        launch_flight_engineers(delta);
    } else if (kind == 1 && action == "pilot" && w.size() == 5) {
        ok = post(launch_assign_pilot);
    } else if (kind == 1 && action == "copilot" && w.size() == 5) {
        ok = post(launch_assign_copilot);
    } else {
        error = "launch: unknown action for this kind of craft";
        return false;
    }
    // The post helper has already reported the bad number, so no craft line is printed.
    if (!ok) return false;
    if (kind == 1) {
        const FighterRecord& f = gamer->fighters[k];
        std::printf("fighter %d state %d ready %d mission %d arming %d pilot %d copilot %d engineers %s\n", k, f.state,
                    f.ready_minutes, f.mission, f.rearm_mode, gamer->find_fighter_pilot(k),
                    gamer->find_fighter_copilot(k), launch_engineers_text(k).c_str());
    } else if (kind == 2) {
        std::printf("shuttle %d order %d\n", k, gamer->shuttles[k].order);
    } else {
        std::printf("oc %d order %d\n", k, gamer->other_craft[k].order);
    }
    return true;
}

} // namespace

// Needs at least one word. Launch takes four or five words because arm has no argument; which
// actions need the fifth is settled in Launch.
bool commander_medibay_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    if (c == "medibay" && w.size() == 1) return Medibay();
    if (c == "treat" && w.size() == 3) return Treat(w, error);
    if (c == "launch" && (w.size() == 4 || w.size() == 5)) return Launch(w, error);
    handled = false;
    return false;
}
