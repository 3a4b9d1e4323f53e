/*
 * Turns world objects and the game's numeric codes into the texts, kinds and colours shown to the
 * player. Objects come in two main sorts: dynamic ones, read through as_dynamic, and fixed
 * features of a region, which object_region_feature finds from the object's definition index; the
 * tests for bases, solid features and planets and the colours all rest on that lookup. The race,
 * affiliation and station names are empty until their load functions have run, and keep the old
 * language until these run again. Object texts come from four shared buffers, so a caller must
 * copy one that it wants to keep.
 */
#include "crew/object_info.h"

#include "core/frame_state.h"
#include "hud/hud_drawer.h"
#include "core/game_calendar.h"
#include "core/integer_math.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "hud/flight_instruments.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int RACE_NAME_COUNT = 15;
constexpr int CASTE_NAME_COUNT = 23;
constexpr int STATION_NAME_COUNT = 9;

constexpr const char* race_keys[RACE_NAME_COUNT] = {
    "INFO_R_MIX", "INFO_R_TER", "INFO_R_EMP", "INFO_R_VES", "INFO_R_CRE", "INFO_R_KAN", "INFO_R_MAN", "INFO_R_ZEL",
    "INFO_R_VAL", "INFO_R_FAL", "INFO_R_GAM", "INFO_R_SYR", "INFO_R_DRO", "INFO_R_GAL", nullptr, // a literal
};
// Same order as race_keys: one index gives both the name and the code, so the two tables have to
// be changed together.
constexpr const char* race_codes[RACE_NAME_COUNT] = {"MUL", "TER", "EMP", "VES", "CRE", "KAN", "MAN", "ZEL",
                                                     "VAL", "FAL", "GAM", "SYR", "DRO", "GAL", "UXP"};
constexpr const char* caste_keys[CASTE_NAME_COUNT] = {
    "INFO_U_MIL", "INFO_U_EXP", "INFO_U_COL",      "INFO_U_SCI",        "INFO_U_EAR",      "INFO_U_POL",
    "INFO_U_RAI", "INFO_U_INS", "INFO_U_ASS",      "INFO_U_DIP",        "INFO_U_MER",      "INFO_U_PAR",
    "INFO_U_HAC", "INFO_U_TRA", "INFO_U_CRI",      "INFO_U_COM",        "INFO_U_JOU",      "INFO_U_WOR",
    "INFO_U_TOU", "INFO_U_HAZ", "INFO_U_HARMLESS", "INFO_U_AGGRESSIVE", "INFO_U_ANYCASTE",
};
// Same order as caste_keys, entry for entry.
constexpr const char* caste_codes[CASTE_NAME_COUNT] = {"MIL", "EXP", "COL", "SCI", "EAR", "POL", "RAI", "INS",
                                                       "ASS", "DIP", "MER", "PAR", "HAC", "TRA", "CRI", "COM",
                                                       "JOU", "WOR", "TOU", "HAZ", "HAR", "AGG", "ANY"};
constexpr const char* station_keys[STATION_NAME_COUNT] = {"INFO_MOTHER", "INFO_CE", "INFO_FO", "INFO_COMMS", "INFO_NO",
                                                          "INFO_COMBAT", "INFO_MO", "INFO_RE", "INFO_TO"};

// The looked-up names, copied: a later language merge may replace the texts they came from.
std::string race_names[RACE_NAME_COUNT];
std::string affiliation_names[CASTE_NAME_COUNT];
std::string station_names[STATION_NAME_COUNT];

// Index 0 is the answer for a null or unknown text as well as for a match with the first name, so
// a caller cannot tell these apart. Upper and lower case count as equal.
int find_name(const std::string* names, int count, const char* text)
{
    if (!text) return 0;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(names[i].c_str(), text) == 0) return i;
    return 0;
}

// The four buffers of object_text, taken in turn.
constexpr int OBJECT_TEXT_SIZE = 80;
char object_text_buffers[4][OBJECT_TEXT_SIZE];
// The buffer that the next call takes. The fifth call writes over the text of the first, so at
// most four texts can be used together, as in one format call.
int object_text_next = 0;

