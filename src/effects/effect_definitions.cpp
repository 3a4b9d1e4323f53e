/*
 * Parses section and key lines into a tree of vectors (owner, kind, section, key) and reads or
 * changes that tree in memory. Load clears the shared tree and feeds its lines through AddSection
 * and SetString, the same paths a direct caller uses. Values stay text: the typed getters fetch it
 * with GetString and parse it at each call, and the typed setters format a value and hand it to
 * SetString. Lookups return pointers into the vectors, so adding an entry can leave earlier
 * pointers dangling.
 */
#include "effects/effect_definitions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

std::vector<EffectOwnerEntry> effect_definitions;

namespace {

// Header names are cut to 63 bytes by parse_header, but FindSection compares the name it is given
// in full, so a lookup with a longer, uncut name misses the loaded section.
constexpr std::size_t kMaxName = 63;
constexpr std::size_t kMaxHeaderLine = 255;
constexpr std::size_t kMaxLine = 254;
constexpr std::size_t kMaxText = 255;

char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

template <typename Entry>
Entry* find_entry(std::vector<Entry>& list, const char* name)
{
    for (Entry& e : list)
        if (e.Matches(name)) return &e;
    return nullptr;
}

template <typename Entry>
Entry& find_or_add(std::vector<Entry>& list, const char* name)
{
    if (Entry* e = find_entry(list, name)) return *e;
    // Growing the vector can reallocate it, which invalidates pointers to its other entries. The
    // name keeps the letter case of the call that first added it.
    list.emplace_back();
    list.back().name = name;
    return list.back();
}

// The longest prefix of sign, digits, point and exponent at p (after blanks), as a double; false when it
// holds no digit. p moves past what was read.
bool read_decimal(const char*& p, double& out)
{
    const char* s = p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    std::string text;
    if (*s == '+' || *s == '-') text += *s++;
    bool digits = false;
    while (*s >= '0' && *s <= '9') text += *s++, digits = true;
    if (*s == '.') {
        text += *s++;
        while (*s >= '0' && *s <= '9') text += *s++, digits = true;
    }
    if (!digits) return false;
    // An exponent counts only with a digit after its optional sign: "2e-3" is read whole, while
    // "2e+" gives 2 and leaves p at the e.
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        if (*e == '+' || *e == '-') ++e;
        if (*e >= '0' && *e <= '9') {
            text.append(s, e);
            s = e;
            while (*s >= '0' && *s <= '9') text += *s++;
        }
    }
    // strtod sees just the characters gathered above, so spellings such as inf, nan or hexadecimal
    // do not get through.
    out = std::strtod(text.c_str(), nullptr);
    p = s;
    return true;
}

std::string trimmed_key(const char* key)
{
    // The cut to 255 bytes comes before the trimming. Both ends then lose whatever is not an ASCII
    // letter or digit, so "_max size " is stored as "max size". GetString does not trim, so a
    // lookup must use the stored form.
    std::string k(key, std::min(std::strlen(key), kMaxText));
    auto keep = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    std::size_t b = 0, e = k.size();
    while (b < e && !keep(k[b])) ++b;
    while (e > b && !keep(k[e - 1])) --e;
    return k.substr(b, e - b);
}

std::string trimmed_value(const char* value)
{
    std::string v(value, std::min(std::strlen(value), kMaxText));
    auto drop = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u >= 0x7f;
    };
    std::size_t b = 0, e = v.size();
    while (b < e && drop(v[b])) ++b;
    while (e > b && drop(v[e - 1])) --e;
    return v.substr(b, e - b);
}

// A header line "[owner.kind.instance]...": false when it has no two dots followed by a ']'.
bool parse_header(const std::string& line, std::string& owner, std::string& kind, std::string& instance)
{
    // For "[fire.Point.small]" the dots are at 5 and 11 and the bracket at 17, giving lengths 4, 5
    // and 5. Further dots stay in the instance name, text after the bracket is ignored, and empty
    // names are accepted.
    const std::size_t dot1 = line.find('.', 1);
    if (dot1 == std::string::npos) return false;
    const std::size_t dot2 = line.find('.', dot1 + 1);
    if (dot2 == std::string::npos) return false;
    const std::size_t close = line.find(']', dot2 + 1);
    if (close == std::string::npos) return false;
    owner = line.substr(1, std::min(dot1 - 1, kMaxName));
    kind = line.substr(dot1 + 1, std::min(dot2 - dot1 - 1, kMaxName));
    instance = line.substr(dot2 + 1, std::min(close - dot2 - 1, kMaxName));
    return true;
}

} // namespace

