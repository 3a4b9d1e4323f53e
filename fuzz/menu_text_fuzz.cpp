// Fuzz target: menu texts from the language files made into menus, laid out and pressed on. The first
// byte picks the screen size, the anchor, sorting and the case rule; the rest is the text.
#include "commands/menus.h"
#include "core/display_state.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const int sizes[4][2] = {{640, 480}, {1024, 768}, {320, 200}, {1600, 1200}};
    const int mode = data[0];
    const int saved_w = screen_width, saved_h = screen_height;
    const int w = sizes[mode & 3][0], h = sizes[mode & 3][1];
    screen_width = w;
    screen_height = h;
    const int anchors[4][2] = {{0, 0}, {w / 2, h / 2}, {w - 1, h - 1}, {w / 4, 10}};
    const int* at = anchors[mode >> 2 & 3];
    const int sort = mode >> 4 & 1;
    const int flags = mode >> 5 & 1 ? 3 : 1;

    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Menu* m = menu_from_text(nullptr, menu_new(flags), text.c_str(), at[0], at[1], 1, sort);
    if (m->used_count > m->slot_count || m->used_count < 1) __builtin_trap();
    if (m->selected && m->selected->kind != MENU_ITEM) __builtin_trap();
    for (int i = 0; i < m->used_count; ++i)
        if (m->items[std::size_t(i)].menu != m) __builtin_trap();

    // Presses on the rows, the bar and outside; then the choice of the noted row.
    for (int i = 0; i < m->used_count && i < 8; ++i) {
        const MenuItem& item = m->items[std::size_t(i)];
        m->Mouse((item.x0 + item.x1) / 2, (item.y0 + item.y1) / 2, 1, 0);
        m->Mouse((item.x0 + item.x1) / 2, (item.y0 + item.y1) / 2, 0, 1);
    }
    m->Scroll(m->x1 - 4, m->y1 - 4, 1, 0);
    m->MouseRelease(0);
    m->MouseRelease(1);
    m->Sort();
    m->Centre(0, 0);
    m->ToggleSelected();
    m->SetAllMarks(1);
    menu_close_all();
    if (root_menu || current_menu || open_menu_count != 0) __builtin_trap();

    screen_width = saved_w;
    screen_height = saved_h;
    return 0;
}