// Appends to the text in the buffer, cut to what the buffer holds.
__attribute__((format(printf, 2, 3))) void append(char* buffer, const char* format, ...)
{
    const std::size_t used = std::strlen(buffer);
    // One byte is kept for the closing zero. With 70 characters in the buffer, 10 bytes are left
    // and at most 9 more characters fit; the rest is cut without notice.
    if (used + 1 >= OBJECT_TEXT_SIZE) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, OBJECT_TEXT_SIZE - used, format, args);
    va_end(args);
}

const char* definition_display_name(int index)
{
    if (index < 0 || index >= static_cast<int>(object_definitions.names.size())) return "";
    return object_definitions.names[static_cast<std::size_t>(index)].display_name.c_str();
}

// The text of a region content: a jump gate's or wormhole's second name, fixed texts for debris fields
// and gas clouds, else its first name.
const char* content_text(const RegionContent& content)
{
    switch (content.type) {
    case 4:
    case 6:
        return content.second_name ? content.second_name : "";
    case 10:
        return message_text("INFO_DEBRIS_FIELD");
    case 12:
        return "GASEOUS ANOMALY";
    default:
        return content.name ? content.name : "";
    }
}

// The probe slot of the capital ship that holds the object, -1 when none.
int probe_slot_of(const WorldObject* object)
{
    for (int i = 0; i < 10; ++i)
        if (fleet_records[FLEET_CAPITAL_SHIP].probe_slots[i].probe == object) return i;
    return -1;
}

// Progress counts up to COUNTER_END, while COMPLETE marks an object as finished.
// object_progress_percent turns the one into the other.
constexpr int COMPLETE = 0x7fffffff;
constexpr int COUNTER_END = 0x7fffff;

} // namespace

void load_race_names()
{
    // The last race has no key and takes a fixed text, so its name is the same in each language.
    for (int i = 0; i < RACE_NAME_COUNT; ++i) race_names[i] = race_keys[i] ? message_text(race_keys[i]) : "UNEXPLORED";
}

void load_affiliation_names()
{
    for (int i = 0; i < CASTE_NAME_COUNT; ++i) affiliation_names[i] = message_text(caste_keys[i]);
}

void load_station_names()
{
    for (int i = 0; i < STATION_NAME_COUNT; ++i) station_names[i] = message_text(station_keys[i]);
}

// The pointer leads into the loaded table, so a later load_race_names can make it stale. A number
// out of range gives "---", but before the first load a valid one gives an empty text.
const char* race_name(int race)
{
    return race >= 0 && race < RACE_NAME_COUNT ? race_names[race].c_str() : "---";
}

const char* affiliation_name(int caste)
{
    return caste >= 0 && caste < CASTE_NAME_COUNT ? affiliation_names[caste].c_str() : "---";
}

const char* race_code(int race)
{
    return race >= 0 && race < RACE_NAME_COUNT ? race_codes[race] : "---";
}

const char* affiliation_code(int caste)
{
    return caste >= 0 && caste < CASTE_NAME_COUNT ? caste_codes[caste] : "---";
}

// Compares with the loaded names in the current language, not with the three-letter codes, so the
// names must be loaded first.
int race_by_name(const char* text)
{
    return find_name(race_names, RACE_NAME_COUNT, text);
}

int affiliation_by_name(const char* text)
{
    return find_name(affiliation_names, CASTE_NAME_COUNT, text);
}

const char* station_name(int station)
{
    return station >= 0 && station < STATION_NAME_COUNT ? station_names[station].c_str() : "";
}

