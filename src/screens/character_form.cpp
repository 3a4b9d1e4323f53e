/*
 * Runs the character creation form: ten choice fields, two text fields and a picture area with
 * three views. character_form opens it and loops in screen_run until the form is cancelled or its
 * choices pass; a click on a field's arrow goes through character_form_choose to
 * career_form_apply_choice. That stores an index in career_form_choice and calls
 * character_form_refresh, which rebuilds the lists depending on the field, and
 * character_form_values then redraws the texts. The chosen indexes, the form lists and the two
 * cached entity records are shared by nearly all of this, so a list and its index must change
 * together. career_form_defaults belongs before the form is opened.
 */
#include "screens/character_form.h"

#include "core/error_log.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/program_shutdown.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/definition_reader.h"
#include "data/entity_defs.h"
#include "data/resource_access.h"
#include "flight/region_transit.h"
#include "gfx/bitmap_font.h"
#include "gfx/gfx_device.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/new_career.h"
#include "screens/personal_gear.h"
#include "screens/screen_image.h"
#include "screens/screen_loop.h"
#include "screens/screen_popups.h"
#include "world/scenario.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The text fields type straight into these buffers. Their size is the mask's length plus the
// terminating zero, and character_form clears both on opening.
char career_form_name[kFormTextLength + 1] = {};
char career_form_asset_name[kFormTextLength + 1] = {};
// What the picture area shows: 2 the career's picture, 1 the loadout summary, 0 the asset's
// picture with its loadout listing.
int career_form_view = 2;

// A field's index in career_form_choice points into its list here, so whoever rebuilds a list must
// also reset the index or check it against the new size.
std::vector<std::string> form_career_list;
std::vector<std::string> form_region_list;
std::vector<const LaunchBase*> form_base_list;
std::vector<std::string> form_asset_class_list;
std::vector<std::string> form_asset_type_list;
// These two run parallel to the career and asset type lists: entry i is the picture for entry i
// there, with an empty name where there is no picture.
std::vector<std::string> career_picture_names;
std::vector<std::string> asset_picture_names;
// A cache of the records for the chosen caste and career. Null means not looked up yet, and
// resolve_entity_records keeps what is set, so a changed choice has to null them first.
EntityCaste* form_caste_record = nullptr;
EntityCareer* form_career_record = nullptr;

namespace {

constexpr int kFormTop = 70;
constexpr int kFormLeft = 20;
constexpr int kFormHeight = 350;
constexpr int kFormWidth = 600;
// Row n is drawn at 85 + 15 * n, so the asset name in row 12 stands at y 265 and the refusal line
// in row 14 at 295.
constexpr int kFirstRow = 85;
constexpr int kRowHeight = 15;
constexpr int kLabelRight = 120;
constexpr int kValueLeft = 130;
constexpr int kPictureTop = 70;
constexpr int kPictureLeft = 300;
constexpr int kPictureHeight = 330;
constexpr int kPictureWidth = 320;
constexpr int kAssetNameRow = 12;
constexpr int kMissionZoneRow = 7;
constexpr int kMissingRow = 14;
constexpr std::uint32_t kMissingColour = 0xffff4040u;
constexpr std::uint32_t kFrameColour = 0xffd88a01u;
constexpr std::uint32_t kValueColour = 0xffaaaaaau;
constexpr std::uint32_t kBlack = 0xff000000u;
constexpr const char* kWidestValue = "ENGINEERING FORCE MARINE";
constexpr const char kTextMask[] = "XXXXXXXXXXXXXXXXXXX";
// The mask sets how many characters can be typed, so its length has to match the buffers; a change
// to one alone stops the build here.
static_assert(sizeof kTextMask == kFormTextLength + 1);

// Row of each field 0..9 on the form.
constexpr int field_rows[CAREER_FORM_FIELDS] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11};
// Indexed by field number like the rows above it. The rows skip 7, which shows the mission zone
// derived from the launch base and is not a field of its own.
constexpr const char* field_labels[CAREER_FORM_FIELDS] = {
    "SEX:",         "RACE:",        "CASTE:",      "CAREER:",        "LAUNCH REGION:",
    "LAUNCH BASE:", "ASSET CLASS:", "ASSET TYPE:", "ASSET LOADOUT:", "PLAYER GEAR:",
};

// Launch rules by caste index (the caste list's positions).
constexpr int caste_group_table[22] = {4, 3, 3, 1, -1, 1, 1, 2, 2, 1, 2, 1, -1, 1, -1, 1, -1, -1, -1, -1, -1, -1};
// A 1 lets the caste launch from a base of any race: positions 7, 8 and 10, which are RAIDER,
// ASSASSIN and MERCENARY. The -1 entries stand where the caste list has an empty name.
constexpr int caste_any_race_table[22] = {0, 0, 0, 0, -1, 0, 0, 1, 1, 0, 1, 0, -1, 0, -1, 0, -1, -1, -1, -1, -1, -1};
// The access of a commander's caste group (row) to a base's (column) is the relocation's table.
// By career index: may the career start in a region without / with a final 'Z'.
constexpr std::uint8_t region_start_table[10][2] = {
    {0, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 1},
};
// Matched as prefixes in any letter case, so a longer region name that begins with one of these is
// left out as well.
constexpr const char* excluded_region_prefixes[] = {
    "mp_proconz", "mp_tapestranz", "mp_castrinz", "mp_somarisz", "mp_gaulanz", "mp_junaez", "mp_foronz", "mp_raleanz",
    "mp_gendarz", "mp_paleanz",    "mp_rovarixz", "mp_nzonez",   "procon",     "tapestran", "castrin",   "somaris",
    "gaulan",     "junae",         "foron",       "ralean",      "gendar",     "palean",    "rovarix",   "galadran",
};
// Positions in form_caste_list, used for the exceptions in launch_base_allowed; reordering that
// list would silently change their meaning.
constexpr int kCasteDiplomat = 9;
constexpr int kCastePolice = 6;
constexpr int kCasteEarthcom = 0;
constexpr int kCasteMilitary = 2;

