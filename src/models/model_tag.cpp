// Model node tags: the grammar of the tag texts, both ways, and the tag's owned effects.
#include "models/model_node.h"

#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Parse uses this to store a spotlight's angle in radians, and Format goes back with 180 / pi and
// no decimals: "45" becomes about 0.785 and is written as 45 again.
constexpr double degrees_to_radians = 0.017453292;
constexpr double pi = 3.141592653589793;

// How a kind is found: by its word at the start of the text or anywhere in it.
struct TagWord {
    const char* word;
    // True compares from the very first character, so a text that begins with a prefix such as '$'
    // does not match the word; false accepts the word at any place in the text.
    bool at_start;
    std::int32_t kind;
};

// In test order: the first that matches gives the kind.
const TagWord tag_words[] = {
    {"/COCKPIT", true, TAG_COCKPIT},
    {"/GUN", true, TAG_GUN},
    {"/POD", true, TAG_POD},
    {"/MISSILE", true, TAG_MISSILE},
    {"/TURRET", true, TAG_TURRET},
    {"/SHIP", true, TAG_SHIP},
    {"/PARTICLEFX", true, TAG_PARTICLEFX},
    {"/CONTRAIL", false, TAG_CONTRAIL},
    {"/SPOTLIGHT", false, TAG_SPOTLIGHT},
    {"ANIMATE", false, TAG_ANIMATE},
    {"SINGLEFRAME", false, TAG_SINGLEFRAME},
    {"IG", false, TAG_IG},
    {"/WP", false, TAG_WP},
    {"/STROBE", false, TAG_STROBE},
    {"/FLARE", false, TAG_FLARE},
    {"/TEAM", true, TAG_TEAM},
    {"/WEAPON", false, TAG_WEAPON},
    {"/ENGINE", false, TAG_ENGINE},
    {"/REACTOR", false, TAG_REACTOR},
    {"/CLOAK", false, TAG_CLOAK},
    {"/LIFESUPPORT", false, TAG_LIFESUPPORT},
    {"/RADAR", false, TAG_RADAR},
    {"/NAV", false, TAG_NAV},
    {"/TRACTORBEAM", false, TAG_TRACTORBEAM},
    {"/AIRLOCK", false, TAG_AIRLOCK},
    {"/LAUNCHBAY", false, TAG_LAUNCHBAY},
    {"/CARGOBAY", false, TAG_CARGOBAY},
};

// The decimal integer at the start of the text (blanks and a sign allowed); 0 without digits.
std::int32_t integer_at(const char* s)
{
    // Reading stops at the first character that is not a digit, so "12,5" gives 12. Where long is
    // wider than 32 bits the clamp keeps a huge number at the nearest limit instead of letting the
    // cast wrap it.
    const long v = std::strtol(s, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// The number at the start of the text, fraction allowed; 0 when there is none, so an empty field
// between two commas counts as 0.
double number_at(const char* s)
{
    return std::strtod(s, nullptr);
}

// Milliseconds from a number of seconds, truncated.
std::int32_t milliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // Written as a negated range test so that a NaN, which fails both comparisons, also ends as 0.
    // The cast below is undefined for values outside the range. In range, 1.5 seconds gives 1500.
    if (!(ms > INT_MIN && ms < INT_MAX)) return 0;
    return static_cast<std::int32_t>(ms);
}

// Copies at most `limit` characters, always terminated.
void copy_text(char* out, std::size_t size, const char* from, std::size_t limit)
{
    std::size_t n = 0;
    // Stops at the limit, at the last place but one of the buffer, or at the end of the source,
    // whichever comes first.
    while (n < limit && n + 1 < size && from[n]) {
        out[n] = from[n];
        ++n;
    }
    // Clears the whole rest of the field, which both terminates the text and removes what a longer
    // earlier text left behind.
    std::fill(out + n, out + size, '\0');
}

// Null for a kind without a row in the table, such as TAG_UNKNOWN. Format prints the result with
// %s, so a kind added to one of its cases that call this needs a row as well.
const char* word_of(std::int32_t kind)
{
    for (const TagWord& w : tag_words)
        if (w.kind == kind) return w.word;
    return nullptr;
}

} // namespace

// The emitter is deleted here, while the effect is handed to the effect list and not deleted by
// the tag itself.
ModelNodeTag::~ModelNodeTag()
{
    if (effect) effect_list.Remove(effect);
    effect = nullptr;
    if (emitter) {
        // Taken out of the manager before the delete, so that the manager is not left with a
        // pointer to a freed emitter.
        SpecialFxManager::Instance()->RemoveEmitter(emitter);
        delete emitter;
        emitter = nullptr;
    }
}

// Null counts as empty. The cut comes at the size of the field, whereas Parse stores at most 31
// characters.
void ModelNodeTag::SetText(const char* s)
{
    copy_text(text, sizeof text, s ? s : "", sizeof text - 1);
}