// Tries the sources of a name in a fixed order, and the first that fits wins: craft slot, shot,
// unfinished progress, platform, own display name, person, region feature, probe, and at last the
// definition's name. A mode other than 0 puts race and affiliation codes before the names of
// dynamic objects, as in "TER/MIL ". The result is never null; a null object gives an empty text.
const char* object_text(const WorldObject* object, int mode)
{
    char* buffer = object_text_buffers[object_text_next];
    object_text_next = (object_text_next + 1) % 4;
    buffer[0] = '\0';
    if (!object) return buffer;

    const DynamicObject* d = as_dynamic(object);
    // Asked first, so a craft of the fleet goes by its slot name alone, without codes or a
    // percentage.
    if (d && d->fleet_slot >= 0) {
        if (const char* slot_name = craft_slot_name(object)) {
            append(buffer, "%s", slot_name);
            return buffer;
        }
    }
    if (object->IsShot()) {
        append(buffer, "%s", message_text("INFO_LASER"));
        return buffer;
    }
    if (d) {
        // An unfinished object shows how far it is instead of its name: 2097152 * 100 / 8388607
        // gives "25%". The product is taken in 64 bits because a count above COUNTER_END could
        // overflow an int.
        if (d->progress_ms != COMPLETE) {
            append(buffer, "%lld%%", static_cast<long long>(d->progress_ms) * 100 / COUNTER_END);
            return buffer;
        }
        // The codes stay in the buffer, and the appends for a platform, a display name or the
        // plain definition follow them. The person and probe branches clear the buffer again.
        if (mode != 0) append(buffer, "%s/%s ", race_code(d->race), affiliation_code(d->caste));
        if (object_is_djp(object)) {
            // The platform's variant is the fourth letter of its class's name; a shorter name has none.
            const std::string* class_name = d->class_entry ? &d->class_entry->name : nullptr;
            append(buffer, "%s ", definition_display_name(object->definition_index));
            if (class_name && class_name->size() >= 4) append(buffer, "%c", (*class_name)[3]);
            return buffer;
        }
        if (d->display_name) {
            append(buffer, "%s", d->display_name);
            return buffer;
        }
        char person[OBJECT_TEXT_SIZE];
        const char* name = roster_name(person, d->crew_index);
        if (name[0]) {
            // A person goes by its own name, never with the prefix.
            buffer[0] = '\0';
            append(buffer, "%s", name);
            return buffer;
        }
    }
    // Of use only for objects that are not dynamic, since the lookup refuses dynamic ones.
    if (const RegionContent* content = object_region_feature(object)) {
        append(buffer, "%s", content_text(*content));
        return buffer;
    }
    const int slot = probe_slot_of(object);
    if (slot >= 0) {
        const int kind = fleet_records[FLEET_CAPITAL_SHIP].probe_slots[slot].kind;
        const char* range = kind == 196 ? "LR " : kind == 197 ? "MR " : kind == 198 ? "SR " : "";
        buffer[0] = '\0';
        // Players count probes from 1: slot 2 with item 197 gives "MR ", the definition's name and
        // 3.
        append(buffer, "%s%s %d", range, definition_display_name(object->definition_index), slot + 1);
        return buffer;
    }
    append(buffer, "%s", definition_display_name(object->definition_index));
    return buffer;
}

const char* object_name(const WorldObject* object)
{
    return object_text(object, 1);
}

const char* object_name_plain(const WorldObject* object)
{
    return object_text(object, 0);
}

unsigned object_kind_flags(const WorldObject* object)
{
    if (!object) return 0;
    // A region feature has its flags chosen by its kind, and a kind not listed, such as 11, gives
    // 0. Other objects take the flags stored with their definition, or 0 when the index is outside
    // the table.
    if (object_region_feature(object)) {
        switch (region_feature_kind(object)) {
        case 1:
        case 2:
        case 3:
            return 0x1082;
        case 4:
        case 5:
        case 6:
            return 0x100a;
        case 7:
        case 8:
        case 9:
        case 10:
        case 12:
            return 0x1003;
        default:
            return 0;
        }
    }
    const int index = object->definition_index;
    if (index < 0 || index >= static_cast<int>(object_definitions.names.size())) return 0;
    return static_cast<unsigned>(object_definitions.names[static_cast<std::size_t>(index)].name_flags);
}