bool NamedEntry::Matches(const char* text) const
{
    if (!text) return false;
    const std::size_t n = name.size();
    // Testing for the terminator first keeps a short text from being read past its end; the return
    // below rejects a longer one, such as "once" against "on".
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] == '\0' || fold(text[i]) != fold(name[i])) return false;
    return text[n] == '\0';
}

void EffectDefinitionStore::Reset()
{
    effect_definitions.clear();
}

int EffectDefinitionStore::Load(std::istream& in)
{
    Reset();
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The section of the last header; its position, since adding sections may move it.
    std::string owner, kind, instance;
    bool in_section = false;
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(at, end - at);
        at = end + 1;
        // The carriage return goes before the length test, so it does not count towards the limit.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const bool header = line[0] == '[';
        if (line.size() > (header ? kMaxHeaderLine : kMaxLine)) break;
        if (header) {
            // A malformed header closes the section, so the keys under it are skipped instead of
            // landing in the previous one. A repeated header reopens its existing section.
            in_section = parse_header(line, owner, kind, instance);
            if (in_section) AddSection(owner.c_str(), kind.c_str(), instance.c_str());
            continue;
        }
        if (!in_section || line[0] == ';') continue;
        // The first equals sign splits the line, so a value may contain more of them.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        SetString(FindSection(owner.c_str(), kind.c_str(), instance.c_str()), key.c_str(), line.c_str() + eq + 1);
    }
    return 0;
}

bool EffectDefinitionStore::HasSection(const char* owner, const char* kind, const char* instance)
{
    return FindSection(owner, kind, instance) != nullptr;
}

EffectSection* EffectDefinitionStore::FindSection(const char* owner, const char* kind, const char* instance)
{
    if (!owner || !kind || !instance) return nullptr;
    EffectOwnerEntry* o = find_entry(effect_definitions, owner);
    EffectKindEntry* k = o ? find_entry(o->kinds, kind) : nullptr;
    return k ? find_entry(k->sections, instance) : nullptr;
}

EffectSection* EffectDefinitionStore::AddSection(const char* owner, const char* kind, const char* instance)
{
    if (!owner || !kind || !instance) return nullptr;
    // Each reference is used at once to reach the child list, and only that list grows next, so no
    // reference goes stale within the chain.
    return &find_or_add(find_or_add(find_or_add(effect_definitions, owner).kinds, kind).sections, instance);
}

const char* EffectDefinitionStore::GetString(EffectSection* section, const char* key)
{
    if (!section || !key) return nullptr;
    const EffectKeyEntry* k = find_entry(section->keys, key);
    // The pointer refers to the stored string itself; replacing this value or adding a key to the
    // section can invalidate it.
    return k ? k->value.c_str() : nullptr;
}

int EffectDefinitionStore::GetFloat(EffectSection* section, const char* key, float& out)
{
    const char* text = GetString(section, key);
    if (!text) return 0;
    double v = 0.0;
    // A present value that is not a number sets 0, unlike a missing key, which leaves out alone.
    // Trailing text is ignored: "1.5x" gives 1.5.
    out = read_decimal(text, v) ? float(v) : 0.0f;
    return 0;
}

int EffectDefinitionStore::GetBool(EffectSection* section, const char* key, bool& out)
{
    const char* text = GetString(section, key);
    if (!text) return 0;
    // The value is wrapped as an entry to borrow its case-folding comparison. Any other text, "1"
    // included, gives false.
    NamedEntry value{text};
    out = value.Matches("yes") || value.Matches("on") || value.Matches("true");
    return 0;
}

int EffectDefinitionStore::GetInt(EffectSection* section, const char* key, int& out)
{
    const char* p = GetString(section, key);
    if (!p) return 0;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Holding the magnitude at 2147483648 on each digit keeps long inputs from overflowing. It
        // is one above INT_MAX so that INT_MIN can still be reached after negation.
        if (v > 1LL + INT_MAX) v = 1LL + INT_MAX;
    }
    if (negative) v = -v;
    out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
    return 0;
}