// Returns whether a kind was recognised. Fields that the kind's branch does not write keep their
// old values, and opaque and outside_bounds are set but not cleared, so the result depends on what
// the tag held before.
bool ModelNodeTag::Parse(const char* tag_text)
{
    // Parsed from a copy: the caller's text stays as it is.
    std::string copy = tag_text ? tag_text : "";
    const char* s = copy.c_str();
    shape = 1;
    kind = TAG_UNKNOWN;
    anim_name[0] = '\0';
    // Just the first character is looked at, so one text gives at most one of these marks. Without
    // a mark, or with '$' or '@', shape stays 1.
    switch (s[0]) {
    case '$':
        opaque = 1;
        break;
    case '#':
        shape = 0;
        break;
    case '_':
        shape = 2;
        break;
    case '@':
        outside_bounds = 1;
        break;
    default:
        break;
    }
    // The order of the table matters because the loose words can lie inside others: "/SPOTLIGHT"
    // contains "IG" and is recognised as a spotlight because its row stands before that of "IG".
    // Case counts.
    for (const TagWord& w : tag_words) {
        const bool found =
            w.at_start ? std::strncmp(s, w.word, std::strlen(w.word)) == 0 : std::strstr(s, w.word) != nullptr;
        if (found) {
            kind = w.kind;
            break;
        }
    }

    switch (kind) {
    case TAG_UNKNOWN:
    case TAG_POD:
    case TAG_MISSILE:
    case TAG_SHIP:
    case TAG_TEAM:
    case TAG_TURRET:
    case TAG_GUN:
    case TAG_PARTICLEFX:
    case TAG_WP:
    case TAG_LAUNCHBAY:
    case TAG_CARGOBAY: {
        const char* colon = std::strchr(s, ':');
        // Without a colon the number keeps its earlier value.
        if (colon) number = integer_at(colon + 1);
        if (kind == TAG_TURRET || kind == TAG_GUN) {
            // "/GUN:3,abc" gives number 3 and text "abc". The comma is sought after the colon, and
            // later commas stay part of the text; with no comma the text is emptied.
            const char* comma = colon ? std::strchr(colon, ',') : nullptr;
            copy_text(text, sizeof text, comma ? comma + 1 : "", 31);
        }
        break;
    }
    case TAG_ANIMATE:
    case TAG_SINGLEFRAME: {
        // Defaults for a text that stops early. "ANIMATE-fire,2,500,0,50" gives the name "fire",
        // repeat 2, delay 500, first 0, period 50 and running frame 50.
        anim_repeat = -1;
        anim_delay = 0;
        anim_first = 0;
        anim_period = 100;
        anim_frame = 0;
        anim_last = 15;
        const char* dash = std::strchr(s, '-');
        const char* comma = std::strchr(s, ',');
        // The name ends at the first comma or at the end of the text. A dash behind that comma is
        // the sign of a number, as in "ANIMATE,-1", and starts no name.
        const char* end = comma ? comma : s + copy.size();
        // Names longer than the field holds are cut.
        if (dash && dash < end)
            copy_text(anim_name, sizeof anim_name, dash + 1, static_cast<std::size_t>(end - dash - 1));
        if (comma) {
            anim_repeat = integer_at(comma + 1);
            std::int32_t* const further[] = {&anim_delay, &anim_first, &anim_period};
            for (std::int32_t* field : further) {
                comma = std::strchr(comma + 1, ',');
                // A missing field ends the loop and leaves the remaining defaults; an empty one
                // between two commas is read as 0. The comma is thus non-null after the loop only
                // if all three fields were there.
                if (!comma) break;
                *field = integer_at(comma + 1);
            }
            // The fourth number also sets the running frame.
            if (comma) anim_frame = anim_period;
        }
        break;
    }
    case TAG_CONTRAIL:
    case TAG_STROBE:
    case TAG_FLARE: {
        if (kind != TAG_CONTRAIL) {
            // Overrides the shape that a '#' or '_' in front has just set.
            shape = 1;
            source_state = 0;
        }
        const std::size_t first_comma = copy.find(',');
        // The colon is looked for before the first comma only, so one in a later field cannot
        // start the text.
        const std::string head = copy.substr(0, first_comma);
        const std::size_t colon = head.find(':');
        if (colon != std::string::npos) copy_text(text, sizeof text, head.c_str() + colon + 1, 31);
        if (kind == TAG_CONTRAIL) break;
        // Milliseconds, used when the text gives no times. "/STROBE:red,0.5,2" gives text "red",
        // period 500 and delay 2000; a flare may add its size as a third number.
        anim_delay = 1000;
        anim_period = 0;
        anim_first = 0;
        anim_frame = 0;
        size = 1.0f;
        if (first_comma == std::string::npos) break;
        const char* comma = s + first_comma;
        anim_period = milliseconds(number_at(comma + 1));
        comma = std::strchr(comma + 1, ',');
        if (!comma) break;
        anim_delay = milliseconds(number_at(comma + 1));
        comma = std::strchr(comma + 1, ',');
        if (kind == TAG_FLARE && comma) size = static_cast<float>(number_at(comma + 1));
        break;
    }
    case TAG_SPOTLIGHT: {
        cone_angle = 60.0f; // taken as radians when no angle is given
        spot_value = 1.0f;
        spot_flag = 0;
        value = 0x00FFFFFFu;
        if (const char* colon = std::strchr(s, ':'))
            cone_angle = static_cast<float>(number_at(colon + 1) * degrees_to_radians);
        const char* comma = std::strchr(s, ',');
        if (!comma) break;
        spot_value = static_cast<float>(number_at(comma + 1));
        std::uint32_t rgb[3] = {};
        int found = 0;
        for (; found < 3; ++found) {
            comma = std::strchr(comma + 1, ',');
            if (!comma) break;
            // Keeps the low byte, so 256 becomes 0 and -1 becomes 255.
            rgb[found] = static_cast<std::uint32_t>(integer_at(comma + 1)) & 0xffu;
        }
        // An incomplete colour is dropped as a whole and the white set above stays.
        if (found < 3) break;
        // "/SPOTLIGHT:45,2,255,128,0,1" gives spot_value 2, value 0xFFFF8000 and spot_flag 1.
        value = 0xFF000000u + rgb[0] * 65536u + rgb[1] * 256u + rgb[2];
        comma = std::strchr(comma + 1, ',');
        // Looks at the one character right behind the comma, so a blank before the 1 gives 0.
        if (comma) spot_flag = comma[1] == '1' ? 1 : 0;
        break;
    }
    default:
        break;
    }
    return kind != TAG_UNKNOWN;
}