// More than a query: once the count has reached its end, or the kind flags contain 0x200, it
// writes COMPLETE into the object, and object_text then shows a name instead of a percentage.
// Below the end the division rounds down, so the answer stays at 99 or less. An object that is not
// dynamic counts as finished.
int object_progress_percent(WorldObject* object)
{
    if (!object) return 0;
    DynamicObject* d = as_dynamic(object);
    if (!d) return 100;
    if (!(object_kind_flags(object) & 0x200) && d->progress_ms < COUNTER_END)
        return static_cast<int>(static_cast<long long>(d->progress_ms) * 100 / COUNTER_END);
    d->progress_ms = COMPLETE;
    return 100;
}

const char* craft_slot_name(const WorldObject* object)
{
    const DynamicObject* d = as_dynamic(object);
    if (!d) return nullptr;
    const int slot = d->fleet_slot;
    // The capital ship is dealt with before the table, by the record's ship name or a stock text
    // when that is empty or there is no record.
    if (slot == FLEET_CAPITAL_SHIP) {
        if (gamer && gamer->asset_name[0]) return gamer->asset_name;
        return message_text("RESTART_SHIPNAME");
    }
    // "FC-1" .. "OC-15", made once.
    static char names[48][8];
    static bool made = false;
    if (!made) {
        for (int i = 1; i < 48; ++i)
            if (i % 16) std::snprintf(names[i], sizeof names[i], "%s-%d", i < 16 ? "FC" : i < 32 ? "SC" : "OC", i % 16);
        made = true;
    }
    // Each block of 16 slots has 15 names, and the multiples of 16 have none. Slot 18 is "SC-2"
    // and slot 47 "OC-15"; slot 32 gives null.
    if (slot < 1 || slot >= 48 || slot % 16 == 0) return nullptr;
    return names[slot];
}

// A region numbers its contents in one run from first_content_id, so with a first id of 5000 an
// object of definition 5003 is content 3. Dynamic objects, shots and objects without a region have
// no feature, and neither has an index outside the run. The pointer leads into the region's own
// array and must not outlive it.
RegionContent* object_region_feature(const WorldObject* object)
{
    if (!object || object->IsDynamic() || object->IsShot() || !object->region) return nullptr;
    Region* region = object->region;
    const int slot = object->definition_index - region->first_content_id;
    if (slot < 0 || slot >= region->content_count || !region->contents) return nullptr;
    return &region->contents[slot];
}

// The -1 for an object without a feature matches none of the kinds that the tests below look for,
// so they need no null test of their own.
int region_feature_kind(const WorldObject* object)
{
    const RegionContent* content = object_region_feature(object);
    return content ? content->type : -1;
}

bool feature_kind_is_base(int type)
{
    return type >= 1 && type <= 3;
}

std::int32_t region_feature_colour(const WorldObject* object)
{
    switch (region_feature_kind(object)) {
    case 1:
        return static_cast<std::int32_t>(0xff00ff00u);
    case 2:
        return static_cast<std::int32_t>(0xff7f7f7fu);
    case 3:
        return static_cast<std::int32_t>(0xffffff00u);
    case 10:
    case 12:
        return static_cast<std::int32_t>(0xffff0000u);
    default:
        // As 32 bits this is 0xffffffff, so kinds without an entry, and objects that are no
        // feature, have each colour part at its full value.
        return -1;
    }
}

bool object_is_base_feature(const WorldObject* object)
{
    return feature_kind_is_base(region_feature_kind(object));
}

// Kinds 10 and 12 are the debris fields and gas clouds of content_text; they count here beside the
// bases.
bool object_is_solid_feature(const WorldObject* object)
{
    const int type = region_feature_kind(object);
    return feature_kind_is_base(type) || type == 10 || type == 12;
}

bool object_is_planet_feature(const WorldObject* object)
{
    const int type = region_feature_kind(object);
    return type >= 4 && type <= 6;
}

// Gives the region that the feature leads to, by its first link only; further links are ignored.
// Null when the feature has no links.
Region* region_feature_object(const WorldObject* object)
{
    const RegionContent* content = object_region_feature(object);
    return content && content->links && content->link_count > 0 ? content->links[0] : nullptr;
}

