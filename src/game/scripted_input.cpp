/*
 * Parses a comma-separated script into ScriptedEntry records and plays them back through the
 * callbacks of a sink. parse_scripted_input cuts the list up and has parse_entry check each item,
 * so playback relies on ranges and key lookups already settled there. ScriptedInput then works as
 * a small state machine: Start loads the entries, and each Step first releases what has expired,
 * then continues pending text or idling, and only then takes a new entry. Keys, the mouse buttons,
 * text and idling have separate countdowns, which is how a held key can overlap later entries.
 */
#include "game/scripted_input.h"

#include "platform/keyboard_map.h"
#include "platform/keyboard_state.h"

#include <cctype>
#include <charconv>

long parse_whole_number(std::string_view item, long min, long max)
{
    // The -1 result marks failure, so min must not be negative. The end pointer check rejects
    // trailing characters, as in "12a".
    long value = -1;
    auto r = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || r.ec != std::errc() || r.ptr != item.data() + item.size() || value < min || value > max)
        return -1;
    return value;
}

namespace {

// "<x>:<y>" inside 640x480.
bool point(std::string_view item, int& x, int& y)
{
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) return false;
    const long a = parse_whole_number(item.substr(0, colon), 0, 639), b = parse_whole_number(item.substr(colon + 1), 0, 479);
    if (a < 0 || b < 0) return false;
    x = int(a);
    y = int(b);
    return true;
}

// The USB usage of a character a T entry may type, 0 for another.
int usage_of_char(char c)
{
    // The cast comes first because tolower is undefined for negative char values. Both cases of a
    // letter share one usage: 'c' and 'C' give 4 + 2 = 6.
    const unsigned char u = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    if (u >= 'a' && u <= 'z') return 4 + (u - 'a');
    if (u >= '1' && u <= '9') return 30 + (u - '1');
    if (u == '0') return 39;
    if (u == '-') return 45;
    if (u == '.') return 55;
    if (u == '_') return 44;
    return 0;
}

int usage_of_code(int code)
{
    return code == 8 ? 42 : code == 13 ? 40 : code == 27 ? 41 : 0;
}

bool parse_entry(std::string_view item, ScriptedEntry& e)
{
    if (item.empty()) return false;
    const char head = item[0];
    std::string_view rest = item.substr(1);
    switch (head) {
    case 'M':
    case 'L':
    case 'R':
        e.kind = head == 'M' ? ScriptedEntry::move : head == 'L' ? ScriptedEntry::left_click : ScriptedEntry::right_click;
        return point(rest, e.x, e.y);
    case 'H': {
        // For "H10:20*5" the part before the star goes to point and the 5 becomes the frame count.
        const std::size_t star = rest.find('*');
        if (star == std::string_view::npos) return false;
        e.kind = ScriptedEntry::left_hold;
        e.frames = parse_whole_number(rest.substr(star + 1), 1, 1000000);
        return e.frames > 0 && point(rest.substr(0, star), e.x, e.y);
    }
    case 'T':
        e.kind = ScriptedEntry::typed_text;
        e.chars = std::string(rest);
        if (e.chars.empty()) return false;
        // Every character is checked here because Step looks up its usage again without testing
        // for 0.
        for (char c : e.chars)
            if (usage_of_char(c) == 0) return false;
        return true;
    case 'X':
        e.kind = ScriptedEntry::type_code;
        // A failed parse gives -1, which usage_of_code turns into 0, so the entry is refused.
        e.value = int(parse_whole_number(rest, 0, 255));
        return usage_of_code(e.value) != 0;
    case 'W':
        e.kind = ScriptedEntry::wait;
        e.frames = parse_whole_number(rest, 1, 1000000);
        return e.frames > 0;
    default:
        break;
    }
    const std::size_t star = item.find('*');
    if (star == std::string_view::npos) {
        e.kind = ScriptedEntry::code;
        e.value = int(parse_whole_number(item, 0, 999));
        return e.value >= 0;
    }
    e.kind = ScriptedEntry::hold;
    e.value = int(parse_whole_number(item.substr(0, star), 1, 255));
    e.frames = parse_whole_number(item.substr(star + 1), 1, 1000000);
    return e.value > 0 && e.frames > 0 && usage_of_scan_code(e.value) != 0;
}

} // namespace

int usage_of_scan_code(int scan_code)
{
    // The lowest matching usage wins, and the num lock state is read during the search.
    for (int usage = 1; usage < 512; ++usage)
        if (key_codes_from_usage(usage, platform_num_lock_on()).scan == scan_code) return usage;
    return 0;
}

