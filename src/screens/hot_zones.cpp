/*
 * Keeps the clickable rectangles of a screen in zone_layers, runs the callback of the one under a
 * point, and edits the text fields that some zones carry. The zone_add functions put a new zone at
 * the head of a layer's list, which owns it and its field until zone_list_free deletes them; zone
 * pointers held elsewhere end there, and active_text_field is then chosen again. zone_click hands
 * its callback a copy, so that callback may rebuild the layers. Typed keys pass through
 * text_field_input to text_field_key, which changes the caller's buffer and the screen together.
 */
#include "screens/hot_zones.h"

#include "core/fatal_error.h"
#include "core/input_queues.h"
#include "screens/frontend_text.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

HotZone* zone_layers[kZoneLayers] = {};
HotZone* active_text_field = nullptr;
// Starts at -1 because 0, the default value of a HotZone, is one that real buttons use.
HotZone hovered_zone = [] {
    HotZone z;
    z.value = -1;
    return z;
}();
HotZone clicked_zone;

HotZone* zone_add(HotZone*& layer, int top, int left, int bottom, int right, int value, ZoneCallback callback)
{
    HotZone* zone = new (std::nothrow) HotZone();
    if (!zone) return nullptr;
    zone->top = top;
    zone->left = left;
    zone->bottom = bottom;
    zone->right = right;
    zone->value = value;
    zone->callback = callback;
    // Within a layer a later zone is therefore found before an older one it overlaps.
    zone->next = layer;
    layer = zone;
    return zone;
}

namespace {

// The spare list holds at most one zone: the next request with a bad layer deletes it, so a
// pointer returned for such a layer lasts until then. A search over zone_layers does not meet it.
HotZone*& layer_at(int layer)
{
    static HotZone* spare = nullptr;
    if (layer < 0 || layer >= kZoneLayers) {
        // A layer out of range keeps nothing.
        zone_list_free(spare);
        return spare;
    }
    return zone_layers[layer];
}

} // namespace

HotZone* zone_add_rect(int top, int left, int bottom, int right, int layer, int value, ZoneCallback callback)
{
    return zone_add(layer_at(layer), top, left, bottom, right, value, callback);
}

// The zone keeps the address of image, so the image must outlive it. The picture is drawn even
// when no zone can be allocated.
HotZone* zone_add_image_button(const ScreenImage& image, int y, int x, int layer, int value, ZoneCallback callback)
{
    image_blit(image, y, x, true);
    HotZone* zone = zone_add(layer_at(layer), y, x, y + image.height, x + image.width, value, callback);
    if (zone) zone->image = &image;
    return zone;
}

HotZone* zone_add_text_button(HotZone*& layer, int y, int x, int alignment, const char* text, int value,
                              ZoneCallback callback)
{
    char_queue.clear();
    text_aligned(y, x, alignment, text);
    const int left = text_align_x(x, alignment, text);
    return zone_add(layer, y - 2, left - 2, y + text_height(text) + 2, left + text_width(text) + 2, value, callback);
}

HotZone* zone_add_text_left(int y, int x, const char* text, int layer, int value, ZoneCallback callback)
{
    return zone_add_text_button(layer_at(layer), y, x, 0, text, value, callback);
}
HotZone* zone_add_text_centre(int y, int x, const char* text, int layer, int value, ZoneCallback callback)
{
    return zone_add_text_button(layer_at(layer), y, x, 2, text, value, callback);
}
HotZone* zone_add_text_right(int y, int x, const char* text, int layer, int value, ZoneCallback callback)
{
    return zone_add_text_button(layer_at(layer), y, x, 1, text, value, callback);
}
HotZone* zone_add_text_aligned(int y, int x, int alignment, const char* text, int layer, int value,
                               ZoneCallback callback)
{
    return zone_add_text_button(layer_at(layer), y, x, alignment, text, value, callback);
}