// Looks the other way from region_feature_object: given a planet's surface, it finds the feature
// that links to it. The answer is a content id, so content 3 of a region whose first id is 5000
// gives 5003. Only the regions in the active list are searched, and the first match wins. A null
// region, one that is no planet surface, or one without a match gives 0.
int planet_content_of_region(const Region* region)
{
    if (!region || !region->planet_surface) return 0;
    for (const Region* r = active_regions; r; r = r->next_active) {
        if (!r->contents) continue;
        for (int i = 0; i < r->content_count; ++i) {
            const RegionContent& content = r->contents[i];
            if (!content.links) continue;
            for (int l = 0; l < content.link_count; ++l)
                if (content.links[l] == region) return r->first_content_id + i;
        }
    }
    return 0;
}

const char* probe_kind_text(int item)
{
    switch (item) {
    case 196:
        return message_text("INFO_PLR");
    case 197:
        return message_text("INFO_PMR");
    case 198:
        return message_text("INFO_PSR");
    default:
        break;
    }
    // Items in this range, and 438 beside it, go by their own names. One without a definition
    // falls through to the text for none.
    if ((item >= 257 && item <= 415) || item == 438)
        if (const ItemDefinition* definition = item_at(item)) return definition->item_name.c_str();
    return message_text("INFO_NONE");
}

const char* probe_state_text(int slot)
{
    // A slot outside 0 to 9 becomes state -1, and so shares the default text with the states that
    // have no case.
    const int state = slot >= 0 && slot < 10 ? fleet_records[FLEET_CAPITAL_SHIP].probe_slots[slot].state : -1;
    switch (state) {
    case 0:
        return message_text("INFO_PS_NON");
    case 1:
        return message_text("INFO_PS_RDY");
    case 2:
        return message_text("INFO_PS_NAV");
    case 3:
        return message_text("INFO_PS_ORB");
    default:
        return message_text("INFO_PS_DEF");
    }
}

const char* probe_label(char* buffer, std::size_t size, int slot)
{
    if (!buffer || size == 0) return "";
    const int kind = slot >= 0 && slot < 10 ? fleet_records[FLEET_CAPITAL_SHIP].probe_slots[slot].kind : 0;
    // An item that is none of the three leaves the range empty, and the label then ends in a space
    // after the number. A slot outside 0 to 9 is handled the same way and still shows its number
    // plus one.
    const char* range = kind == 196   ? message_text("INFO_SPLR")
                        : kind == 197 ? message_text("INFO_SPMR")
                        : kind == 198 ? message_text("INFO_SPSR")
                                      : "";
    std::snprintf(buffer, size, "%s %d %s", message_text("INFO_PROBE"), slot + 1, range);
    return buffer;
}

