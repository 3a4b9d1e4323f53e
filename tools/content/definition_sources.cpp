/*
 * Parses the text sources of object definitions, regions and classes into the structures the
 * content writers take. Each reader works in two stages: read_sections_from cuts the text into
 * sections of entries with their line numbers, then a stage for that kind of data interprets the
 * keys, with Fields converting values and wording errors. Names are resolved to positions here, so
 * the object definitions have to be read before the classes that refer to them. The first error
 * stops a reader, and its output may then be partly filled.
 */
#include "tools/content/definition_sources.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <strings.h>

namespace {

// One "key = value" line with both sides trimmed. The line number travels with it so that an error
// found long after reading can still point into the source.
struct Entry {
    std::string key;
    std::string value;
    int line = 0;
};

// Entries keep their file order, and a repeated key stays a separate entry; whether it overrides
// or adds is up to the code that interprets the section.
struct Section {
    std::string name;
    int line = 0;
    std::vector<Entry> entries;
};

// Counts \r as blank, so sources with CRLF line ends read the same as others. Text made of blanks
// alone gives an empty string.
std::string trim(std::string_view s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// The sections of a source read from `in`; `path` names it in the errors.
bool read_sections_from(const std::string& path, std::istream& in, std::vector<Section>& out, std::string& error)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        // A # starts a comment only at the beginning of a line; further on it is part of the
        // value.
        if (t.empty() || t[0] == '#') continue;
        // A match has at least two characters, since one character cannot be both brackets, so
        // size() - 2 cannot wrap round.
        if (t.front() == '[' && t.back() == ']') {
            out.push_back({trim(std::string_view(t).substr(1, t.size() - 2)), number, {}});
            continue;
        }
        // The first = splits the line, so a value may itself contain one. An entry ahead of the
        // first header is refused, which out.back() below relies on.
        size_t eq = t.find('=');
        if (eq == std::string::npos || out.empty()) {
            error = path + ":" + std::to_string(number) + ": expected [section] or key = value";
            return false;
        }
        out.back().entries.push_back(
            {trim(std::string_view(t).substr(0, eq)), trim(std::string_view(t).substr(eq + 1)), number});
    }
    return true;
}

bool read_sections(const std::string& path, std::vector<Section>& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    return read_sections_from(path, in, out, error);
}

// Numbers are read in the "C" form whatever the locale: decimal, or hexadecimal after 0x.
bool parse_long(std::string_view s, long& v)
{
    // The sign is taken off first so that it can stand before a hexadecimal prefix: -0x10 loses
    // the minus, then the 0x, reads 10 in base 16 and gives -16.
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.remove_prefix(1);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no sign for an unsigned type, so --5 is refused. The number must also reach
    // the end of the text, which turns down 12a, and 0x alone, since that stays in base 10 and
    // stops at the x.
    unsigned long u = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), u, base);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return false;
    v = neg ? -static_cast<long>(u) : static_cast<long>(u);
    return true;
}

bool parse_double(std::string_view s, double& v)
{
    // The whole text has to be a number, so 1.5f fails. from_chars knows no 0x prefix for floating
    // point either, so hexadecimal works only where parse_long does the reading.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

std::vector<std::string> split(const std::string& s, char sep)
{
    // Blank text gives no items rather than one empty item. An empty item between separators is
    // kept, while a separator at the very end adds nothing: "a,,b" gives three items and "a,"
    // gives one.
    std::vector<std::string> out;
    if (trim(s).empty()) return out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep)) out.push_back(trim(item));
    return out;
}

std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Converts entry values into fields and words the errors. The fail methods return false, so a
// caller can report and leave in one statement. The error string is held by reference and must
// outlive the object; a message already in it is kept, so the first error is the one reported.
class Fields {
  public:
    Fields(const std::string& path, std::string& error) : path_(path), error_(error) {}

