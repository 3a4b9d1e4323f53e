/*
 * Runs the one main window on SDL and turns SDL events into a stream of window messages.
 * platform_peek_message polls SDL, translate_event passes each event to the translator and the
 * input devices, and the resulting messages wait in a queue beside those the program posts;
 * platform_dispatch_message then calls the window's procedure. platform_video_init must succeed
 * before a window can be created, and platform_video_quit takes down window, queues and video
 * together. The window pointer, queues and translator are shared without locks, so the calls
 * belong on one thread.
 */
#include "platform/window.h"

#include "platform/input_devices.h"
#include "platform/input_translate.h"
#include "platform/keyboard_state.h"
#include "platform/sdl_window.h"

#include <new>
#include <cstdio>
#include <deque>

struct PlatformWindow {
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    int display_mode = DISPLAY_WINDOWED;
    // Kept up to date by the focus events in translate_event, not asked of SDL, so it changes only
    // as messages are pumped or when the window is shown.
    bool active = false;
    bool minimised = false;
};

namespace {

bool video_started = false;
PlatformWindow* the_window = nullptr;
std::deque<WindowMessage> posted;     // messages posted by the program (WM_QUIT, tests)
std::deque<WindowMessage> translated; // window-system events turned into messages
// Must stay below translated: variables in one file are initialised in order, and the translator
// is built on that queue.
InputTranslator translator(translated);

// Events from SDL and those made by the platform_test functions both come through here, so tests
// take the same path as real input. An event need not yield a message: the wheel goes to the input
// devices alone.
void translate_event(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        translator.close();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Num lock is taken from the event itself, so it is the state at the time of the key press
        // and not at the time of polling.
        translator.key(int(e.key.keysym.scancode), e.type == SDL_KEYDOWN, e.key.repeat != 0,
                       (e.key.keysym.mod & KMOD_NUM) != 0);
        break;
    case SDL_TEXTINPUT:
        translator.text(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        // The input devices get the relative motion, the messages the position in the window.
        platform_input_mouse_motion(e.motion.xrel, e.motion.yrel);
        translator.mouse_move(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        platform_input_mouse_button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
        translator.mouse_button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        break;
    case SDL_MOUSEWHEEL:
        // SDL reverses the sign when the system scrolls the flipped way; negating gives the
        // wheel's own direction back.
        platform_input_mouse_wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (the_window) the_window->active = true;
            translator.focus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (the_window) the_window->active = false;
            platform_input_focus_lost();
            translator.focus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (the_window) the_window->minimised = true;
            translator.minimised();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (the_window) {
                the_window->minimised = false;
                int w = 0, h = 0;
                // Asked of SDL because only the size event carries a size, while restoring and
                // maximising come through here too.
                SDL_GetWindowSize(the_window->sdl, &w, &h);
                translator.resized(w, h);
            }
            break;
        case SDL_WINDOWEVENT_ENTER:
            translator.mouse_enter();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            translator.mouse_leave();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            translator.close();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

} // namespace

SDL_Window* platform_sdl_window()
{
    return the_window ? the_window->sdl : nullptr;
}

bool platform_video_init()
{
    // Repeated calls do not add to SDL's count, so a single platform_video_quit ends video however
    // often this was called.
    if (video_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Cannot open a display: %s\n", SDL_GetError());
        return false;
    }
    video_started = true;
    return true;
}

void platform_video_quit()
{
    // Goes first, while SDL's video is still up; its WM_DESTROY handler may also post messages,
    // which the clearing below then removes.
    if (the_window) platform_window_destroy(the_window);
    // The message stream ends with the window system: a quit posted on the way out is not read by a
    // later start.
    posted.clear();
    translated.clear();
    if (!video_started) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started = false;
}

PlatformWindow* platform_window_create(const char* title, int display_mode, int x, int y, int width, int height,
                                       WindowProc proc)
{
    // One window at a time: a second create answers null until the first is destroyed.
    if (!video_started || the_window || width <= 0 || height <= 0) return nullptr;
    // Created hidden, so nothing appears before platform_window_show. The OpenGL flag has to be
    // given here for a context to be attached later.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (display_mode == DISPLAY_FULL_SCREEN)
        flags |= SDL_WINDOW_FULLSCREEN;
    else if (display_mode == DISPLAY_BORDERLESS)
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!sdl) {
        std::fprintf(stderr, "Cannot create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* w = new (std::nothrow) PlatformWindow;
    if (!w) {
        std::fprintf(stderr, "Cannot create the window: out of memory\n");
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    w->sdl = sdl;
    w->proc = proc;
    w->display_mode = display_mode;
    // Set before WM_CREATE goes out, so the procedure can already reach the window through
    // platform_sdl_window. The procedure's answer is not looked at.
    the_window = w;
    translator.set_window(w);
    if (proc) proc(w, WM_CREATE, 0, 0);
    return w;
}

void platform_window_destroy(PlatformWindow* window)
{
    if (!window) return;
    // Sent while the SDL window still exists, so the procedure can use it one last time.
    if (window->proc) window->proc(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(window->sdl);
    if (the_window == window) {
        the_window = nullptr;
        translator.set_window(nullptr);
        translator.release_all_keys();
    }
    // Messages still waiting for the window go with it.
    for (auto* queue : {&posted, &translated})
        std::erase_if(*queue, [window](const WindowMessage& m) { return m.window == window; });
    // Only after the purge, because platform_dispatch_message would follow this pointer from any
    // message left in a queue.
    delete window;
}

void platform_window_show(PlatformWindow* window)
{
    if (!window) return;
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    // A window that has just been shown is the active one until it loses the focus.
    window->active = true;
    // Without this SDL need not send the SDL_TEXTINPUT events that translate_event turns into
    // text.
    SDL_StartTextInput();
}

void platform_window_client_size(PlatformWindow* window, int& width, int& height)
{
    width = height = 0;
    if (window) SDL_GetWindowSize(window->sdl, &width, &height);
}

void platform_window_set_client_rect(PlatformWindow* window, int x, int y, int width, int height)
{
    if (!window || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window->sdl, width, height);
    // A negative coordinate means leave the position alone: (-1, 0) changes the size only.
    if (x >= 0 && y >= 0) SDL_SetWindowPosition(window->sdl, x, y);
}

void platform_window_set_full_screen_size(PlatformWindow* window, int width, int height)
{
    if (!window || width <= 0 || height <= 0) return;
    SDL_DisplayMode want{};
    want.w = width;
    want.h = height;
    SDL_DisplayMode closest{};
    int display = SDL_GetWindowDisplayIndex(window->sdl);
    // SDL looks for the closest mode at least as large as the wanted one. When there is none, the
    // display mode stays as it was and only the window size is set.
    if (display >= 0 && SDL_GetClosestDisplayMode(display, &want, &closest))
        SDL_SetWindowDisplayMode(window->sdl, &closest);
    SDL_SetWindowSize(window->sdl, width, height);
}

bool platform_window_is_active(PlatformWindow* window)
{
    return window && window->active;
}

bool platform_window_is_minimised(PlatformWindow* window)
{
    return window && window->minimised;
}

void platform_window_grab_keyboard(PlatformWindow* window, bool grab)
{
    if (window) SDL_SetWindowKeyboardGrab(window->sdl, grab ? SDL_TRUE : SDL_FALSE);
}

void platform_window_warp_mouse(PlatformWindow* window, int x, int y)
{
    if (window) SDL_WarpMouseInWindow(window->sdl, x, y);
}

void platform_set_system_cursor_visible(bool visible)
{
    if (video_started) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void platform_desktop_size(PlatformWindow* window, int& width, int& height)
{
    width = height = 0;
    if (!video_started) return;
    // Without a window the first display is measured.
    int display = window ? SDL_GetWindowDisplayIndex(window->sdl) : 0;
    SDL_DisplayMode mode{};
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        width = mode.w;
        height = mode.h;
        return;
    }
    // Second try when the desktop mode cannot be had; if the bounds fail too, both sizes stay 0.
    SDL_Rect bounds{};
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        width = bounds.w;
        height = bounds.h;
    }
}

bool platform_peek_message(WindowMessage& out)
{
    // SDL is polled only when both queues are empty, and only until an event yields a message. All
    // messages of one event are so handed out before the next event changes the window or key
    // state.
    if (posted.empty() && translated.empty() && video_started) {
        SDL_Event e;
        while (translated.empty() && SDL_PollEvent(&e)) translate_event(e);
    }
    // Posted messages go first, so a quit overtakes input that is already translated. Within each
    // queue the order is kept.
    std::deque<WindowMessage>* queue = !posted.empty() ? &posted : !translated.empty() ? &translated : nullptr;
    // Does not wait: false means that nothing is pending now.
    if (!queue) return false;
    out = queue->front();
    queue->pop_front();
    return true;
}

WindowResult platform_dispatch_message(const WindowMessage& m)
{
    if (m.window && m.window->proc) return m.window->proc(m.window, m.message, m.wparam, m.lparam);
    return platform_default_window_proc(m.window, m.message, m.wparam, m.lparam);
}

WindowResult platform_default_window_proc(PlatformWindow*, unsigned, WindowParam, WindowLParam)
{
    return 0;
}

void platform_post_quit(int exit_code)
{
    WindowMessage m;
    m.message = WM_QUIT;
    m.wparam = WindowParam(exit_code);
    posted.push_back(m);
}

void platform_post_message(const WindowMessage& message)
{
    posted.push_back(message);
}

bool platform_key_is_down(int scan_code)
{
    return translator.key_is_down(scan_code);
}

void platform_keyboard_state(std::uint8_t (&state)[256])
{
    translator.key_state(state);
}

bool platform_main_window_active()
{
    // Counts as active while no window exists, unlike platform_window_is_active, which answers
    // false for null.
    return !the_window || the_window->active;
}

bool platform_num_lock_on()
{
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

bool platform_keypad_pressed_since_last_query(int scan_code)
{
    return translator.take_keypad_press(scan_code);
}

void platform_test_key(int usage, bool down)
{
    // Zeroed, so the repeat flag is off and a second press without a release is not marked as a
    // repeat.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_Scancode(usage);
    // Takes the current modifiers, so platform_test_set_num_lock affects the test keys that follow
    // it.
    e.key.keysym.mod = Uint16(SDL_GetModState());
    translate_event(e);
}

void platform_test_set_num_lock(bool on)
{
    SDL_Keymod mod = SDL_GetModState();
    SDL_SetModState(SDL_Keymod(on ? mod | KMOD_NUM : mod & ~KMOD_NUM));
}

void platform_test_mouse(int x, int y, int buttons)
{
    // The buttons that change go first, each at the new place; then the move with the buttons held.
    static int held = 0;
    static const struct {
        int bit;
        Uint8 sdl;
    } map[] = {{1, SDL_BUTTON_LEFT}, {2, SDL_BUTTON_RIGHT}, {4, SDL_BUTTON_MIDDLE}};
    for (const auto& b : map) {
        // Only changes make events: going from 1 to 2 sends left up, then right down, and a call
        // with the same buttons sends just the move.
        if ((held & b.bit) == (buttons & b.bit)) continue;
        SDL_Event e{};
        e.type = (buttons & b.bit) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = b.sdl;
        e.button.x = x;
        e.button.y = y;
        translate_event(e);
    }
    held = buttons;
    // The relative motion stays 0, so only the position changes; the input devices see no
    // movement.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    translate_event(e);
}

void platform_test_text(int ch)
{
    // One ASCII character is a complete UTF-8 text, and the zeroed event supplies its terminator.
    // Zero would be an empty text and is refused.
    if (ch <= 0 || ch > 0x7f) return;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = char(ch);
    translate_event(e);
}

void platform_test_focus(bool gained)
{
    // Changes only what this program believes about the focus; SDL's own focus is not touched.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    translate_event(e);
}