// Picture codes of the careers by career index (0 is the commander's, made with sex and race).
constexpr const char* career_picture_codes[10] = {"", "plt", "plt", "mim", "efm", "afm", "rfm", "ecm", "mcm", "sfm"};

// The pictures of the open form: its three view buttons, the saved panel and picture area, and one
// picture per CAREER and per ASSET TYPE entry.
ScreenImage view_buttons[3];
ScreenImage ok_button, cancel_button;
ScreenImage saved_panel, saved_picture_area;
std::vector<ScreenImage> career_pictures;
std::vector<ScreenImage> asset_pictures;
// Null while the asset name field is not on the form. Clearing its zone layer makes the pointer
// stale, so it must be set to null at each such place.
HotZone* asset_name_zone = nullptr;

bool pictures_loaded()
{
    // Tests for an open form with a graphics device. character_form_refresh can thus rebuild the
    // lists outside the form without loading images or touching zones.
    return career_form_open && gfx_device;
}

void free_pictures(std::vector<ScreenImage>& pictures)
{
    for (ScreenImage& picture : pictures) image_free(picture);
    pictures.clear();
}

// Loads the picture of each name (an empty name leaves its slot without a picture).
void load_pictures(std::vector<ScreenImage>& pictures, const std::vector<std::string>& names)
{
    free_pictures(pictures);
    if (!pictures_loaded()) return;
    // One slot per name, even for an empty name, so that a choice's index also finds its picture.
    pictures.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        image_init(pictures[i]);
        if (!names[i].empty()) image_load(names[i].c_str(), pictures[i]);
    }
}

int default_font = -1;

// The form's columns are fixed: labels end at x 120, values start at 130 and their arrows stand left of
// the picture area. A configured font too wide for its column is replaced on the form by the front-end
// face at the highest cell at which the column's widest text fits (-1: the configured font).
int label_font = -1;
int value_font = -1;
// The width of the value column: the widest value the form can show, at least "ENGINEERING FORCE
// MARINE"; 0 until the open form has measured it.
int value_column = 0;

void select_default_font()
{
    // The narrowed font is used when one was made; otherwise the configured front-end font serves,
    // and a missing device also takes that path.
    if (label_font >= 0 && gfx_device)
        gfx_device->SelectFont(label_font);
    else
        frontend_font_select(&default_font);
}

void select_value_font()
{
    if (value_font >= 0 && gfx_device)
        gfx_device->SelectFont(value_font);
    else
        frontend_font_select(nullptr);
}

int widest_text(const std::vector<std::string>& texts)
{
    // Measures with whichever font is selected at the moment, so the caller must select the right
    // one first.
    int widest = 0;
    for (const std::string& text : texts) widest = std::max(widest, text_width(text.c_str()));
    return widest;
}

// A font for the texts, made only when the selected font draws the widest of them wider than `room`:
// the front-end face in its own proportions at the highest cell, up to the selected font's, at which
// the widest fits. -1 when the selected font fits (or no font can be made).
int narrowed_font(const std::vector<std::string>& texts, int room, int weight)
{
    // On success the new font is left selected and belongs to the caller, which must delete it. On
    // -1 after trials the selection is not put back, so callers select a font again afterwards.
    if (!gfx_device || room <= 0) return -1;
    const int natural = widest_text(texts);
    if (natural <= room) return -1;
    const char* face = game_config.GetString("JXFEFontName");
    LogFont descriptor;
    descriptor.weight = weight;
    std::snprintf(descriptor.face_name, sizeof descriptor.face_name, "%s", face && *face ? face : "Tahoma Bold");
    // Measured before the loop selects trial fonts. With a cell of 16, a room of 96 and a widest
    // text of 128 the estimate is 16 * 96 / 128 + 1 = 13, so heights 13 down to 6 are tried.
    const int cell = text_height("MALE");
    // Text widths follow the cell height nearly in proportion: start just above that and go down
    // while the glyphs' rounding still overflows.
    for (int height = std::min(cell, cell * room / natural + 1); height >= 6; --height) {
        descriptor.height = height;
        const int id = gfx_device->CreateFontFromLogFont(descriptor.face_name, &descriptor);
        gfx_device->SelectFont(id);
        if (widest_text(texts) <= room) return id;
        // A trial that is too wide is deleted at once, so at most one font is left over from the
        // whole search.
        gfx_device->DeleteFont(id);
    }
    return -1;
}

// Every text the value column can show with the data loaded: the fixed lists, the careers and asset
// classes of ENTITY.INI, and the launch regions, bases and zones.
std::vector<std::string> value_texts()
{
    std::vector<std::string> texts{"ENGINEERING FORCE MARINE"};
    for (int k = 0; k < 10; ++k) texts.push_back(career_list_name(k));
    for (const auto* list : {&form_race_list(), &form_caste_list(), &form_loadout_list()})
        texts.insert(texts.end(), list->begin(), list->end());
    for (int c = 0; c < entity_definitions.caste_count(); ++c) {
        const EntityCaste* caste = entity_definitions.CasteAt(c);
        for (int k = 0; caste && k < caste->career_count(); ++k) {
            const EntityCareer* career = caste->CareerAt(k);
            if (!career) continue;
            texts.push_back(career->name);
            for (int r = 0; r < career->race_count(); ++r)
                if (const EntityRace* race = career->RaceAt(r))
                    for (int t = 0; t < race->type_count(); ++t)
                        if (const std::string* type = race->TypeAt(t)) texts.push_back(*type);
        }
    }
    // The base table is loaded on demand; from then on launch_base_at is walked until it returns
    // null.
    if (!bases_loaded()) bases_load();
    for (int i = 0; const LaunchBase* base = launch_base_at(i); ++i) {
        texts.push_back(base_display_text(base));
        texts.push_back(region_display_text(base->location));
        texts.push_back(base->text1);
    }
    return texts;
}