int EffectDefinitionStore::GetVector(EffectSection* section, const char* key, Vector& out)
{
    const char* p = GetString(section, key);
    if (!p) return 0;
    float* parts[3] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The comma must follow the number directly, as blanks are skipped only before a
            // number: "1, 2" sets x and y, but "1 ,2" sets x alone.
            if (*p != ',') break;
            ++p;
        }
        double v = 0.0;
        if (!read_decimal(p, v)) break;
        *parts[i] = float(v);
    }
    return 0;
}

int EffectDefinitionStore::SetString(EffectSection* section, const char* key, const char* value)
{
    if (!section || !key || !value) return -1;
    const std::string k = trimmed_key(key);
    std::string v = trimmed_value(value);
    if (k.empty() || v.empty()) return -1;
    if (EffectKeyEntry* e = find_entry(section->keys, k.c_str())) {
        e->value = std::move(v);
        return 0;
    }
    section->keys.emplace_back();
    section->keys.back().name = k;
    section->keys.back().value = std::move(v);
    return 0;
}

std::string effect_float_text(float value)
{
    // Non-finite values cannot be read back: they are stored as 0.
    const double v = std::isfinite(value) ? double(value) : 0.0;
    // The exact decimal digits of the value, rounded here to four with ties away from zero.
    char exact[160];
    // A float has at most 112 significant decimal digits, so 120 decimals print it exactly and the
    // rounding below works on true digits. exact[1] is the point, hence the jump from index 0 to
    // 2.
    std::snprintf(exact, sizeof exact, "%.120e", std::fabs(v));
    int digits[5] = {exact[0] - '0', exact[2] - '0', exact[3] - '0', exact[4] - '0', exact[5] - '0'};
    int exponent = std::atoi(std::strchr(exact, 'e') + 1);
    int kept[4] = {digits[0], digits[1], digits[2], digits[3]};
    // 12345 has the digits 1, 2, 3, 4, 5 and becomes 1235. With 9999.5 the carry runs through all
    // four nines, leaving 1000 and an exponent raised from 3 to 4.
    if (digits[4] >= 5) {
        int i = 3;
        while (i >= 0 && kept[i] == 9) kept[i--] = 0;
        if (i >= 0) {
            ++kept[i];
        } else {
            kept[0] = 1;
            ++exponent;
        }
    }
    if (v == 0.0) exponent = 0;
    std::string text = v < 0.0 ? "-" : "";
    std::string mantissa;
    if (exponent >= -1 && exponent <= 3) {
        // Fixed: 4 - (exponent + 1) decimals.
        if (exponent < 0) {
            mantissa = "0.";
            for (int i = 0; i < 4; ++i) mantissa += char('0' + kept[i]);
        } else {
            for (int i = 0; i < 4; ++i) {
                mantissa += char('0' + kept[i]);
                // The point is written even after the last digit, so the stripping of zeros stops
                // there: 1000 becomes "1000." and not "1".
                if (i == exponent) mantissa += '.';
            }
        }
        while (mantissa.back() == '0') mantissa.pop_back();
        return text + mantissa;
    }
    mantissa = std::string(1, char('0' + kept[0])) + "." + char('0' + kept[1]) + char('0' + kept[2]) +
               char('0' + kept[3]);
    while (mantissa.back() == '0') mantissa.pop_back();
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + mantissa + tail;
}

int EffectDefinitionStore::SetFloat(EffectSection* section, const char* key, float value)
{
    return SetString(section, key, effect_float_text(value).c_str());
}

int EffectDefinitionStore::SetBool(EffectSection* section, const char* key, bool value)
{
    return SetString(section, key, value ? "yes" : "no");
}

int EffectDefinitionStore::SetInt(EffectSection* section, const char* key, int value)
{
    return SetString(section, key, std::to_string(value).c_str());
}

int EffectDefinitionStore::SetVector(EffectSection* section, const char* key, const Vector& value)
{
    char text[128];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", double(value.x), double(value.y), double(value.z));
    return SetString(section, key, text);
}