    bool fail(const Entry& e, const std::string& what)
    {
        if (error_.empty()) error_ = path_ + ":" + std::to_string(e.line) + ": " + e.key + ": " + what;
        return false;
    }
    bool fail_at(int line, const std::string& what)
    {
        if (error_.empty()) error_ = path_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // Goes through long and a cast so that one template serves fields of different integer types.
    // The field keeps its old value when the text is not a number.
    template <class T> bool integer(const Entry& e, T& out)
    {
        long v;
        if (!parse_long(e.value, v)) return fail(e, "not a number");
        out = static_cast<T>(v);
        return true;
    }
    bool real(const Entry& e, float& out)
    {
        double v;
        if (!parse_double(e.value, v)) return fail(e, "not a number");
        out = static_cast<float>(v);
        return true;
    }
    template <class T, size_t N> bool numbers(const Entry& e, T (&out)[N])
    {
        // The count has to match the array exactly. Elements are stored as they are parsed, so a
        // bad third number leaves the first two already written.
        auto w = words(e.value);
        if (w.size() != N) return fail(e, "expected " + std::to_string(N) + " numbers");
        for (size_t i = 0; i < N; ++i) {
            double v;
            if (!parse_double(w[i], v)) return fail(e, "not a number");
            out[i] = static_cast<T>(v);
        }
        return true;
    }

  private:
    std::string path_;
    std::string& error_;
};

} // namespace

namespace {

bool objdefs_from_sections(const std::string& path, const std::vector<Section>& sections, ObjdefsSource& out,
                           std::string& error)
{
    Fields f(path, error);
    // Held back until the definitions are read, because the [file] section may stand before the
    // definition it names. If the key is repeated, the last value counts.
    std::string depleted;
    int depleted_line = 0;
    for (const auto& s : sections) {
        if (s.name == "file") {
            for (const auto& e : s.entries) {
                if (e.key != "depleted_definition") return f.fail(e, "unknown key");
                depleted = e.value;
                depleted_line = e.line;
            }
            continue;
        }
        if (s.name != "definition") return f.fail_at(s.line, "unknown section [" + s.name + "]");
        ObjectDefinition d;
        // Tag counts come from the model unless the source gives them.
        d.turret_count = d.gun_count = d.tube_count = d.bay_count = d.pod_count = -1;
        ObjectDefinitionName n;
        using Setter = std::function<bool(const Entry&)>;
        // Built anew for each section because the setters capture this section's d and n by
        // reference. A further key needs just a row here; a key without a row is an error, so a
        // misspelt one does not pass unnoticed.
        const std::map<std::string, Setter> setters = {
            {"model",
             [&](const Entry& e) {
                 n.model_file = e.value;
                 return true;
             }},
            {"name",
             [&](const Entry& e) {
                 n.display_name = e.value;
                 return true;
             }},
            {"name_flags", [&](const Entry& e) { return f.integer(e, n.name_flags); }},
            {"damage", [&](const Entry& e) { return f.integer(e, d.damage); }},
            {"cockpit",
             [&](const Entry& e) {
                 double v[3];
                 if (!f.numbers(e, v)) return false;
                 d.cockpit_position.Set(v[0], v[1], v[2]);
                 return true;
             }},
            {"lifetime_ms", [&](const Entry& e) { return f.integer(e, d.lifetime_ms); }},
            {"shield", [&](const Entry& e) { return f.integer(e, d.shield_max); }},
            {"armor", [&](const Entry& e) { return f.integer(e, d.armor_max); }},
            {"kind", [&](const Entry& e) { return f.integer(e, d.kind); }},
            {"flags", [&](const Entry& e) { return f.integer(e, d.flags); }},
            {"wreck_minutes", [&](const Entry& e) { return f.integer(e, d.wreck_minutes); }},
            {"engage_floor", [&](const Entry& e) { return f.real(e, d.engage_floor); }},
            {"engage_ceiling", [&](const Entry& e) { return f.real(e, d.engage_ceiling); }},
            {"arrival_distance", [&](const Entry& e) { return f.real(e, d.arrival_distance); }},
            {"acceleration", [&](const Entry& e) { return f.real(e, d.acceleration); }},
            {"thrust", [&](const Entry& e) { return f.integer(e, d.thrust); }},
            {"top_speed", [&](const Entry& e) { return f.integer(e, d.top_speed); }},
            {"launch_speed", [&](const Entry& e) { return f.integer(e, d.launch_speed); }},
            {"jump_time", [&](const Entry& e) { return f.integer(e, d.jump_time); }},
            {"jump_pause_ms", [&](const Entry& e) { return f.integer(e, d.jump_pause_ms); }},
            {"spin_rates", [&](const Entry& e) { return f.numbers(e, d.spin_rates); }},
            {"yaw_rate", [&](const Entry& e) { return f.real(e, d.yaw_rate); }},
            {"roll_rate", [&](const Entry& e) { return f.real(e, d.roll_rate); }},
            {"pitch_rate", [&](const Entry& e) { return f.real(e, d.pitch_rate); }},
            {"bounce", [&](const Entry& e) { return f.real(e, d.bounce); }},
            {"rearm_time", [&](const Entry& e) { return f.integer(e, d.rearm_time); }},
            {"weapon_range", [&](const Entry& e) { return f.integer(e, d.weapon_range); }},
            {"gun_reload_ms", [&](const Entry& e) { return f.integer(e, d.gun_reload_ms); }},
            {"tube_reload_ms", [&](const Entry& e) { return f.integer(e, d.tube_reload_ms); }},
            {"lock_time", [&](const Entry& e) { return f.integer(e, d.lock_time); }},
            {"engage_range_low", [&](const Entry& e) { return f.real(e, d.engage_range_low); }},
            {"engage_range_high", [&](const Entry& e) { return f.real(e, d.engage_range_high); }},
            {"subtype", [&](const Entry& e) { return f.integer(e, d.subtype); }},
            {"turret_count", [&](const Entry& e) { return f.integer(e, d.turret_count); }},
            {"gun_count", [&](const Entry& e) { return f.integer(e, d.gun_count); }},
            {"tube_count", [&](const Entry& e) { return f.integer(e, d.tube_count); }},
            {"bay_count", [&](const Entry& e) { return f.integer(e, d.bay_count); }},
            {"pod_count", [&](const Entry& e) { return f.integer(e, d.pod_count); }},
            {"class_value_30", [&](const Entry& e) { return f.integer(e, d.class_value_30); }},
            {"class_value_31", [&](const Entry& e) { return f.real(e, d.class_value_31); }},
            {"class_value_32", [&](const Entry& e) { return f.real(e, d.class_value_32); }},
        };
        // Applied in file order, so a repeated key overwrites the earlier value.
        for (const auto& e : s.entries) {
            auto it = setters.find(e.key);
            if (it == setters.end()) return f.fail(e, "unknown key");
            if (!it->second(e)) return false;
        }
        // The model file name is what [file] and the class sources use to refer to a definition,
        // so it may not be missing.
        if (n.model_file.empty()) return f.fail_at(s.line, "definition without a model");
        // Both lists must grow together: a position found by searching names is used as the index
        // of the definition in defs.
        out.defs.push_back(std::move(d));
        out.names.push_back(std::move(n));
    }
    if (!depleted.empty()) {
        bool found = false;
        // The first model that matches, ignoring case, gives the index. When the key is absent
        // this search is skipped and the index keeps the value it had on entry, 0 by default.
        for (size_t i = 0; i < out.names.size() && !found; ++i) {
            if (strcasecmp(out.names[i].model_file.c_str(), depleted.c_str()) == 0) {
                out.depleted_definition_index = static_cast<std::uint16_t>(i);
                found = true;
            }
        }
        if (!found) return f.fail_at(depleted_line, "no definition with model " + depleted);
    }
    return true;
}

} // namespace

