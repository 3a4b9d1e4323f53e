#pragma once
#include <string>
#include <string_view>
#include <vector>

// A scripted list of inputs for headless runs (ORVAX_TEST_KEYS, orvax-tool screen --input), one entry a
// frame, separated by commas:
//   C          key code C (0..999) into the key ring (0: nothing that frame)
//   S*N        the key with set-1 scan code S held down for N frames
//   M<x>:<y>   the mouse moves to (x, y) of the 640x480 screen
//   L<x>:<y>   a left click there (the button down for one frame); R<x>:<y> a right click
//   H<x>:<y>*<n>  the left button held there for n frames
//   T<text>    types one character a frame: letters, digits, '-', '.', '_' for a blank; its key is held
//              that frame and the character queued
//   X<n>       types code n (8 backspace, 13 enter, 27 escape) the same way
//   W<n>       n idle frames
// A held key or button does not delay the next entry, which comes on the next frame. The cursor stays
// where the last entry put it.

struct ScriptedEntry {
    enum Kind { code, hold, move, left_click, right_click, left_hold, typed_text, type_code, wait };
    Kind kind = code;
    int value = 0; // key code, scan code or typed code
    int x = 0, y = 0;
    long frames = 0; // held or idle frames
    std::string chars; // a T entry's characters
};

// A whole number min..max that is all of `item`, or -1.
long parse_whole_number(std::string_view item, long min, long max);

// The entries of a list; false with the reason for a malformed one (the list is then taken as empty).
bool parse_scripted_input(std::string_view list, std::vector<ScriptedEntry>& out, std::string& error);

// Where the entries go. `character` gets the typed characters; for a typed code (X) `control` is true,
// as the key itself already makes its control character where a window procedure runs.
struct ScriptedInputSink {
    void (*code)(int code) = nullptr;
    void (*key)(int usage, bool down) = nullptr;
    void (*mouse)(int x, int y, int buttons) = nullptr;
    void (*character)(int ch, bool control) = nullptr;
};

// The USB usage of the key with this set-1 scan code, 0 when no key has it.
int usage_of_scan_code(int scan_code);

class ScriptedInput {
  public:
    void Start(std::vector<ScriptedEntry> entries, const ScriptedInputSink& sink);
    // The end of a frame: lets go of what was held long enough, then gives the next entry.
    void Step();
    // Nothing left to give or to let go.
    bool Done() const;
    void Clear();

  private:
    void TypeKey(int usage, int ch, bool control);
    struct Held {
        int usage = 0;
        long frames_left = 0;
    };
    std::vector<ScriptedEntry> entries_;
    std::size_t next_ = 0;
    ScriptedInputSink sink_;
    std::vector<Held> held_;
    int x_ = 0, y_ = 0;
    int buttons_ = 0;
    long button_frames_ = 0;
    std::string typing_; // characters still to type
    long idle_ = 0;
};