std::string ModelNodeTag::Format() const
{
    std::string out;
    if (opaque) out += '$';
    if (outside_bounds) out += '@';
    if (shape == 0) out += '#';
    if (shape == 2) out += '_';
    char buffer[160];
    const char* t = text;
    // The length is bounded by the field, so a text that fills it without a terminator is not read
    // past its end.
    std::string safe_text(t, strnlen(t, sizeof text));
    std::string safe_name(anim_name, strnlen(anim_name, sizeof anim_name));
    switch (kind) {
    case TAG_ANIMATE:
        std::snprintf(buffer, sizeof buffer, "ANIMATE-%s,%d,%d,%d,%d", safe_name.c_str(), anim_repeat, anim_delay,
                      anim_first, anim_period);
        break;
    case TAG_SINGLEFRAME:
        std::snprintf(buffer, sizeof buffer, "SINGLEFRAME-%s", safe_name.c_str());
        break;
    case TAG_POD:
    case TAG_MISSILE:
    case TAG_SHIP:
    case TAG_TEAM:
    case TAG_PARTICLEFX:
    case TAG_WP:
    case TAG_AIRLOCK:
    case TAG_LAUNCHBAY:
        std::snprintf(buffer, sizeof buffer, "%s:%d", word_of(kind), number);
        break;
    case TAG_TURRET:
    case TAG_GUN:
        std::snprintf(buffer, sizeof buffer, "%s:%d,%s", word_of(kind), number, safe_text.c_str());
        break;
    case TAG_CONTRAIL:
        std::snprintf(buffer, sizeof buffer, "/CONTRAIL:%s", safe_text.c_str());
        break;
    case TAG_IG:
        std::snprintf(buffer, sizeof buffer, "/IG");
        break;
    case TAG_STROBE:
        // Times go back to seconds with two decimals, so steps finer than 10 ms are lost: 1234 ms
        // is written as 1.23.
        std::snprintf(buffer, sizeof buffer, "/STROBE:%s,%.2f,%.2f", safe_text.c_str(), anim_period * 0.001,
                      anim_delay * 0.001);
        break;
    case TAG_FLARE:
        std::snprintf(buffer, sizeof buffer, "/FLARE:%s,%.2f,%.2f,%.2f", safe_text.c_str(), anim_period * 0.001,
                      anim_delay * 0.001, static_cast<double>(size));
        break;
    case TAG_SPOTLIGHT:
        // The top byte of the colour is not written, since Parse puts 0xFF there itself. The flag
        // appears only when set, because its absence reads back as 0.
        std::snprintf(buffer, sizeof buffer, "/SPOTLIGHT:%.0f,%.1f,%d,%d,%d%s", cone_angle * 180.0 / pi,
                      static_cast<double>(spot_value), int(value >> 16 & 0xff), int(value >> 8 & 0xff),
                      int(value & 0xff), spot_flag ? ",1" : "");
        break;
    case TAG_COCKPIT:
    case TAG_WEAPON:
    case TAG_ENGINE:
    case TAG_REACTOR:
    case TAG_CLOAK:
    case TAG_LIFESUPPORT:
    case TAG_RADAR:
    case TAG_NAV:
    case TAG_TRACTORBEAM:
    case TAG_CARGOBAY:
        std::snprintf(buffer, sizeof buffer, "%s", word_of(kind));
        break;
    default:
        // Contains none of the tag words, so Parse reads it back as TAG_UNKNOWN.
        std::snprintf(buffer, sizeof buffer, "UNKNOWN");
        break;
    }
    return out + buffer;
}