void free_form_fonts()
{
    if (gfx_device) {
        if (label_font >= 0) gfx_device->DeleteFont(label_font);
        if (value_font >= 0) gfx_device->DeleteFont(value_font);
    }
    // Back to -1 and 0, which send the selectors to the configured font and value_column_width to
    // its fixed text, so nothing refers to a deleted font.
    label_font = value_font = -1;
    value_column = 0;
}

// Makes the form's fonts for its columns and measures the value column.
void make_form_fonts()
{
    // Fonts of an earlier form are released first, as their numbers are about to be overwritten.
    free_form_fonts();
    if (!gfx_device) return;
    std::vector<std::string> labels{"NAME:", "ASSET NAME:", "MISSION ZONE:"};
    labels.insert(labels.end(), std::begin(field_labels), std::end(field_labels));
    frontend_font_select(&default_font);
    // The labels have the space from x 20 to 120 less a margin of 4, which makes 96 pixels.
    label_font = narrowed_font(labels, kLabelRight - kFormLeft - 4, 700);

    const std::vector<std::string> values = value_texts();
    const int arrow = shell_arrows[1][1].width;
    const int flags = game_config.GetInt("JXFEFontFlags");
    frontend_font_select(nullptr);
    // The values must leave space for the arrow button and its gap of 10 before the picture area:
    // 300 - 2 - 10 - 130 is 158, less the arrow's width. An arrow 18 wide leaves 140.
    value_font = narrowed_font(values, kPictureLeft - 2 - arrow - 10 - kValueLeft, flags & 1 ? 700 : 400);
    // Selected before measuring, because the column has to be as wide as the widest value in the
    // font really used.
    select_value_font();
    value_column = widest_text(values);
}

int value_column_width()
{
    return value_column > 0 ? value_column : text_width(kWidestValue);
}

int row_y(int row)
{
    return kFirstRow + kRowHeight * row;
}

bool contains_nocase(std::string_view text, std::string_view word)
{
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (text_equals_nocase(text.substr(i, word.size()), word)) return true;
    return false;
}

// Looks for a capital Z only, unlike the name comparisons here, which ignore case.
bool ends_with_z(std::string_view region)
{
    return !region.empty() && region.back() == 'Z';
}

// Empty entries are skipped, so the gaps in the race and caste lists are never found and an empty
// text gives -1.
int list_index_nocase(const std::vector<std::string>& list, std::string_view text)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].empty() && text_equals_nocase(list[i], text)) return static_cast<int>(i);
    return -1;
}

const char* chosen_class_text()
{
    return career_form_chosen_text(FORM_ASSET_CLASS);
}

bool class_text_has(const char* word)
{
    const char* text = chosen_class_text();
    return text && contains_nocase(text, word);
}

bool capital_class_chosen()
{
    // Searches for the words inside the class name, so a longer name that contains one of them
    // counts too. These classes get a field for the asset's name.
    return class_text_has("CRUISER") || class_text_has("CARRIER") || class_text_has("TRANSPORT");
}

std::int32_t ignore_text_field_event(HotZone*)
{
    return 0;
}

void add_asset_name_field()
{
    // A second call does nothing while the field exists, so character_form_refresh can call this
    // after each change.
    if (asset_name_zone) return;
    text_colour(kValueColour);
    select_value_font();
    // A new field takes the typing and shows its caret; the name's caret goes.
    asset_name_zone = zone_add_text_field(row_y(kAssetNameRow) - 2, kValueLeft, kTextMask, career_form_asset_name, 6, 1,
                                          ignore_text_field_event);
}

void forget_asset_name_field()
{
    // The field sits alone on layer 6, so clearing that layer leaves the career name's field and
    // the arrows in place.
    if (!asset_name_zone) return;
    // Typing into the field that goes moves to the name, which shows its caret.
    const bool typed_here = active_text_field == asset_name_zone;
    zones_clear(6, false);
    asset_name_zone = nullptr;
    if (typed_here && active_text_field && active_text_field->field) text_field_caret(*active_text_field->field, true);
    // The panel under the field is black: clear what was typed there.
    select_value_font();
    if (gfx_device)
        gfx_device->FillRect(kValueLeft, row_y(kAssetNameRow) - 2, kValueLeft + text_width(kTextMask),
                             row_y(kAssetNameRow) - 1 + text_height(kTextMask), kBlack);
}

void draw_picture_area()
{
    if (!pictures_loaded()) return;
    gfx_device->SetState(7, 0);
    // The clean background goes back first, which removes whatever the former view had drawn.
    image_blit(saved_picture_area, kPictureTop, kPictureLeft, false);
    if (career_form_view == 1) {
        loadout_summary();
    } else if (career_form_view == 2) {
        const int i = career_form_choice[FORM_CAREER];
        // The index can be 0 while the list is empty, and a slot may hold no picture, so both the
        // range and the texture are checked before drawing.
        if (i >= 0 && i < static_cast<int>(career_pictures.size()) && career_pictures[std::size_t(i)].texture >= 0)
            image_blit(career_pictures[std::size_t(i)], kPictureTop, kPictureLeft, true);
    } else {
        const int i = career_form_choice[FORM_ASSET_TYPE];
        if (i >= 0 && i < static_cast<int>(asset_pictures.size()) && asset_pictures[std::size_t(i)].texture >= 0)
            image_blit(asset_pictures[std::size_t(i)], kPictureTop, kPictureLeft, true);
        asset_loadout_listing();
    }
    // Typing goes on in the value font.
    select_value_font();
}

bool career_scenario_present(int career)
{
    if (career < 0) return false;
    const std::string mission = career_first_scenario(career) + ".MIS";
    // The mission is read in full just to learn whether it exists; the bytes are dropped. No
    // chosen career counts as no scenario.
    std::vector<std::uint8_t> bytes;
    if (main_resource_read(mission.c_str(), bytes)) return true;
    append_debug_log("No scenario file " + mission + " for the career " + career_list_name(career));
    return false;
}

