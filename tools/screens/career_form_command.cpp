// orvax-tool career-form: the character creation form's lists and choices without drawing, and with
// --apply the new career made from them on a fresh commander record.
#include "tools/common/tool_commands.h"

#include "core/frame_state.h"
#include "core/resource_set.h"
#include "core/working_dir.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/class_database.h"
#include "data/definition_files.h"
#include "data/entity_defs.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "data/resource_access.h"
#include "screens/career_screen.h"
#include "platform/paths.h"
#include "screens/character_form.h"
#include "screens/personal_gear.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

namespace {

const char* const usage =
    "usage: orvax-tool career-form [--set FIELD=N]... [--name T] [--asset-name T] [--apply PROFILE]\n"
    "  in a game directory: the form's lists and choices after each choice (FIELD: sex, race, caste,\n"
    "  career, launch_region, launch_base, asset_class, asset_type, asset_loadout, player_gear, or 0..9;\n"
    "  N: the entry of the field's list); --apply makes the new career on a fresh record and prints it\n";

// The place in this table is the field's number, used for the choices, the lists and the printed
// names alike, so the order must stay that of the form's fields.
constexpr const char* field_names[CAREER_FORM_FIELDS] = {
    "sex",         "race",        "caste",      "career",        "launch_region",
    "launch_base", "asset_class", "asset_type", "asset_loadout", "player_gear",
};

// Takes a name from the table or a single digit: "race" and "1" both give field 1. Anything else
// gives -1.
int field_by_name(const std::string& name)
{
    for (int f = 0; f < CAREER_FORM_FIELDS; ++f)
        if (name == field_names[f]) return f;
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name[0] - '0';
    return -1;
}

void print_form()
{
    for (int f = 0; f < CAREER_FORM_FIELDS; ++f) {
        // A field may have no chosen text, which is shown as empty. Regions and bases are shown by
        // their display text instead of the raw one, and the base is taken from the selected
        // record, not from the text.
        const char* text = career_form_chosen_text(f);
        std::string shown = text ? text : "";
        if (text && f == FORM_LAUNCH_REGION) shown = region_display_text(text);
        if (text && f == FORM_LAUNCH_BASE) shown = base_display_text(selected_launch_base());
        std::printf("choice %s %d \"%s\"\n", field_names[f], career_form_choice[f], shown.c_str());
    }
    for (int f = 0; f < CAREER_FORM_FIELDS; ++f) {
        std::printf("list %s", field_names[f]);
        // The launch bases are printed from their own list of records, since their display text is
        // made from the record.
        if (f == FORM_LAUNCH_BASE) {
            for (const LaunchBase* base : form_base_list) std::printf(" \"%s\"", base_display_text(base).c_str());
        } else {
            for (const std::string& text : career_form_list(f))
                std::printf(" \"%s\"", f == FORM_LAUNCH_REGION ? region_display_text(text).c_str() : text.c_str());
        }
        std::printf("\n");
    }
    std::printf("zone \"%s\"\n", selected_base_zone());
}

// The text of the captain's log's last entry (records end with a NUL), without its indent.
std::string last_log_entry()
{
    // A log that cannot be opened leaves this empty, and the answer is then an empty text.
    std::string bytes;
    if (std::FILE* in = path_fopen(captains_log_path(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
        std::fclose(in);
    }
    std::vector<std::string> records;
    std::string current;
    for (char c : bytes) {
        if (c == '\0') {
            records.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Bytes after the last NUL still count as a record, so an unfinished end is not lost. The
    // search then goes backwards past blank records: "A", "  B", " " gives "B".
    if (!current.empty()) records.push_back(current);
    // Each entry ends with a blank record.
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        if (const std::size_t start = r->find_first_not_of(' '); start != std::string::npos) return r->substr(start);
    return {};
}

// The career screen's steps of a new career on a fresh record.
void apply_career(int profile)
{
    // The old save and log of the commander are removed first, so that the log entry printed below
    // can only come from this new career.
    path_remove(save_path("player.sav"));
    path_remove(captains_log_path());
    // begin_new_career takes no arguments and works from globals, so the record, the profile and
    // the career are set before it is called.
    gamer = new Gamer;
    selected_profile = profile;
    gamer->career = static_cast<std::int16_t>(selected_career_index());
    begin_new_career();

    const auto line = [](const char* name, const char* value) { std::printf("%s \"%s\"\n", name, value); };
    line("name", gamer->name);
    std::printf("sex %d\nrace %d\ncaste %d\ncareer %d\n", gamer->sex, gamer->race, gamer->caste, gamer->career);
    line("asset_name", gamer->asset_name);
    line("asset_class", gamer->asset_class);
    line("asset_model", gamer->asset_model);
    line("scenario_file", gamer->scenario_file);
    line("self_model", gamer->self_model);
    line("texture", gamer->portrait);
    line("start_region", gamer->start_region);
    line("location_text", gamer->location_text);
    line("dock_location", gamer->dock_location);
    line("primary_launch_zone", gamer->primary_launch_zone);
    std::printf("player_craft_class %d\nhas_carrier %d\nreturn_screen %d\nfinances %lld\n", gamer->player_craft_class,
                gamer->has_carrier, return_screen, static_cast<long long>(gamer->finances));
    line("log", last_log_entry().c_str());
    // The record is owned here; the global is cleared after the delete so that nothing later
    // follows a dead pointer.
    delete gamer;
    gamer = nullptr;
}

} // namespace

// Gathers all options first, then loads the game's data, applies the choices, prints the form and,
// if asked, makes the career. Nothing is loaded for a bad command line, which answers 2; a missing
// resource set or entity.ini answers 1.
int tool_career_form(const ToolArgs& args)
{
    std::vector<std::pair<int, int>> sets;
    std::string name, asset_name_text;
    int apply_profile = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--set" && has_value) {
            const std::string value = args[++i];
            const std::size_t eq = value.find('=');
            // Without '=' the field is -1 and the word is refused, so the code below can rely on
            // `eq` being a real place. "race=2" gives field 1 and choice 2.
            const int field = eq == std::string::npos ? -1 : field_by_name(value.substr(0, eq));
            if (field < 0) {
                std::fprintf(stderr, "orvax-tool career-form: bad --set %s\n%s", value.c_str(), usage);
                return 2;
            }
            sets.emplace_back(field, std::atoi(value.c_str() + eq + 1));
        } else if (a == "--name" && has_value) {
            name = args[++i];
        } else if (a == "--asset-name" && has_value) {
            asset_name_text = args[++i];
        } else if (a == "--apply" && has_value) {
            apply_profile = std::atoi(args[++i].c_str());
        } else {
            std::fputs(usage, a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }
    if (!resource_setup_read() || !main_resource_open()) {
        std::fprintf(stderr, "orvax-tool career-form: cannot open the main resource set (run in a game directory)\n");
        return 1;
    }
    if (entity_definitions.Load("entity.ini") != 0) {
        std::fprintf(stderr, "orvax-tool career-form: cannot load entity.ini\n");
        return 1;
    }
    asset_list.Load("assets.ini");
    message_file_load(language_file_name(0));
    load_station_names();
    definitions_load();
    class_load("objclass.dat");
    objdefs_load("objdefs.dat");

    // The form needs its defaults and its lists before a choice can be made, so both come ahead of
    // the first --set.
    career_form_defaults();
    character_form_refresh(-1);
    for (const auto& [field, choice] : sets) {
        // Choices are made in the order given, each on the form as the earlier ones left it, so
        // the order of --set can matter. N is turned into the form's own number by the field's
        // offset: with an offset of 1, N 3 becomes 2.
        const bool changed = career_form_apply_choice(field, choice - career_form_choice_offset(field));
        std::printf("set %s %d%s\n", field_names[field], choice, changed ? "" : " (no change)");
    }
    // Names longer than the form's buffers are cut to fit. They are put in before the form is
    // tested for completeness.
    std::snprintf(career_form_name, sizeof career_form_name, "%s", name.c_str());
    std::snprintf(career_form_asset_name, sizeof career_form_asset_name, "%s", asset_name_text.c_str());
    print_form();
    std::printf("complete %d\n", character_form_complete() ? 1 : 0);
    // A refusal is asked for only when the form is complete; a null answer means that there is
    // none.
    if (character_form_complete())
        if (const char* refusal = character_form_refusal()) std::printf("refusal \"%s\"\n", refusal);
    std::printf("craft %d\n", career_craft_present(selected_career_index()) ? 1 : 0);
    // The profile stays -1 unless --apply was given. This must come before the data is freed
    // below, since making the career draws on it.
    if (apply_profile >= 0) apply_career(apply_profile);
    entity_definitions.Free();
    objdefs_free();
    class_free_all();
    definitions_free();
    asset_list.Free();
    message_tree_free();
    return 0;
}