HotZone* zone_add_text_field(int y, int x, const char* mask, char* buffer, int layer, int value, ZoneCallback callback)
{
    char_queue.clear();
    // The box is as wide as the mask drawn as text, so it does not change with what is typed.
    HotZone* zone = zone_add(layer_at(layer), y, x, y + 14, x + text_width(mask), value, callback);
    if (!zone) return nullptr;
    zone->flags |= ZONE_TEXT_FIELD;
    zone->field = ORVAX_CHECK_ALLOC(new (std::nothrow) TextField());
    zone->field->owner = zone;
    text_field_init(*zone->field, mask, buffer, x, y);
    // The former field loses its caret here, before the new one becomes the field that is active.
    if (active_text_field && active_text_field->field) text_field_caret(*active_text_field->field, false);
    active_text_field = zone;
    return zone;
}

bool point_in_rect(int y, int x, int top, int left, int bottom, int right)
{
    return top <= y && y <= bottom && left <= x && x <= right;
}

HotZone* zone_find(int y, int x, HotZone* const* layers, int count, int mode)
{
    for (int l = 0; l < count; ++l)
        for (HotZone* z = layers[l]; z; z = z->next) {
            if (z->flags & ZONE_PASSIVE) {
                if (mode == 1 && z->callback) {
                    // Changes the callback makes to the copy don't reach the zone. It must leave
                    // this list in place, as the walk goes on through z->next.
                    HotZone copy = *z;
                    copy.pressed = 0;
                    z->callback(&copy);
                }
                continue;
            }
            if (mode == 0 && point_in_rect(y, x, z->top, z->left, z->bottom, z->right)) return z;
        }
    return nullptr;
}

int zone_click(int y, int x, HotZone* const* layers, int count)
{
    HotZone* zone = zone_find(y, x, layers, count, 0);
    if (!zone) return 0;
    // Copied before the call because the callback may free the zone, as cargo_scroll_clicked does
    // by reopening its list. The value is read back from the copy, so a callback can also change
    // the result.
    clicked_zone = *zone;
    if (clicked_zone.callback) clicked_zone.callback(&clicked_zone);
    return clicked_zone.value;
}

void zone_list_free(HotZone*& layer)
{
    bool lost_active = false;
    while (HotZone* zone = layer) {
        layer = zone->next;
        if (zone == active_text_field) lost_active = true;
        delete zone->field;
        delete zone;
    }
    // Done after the whole list is gone, so text_field_pick_first can't land on a zone about to be
    // deleted here.
    if (lost_active) {
        active_text_field = nullptr;
        text_field_pick_first();
    }
}

void zones_clear(int first, bool all_following)
{
    if (hovered_zone.value != -1 && hovered_zone.image) {
        hover_highlight(nullptr);
        hovered_zone = HotZone();
        hovered_zone.value = -1;
    }
    if (first < 0 || first >= kZoneLayers) return;
    const int last = all_following ? kZoneLayers - 1 : first;
    for (int l = first; l <= last; ++l) zone_list_free(zone_layers[l]);
}

void text_field_init(TextField& field, const char* mask, char* buffer, int x, int y)
{
    field.mask = mask;
    field.buffer = buffer;
    field.x = x;
    field.y = y;
    field.colour = current_text_colour;
    field.background = 0;
    // The row must be kept before the text is drawn, or erasing would bring the old letters back.
    text_field_keep_background(field);
    fe_draw_text(buffer, x, y, field.colour, 0, 0);
    // field.left stays at the start while x moves past the existing text: a start of 100 and a
    // text 18 wide give left 100 and x 118.
    field.x += text_width(buffer);
    field.length = int(std::strlen(buffer));
    text_field_caret(field, true);
}

TextField::~TextField()
{
    image_free(under);
}

namespace {

constexpr int kFieldRowHeight = 16;

// Puts back what the field's row showed before typing, over that part of the row; without a kept row
// the screen's background and title are drawn there.
void field_erase(const TextField& field, int x, int height, int width)
{
    // With left 100 and a kept width of 540, a character 8 wide at x 130 comes back from columns
    // 30 to 37 of the kept row.
    if (field.under.texture >= 0 && x >= field.left && x - field.left + width <= field.under.width) {
        image_blit_part(field.under, 0, x - field.left, std::min(height, field.under.height), width, field.y, x, false);
        return;
    }
    screen_restore_rect(field.y, x, height, width);
}

} // namespace

