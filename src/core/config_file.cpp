/*
 * Keeps typed settings and key bindings in memory and exchanges them with a profile file as text.
 * Open stores the tables and the path, then calls Read, which looks up each listed section and key
 * and converts its text; Write converts the values back and lays them over what the file already
 * holds. Both visit only the listed entries, so the tables must be set before either runs. The
 * typed getters and setters all go through FindSetting, so an unknown key reads as zero or null,
 * and setting it does nothing.
 */
#include "core/config_file.h"

#include "core/key_bindings.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Compares without regard to ASCII case and independently of the locale. Other bytes must match
// exactly, and a null key matches nothing.
bool same_key(const std::string& a, const char* b)
{
    if (!b) return false;
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string upper_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Indexed by the stored level number. Read compares against the same words, so a name changed here
// must change there too.
const char* const level_names[4] = {"NONE", "LOW", "MEDIUM", "HIGH"};

// A value as the file holds it.
std::string setting_text(const SettingValue& s)
{
    // A setting that has never had a value (no read yet) keeps its default.
    if (!s.has_value) return s.default_text;
    switch (s.type) {
    case SETTING_BOOL:
        return *s.BoolValue() ? "TRUE" : "FALSE";
    case SETTING_INT:
        return std::to_string(*s.IntValue());
    case SETTING_FLOAT:
        return setting_format_float(*s.FloatValue());
    case SETTING_LEVEL: {
        // Only the four levels have names; any other number is written as no level.
        std::int32_t v = *s.LevelValue();
        return level_names[v >= 0 && v <= 3 ? v : 0];
    }
    case SETTING_STRING:
        return s.StringValue();
    default:
        return s.default_text;
    }
}

} // namespace