// The line under the fields that tells why OK refused to start the career; null clears it.
void show_missing_choice(const char* reason)
{
    if (!gfx_device) return;
    select_value_font();
    const int y = row_y(kMissingRow);
    // The line is erased each time before anything is written, so a new reason never overlays the
    // former one. The rectangle ends at x 298, short of the picture area.
    gfx_device->FillRect(kFormLeft + 2, y - 1, kPictureLeft - 2, y + text_height("MALE") + 1, kBlack);
    if (reason) {
        text_colour(kMissingColour);
        text_left(reason, y, kFormLeft + 10);
        text_colour(kValueColour);
    }
}

// The type of ASSETS.INI that the form's asset entry names; null for none.
const AssetClass* chosen_asset_class()
{
    const char* type = career_form_chosen_text(FORM_ASSET_TYPE);
    // Goes by name in any letter case and takes the first match; with no chosen type the loop does
    // not start.
    for (int i = 0; type && i < asset_class_count(); ++i)
        if (const AssetClass* c = asset_class_at(i); c && text_equals_nocase(asset_name(c), type)) return c;
    return nullptr;
}

} // namespace

void form_label_font_select()
{
    select_default_font();
}

void form_value_font_select()
{
    select_value_font();
}

const std::vector<std::string>& form_sex_list()
{
    static const std::vector<std::string> list{"MALE", "FEMALE"};
    return list;
}

const std::vector<std::string>& form_race_list()
{
    // Entry 0 is empty so that TERRAN is race 1. career_form_choice_offset hides that entry from
    // the pop-up.
    static const std::vector<std::string> list{"",          "TERRAN",    "EMPIRIAN", "VESPERON", "CREDIAN",
                                               "KANDORIAN", "MANDORIAN", "ZELON",    "VALKERIE", "FALKERIE",
                                               "GAMMULAN",  "SYRION",    "DROIDAN"};
    return list;
}

const std::vector<std::string>& form_caste_list()
{
    // The position is the caste's number, used by the launch tables here and by the starting
    // money. The empty strings hold unused numbers open and must stay, or the castes behind them
    // would move.
    static const std::vector<std::string> list{
        "EARTHCOM", "INSURGENT", "MILITARY",  "EXPLORER",  "", "SCIENTIST", "POLICE", "RAIDER",
        "ASSASSIN", "DIPLOMAT",  "MERCENARY", "PARAMEDIC", "", "TRADER",    "",       "COMMERCIAL",
        "",         "",          "",          "",          "", ""};
    return list;
}

const std::vector<std::string>& form_loadout_list()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> l{"DEFAULT"};
        for (int i = 1; i <= 10; ++i) l.push_back("PROFILE " + std::to_string(i));
        return l;
    }();
    return list;
}

const std::vector<std::string>& career_form_list(int field)
{
    static const std::vector<std::string> none;
    static std::vector<std::string> bases;
    switch (field) {
    case FORM_SEX:
        return form_sex_list();
    case FORM_RACE:
        return form_race_list();
    case FORM_CASTE:
        return form_caste_list();
    case FORM_CAREER:
        return form_career_list;
    case FORM_LAUNCH_REGION:
        return form_region_list;
    case FORM_LAUNCH_BASE:
        // This list is rebuilt at each request, so a reference or pointer into it lasts only until
        // the next request for the launch base field.
        bases.clear();
        for (const LaunchBase* base : form_base_list) bases.push_back(base->name);
        return bases;
    case FORM_ASSET_CLASS:
        return form_asset_class_list;
    case FORM_ASSET_TYPE:
        return form_asset_type_list;
    case FORM_ASSET_LOADOUT:
        return form_loadout_list();
    case FORM_PLAYER_GEAR:
        return player_gear_list;
    default:
        return none;
    }
}

int career_form_list_size(int field)
{
    // Answers from the base pointers directly, which avoids rebuilding the list of names just to
    // count it.
    if (field == FORM_LAUNCH_BASE) return static_cast<int>(form_base_list.size());
    return static_cast<int>(career_form_list(field).size());
}

const char* career_form_chosen_text(int field)
{
    // Null means that there is no choice: a bad field number, an index outside the list or an
    // empty list. The pointer belongs to the list or to the base and does not survive a rebuild,
    // so it should be used at once.
    if (field < 0 || field >= CAREER_FORM_FIELDS) return nullptr;
    const int i = career_form_choice[field];
    if (i < 0 || i >= career_form_list_size(field)) return nullptr;
    if (field == FORM_LAUNCH_BASE) return form_base_list[std::size_t(i)]->name.c_str();
    const std::string& text = career_form_list(field)[std::size_t(i)];
    return text.c_str();
}

const LaunchBase* selected_launch_base()
{
    const int i = career_form_choice[FORM_LAUNCH_BASE];
    return i >= 0 && i < static_cast<int>(form_base_list.size()) ? form_base_list[std::size_t(i)] : nullptr;
}

void career_form_defaults()
{
    // Start values: TERRAN, MILITARY, the second asset class and the third asset type.
    // character_form_refresh(-1) keeps the last two when the lists are long enough, whereas a
    // later change of race, caste or career sets them to 0.
    std::fill(std::begin(career_form_choice), std::end(career_form_choice), 0);
    career_form_choice[FORM_RACE] = 1;
    career_form_choice[FORM_CASTE] = 2;
    career_form_choice[FORM_ASSET_CLASS] = 1;
    career_form_choice[FORM_ASSET_TYPE] = 2;
    career_form_view = 2;
}

int selected_career_index()
{
    // The result is the career's number in career_list_name, 0 to 9, and not its position in the
    // form's list, which varies with the caste. The launch table, the pictures and the scenario
    // check expect this number.
    const char* name = career_form_chosen_text(FORM_CAREER);
    if (!name) return -1;
    for (int k = 0; k < 10; ++k)
        if (text_equals_nocase(name, career_list_name(k))) return k;
    return -1;
}