bool read_objdefs_source(const std::string& path, ObjdefsSource& out, std::string& error)
{
    std::vector<Section> sections;
    // The && keeps the second stage from running on a list of sections cut short by an error.
    return read_sections(path, sections, error) && objdefs_from_sections(path, sections, out, error);
}

bool read_objdefs_text(const std::string& name, const std::string& text, ObjdefsSource& out, std::string& error)
{
    std::vector<Section> sections;
    std::istringstream in(text);
    return read_sections_from(name, in, sections, error) && objdefs_from_sections(name, sections, out, error);
}

namespace {

// Returns the position of the first region with this name, ignoring case, or -1 when there is
// none.
int find_region(const std::vector<ConnectRegionSource>& regions, const std::string& name)
{
    for (size_t i = 0; i < regions.size(); ++i)
        if (strcasecmp(regions[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

} // namespace

bool read_regions_source(const std::string& path, std::vector<ConnectRegionSource>& out, std::string& error)
{
    // The caller must pass an empty out: the second pass counts regions from index 0, and links
    // between regions are stored as positions in this vector.
    std::vector<Section> sections;
    if (!read_sections(path, sections, error)) return false;
    Fields f(path, error);
    // Region references are by name and may point forward: names first, then the fields.
    for (const auto& s : sections) {
        if (s.name == "region") {
            ConnectRegionSource r;
            // Just the name is picked up here. Pushing one element for each [region] in file order
            // fixes the positions that the second pass fills and refers to.
            for (const auto& e : s.entries)
                if (e.key == "name") r.name = e.value;
            if (r.name.empty()) return f.fail_at(s.line, "region without a name");
            out.push_back(std::move(r));
        } else if (s.name != "content") {
            return f.fail_at(s.line, "unknown section [" + s.name + "]");
        }
    }
    // Stores the position of the named region, or records the error and returns false with index
    // at -1.
    auto region_index = [&](const Entry& e, int& index) {
        index = find_region(out, e.value);
        return index >= 0 || f.fail(e, "no region named " + e.value);
    };
    int current = -1;
    for (const auto& s : sections) {
        if (s.name == "region") {
            // Advances in step with the first pass, so current stands for the region whose header
            // came last, which also owns the [content] sections that follow it.
            ConnectRegionSource& r = out[++current];
            for (const auto& e : s.entries) {
                bool ok = true;
                // The name was stored by the first pass; the empty branch keeps the key from being
                // reported as unknown.
                if (e.key == "name") {
                } else if (e.key == "system") {
                    r.system_name = e.value;
                } else if (e.key == "third") {
                    r.third_name = e.value;
                } else if (e.key == "location") {
                    r.location_name = e.value;
                } else if (e.key == "quadrant") {
                    r.quadrant_name = e.value;
                } else if (e.key == "kind") {
                    ok = f.integer(e, r.kind);
                } else if (e.key == "second_kind") {
                    ok = f.integer(e, r.second_kind);
                } else if (e.key == "related") {
                    ok = region_index(e, r.related);
                } else if (e.key == "surface_text1") {
                    r.surface_text1 = e.value;
                } else if (e.key == "surface_text2") {
                    r.surface_text2 = e.value;
                } else if (e.key == "palette") {
                    r.palette_name = e.value;
                } else if (e.key == "first_content_id") {
                    ok = f.integer(e, r.first_content_id);
                } else {
                    ok = f.fail(e, "unknown key");
                }
                if (!ok) return false;
            }
            continue;
        }
        if (current < 0) return f.fail_at(s.line, "[content] before the first [region]");
        ConnectContentSource c;
        // Records that the source gave an id, whatever its value, so that an explicit 0 is not
        // mistaken for a missing one.
        bool has_id = false;
        for (const auto& e : s.entries) {
            bool ok = true;
            if (e.key == "id") {
                ok = f.integer(e, c.id);
                has_id = true;
            } else if (e.key == "type") {
                ok = f.integer(e, c.type);
            } else if (e.key == "value") {
                ok = f.integer(e, c.value);
            } else if (e.key == "position") {
                ok = f.numbers(e, c.position);
            } else if (e.key == "links") {
                for (const auto& name : split(e.value, ',')) {
                    // Wraps the single name in an entry of its own, so that an error carries the
                    // key and line of the whole list but names just the link that failed.
                    Entry one{e.key, name, e.line};
                    int index;
                    if (!region_index(one, index)) return false;
                    c.links.push_back(index);
                }
            } else if (e.key == "name") {
                c.name = e.value;
            } else if (e.key == "second_name") {
                c.second_name = e.value;
            } else if (e.key == "gate_value") {
                ok = f.integer(e, c.gate_value);
            } else if (e.key == "gate_parameter") {
                ok = f.integer(e, c.gate_parameter);
            } else if (e.key == "gate_byte") {
                ok = f.integer(e, c.gate_byte);
            } else if (e.key == "lower_range") {
                ok = f.integer(e, c.lower_range);
            } else if (e.key == "upper_range") {
                ok = f.integer(e, c.upper_range);
            } else if (e.key == "third_range") {
                ok = f.integer(e, c.third_range);
            } else if (e.key == "gate_text") {
                c.gate_text = e.value;
            } else {
                ok = f.fail(e, "unknown key");
            }
            if (!ok) return false;
        }
        ConnectRegionSource& r = out[current];
        // A content without an id takes the next slot: with first_content_id 100 and two contents
        // already stored it gets 102. The region's first_content_id is known by then, because its
        // own entries precede its contents.
        if (!has_id) c.id = r.first_content_id + static_cast<int>(r.contents.size());
        int slot = c.id - r.first_content_id;
        if (slot < 0) return f.fail_at(s.line, "content id below the region's first content id");
        r.contents.push_back(std::move(c));
    }
    // The upper bound can be checked only once a region's contents are all counted. Three contents
    // starting from 100 may use the ids 100 to 102, in whatever order, and 103 is refused. The
    // lower bound was checked as each one was read.
    for (const auto& r : out) {
        for (const auto& c : r.contents) {
            if (c.id - r.first_content_id >= static_cast<int>(r.contents.size())) {
                error = path + ": region " + r.name + ": content id " + std::to_string(c.id) + " outside its slots";
                return false;
            }
        }
    }
    return true;
}

namespace {

// Values of class variables:
//   short N | int N | string "text" | string | class NAME | enum(N N ...) | list(V, V, ...) | struct(V, ...)
class ValueParser {
  public:
    // A recursive descent over one text, with pos_ as the only state that moves. The text is held
    // as a view and the class names by reference, so both have to outlive the parser.
    ValueParser(std::string_view text, const std::vector<std::string>& class_names) : s_(text), names_(class_names) {}

    bool parse(ClassValueSource& out, std::string& what)
    {
        // value() stops after one complete value, so leftovers such as a second number are caught
        // here, at the outermost level.
        if (!value(out, what)) return false;
        skip();
        if (pos_ != s_.size()) {
            what = "unexpected text after the value";
            return false;
        }
        return true;
    }

  private:
    void skip()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    std::string word()
    {
        // Gives an empty string, and stays in front of the character, when punctuation or the end
        // comes next. The minus and the dot belong to a word so that -5 and names with a dot stay
        // whole.
        skip();
        size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                    s_[pos_] == '-' || s_[pos_] == '.'))
            ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }
    // Consumes the character only if it comes next, so it doubles as a test: value() uses it for
    // required brackets and also to see whether a comma or a closing bracket follows.
    bool expect(char c)
    {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool value(ClassValueSource& out, std::string& what)
    {
        // The leading word selects both the form of the rest and the tag. The error returns use
        // the comma operator to set the message and yield false in one statement.
        std::string kind = word();
        long n;
        if (kind == "short" || kind == "int") {
            out.tag = kind == "short" ? 1 : 5;
            if (!parse_long(word(), n)) return (what = kind + " needs a number", false);
            out.number = static_cast<int>(n);
            return true;
        }
        if (kind == "string") {
            out.tag = 6;
            skip();
            // The quoted part is optional: the word string alone is valid and leaves the text
            // empty. Quoted text runs to the very next quote, as there is no escape for one
            // inside.
            if (pos_ < s_.size() && s_[pos_] == '"') {
                size_t close = s_.find('"', pos_ + 1);
                if (close == std::string_view::npos) return (what = "unterminated string", false);
                out.text = std::string(s_.substr(pos_ + 1, close - pos_ - 1));
                pos_ = close + 1;
            }
            return true;
        }
        if (kind == "class") {
            out.tag = 7;
            std::string name = word();
            // The stored number is the one-based place of the class in the source, so the first
            // [class] is 1, the same numbering as for parents.
            for (size_t i = 0; i < names_.size(); ++i) {
                if (strcasecmp(names_[i].c_str(), name.c_str()) == 0) {
                    out.number = static_cast<int>(i) + 1;
                    return true;
                }
            }
            return (what = "no class named " + name, false);
        }
        if (kind == "enum") {
            out.tag = 3;
            if (!expect('(')) return (what = "enum needs (", false);
            // Items are separated by blanks alone. At a comma, or at the end when the bracket is
            // missing, word() returns nothing, parse_long fails on it, and the loop ends with an
            // error instead of running on.
            while (!expect(')')) {
                if (!parse_long(word(), n)) return (what = "enum items are numbers", false);
                out.enum_items.push_back(static_cast<int>(n));
            }
            return true;
        }
        if (kind == "list" || kind == "struct") {
            out.tag = kind == "list" ? 2 : 4;
            if (!expect('(')) return (what = kind + " needs (", false);
            if (expect(')')) return true;
            // For list(short 1, string "a") the loop reads the short, consumes the comma, reads
            // the string, finds no further comma and leaves the bracket to the check below. A
            // comma must be followed by another value. Each item goes through this same method, so
            // lists and structs can nest.
            do {
                ClassValueSource item;
                if (!value(item, what)) return false;
                out.items.push_back(std::move(item));
            } while (expect(','));
            if (!expect(')')) return (what = kind + " needs )", false);
            return true;
        }
        what = "unknown value kind '" + kind + "'";
        return false;
    }

    std::string_view s_;
    size_t pos_ = 0;
    const std::vector<std::string>& names_;
};

} // namespace

namespace {

bool classes_from_sections(const std::string& path, const std::vector<Section>& sections, const ObjdefsSource& defs,
                           std::vector<ClassSource>& out, std::string& error)
{
    Fields f(path, error);
    // Collected ahead of the fields so that parents and class values can refer to classes further
    // down. Each section adds one entry, even when it has no name, so positions here follow the
    // order of the sections.
    std::vector<std::string> names;
    for (const auto& s : sections) {
        if (s.name != "class") return f.fail_at(s.line, "unknown section [" + s.name + "]");
        std::string name;
        for (const auto& e : s.entries)
            if (e.key == "name") name = e.value;
        names.push_back(name);
    }
    for (const auto& s : sections) {
        ClassSource c;
        for (const auto& e : s.entries) {
            bool ok = true;
            if (e.key == "name") {
                c.name = e.value;
            } else if (e.key == "id") {
                ok = f.integer(e, c.class_id);
            } else if (e.key == "definition") {
                // A model file name, or a definition index.
                long index;
                // A number is tried first, so a model whose name reads as one cannot be referred
                // to by name. The name search runs to the end of the list, so among equal names
                // the last one counts.
                if (parse_long(e.value, index)) {
                    c.definition_index = static_cast<int>(index);
                } else {
                    c.definition_index = -1;
                    for (size_t i = 0; i < defs.names.size(); ++i)
                        if (strcasecmp(defs.names[i].model_file.c_str(), e.value.c_str()) == 0)
                            c.definition_index = static_cast<int>(i);
                    if (c.definition_index < 0) ok = f.fail(e, "no definition with model " + e.value);
                }
            } else if (e.key == "parents") {
                for (const auto& p : split(e.value, ',')) {
                    // 0 can stand for "not found" because stored positions begin at 1: a parent
                    // that is the second [class] of the source is stored as 2.
                    int position = 0;
                    for (size_t i = 0; i < names.size() && !position; ++i)
                        if (strcasecmp(names[i].c_str(), p.c_str()) == 0) position = static_cast<int>(i) + 1;
                    if (!position) return f.fail(e, "no class named " + p);
                    c.parents.push_back(position);
                }
            } else if (e.key == "var") {
                // var = ID VALUE
                std::string_view v = e.value;
                // The first blank parts the id from the value: "12 short 3" gives id 12 and leaves
                // "short 3" to the parser. Without a blank there is no value, which is an error,
                // as is an id outside 0 to 0x7fff.
                size_t space = v.find_first_of(" \t");
                long id;
                if (space == std::string_view::npos || !parse_long(v.substr(0, space), id) || id < 0 || id > 0x7fff)
                    return f.fail(e, "expected a variable id and a value");
                ClassVariableSource var;
                var.id = static_cast<int>(id);
                std::string what;
                ValueParser parser(v.substr(space + 1), names);
                if (!parser.parse(var.value, what)) return f.fail(e, what);
                // The var key may be repeated: each line appends one variable, in file order.
                c.variables.push_back(std::move(var));
            } else {
                ok = f.fail(e, "unknown key");
            }
            if (!ok) return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

} // namespace

bool read_classes_source(const std::string& path, const ObjdefsSource& defs, std::vector<ClassSource>& out,
                         std::string& error)
{
    std::vector<Section> sections;
    // The definitions serve only to turn model names into indexes and are not changed.
    return read_sections(path, sections, error) && classes_from_sections(path, sections, defs, out, error);
}

bool read_classes_text(const std::string& name, const std::string& text, const ObjdefsSource& defs,
                       std::vector<ClassSource>& out, std::string& error)
{
    std::vector<Section> sections;
    std::istringstream in(text);
    return read_sections_from(name, in, sections, error) && classes_from_sections(name, sections, defs, out, error);
}