std::int32_t setting_parse_int(const char* text)
{
    if (!text) return 0;
    while (is_space(*text)) ++text;
    // The sign is remembered and applied after the digits. Text without digits gives 0, and
    // anything after the digits is ignored, so "12abc" gives 12.
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Held in 64 bits so that one more digit on the capped value cannot overflow. "99999999999"
    // stops at 4294967296, which the final clamp turns into 2147483647, or into -2147483648 after
    // a minus sign.
    long long v = 0;
    // The leading digits; a number beyond the 32-bit range stops at its end.
    for (; *text >= '0' && *text <= '9'; ++text) v = std::min(v * 10 + (*text - '0'), 1LL << 32);
    if (negative) v = -v;
    return std::int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

double setting_parse_float(const char* text)
{
    if (!text) return 0.0;
    while (is_space(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Decimal digits, a point and an exponent only: no hexadecimal forms, no words.
    if (!((*text >= '0' && *text <= '9') || (*text == '.' && text[1] >= '0' && text[1] <= '9'))) return 0.0;
    double v = 0.0;
    // from_chars ignores the locale but accepts no leading plus, which is why the sign was taken
    // off above. It stops at the first character that does not fit, so "1.5x" gives 1.5.
    auto r = std::from_chars(text, text + std::strlen(text), v, std::chars_format::general);
    // A number outside the range of a double, such as "1e999", counts as 0 rather than as
    // infinity.
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

std::string setting_format_float(double value)
{
    // Negative zero also compares equal here, so it loses its sign.
    if (value == 0.0) return "0.0";
    char buf[64];
    // The exponent after rounding to five significant digits decides the notation.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 4);
    std::string sci(buf, r.ptr);
    size_t e = sci.find('e');
    if (e == std::string::npos) return sci; // inf, nan
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string text;
    // Using 4 - exponent decimals keeps five significant digits: 0.125 has exponent -1 and becomes
    // "0.12500", then "0.125". Because the exponent was read after rounding, 99999.6 counts as
    // 1.0000e+05 and takes the other branch, giving "1e+05".
    if (exponent >= -1 && exponent <= 4) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4 - exponent);
        text.assign(buf, r.ptr);
        // With exponent 4 there are no decimals. The point must go in before the zeros are
        // stripped, or 12340 would shrink to "1234"; this way it ends as "12340.0".
        if (text.find('.') == std::string::npos) text += '.';
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text += '0';
        return text;
    }
    // Only the mantissa is trimmed, so zeros in the exponent stay: "1.5000e-02" becomes "1.5e-02".
    std::string mantissa = sci.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    return mantissa + sci.substr(e);
}

ConfigFile::ConfigFile() = default;

ConfigFile::~ConfigFile()
{
    ReleaseInputDevices();
}

void ConfigFile::WriteHeader(std::FILE* out)
{
    if (!out) return;
    const char* separator = ";------------------------------------------------------------------------------\n";
    std::fputs("; Game Configuration File\n", out);
    std::fputs(separator, out);
    std::fputs("; Assignable key names\n;", out);
    int on_line = 0;
    for (int s = 0; s < 256; ++s) {
        const char* name = key_names[s];
        if (!*name) continue;
        std::fprintf(out, " %-10s", name);
        // Seven names fill a line. The line break carries its own semicolon so that the next row
        // is still a comment.
        if (++on_line == 7) {
            std::fputs("\n;", out);
            on_line = 0;
        }
    }
    std::fputs("\n; MBUTTON00 .. MBUTTON07, JBUTTON1 .. JBUTTON128; modifiers SHIFT+, CTRL+, ALT+\n", out);
    std::fputs(separator, out);
}

bool ConfigFile::Open(const char* file_name, const KeyBindingRow* new_rows, int row_count,
                      const SettingDescriptor* descriptors, int descriptor_count, bool modifiers)
{
    modifiers_enabled = modifiers;
    // With an error code, a failed lookup of the current directory gives an empty path instead of
    // an exception.
    std::error_code ec;
    path = std::filesystem::current_path(ec).string() + "\\" + (file_name ? file_name : "");
    // A null table is skipped rather than passed on, because SetSettings would clear the settings
    // already there. The bindings follow the same rule.
    if (descriptors) SetSettings(descriptors, descriptor_count);
    if (new_rows) SetKeyBindings(new_rows, row_count);
    // Must be set before Read, which calls Write for a missing file; Write refuses while this is
    // false.
    opened = true;
    Read();
    return true;
}

bool ConfigFile::Read()
{
    // Noted first, because it decides at the end whether the file is created. Reading never
    // rewrites a file that was already there.
    bool exists = path_exists(path);
    ProfileIni ini;
    // A file that exists but cannot be read gives the defaults and is left as it is.
    ini.Load(path);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row's present binding is the fallback. The result is a separate string, so
        // SetBinding can replace the row's text while reading it.
        std::string text = ini.Get(rows[i].section, rows[i].key, rows[i].binding);
        SetBinding(rows[i].command, text.c_str());
    }
    for (SettingValue& s : settings) {
        std::string text = ini.Get(s.section, s.key, s.default_text);
        // Lets words such as "true" or "High" match in any case. String settings keep their
        // spelling.
        if (s.type != SETTING_STRING) text = upper_ascii(text);
        switch (s.type) {
        case SETTING_BOOL:
            // Any other text, an empty value included, means false.
            s.SetBool(text == "TRUE" || text == "YES" || text == "ON" || text == "1");
            break;
        case SETTING_INT:
            s.SetInt(setting_parse_int(text.c_str()));
            break;
        case SETTING_FLOAT:
            s.SetFloat(setting_parse_float(text.c_str()));
            break;
        case SETTING_LEVEL:
            s.SetLevel(text == "HIGH"     ? LEVEL_HIGH
                       : text == "MEDIUM" ? LEVEL_MEDIUM
                       : text == "LOW"    ? LEVEL_LOW
                                          : LEVEL_NONE);
            break;
        case SETTING_STRING:
            s.SetString(text.c_str());
            break;
        default:
            break;
        }
    }
    if (!exists) return Write();
    return true;
}

bool ConfigFile::Write()
{
    if (!opened) return false;
    // A fresh copy of the file is loaded before the values are set, so entries outside the two
    // tables are carried over into the saved file.
    ProfileIni ini;
    // Never replace a file whose lines could not be read: they would be lost.
    if (!ini.Load(path)) return false;
    for (const KeyBindingRow& r : rows) ini.Set(r.section ? r.section : "", r.key ? r.key : "", r.binding);
    for (const SettingValue& s : settings) ini.Set(s.section, s.key, setting_text(s));
    return ini.Save(path);
}

// A linear search in which the first of several equal keys wins; a null key finds nothing. The
// pointer leads into the settings vector, so it must not be kept across SetSettings.
SettingValue* ConfigFile::FindSetting(const char* key)
{
    for (SettingValue& s : settings)
        if (same_key(s.key, key)) return &s;
    return nullptr;
}

int ConfigFile::GetSettingType(const char* key)
{
    SettingValue* s = FindSetting(key);
    return s ? s->type : SETTING_UNSET;
}

const void* ConfigFile::GetSettingValue(const char* key)
{
    SettingValue* s = FindSetting(key);
    return s ? s->RawValue() : nullptr;
}

bool ConfigFile::GetBool(const char* key)
{
    SettingValue* s = FindSetting(key);
    const std::uint8_t* v = s ? s->BoolValue() : nullptr;
    return v && *v;
}

std::int32_t ConfigFile::GetInt(const char* key)
{
    SettingValue* s = FindSetting(key);
    const std::int32_t* v = s ? s->IntValue() : nullptr;
    return v ? *v : 0;
}

double ConfigFile::GetFloat(const char* key)
{
    SettingValue* s = FindSetting(key);
    const double* v = s ? s->FloatValue() : nullptr;
    return v ? *v : 0.0;
}

std::int32_t ConfigFile::GetLevel(const char* key)
{
    SettingValue* s = FindSetting(key);
    const std::int32_t* v = s ? s->LevelValue() : nullptr;
    return v ? *v : 0;
}

const char* ConfigFile::GetString(const char* key)
{
    SettingValue* s = FindSetting(key);
    return s ? s->StringValue() : nullptr;
}

// Like the other setters, this changes memory only; the file follows at the next Write.
void ConfigFile::SetBool(const char* key, bool value)
{
    if (SettingValue* s = FindSetting(key)) s->SetBool(value);
}

void ConfigFile::SetInt(const char* key, std::int32_t value)
{
    if (SettingValue* s = FindSetting(key)) s->SetInt(value);
}

void ConfigFile::SetFloat(const char* key, double value)
{
    if (SettingValue* s = FindSetting(key)) s->SetFloat(value);
}

void ConfigFile::SetLevel(const char* key, std::int32_t value)
{
    if (SettingValue* s = FindSetting(key)) s->SetLevel(value);
}

void ConfigFile::SetString(const char* key, const char* value)
{
    if (SettingValue* s = FindSetting(key)) s->SetString(value);
}

void ConfigFile::SetSettings(const SettingDescriptor* descriptors, int count)
{
    settings.clear();
    if (!descriptors || count <= 0) return;
    settings.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        SettingValue& s = settings[size_t(i)];
        s.SetSection(descriptors[i].section);
        s.SetType(descriptors[i].type);
        s.SetKey(descriptors[i].key);
        // Only the default text is stored here. The typed value arrives with Read, and until then
        // setting_text writes this default.
        s.default_text = descriptors[i].default_text ? descriptors[i].default_text : "";
    }
}

void ConfigFile::SetKeyBindings(const KeyBindingRow* new_rows, int count)
{
    rows.clear();
    if (!new_rows || count <= 0) return;
    // The binding texts are copied, but the section and key pointers still refer to the caller's
    // strings, which must outlive these rows.
    rows.assign(new_rows, new_rows + count);
}