const char* selected_base_zone()
{
    const LaunchBase* base = selected_launch_base();
    return base ? base->text1.c_str() : "";
}

std::string region_display_text(std::string_view region)
{
    // The closing Z is a mark and not shown: "AlphaZ" becomes "Alpha (S)", while "Alpha" becomes
    // "Alpha (P)".
    if (ends_with_z(region)) return std::string(region.substr(0, region.size() - 1)) + " (S)";
    return std::string(region) + " (P)";
}

std::string base_display_text(const LaunchBase* base)
{
    if (!base) return {};
    // A base "Alpha" of race "Terran" and affiliation "Military" reads "Alpha [Ter/Mil]". Shorter
    // words are taken whole, since substr stops at the end.
    return base->name + " [" + base->race.substr(0, 3) + "/" + base->affiliation.substr(0, 3) + "]";
}

int caste_group(std::string_view caste)
{
    // An unknown or empty caste name gives -1, which callers must test before using the group as a
    // table index.
    const int c = list_index_nocase(form_caste_list(), caste);
    return c < 0 ? -1 : caste_group_table[c];
}

bool region_excluded(std::string_view region)
{
    for (const char* prefix : excluded_region_prefixes)
        if (text_starts_with_nocase(region, prefix)) return true;
    return false;
}

bool launch_base_allowed(const LaunchBase& base, int caste, int race, int career)
{
    // Decides in two parts, joined at the end: ok is whether the caste may use the base's
    // affiliation, ok2 whether the race may. Careers 3 to 8 skip both and may use any base whose
    // affiliation has a group.
    if (career < 0 || career > 9) return false;
    // A base whose caste has no group has no row entry in the access table: it is never offered.
    const int h = caste_group(base.affiliation);
    if (h < 0) return false;
    if (career >= 3 && career <= 8) return true;
    if (caste < 0 || caste >= static_cast<int>(std::size(caste_group_table))) return false;
    const int g = caste_group_table[caste];
    const std::string& caste_name = form_caste_list()[std::size_t(caste)];
    // The caste's group picks the row and the base's group the column. Group 3 is INSURGENT and
    // MILITARY, and the next test narrows each of them to bases of its own affiliation.
    bool ok = g >= 0 && caste_group_access[g][h] != 0;
    if (g == 3) ok = ok && text_equals_nocase(base.affiliation, caste_name);
    if (text_equals_nocase(base.affiliation, "insurgent") && (caste == kCasteDiplomat || caste == kCastePolice))
        ok = false;
    // These exceptions come after the table so that they win. A MILITARY commander at an EARTHCOM
    // base fails the group 3 test, since the names differ, and is let in again by the second of
    // these lines; the race test still applies.
    if (text_equals_nocase(base.affiliation, "military") && caste == kCasteEarthcom) ok = true;
    if (text_equals_nocase(base.affiliation, "earthcom") && caste == kCasteMilitary) ok = true;

    // A base's race is met in one of three ways: the caste may go anywhere, the base is MIXED, or
    // the affinity between both races reaches 100.
    bool ok2 = caste_any_race_table[caste] == 1;
    if (text_equals_nocase(base.race, "MIXED")) {
        ok2 = true;
    } else {
        // An unknown race gives -1 and is not looked up, which leaves the caste's own permission
        // as the only way in.
        const int k = list_index_nocase(form_race_list(), base.race);
        if (k > 0) ok2 = ok2 || race_affinity(k, race) >= 100;
    }
    return ok && ok2;
}

void resolve_entity_records()
{
    // Looks up just what is not cached. The career is searched within the caste's record, so the
    // caste has to be resolved first, and a missing one leaves the career null too.
    if (!form_caste_record) {
        const char* caste = career_form_chosen_text(FORM_CASTE);
        for (int i = 0; caste && i < entity_definitions.caste_count(); ++i) {
            EntityCaste* record = entity_definitions.CasteAt(i);
            if (record && text_equals_nocase(record->name, caste)) {
                form_caste_record = record;
                break;
            }
        }
        if (!form_caste_record) append_debug_log("Race is missing in base");
    }
    // No chosen career (an empty CAREER list) is no record missing.
    const char* career = career_form_chosen_text(FORM_CAREER);
    if (!form_career_record && form_caste_record && career) {
        for (int i = 0; i < form_caste_record->career_count(); ++i) {
            EntityCareer* record = form_caste_record->CareerAt(i);
            if (record && text_equals_nocase(record->name, career)) {
                form_career_record = record;
                break;
            }
        }
        if (!form_career_record) append_debug_log("Career is missing in base");
    }
    // Copied on each call, cached record or not, so the name follows the form's choice; without a
    // choice it is empty.
    career_form_career_name = career_form_chosen_text(FORM_CAREER) ? career_form_chosen_text(FORM_CAREER) : "";
}

void build_career_list()
{
    // The list of the caste before is no choice of this one.
    form_career_list.clear();
    career_picture_names.clear();
    // At this point the career list is empty, so the call finds no chosen career and resolves the
    // caste alone.
    resolve_entity_records();
    if (form_caste_record) {
        // One picture slot per career, however many the caste has.
        for (int i = 0; i < form_caste_record->career_count(); ++i) {
            const EntityCareer* record = form_caste_record->CareerAt(i);
            if (!record) continue;
            form_career_list.push_back(record->name);
            int k = -1;
            for (int j = 0; j < 10 && k < 0; ++j)
                if (text_equals_nocase(record->name, career_list_name(j))) k = j;
            std::string picture;
            // The commander's picture depends on sex and race: FEMALE and TERRAN give
            // "career_fcmdr_TERRAN.bmp". The other careers use a fixed code, as in
            // "career_plt.bmp" for career 1. That is why a change of sex or race rebuilds this
            // list too.
            if (k == 0) {
                const char* race = career_form_chosen_text(FORM_RACE);
                picture = std::string("career_") + (career_form_choice[FORM_SEX] == 1 ? "fcmdr" : "mcmdr") + "_" +
                          (race ? race : "") + ".bmp";
            } else if (k > 0) {
                picture = std::string("career_") + career_picture_codes[k] + ".bmp";
            }
            // Pushed even when empty, which keeps the pictures in step with the career list.
            career_picture_names.push_back(picture);
        }
    }
    career_form_career_name = career_form_chosen_text(FORM_CAREER) ? career_form_chosen_text(FORM_CAREER) : "";
    load_pictures(career_pictures, career_picture_names);
}