void text_field_keep_background(TextField& field)
{
    field.left = field.x;
    const int width = 640 - field.x;
    if (width <= 0 || field.y < 0 || field.y + kFieldRowHeight > 480) return;
    image_free(field.under);
    if (image_grab_screen(field.under, field.y, field.x, kFieldRowHeight, width) && field.under.texture >= 0) {
        field.under.height = kFieldRowHeight;
        field.under.width = width;
    }
}

void text_field_caret(const TextField& field, bool shown)
{
    if (shown) {
        fe_draw_text("_", field.x, field.y, 0xffaaaaaau, 0, 0);
        return;
    }
    // Colour 0 erases nothing under blending: what was under the caret comes back instead.
    field_erase(field, field.x, text_height("_"), text_width("_"));
}

namespace {

bool admits(char rule, int key)
{
    if (key < 0 || key > 255) return false;
    // The isdigit family is defined for unsigned char values and EOF, hence the range check above
    // and this cast.
    const unsigned char c = static_cast<unsigned char>(key);
    switch (rule) {
    case '9':
        return std::isdigit(c) != 0;
    case 'A':
        return std::isalpha(c) != 0;
    case 'X':
        return std::isprint(c) != 0;
    default:
        return false;
    }
}

} // namespace

// The caret is drawn at field.x, so each branch that edits takes it away before x moves. x then
// shifts by the width of what was added or removed, which keeps buffer, length and screen in step.
int text_field_key(TextField& field, int key)
{
    const int capacity = field.mask ? int(std::strlen(field.mask)) : 0;
    switch (key) {
    case 8:
        if (field.length > 0) {
            text_field_caret(field, false);
            --field.length;
            const char removed[2] = {field.buffer[field.length], 0};
            field.x -= text_width(removed);
            field_erase(field, field.x, text_height(removed), text_width(removed));
            field.buffer[field.length] = 0;
            text_field_caret(field, true);
        }
        return 0;
    case 13:
        text_field_caret(field, false);
        field.buffer[field.length] = 0;
        return 1;
    case 27:
        text_field_caret(field, false);
        // The typed characters go from the screen with the text.
        if (field.length > 0) {
            const int width = text_width(field.buffer);
            field_erase(field, field.x - width, text_height(field.buffer), width);
            field.x -= width;
        }
        field.length = 0;
        field.buffer[0] = 0;
        return -1;
    default:
        break;
    }
    // The mask character at the present length decides: with mask "99A" and two digits typed, 'b'
    // is accepted and '7' is not; length 3 then equals the capacity and further characters are
    // ignored. A null mask has capacity 0, so it isn't read here.
    if (field.length >= capacity || !admits(field.mask[field.length], key)) return 0;
    text_field_caret(field, false);
    const char typed[2] = {char(key), 0};
    fe_draw_text(typed, field.x, field.y, field.colour, 0, 0);
    field.x += text_width(typed);
    field.buffer[field.length++] = char(key);
    field.buffer[field.length] = 0;
    text_field_caret(field, true);
    return 0;
}

int text_field_input(HotZone* zone)
{
    if (!zone || !zone->field || first_pressed_vkey() == 0) return 0;
    return text_field_key(*zone->field, next_typed_char());
}

HotZone* text_field_next()
{
    // With no active field the search gives the first text field; after the last one it returns
    // null instead of wrapping round.
    bool past = active_text_field == nullptr;
    // Layer order 0..7, each list from its head.
    for (HotZone* layer : zone_layers)
        for (HotZone* z = layer; z; z = z->next) {
            if (z == active_text_field) {
                past = true;
                continue;
            }
            if (past && (z->flags & ZONE_TEXT_FIELD)) return z;
        }
    return nullptr;
}

void text_field_pick_first()
{
    active_text_field = nullptr;
    for (HotZone* layer : zone_layers)
        for (HotZone* z = layer; z; z = z->next)
            if (z->flags & ZONE_TEXT_FIELD) {
                active_text_field = z;
                return;
            }
}
