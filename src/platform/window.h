#pragma once
#include <cstdint>

// The main window and its message stream. The window system's events arrive as Windows-like messages
// (key down/up with set-1 scan codes, characters as Latin-1 bytes, mouse, focus, minimise, close) that
// the game's window procedure handles. Game code sees only this header; no SDL types appear here.

struct PlatformWindow;

using WindowParam = std::uintptr_t;
using WindowLParam = std::intptr_t;
using WindowResult = std::intptr_t;
using WindowProc = WindowResult (*)(PlatformWindow* window, unsigned message, WindowParam wparam, WindowLParam lparam);

// Message numbers (the Windows values, so traces read the same).
enum : unsigned {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_NCHITTEST = 0x0084,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_EXITSIZEMOVE = 0x0232,
};

// WM_SIZE kinds (wparam).
enum : unsigned { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// Mouse message flags (wparam).
enum : unsigned { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };
// WM_SYSCOMMAND commands (wparam).
enum : unsigned {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_MONITORPOWER = 0xF170
};
// WM_NCHITTEST results.
enum : int { HTCLIENT = 1 };

// Virtual-key codes (the Windows values).
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F4 = 0x73,
    VK_F10 = 0x79,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
    VK_OEM_102 = 0xE2,
};

struct WindowMessage {
    PlatformWindow* window = nullptr;
    unsigned message = 0;
    WindowParam wparam = 0;
    WindowLParam lparam = 0;
};

// Display modes of the main window.
enum : int { DISPLAY_FULL_SCREEN = 0, DISPLAY_BORDERLESS = 1, DISPLAY_WINDOWED = 2 };

// Starts the window system. False (with the reason on stderr) when no display can be used.
bool platform_video_init();
// Ends the window system: destroys a window that is still open and drops every waiting message (a
// quit posted while the window was destroyed included).
void platform_video_quit();

// Creates the main window with its client area of width x height at (x, y) in the display mode. The
// window procedure receives WM_CREATE before this returns. Null on failure. Only one window exists.
PlatformWindow* platform_window_create(const char* title, int display_mode, int x, int y, int width, int height,
                                       WindowProc proc);
// The window procedure receives WM_DESTROY; the messages still queued for the window are dropped.
void platform_window_destroy(PlatformWindow* window);
void platform_window_show(PlatformWindow* window);
// The size of the drawing area in pixels.
void platform_window_client_size(PlatformWindow* window, int& width, int& height);
// Sizes the client area and moves the window (x, y < 0: keep the position).
void platform_window_set_client_rect(PlatformWindow* window, int x, int y, int width, int height);
// Exclusive full screen: changes the display mode to the closest one of width x height.
void platform_window_set_full_screen_size(PlatformWindow* window, int width, int height);
// The active window: it has been shown and has not lost the keyboard focus since it last had it.
bool platform_window_is_active(PlatformWindow* window);
bool platform_window_is_minimised(PlatformWindow* window);
// Keeps the desktop's own shortcuts (window switching, the system keys) away while the game runs.
void platform_window_grab_keyboard(PlatformWindow* window, bool grab);
// Moves the pointer to client coordinates of the window.
void platform_window_warp_mouse(PlatformWindow* window, int x, int y);
// Shows or hides the system's pointer over the window.
void platform_set_system_cursor_visible(bool visible);

// The size of the desktop of the display that holds the window (the first display for null).
void platform_desktop_size(PlatformWindow* window, int& width, int& height);

// The next message: messages posted with platform_post_* first, then the window system's events
// translated into messages. False when nothing is waiting.
bool platform_peek_message(WindowMessage& out);
// Calls the window procedure of the message's window (default handling for messages without one).
WindowResult platform_dispatch_message(const WindowMessage& message);
// The default handling: 0 for every message.
WindowResult platform_default_window_proc(PlatformWindow* window, unsigned message, WindowParam wparam,
                                          WindowLParam lparam);
// Posts WM_QUIT with the exit code as wparam.
void platform_post_quit(int exit_code);
// Appends a message to the posted queue (tests drive the pump with it).
void platform_post_message(const WindowMessage& message);

// Whether the key with this set-1 scan code is held. Extended keys are 0x80 | code; a code below 0x80
// also answers for its extended twin where the twin is the same virtual key (keypad 8 and the up arrow,
// the two Enter keys, the left and right Ctrl and Alt), not where it only shares the code (PrintScreen
// and keypad '*', keypad '/' and '/', Pause and Num Lock).
bool platform_key_is_down(int scan_code);
// The held state of every key: byte n is 0x80 while the key with set-1 scan code n is down (extended
// keys at 0x80 | code), else 0.
void platform_keyboard_state(std::uint8_t (&state)[256]);
// Whether the game has the foreground: the main window is active, or no window exists.
bool platform_main_window_active();