void build_region_list()
{
    form_region_list.clear();
    career_form_choice[FORM_LAUNCH_REGION] = 0;
    const int career = selected_career_index();
    // Must come before the table access below, as the career is used there as an index.
    if (career < 0) return;
    const int caste = career_form_choice[FORM_CASTE];
    const int race = career_form_choice[FORM_RACE];
    if (!bases_loaded()) bases_load();
    for (int i = 0; const LaunchBase* base = launch_base_at(i); ++i) {
        if (region_excluded(base->location)) continue;
        if (!launch_base_allowed(*base, caste, race, career)) continue;
        // The second column stands for a region ending in Z. Career 0 may start only in such
        // regions, career 1 only in the others and career 2 in both.
        if (!region_start_table[career][ends_with_z(base->location) ? 1 : 0]) continue;
        // Many bases can share a region; it is listed once, at the place where its first accepted
        // base occurs.
        if (list_index_nocase(form_region_list, base->location) < 0) form_region_list.push_back(base->location);
    }
}

void build_base_list()
{
    form_base_list.clear();
    career_form_choice[FORM_LAUNCH_BASE] = 0;
    // Needs a region chosen from a list already built. Since build_region_list loads the base
    // table, the table is there whenever this text is not null.
    const char* region = career_form_chosen_text(FORM_LAUNCH_REGION);
    if (!region) return;
    for (int i = 0; const LaunchBase* base = launch_base_at(i); ++i)
        if (text_equals_nocase(base->location, region)) form_base_list.push_back(base);
}

void build_asset_class_list()
{
    form_asset_class_list.clear();
    if (selected_career_index() < 0) return;
    resolve_entity_records();
    if (!form_career_record) return;
    const char* race = career_form_chosen_text(FORM_RACE);
    for (int i = 0; i < form_career_record->race_count(); ++i) {
        const EntityRace* record = form_career_record->RaceAt(i);
        if (!record) continue;
        // Types listed under "Common" are open to each race; the chosen race's own types are added
        // to them in the order of the career's record.
        if (!text_equals_nocase(record->name, "Common") && !(race && text_equals_nocase(record->name, race))) continue;
        for (int t = 0; t < record->type_count(); ++t)
            if (const std::string* type = record->TypeAt(t)) form_asset_class_list.push_back(*type);
    }
}

void build_asset_type_list()
{
    form_asset_type_list.clear();
    asset_picture_names.clear();
    if (selected_career_index() >= 0) {
        resolve_entity_records();
        const char* chosen = chosen_class_text();
        for (int i = 0; chosen && i < asset_class_count(); ++i) {
            const AssetClass* c = asset_class_at(i);
            // An asset belongs in the list when its type text equals the chosen class, so the
            // class list has to be up to date before this one is built.
            if (!c || !text_equals_nocase(asset_type_text(c), chosen)) continue;
            form_asset_type_list.push_back(asset_name(c));
            // The model's "3d" ending becomes "bmp"; a name too short for that has no picture.
            const std::string& model = asset_definition_name(c);
            std::string picture;
            // Two characters are cut and "bmp" is added: "scout.3d" becomes "scout." and then
            // "scout.bmp".
            if (!text_equals_nocase(model, "none") && model.size() >= 3)
                picture = model.substr(0, model.size() - 2) + "bmp";
            asset_picture_names.push_back(picture);
        }
    }
    load_pictures(asset_pictures, asset_picture_names);
}

void character_form_refresh(int f)
{
    // Brings the dependent choices up to date after field f has changed, or fills the form for the
    // first time with f at -1. Each step covers the fields before it in form order, so a change of
    // race runs through careers, regions, classes and types, while a change of loadout only
    // redraws the picture area. The order of the steps matters, because each list is built from
    // the choices above it.
    if (f == FORM_RACE) {
        const char* race = career_form_chosen_text(FORM_RACE);
        // The first two castes are for Terrans only. Another race moves to caste 2, in line with
        // the offset of 2 by which the caste pop-up then starts.
        if (!(race && text_equals_nocase(race, "Terran")) && career_form_choice[FORM_CASTE] < 2)
            career_form_choice[FORM_CASTE] = 2;
    }
    if (f >= -1 && f <= 2) {
        // Dropped before the rebuild; otherwise resolve_entity_records would keep the record of
        // the former caste.
        form_caste_record = nullptr;
        career_form_choice[FORM_CAREER] = 0;
        build_career_list();
    }
    if (f >= -1 && f <= 3) {
        form_career_record = nullptr;
        career_form_view = 2;
        if (pictures_loaded()) zones_clear(7, false);
        career_form_choice[FORM_PLAYER_GEAR] = 0;
        career_form_career_name = career_form_chosen_text(FORM_CAREER) ? career_form_chosen_text(FORM_CAREER) : "";
        build_region_list();
        build_base_list();
        // The first filling keeps the class set by career_form_defaults; a later change of career
        // starts from the top of the new list.
        if (f != -1) career_form_choice[FORM_ASSET_CLASS] = 0;
        build_asset_class_list();
        // The first form keeps the second class while there is one; a shorter list starts at its top.
        if (career_form_choice[FORM_ASSET_CLASS] >= static_cast<int>(form_asset_class_list.size()))
            career_form_choice[FORM_ASSET_CLASS] = 0;
        build_gear_list(-1);
        career_form_choice[FORM_PLAYER_GEAR] = 0;
        equip_commander(selected_career_index(), 0);
    }
    if (f >= -1 && f <= 4) build_base_list();
    if (f >= -1 && f <= 6) {
        // Fields 4 and 5 pass through here as well, so choosing another region or base also sends
        // the asset type back to its first entry.
        if (f != -1) career_form_choice[FORM_ASSET_TYPE] = 0;
        build_asset_type_list();
        // Likewise the third type: a list without it starts at its first entry, never at none.
        if (career_form_choice[FORM_ASSET_TYPE] >= static_cast<int>(form_asset_type_list.size()))
            career_form_choice[FORM_ASSET_TYPE] = 0;
        if (pictures_loaded()) {
            // Tested after the class list and its index are settled, so that the name field
            // follows the class now chosen.
            if (capital_class_chosen())
                add_asset_name_field();
            else
                forget_asset_name_field();
        }
    }
    if (f >= -1 && f <= 7) career_form_choice[FORM_ASSET_LOADOUT] = 0;
    draw_picture_area();
}

