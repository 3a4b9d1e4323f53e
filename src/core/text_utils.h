#pragma once
#include <cstdint>
#include <string>

// Text helpers for fixed text buffers and the debug log.

// Clears trailing blanks and control characters (bytes of 32 and below) to 0, backwards from position,
// and returns the new last position (-1 when everything was cleared). Bytes of 0x80 and above are
// letters of a typed name, not blanks, and stay.
std::int16_t trim_right(char* buffer, int position);

// The current local date and time in the fixed C-runtime form "Www Mmm dd hh:mm:ss yyyy" (English
// names whatever the locale). Returns a shared buffer that the next call overwrites.
const char* time_string();

// The text as it fits in `room` pixels by the measure `width_of`: whole when it fits, else cut short at its
// end and ending in a full stop ("" when not even a stop fits). A cut at a blank ends the word before it,
// not a blank and a stop.
template <class WidthOf> std::string text_cut_with_stop(const char* text, int room, WidthOf width_of)
{
    std::string shown = text ? text : "";
    if (width_of(shown) <= room) return shown;
    while (!shown.empty() && width_of(shown + ".") > room) shown.pop_back();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown.empty() ? shown : shown + ".";
}

// The characters of a text object; "" for none.
inline const char* text_c_str(const std::string* text)
{
    return text ? text->c_str() : "";
}
