#pragma once
#include "screens/screen_image.h"

#include <cstdint>

// Hot zones: clickable rectangles of a screen in eight layers (0 the chrome, 1..7 the screen's own),
// each layer a list, newest first. Bounds are inclusive and given row first.

struct HotZone;

// The editable text of a text-field zone, typed against a template: '9' a digit, 'A' a letter, 'X' any
// printable character.
struct TextField {
    char* buffer = nullptr;         // the caller's buffer: at least the template's length + 1 characters
    const char* mask = nullptr;     // the template; its length is the capacity
    int x = 0, y = 0;               // where the next character goes
    std::uint32_t colour = 0;       // the text colour when the field was made
    std::uint32_t background = 0;
    int length = 0;
    HotZone* owner = nullptr;
    // What the screen showed along the field's row before anything was typed (from `left` to the
    // screen's right edge): erasing a character or the caret puts that back, so a field over a panel
    // keeps the panel under its text.
    int left = 0;
    ScreenImage under;

    TextField() = default;
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;
    ~TextField();
};

enum : std::int32_t {
    ZONE_HOVER_ACTION = 1, // the callback runs on every pass while the cursor is over it, no button held
    ZONE_PASSIVE = 2,      // never hit; its callback runs on passes when no other zone is under the cursor
    ZONE_TEXT_FIELD = 4,
    ZONE_ENDS_LOOP = 8, // a non-zero callback result ends the run loop with that result
};

struct HotZone {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::int32_t value = 0;
    std::int32_t (*callback)(HotZone* copy) = nullptr;
    const ScreenImage* image = nullptr; // an image button's picture
    std::int32_t tag = 0;
    std::int32_t pressed = 0; // 1 in the copy given to a callback for a click or a hover
    HotZone* next = nullptr;
    std::int32_t flags = 0;
    TextField* field = nullptr;
    // Draws an image button again where the screen loop takes its hover box away, in place of its bare
    // image: a button with a label or a selection drawn over it keeps them. Null: the image alone.
    void (*redraw)(const HotZone& zone) = nullptr;
};

using ZoneCallback = std::int32_t (*)(HotZone*);

inline constexpr int kZoneLayers = 8;
extern HotZone* zone_layers[kZoneLayers];
extern HotZone* active_text_field;
extern HotZone hovered_zone; // value -1: none
extern HotZone clicked_zone;

HotZone* zone_add(HotZone*& layer, int top, int left, int bottom, int right, int value, ZoneCallback callback);
HotZone* zone_add_rect(int top, int left, int bottom, int right, int layer, int value, ZoneCallback callback);
HotZone* zone_add_image_button(const ScreenImage& image, int y, int x, int layer, int value, ZoneCallback callback);
HotZone* zone_add_text_button(HotZone*& layer, int y, int x, int alignment, const char* text, int value,
                              ZoneCallback callback);
HotZone* zone_add_text_left(int y, int x, const char* text, int layer, int value, ZoneCallback callback);
HotZone* zone_add_text_centre(int y, int x, const char* text, int layer, int value, ZoneCallback callback);
HotZone* zone_add_text_right(int y, int x, const char* text, int layer, int value, ZoneCallback callback);
HotZone* zone_add_text_aligned(int y, int x, int alignment, const char* text, int layer, int value,
                               ZoneCallback callback);
HotZone* zone_add_text_field(int y, int x, const char* mask, char* buffer, int layer, int value,
                             ZoneCallback callback);
bool point_in_rect(int y, int x, int top, int left, int bottom, int right);
// Mode 0: the first zone, layers 0..count-1 and each list from its head, that is not passive and holds
// the point. Mode 1: runs every passive zone's callback (pressed 0) and returns null.
HotZone* zone_find(int y, int x, HotZone* const* layers, int count, int mode);
// Runs the callback of the zone under the point on a copy kept in clicked_zone; its value (0 for none).
int zone_click(int y, int x, HotZone* const* layers, int count);
void zone_list_free(HotZone*& layer);
// Frees layer `first` alone, or with `all_following` layers first..7.
void zones_clear(int first, bool all_following);

void text_field_init(TextField& field, const char* mask, char* buffer, int x, int y);
void text_field_caret(const TextField& field, bool shown);
// Keeps what the screen shows along the field's row from its x on, for the erasing (text_field_init does it).
void text_field_keep_background(TextField& field);
// 1 for Enter, -1 for Escape, 0 otherwise.
int text_field_key(TextField& field, int key);
int text_field_input(HotZone* zone);
HotZone* text_field_next();
void text_field_pick_first();