int career_form_choice_offset(int field)
{
    // The number of entries hidden at the top of a pop-up: the empty race, and EARTHCOM and
    // INSURGENT for races other than Terran. It must be added to the pop-up's answer, so answer 0
    // for an Empirian's caste means entry 2, MILITARY.
    if (field == FORM_RACE) return 1;
    if (field == FORM_CASTE && career_form_choice[FORM_RACE] != 1) return 2;
    return 0;
}

bool career_form_field_open(int field)
{
    if (field < 0 || field >= CAREER_FORM_FIELDS) return false;
    // A loadout can be picked for classes with FIGHTER in their name, and also while no class is
    // chosen.
    if (field == FORM_ASSET_LOADOUT && chosen_class_text() && !class_text_has("FIGHTER")) return false;
    // A field opens only with two or more visible entries; a list with a single one leaves nothing
    // to choose.
    return career_form_list_size(field) - career_form_choice_offset(field) >= 2;
}

bool career_form_apply_choice(int field, int answer)
{
    // A closed pop-up answers with a negative number and changes nothing. The result is true only
    // when the form was refreshed.
    if (!career_form_field_open(field) || answer < 0) return false;
    const int choice = answer + career_form_choice_offset(field);
    if (choice >= career_form_list_size(field)) return false;
    // Picking the present entry again is ignored, except for the launch base, where it still runs
    // the refresh.
    if (field != FORM_LAUNCH_BASE && choice == career_form_choice[field]) return false;
    career_form_choice[field] = choice;
    character_form_refresh(field);
    // The refresh rebuilds lists and the picture but writes no field texts, so the values have to
    // be drawn after it.
    character_form_values();
    return true;
}

bool career_needs_asset(int career)
{
    // The counterpart of launch_base_allowed's careers 3 to 8: within 0 to 9, the careers bound by
    // caste and race at a base are the ones that need a craft.
    return career == 0 || career == 1 || career == 2 || career == 9;
}

bool character_form_complete()
{
    return career_form_name[0] != '\0' && !form_base_list.empty();
}

const char* character_form_refusal()
{
    // The career's first scenario must be there to start from: its mission file in the main set.
    if (!career_scenario_present(selected_career_index())) return "NO SCENARIO FOR THIS CAREER";
    // And the game must be able to make the craft he starts in from the chosen asset.
    if (!career_craft_present(selected_career_index())) return "NO CRAFT FOR THIS ASSET";
    return nullptr;
}

void character_form_labels()
{
    select_default_font();
    text_colour(kFrameColour);
    text_right("NAME:", row_y(0), kLabelRight);
    text_right("ASSET NAME:", row_y(kAssetNameRow), kLabelRight);
    for (int f = 0; f < CAREER_FORM_FIELDS; ++f) text_right(field_labels[f], row_y(field_rows[f]), kLabelRight);
    text_right("MISSION ZONE:", row_y(kMissionZoneRow), kLabelRight);
}

void character_form_values()
{
    select_value_font();
    text_colour(kValueColour);
    // The width of the widest value and not of the new one, so that a longer former text is fully
    // erased.
    const int width = value_column_width();
    const int height = text_height("MALE") + 1;
    auto clear_row = [&](int row) {
        if (gfx_device)
            gfx_device->FillRect(kValueLeft, row_y(row) - 1, kValueLeft + width, row_y(row) + height, kBlack);
    };
    for (int f = 0; f < CAREER_FORM_FIELDS; ++f) {
        const int row = field_rows[f];
        // Cleared before the test for a text, so a field that has lost its choice goes blank
        // instead of showing its old value.
        clear_row(row);
        const char* text = career_form_chosen_text(f);
        if (!text) continue;
        if (f == FORM_LAUNCH_BASE) {
            text_left(base_display_text(selected_launch_base()).c_str(), row_y(row), kValueLeft);
            clear_row(kMissionZoneRow);
            text_left(selected_base_zone(), row_y(kMissionZoneRow), kValueLeft);
        } else if (f == FORM_LAUNCH_REGION) {
            text_left(region_display_text(text).c_str(), row_y(row), kValueLeft);
        } else {
            text_left(text, row_y(row), kValueLeft);
        }
    }
}

std::int32_t character_form_choose(HotZone* zone)
{
    // Answers to the first mouse button only; other events of the arrow are ignored.
    if (!zone || !(mouse_buttons & 1)) return 0;
    const int f = zone->value;
    if (!career_form_field_open(f)) return 0;
    const int offset = career_form_choice_offset(f);
    int answer = -1;
    if (f == FORM_LAUNCH_BASE || f == FORM_LAUNCH_REGION) {
        PopupMenu menu;
        if (f == FORM_LAUNCH_BASE)
            for (const LaunchBase* base : form_base_list)
                menu.push_back(std::make_unique<PopupEntry>(base_display_text(base).c_str()));
        else
            for (const std::string& region : form_region_list)
                menu.push_back(std::make_unique<PopupEntry>(region_display_text(region).c_str()));
        answer = popup_text_menu_alt(menu, 10, zone->top, zone->right, 1, -1);
    } else {
        const std::vector<std::string>& list = career_form_list(f);
        std::vector<const char*> texts;
        for (std::size_t i = std::size_t(offset); i < list.size(); ++i) texts.push_back(list[i].c_str());
        answer = popup_text_menu(texts.data(), static_cast<int>(texts.size()), zone->top, zone->left, -1, -1);
    }
    // What OK refused was the choices before this one: its line goes.
    if (career_form_apply_choice(f, answer)) show_missing_choice(nullptr);
    select_value_font();
    return 0;
}