bool parse_scripted_input(std::string_view list, std::vector<ScriptedEntry>& out, std::string& error)
{
    out.clear();
    if (list.empty()) return true;
    for (;;) {
        // An empty item is malformed, so "5," fails on its second pass and the whole list is
        // dropped.
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        ScriptedEntry e;
        if (!parse_entry(item, e)) {
            error = "bad entry '" + std::string(item) + "'";
            out.clear();
            return false;
        }
        out.push_back(std::move(e));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

void ScriptedInput::Start(std::vector<ScriptedEntry> entries, const ScriptedInputSink& sink)
{
    Clear();
    entries_ = std::move(entries);
    sink_ = sink;
}

// Resets the playback state without calling the sink, and leaves sink_ as it is.
void ScriptedInput::Clear()
{
    entries_.clear();
    next_ = 0;
    held_.clear();
    x_ = y_ = buttons_ = 0;
    button_frames_ = 0;
    typing_.clear();
    idle_ = 0;
}

bool ScriptedInput::Done() const
{
    // Running out of entries is not enough: the last one may still have a key down, text to type
    // or frames to idle.
    return next_ >= entries_.size() && held_.empty() && button_frames_ == 0 && typing_.empty() && idle_ == 0;
}

void ScriptedInput::TypeKey(int usage, int ch, bool control)
{
    if (sink_.key) sink_.key(usage, true);
    // One frame left means the next Step releases the key.
    held_.push_back({usage, 1});
    if (sink_.character) sink_.character(ch, control);
}

void ScriptedInput::Step()
{
    // Releases come before new presses, so a key typed twice running goes up in between. After an
    // erase the next element moves into slot i, hence no increment.
    for (std::size_t i = 0; i < held_.size();) {
        if (--held_[i].frames_left > 0) {
            ++i;
            continue;
        }
        if (sink_.key) sink_.key(held_[i].usage, false);
        held_.erase(held_.begin() + std::ptrdiff_t(i));
    }
    if (button_frames_ > 0 && --button_frames_ == 0) {
        buttons_ = 0;
        if (sink_.mouse) sink_.mouse(x_, y_, 0);
    }
    if (!typing_.empty()) {
        const char c = typing_.front();
        typing_.erase(typing_.begin());
        TypeKey(usage_of_char(c), c == '_' ? ' ' : c, false);
        return;
    }
    if (idle_ > 0) {
        --idle_;
        return;
    }
    if (next_ >= entries_.size()) return;
    // This reference points into entries_, so a sink callback must not call Start or Clear.
    const ScriptedEntry& e = entries_[next_++];
    switch (e.kind) {
    case ScriptedEntry::code:
        if (e.value != 0 && sink_.code) sink_.code(e.value);
        break;
    case ScriptedEntry::hold:
        if (sink_.key) sink_.key(usage_of_scan_code(e.value), true);
        held_.push_back({usage_of_scan_code(e.value), e.frames});
        break;
    case ScriptedEntry::move:
        x_ = e.x;
        y_ = e.y;
        // Passing buttons_ lets a move during a left hold act as a drag.
        if (sink_.mouse) sink_.mouse(x_, y_, buttons_);
        break;
    case ScriptedEntry::left_click:
    case ScriptedEntry::right_click:
    case ScriptedEntry::left_hold:
        x_ = e.x;
        y_ = e.y;
        // There is one button state and one countdown, so a click during a hold replaces both.
        buttons_ = e.kind == ScriptedEntry::right_click ? 2 : 1;
        button_frames_ = e.kind == ScriptedEntry::left_hold ? e.frames : 1;
        if (sink_.mouse) sink_.mouse(x_, y_, buttons_);
        break;
    case ScriptedEntry::typed_text: {
        // The first character goes out in this Step and the rest wait: "ab" leaves "b" for the
        // next one.
        typing_ = e.chars.substr(1);
        const char c = e.chars.front();
        TypeKey(usage_of_char(c), c == '_' ? ' ' : c, false);
        break;
    }
    case ScriptedEntry::type_code:
        TypeKey(usage_of_code(e.value), e.value, true);
        break;
    case ScriptedEntry::wait:
        // This Step is the first idle frame: W3 sets 2, two more Steps use those up, and the
        // fourth takes the next entry.
        idle_ = e.frames - 1;
        break;
    }
}