// The code less 176 is the place in the table: 213 gives entry 37, INFO_WS_DEL_TEAM. The null
// entries hold the place of codes without a text, so that later ones do not shift; such codes and
// those out of range read "UNASSIGNED".
const char* order_state_text(int code)
{
    static constexpr const char* keys[] = {
        // 176..199: collecting drones 5..16 and other craft 5..16.
        "INFO_WS_COL_DRN5",
        "INFO_WS_COL_DRN6",
        "INFO_WS_COL_DRN7",
        "INFO_WS_COL_DRN8",
        "INFO_WS_COL_DRN9",
        "INFO_WS_COL_DRN10",
        "INFO_WS_COL_DRN11",
        "INFO_WS_COL_DRN12",
        "INFO_WS_COL_DRN13",
        "INFO_WS_COL_DRN14",
        "INFO_WS_COL_DRN15",
        "INFO_WS_COL_DRN16",
        "INFO_WS_COL_OC5",
        "INFO_WS_COL_OC6",
        "INFO_WS_COL_OC7",
        "INFO_WS_COL_OC8",
        "INFO_WS_COL_OC9",
        "INFO_WS_COL_OC10",
        "INFO_WS_COL_OC11",
        "INFO_WS_COL_OC12",
        "INFO_WS_COL_OC13",
        "INFO_WS_COL_OC14",
        "INFO_WS_COL_OC15",
        "INFO_WS_COL_OC16",
        // 200..217
        nullptr,
        "INFO_WS_PROCEED",
        "INFO_WS_WAIT",
        "INFO_WI_STRIKE",
        "INFO_WI_INTERCEPT",
        "INFO_WI_CAP",
        nullptr,
        "INFO_WI_SAD",
        "INFO_WI_SEAD",
        "INFO_WI_ESCORT",
        "INFO_WI_PATROL",
        "INFO_WI_REPEAT",
        "INFO_WS_DEL_CARGO",
        "INFO_WS_DEL_TEAM",
        "INFO_WS_DEL_DRN",
        "INFO_WS_DEL_ATV",
        "INFO_WS_COL_CARGO",
        "INFO_WS_COL_TEAM",
        // 218..225: collecting drones 1..4 and other craft 1..4.
        "INFO_WS_COL_DRN1",
        "INFO_WS_COL_DRN2",
        "INFO_WS_COL_DRN3",
        "INFO_WS_COL_DRN4",
        "INFO_WS_COL_OC1",
        "INFO_WS_COL_OC2",
        "INFO_WS_COL_OC3",
        "INFO_WS_COL_OC4",
        // 226..245
        "INFO_WT_SAR",
        "INFO_WT_RESUPPLY",
        "INFO_WT_REFUEL",
        "INFO_WT_REPAIR",
        "INFO_WT_EXTRACT",
        "INFO_WT_MINELAY",
        nullptr,
        "INFO_WT_TOW",
        "INFO_WT_DEFEND",
        "INFO_WT_CARGOSWEEP",
        "INFO_WT_MINESWEEP",
        "INFO_WS_HALT",
        "INFO_WP_SHUTDOWN",
        "INFO_WP_SILENT",
        nullptr,
        nullptr,
        "INFO_WP_DETACH",
        "INFO_WP_ORBIT",
        "INFO_WP_DESTRUCT",
        "INFO_WP_LAND",
    };
    // Catches a lost or added entry, but not two that have changed places.
    static_assert(sizeof keys / sizeof keys[0] == 245 - 176 + 1);
    if (code < 176 || code > 245 || !keys[code - 176]) return "UNASSIGNED";
    return message_text(keys[code - 176]);
}

// The record's clock counts as soon as there is a record; the global one serves only without it.
int game_minutes()
{
    return gamer ? gamer->clock : game_clock_minutes;
}

const char* game_date_text(char* buffer, std::size_t size)
{
    if (!buffer || size == 0) return "";
    std::snprintf(buffer, size, "%s", minutes_to_date_time_text(game_minutes()));
    // The text is changed in the caller's copy, not in the one it came from. A space takes the
    // place of the first colon, so the width in characters stays the same while it blinks.
    if (blink)
        if (char* colon = std::strchr(buffer, ':')) *colon = ' ';
    return buffer;
}

// Turns the point about the ladder's centre and draws the text there. With cosine 1 and sine 0 the
// point keeps its offset; with cosine 0 and sine 1 the offset (10, 0) becomes (0, 10). Both
// factors are fixed-point numbers, as fixed_mul expects.
void draw_map_blip(int x, int y, int cosine, int sine, const char* text)
{
    const int sx = fixed_mul(x, cosine) - fixed_mul(y, sine) + ladder_centre_x;
    const int sy = fixed_mul(y, cosine) + fixed_mul(x, sine) + ladder_centre_y;
    // Tested after the turn, on screen positions. The window is widened by 10 at the left and
    // right only, so a text just past a side edge is still drawn, while one above or below is
    // dropped at once.
    if (sx < clip_window.x0 - 10 || sx > clip_window.x1 + 10 || sy < clip_window.y0 || sy > clip_window.y1) return;
    draw_text(text, sx, sy, 9, 0, hud_colour(), false);
}

bool definition_is_kind_12_15(const ObjectDefinition* definition)
{
    return definition && definition->kind >= 12 && definition->kind <= 15;
}
