/*
 * Keeps an INI text as a list of classified lines, so a file can be edited and written back with
 * its untouched lines unchanged. Parse splits the text and Classify tags each piece; FindKey walks
 * those tags, and Get, Has and Set rest on the index it returns. Set changes the list in memory
 * only, and Text joins the lines again for Save. The two free functions at the end load the whole
 * file on each call, so no state passes from one call to the next.
 */
#include "platform/profile_ini.h"

#include "platform/file_write.h"
#include "platform/paths.h"

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The result is a view into the caller's characters, so it lives no longer than they do; an
// all-blank text gives an empty view.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// The value part of a key line: after the first '=', trimmed, surrounding quotes stripped.
std::string_view line_value(std::string_view text)
{
    // Only lines tagged as keys come here, so an '=' is present.
    size_t eq = text.find('=');
    std::string_view v = trim(text.substr(eq + 1));
    // The size test keeps a lone quote from serving as both ends: a single " stays, "" becomes
    // empty, and " a " keeps its inner blanks because trimming came first.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string cut(std::string_view text, std::size_t size)
{
    // The size counts a terminator, so 256 keeps 255 bytes and 1 keeps none. Zero must leave
    // early, because size - 1 would wrap to a huge count and keep everything.
    if (size == 0) return {};
    return std::string(text.substr(0, size - 1));
}

} // namespace

ProfileIni::Line ProfileIni::Classify(std::string text, std::string end)
{
    Line line;
    line.end = std::move(end);
    std::string_view t = trim(text);
    if (!t.empty() && (t.front() == ';' || t.front() == '#')) {
        line.kind = Kind::comment;
    } else if (!t.empty() && t.front() == '[') {
        line.kind = Kind::section;
        std::string_view name = t.substr(1);
        // Text after the ']' is ignored, and without a ']' the rest of the line is the name.
        name = name.substr(0, name.find(']'));
        line.name = std::string(trim(name));
    } else if (size_t eq = t.find('='); eq != std::string_view::npos) {
        line.kind = Kind::key;
        line.name = std::string(trim(t.substr(0, eq)));
    }
    // Moved last, since the views used above point into this string.
    line.text = std::move(text);
    return line;
}

void ProfileIni::Parse(std::string_view text)
{
    lines_.clear();
    newline_ = "\n";
    bool first_end = true;
    size_t pos = 0;
    // "a=1\nb=2" gives two lines, the second with an empty end. A text that ends in a line break
    // gets no extra empty line.
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view body = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        std::string end;
        if (nl != std::string_view::npos) {
            end = "\n";
            if (!body.empty() && body.back() == '\r') {
                body.remove_suffix(1);
                end = "\r\n";
            }
            // Added lines follow the file's own line ends.
            if (first_end) newline_ = end;
            first_end = false;
        }
        lines_.push_back(Classify(std::string(body), std::move(end)));
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
    }
}

bool ProfileIni::Load(std::string_view path)
{
    // Cleared before anything can fail, so both early returns leave an empty profile.
    lines_.clear();
    newline_ = "\n";
    if (!path_exists(path)) return true;
    std::string text;
    if (!read_file(path, text)) return false;
    Parse(text);
    return true;
}

long ProfileIni::FindKey(std::string_view section, std::string_view key) const
{
    // Decided anew at each header, so a section that occurs twice is searched in both places, and
    // keys above the first header never match.
    bool in_section = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Kind::section)
            in_section = same_name(l.name, section);
        else if (in_section && l.kind == Kind::key && same_name(l.name, key))
            return long(i);
    }
    return -1;
}

std::string ProfileIni::Get(std::string_view section, std::string_view key, std::string_view default_value,
                            std::size_t size) const
{
    long i = FindKey(section, key);
    if (i < 0) return cut(default_value, size);
    return cut(line_value(lines_[size_t(i)].text), size);
}

bool ProfileIni::Has(std::string_view section, std::string_view key) const
{
    return FindKey(section, key) >= 0;
}

bool ProfileIni::Set(std::string_view section, std::string_view key, std::string_view value)
{
    auto has_any = [](std::string_view s, std::string_view chars) { return s.find_first_of(chars) != s.npos; };
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty()) return false;
    if (has_any(section, "]\r\n") || has_any(key, "=\r\n")) return false;
    if (key.front() == '[' || key.front() == ';' || key.front() == '#') return false;
    // A line break in a value would start a line of its own: the value ends there.
    value = value.substr(0, value.find_first_of("\r\n"));

    long found = FindKey(section, key);
    if (found >= 0) {
        Line& l = lines_[size_t(found)];
        // Keeps the file's own spelling of the key, not the caller's. The line's end, kind and
        // name stay valid, so it needs no new Classify.
        l.text = l.name + "=" + std::string(value);
        return true;
    }
    Line added = Classify(std::string(key) + "=" + std::string(value), newline_);
    // The end of the first section of that name: after its last line that is not blank.
    long header = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::section && same_name(lines_[i].name, section)) {
            header = long(i);
            break;
        }
    }
    if (header >= 0) {
        // Starting at the header puts the first key of an empty section right below it; blank
        // lines before the next section stay behind the new key.
        size_t last = size_t(header);
        for (size_t i = last + 1; i < lines_.size() && lines_[i].kind != Kind::section; ++i)
            if (!trim(lines_[i].text).empty()) last = i;
        // A last line without a line end needs one first, or the new key would run on from it.
        if (lines_[last].end.empty()) lines_[last].end = newline_;
        lines_.insert(lines_.begin() + long(last) + 1, std::move(added));
        return true;
    }
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newline_;
    lines_.push_back(Classify("[" + std::string(section) + "]", newline_));
    lines_.push_back(std::move(added));
    return true;
}

std::string ProfileIni::Text() const
{
    std::string out;
    for (const Line& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

bool ProfileIni::Save(std::string_view path) const
{
    return write_file_atomic(path, Text());
}

std::string profile_get_string(std::string_view section, std::string_view key, std::string_view default_value,
                               std::string_view path, std::size_t size)
{
    ProfileIni ini;
    ini.Load(path);
    return ini.Get(section, key, default_value, size);
}

bool profile_write_string(std::string_view section, std::string_view key, std::string_view value, std::string_view path)
{
    ProfileIni ini;
    // Stopping here keeps an existing file that could not be read from being replaced by one that
    // holds this key alone.
    if (!ini.Load(path)) return false;
    if (!ini.Set(section, key, value)) return false;
    return ini.Save(path);
}