std::int32_t character_form_view(HotZone* zone)
{
    if (!zone) return 0;
    career_form_view = zone->value;
    draw_picture_area();
    return 0;
}

void character_form_fields()
{
    // Made before the name field, because the newest field takes the typing: the form thus opens
    // with the caret in the name. The refresh below removes this one again unless a capital class
    // is chosen.
    add_asset_name_field();
    text_colour(kValueColour);
    zone_add_text_field(row_y(0) - 2, kValueLeft, kTextMask, career_form_name, 5, 1, ignore_text_field_event);
    select_value_font();
    // The same gap of 10 that make_form_fonts reserved when it fitted the value font.
    const int arrow_x = kValueLeft + value_column_width() + 10;
    for (int f = 0; f < CAREER_FORM_FIELDS; ++f)
        zone_add_image_button(shell_arrows[1][1], row_y(field_rows[f]), arrow_x, 5, f, character_form_choose);
    zone_add_image_button(view_buttons[2], 385, 80, 5, 2, character_form_view);
    zone_add_image_button(view_buttons[1], 385, 160, 5, 1, character_form_view);
    zone_add_image_button(view_buttons[0], 385, 240, 5, 0, character_form_view);
    // Must be grabbed before the refresh, whose drawing of the picture area starts by putting this
    // image back.
    image_grab_screen(saved_picture_area, kPictureTop, kPictureLeft, kPictureHeight, kPictureWidth);
    character_form_refresh(-1);
    character_form_values();
}

int character_form()
{
    image_load("srb50.bmp", view_buttons[0]);
    image_load("srb51.bmp", view_buttons[1]);
    image_load("srb60.bmp", view_buttons[2]);
    // Set before anything is built, since pictures_loaded tests it and the pictures would
    // otherwise be left out.
    career_form_open = 1;
    if (entity_definitions.caste_count() == 0 && entity_definitions.Load("entity.ini") != 0) {
        append_debug_log("Can't find file entity.ini");
        program_shutdown();
        std::exit(-1);
    }
    // Comes after the entity definitions are loaded, because the value column is measured over
    // their careers and classes.
    make_form_fonts();
    slot_screen_buttons();
    // The panel is saved before the black box covers it, so the career screen can be put back on
    // leaving.
    image_grab_screen(saved_panel, kFormTop, kFormLeft, kFormHeight, kFormWidth);
    if (gfx_device) {
        gfx_device->FillRect(kFormLeft, kFormTop, kFormLeft + kFormWidth - 1, kFormTop + kFormHeight - 1, kBlack);
        gfx_device->DrawRect(kFormLeft, kFormTop, kFormLeft + kFormWidth - 1, kFormTop + kFormHeight - 1, kFrameColour);
    }
    text_colour(kFrameColour);
    std::memset(career_form_name, 0, sizeof career_form_name);
    std::memset(career_form_asset_name, 0, sizeof career_form_asset_name);
    character_form_labels();

    select_value_font();
    zones_clear(1, true);
    // The zones are gone at this point, so a pointer kept from an earlier form must not count as
    // an existing field.
    asset_name_zone = nullptr;
    text_colour(kValueColour);
    image_load("srb01.bmp", ok_button);
    image_load("srb11.bmp", cancel_button);
    // These values come back from screen_run: 1 accepts and -1 cancels. They sit on layer 4, apart
    // from the fields on 5 and 6, so clearing the asset name's layer does not touch them.
    zone_add_image_button(ok_button, 385, 390, 4, 1, nullptr);
    zone_add_image_button(cancel_button, 385, 470, 4, -1, nullptr);
    character_form_fields();

    int result = 0;
    for (;;) {
        result = screen_run();
        // A closed window cancels the form, whatever it holds.
        if (window_close_requested()) {
            result = -1;
            break;
        }
        // With a name and a launch base the form closes on any answer; without them OK just leaves it open.
        if (!character_form_complete()) {
            if (result <= 0) break;
            continue;
        }
        if (result < 0) break;
        // Two refusals keep a career from starting broken: the line under the fields says which.
        const char* refusal = character_form_refusal();
        if (!refusal) break;
        show_missing_choice(refusal);
    }

    free_pictures(asset_pictures);
    free_pictures(career_pictures);
    // Drawn while the saved image still exists; it is freed a few lines below.
    image_blit(saved_panel, kFormTop, kFormLeft, false);
    zones_clear(1, true);
    asset_name_zone = nullptr;
    career_form_open = 0;
    for (ScreenImage& image : view_buttons) image_free(image);
    image_free(ok_button);
    image_free(cancel_button);
    image_free(saved_panel);
    image_free(saved_picture_area);
    free_form_fonts();
    // The form's own fonts have just been deleted, so the configured font is selected before
    // anyone draws again.
    frontend_font_select(nullptr);
    return result;
}

bool career_craft_present(int career)
{
    // Careers without an asset pass at once; the others need a chosen type that has a craft for
    // its name and model. A missing craft is logged with both, while no chosen type fails without
    // an entry.
    if (!career_needs_asset(career)) return true;
    const AssetClass* c = chosen_asset_class();
    if (!c) return false;
    if (asset_has_player_craft(asset_name(c).c_str(), asset_definition_name(c).c_str())) return true;
    append_debug_log("No craft for the asset " + asset_name(c) + " (model " + asset_definition_name(c) + ")");
    return false;
}
