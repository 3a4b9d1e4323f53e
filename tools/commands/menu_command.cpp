// menu: an in-flight menu built from a menu text, laid out at an anchor, then driven by mouse frames;
// every open menu of the chain is printed after the layout and after each frame.
#include "tools/commands/menu_command.h"
#include "tools/models/render_model.h"
#include "tools/common/tool_commands.h"

#include "commands/menus.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "effects/palette.h"
#include "gfx/bitmap_font.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: orvax-tool menu TEXT [OPTIONS]\n"
    "  A root menu from the menu TEXT, laid out at the anchor, then one frame per --mouse.\n"
    "  --at X,Y          the anchor (default: the screen centre)\n"
    "  --screen WxH      the screen size (default 640x480)\n"
    "  --flags F         the menu's style flags (default 1)\n"
    "  --sort            sort the items\n"
    "  --add N           append the items \"ITEM 1\" .. \"ITEM N\"\n"
    "  --sub TEXT        the menu an item marked '@' opens (default \"SUBMENU|ONE|TWO\"); other choices close\n"
    "                    the chain\n"
    "  --frame-ms M      the length of a frame (default 100)\n"
    "  --mouse X,Y,B     a frame with the cursor at (X, Y) and the buttons B (1 left, 2 right, 4 middle)\n"
    "  --png FILE        draw on the OpenGL device and save the last frame (or the laid-out menu) as a PNG\n";

// The parsed command line. The anchor has a flag of its own because every pair of coordinates, 0,0
// included, is a valid choice, and its default depends on the screen size, which may be given
// later.
struct MenuOptions {
    std::string text;
    bool at_given = false;
    int at_x = 0, at_y = 0;
    int width = 640, height = 480;
    int flags = 1;
    bool sort = false;
    int add = 0;
    std::string sub = "SUBMENU|ONE|TWO";
    int frame_ms = 100;
    struct Frame {
        int x, y, buttons;
    };
    std::vector<Frame> frames;
    std::string png;
};

// Kept outside the options because the menu handler receives nothing but the menu and the choice.
// tool_menu fills it before the first menu exists.
std::string sub_text;

// Reads exactly count numbers separated by sep. A failure can leave the first few in out, so
// callers look at it only after success.
bool parse_ints(const std::string& s, char sep, std::vector<int>& out, std::size_t count)
{
    out.clear();
    std::size_t from = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The last number takes the whole rest of the string. With a count of 2, "1,2,3" therefore
        // yields the parts "1" and "2,3", and the second is refused because strtol stops at the
        // comma.
        const std::size_t end = i + 1 < count ? s.find(sep, from) : s.size();
        if (end == std::string::npos) return false;
        const std::string part = s.substr(from, end - from);
        char* stop = nullptr;
        const long v = std::strtol(part.c_str(), &stop, 10);
        // An empty part, as in "5,", has to be refused by name, since strtol ends on the
        // terminator there and returns 0. The limits keep the value well inside an int for the
        // cast below.
        if (part.empty() || *stop != '\0' || v < -100000 || v > 100000) return false;
        out.push_back(int(v));
        from = end + 1;
    }
    return true;
}

// The first word is the menu text whatever it looks like; options start at the second. The values
// are stored only once their own check has passed.
bool parse(const ToolArgs& args, MenuOptions& o)
{
    if (args.empty()) return false;
    o.text = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--sort") {
            o.sort = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "menu: %s needs a value\n", word.c_str());
            return false;
        }
        const std::string& value = args[++i];
        std::vector<int> v;
        bool ok = true;
        if (word == "--at") {
            ok = parse_ints(value, ',', v, 2);
            if (ok) {
                o.at_given = true;
                o.at_x = v[0];
                o.at_y = v[1];
            }
        } else if (word == "--screen") {
            // The size is checked before it is stored, and v is indexed only after parse_ints has
            // succeeded, since it may hold fewer than two numbers otherwise.
            ok = parse_ints(value, 'x', v, 2) && v[0] >= 64 && v[1] >= 48 && v[0] <= 4096 && v[1] <= 4096;
            if (ok) {
                o.width = v[0];
                o.height = v[1];
            }
        } else if (word == "--flags") {
            ok = parse_ints(value, ',', v, 1);
            if (ok) o.flags = v[0];
        } else if (word == "--add") {
            ok = parse_ints(value, ',', v, 1) && v[0] >= 0 && v[0] <= 2000;
            if (ok) o.add = v[0];
        } else if (word == "--sub") {
            o.sub = value;
        } else if (word == "--frame-ms") {
            ok = parse_ints(value, ',', v, 1) && v[0] >= 0;
            if (ok) o.frame_ms = v[0];
        } else if (word == "--mouse") {
            ok = parse_ints(value, ',', v, 3);
            // Repeated --mouse options add up, one frame each, and are played in the order given.
            if (ok) o.frames.push_back({v[0], v[1], v[2]});
        } else if (word == "--png") {
            o.png = value;
        } else {
            std::fprintf(stderr, "menu: unknown option '%s'\n", word.c_str());
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "menu: bad value '%s' for %s\n", value.c_str(), word.c_str());
            return false;
        }
    }
    return true;
}

// Makes a menu text printable within quotes on one line. Control characters become escapes, so a
// byte of value 7 is shown as \x07, and quotes and backslashes are escaped to keep the end of the
// text clear. Bytes from 0x80 up pass unchanged.
std::string shown(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Compared as unsigned because plain char may be signed; bytes from 0x80 up would then be
        // negative and fall under the control character test.
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '\t') {
            out += "\\t";
        } else if (b == 0x1B) {
            out += "\\e";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The handler of every menu the command opens: an item marked '@' opens the submenu text, any other
// choice closes the chain.
Menu* tool_menu_handler(Menu* menu, int choice)
{
    std::printf("  chose %d\n", choice);
    const MenuItem* chosen = nullptr;
    // Counts the choosable items only, so titles and separators do not shift the numbers. With a
    // title, A, a separator and B, the ordinal of B is 2.
    int ordinal = 0;
    for (int i = 0; i < menu->used_count && !chosen; ++i) {
        const MenuItem& item = menu->items[std::size_t(i)];
        if (item.kind != MENU_ITEM) continue;
        ++ordinal;
        // In a sorted menu the position no longer tells which item was meant, so the choice is
        // matched with the number the item carries; otherwise it is matched with the ordinal.
        if (menu->sorted ? item.number == choice : ordinal == choice) chosen = &item;
    }
    if (chosen && chosen->submenu) {
        // The null parent and the fresh menu are the same kind of call that builds the root menu,
        // but the position is the current menu anchor.
        Menu* sub = menu_from_text(nullptr, menu_new(1), sub_text.c_str(), menu_anchor.x, menu_anchor.y, 1, 0);
        // The submenu gets this same handler, so choices made in it are printed too and can open a
        // further level.
        sub->handler = tool_menu_handler;
        return menu;
    }
    // Closing the chain ends the menu passed in as well, so null is returned instead of a pointer
    // to it. This also covers a choice that matched no item.
    menu_close_all();
    return nullptr;
}

// An item's text, or its columns joined by tabs.
std::string item_text(const MenuItem& item)
{
    if (item.column_count == 0) return item.text;
    std::string joined;
    // The tab goes in front of every column but the first, so there is none at the end.
    for (int c = 0; c < item.column_count; ++c) joined += (c ? "\t" : "") + item.columns[std::size_t(c)];
    return joined;
}

} // namespace

// Prints the chain from the root down through each child, with the root at depth 0, or a single
// dash line when nothing is open. It only reads the menus, so it can be called between frames
// without affecting them.
void print_open_menus()
{
    if (!root_menu) {
        std::printf("menu -\n");
        return;
    }
    int depth = 0;
    for (const Menu* m = root_menu; m; m = m->child, ++depth) {
        std::printf("menu %d at %d,%d %d,%d items %d max_rows %d scrolling %d offset %d%s\n", depth, m->x0, m->y0,
                    m->x1, m->y1, m->used_count, m->max_rows, m->scrolling, m->scroll_offset,
                    m->minimised ? " minimised" : "");
        // Starts again for each menu and counts items the way the handler does, so in an unsorted
        // menu the printed item number is the choice that selects it.
        int ordinal = 0;
        for (int i = 0; i < m->used_count; ++i) {
            const MenuItem& item = m->items[std::size_t(i)];
            if (item.kind == MENU_TITLE) {
                std::printf("  title \"%s\"", shown(item.text).c_str());
            } else if (item.kind == MENU_SEPARATOR) {
                std::printf("  separator");
            } else if (item.kind == MENU_ITEM) {
                std::printf("  item %d number %d \"%s\" colour %d%s%s%s", ++ordinal, item.number,
                            shown(item_text(item)).c_str(), item.colour, item.submenu ? " sub" : "", item.marked ? " marked" : "",
                            item.toggle ? " toggle" : "");
            } else {
                // Other kinds are skipped before the shared ending below, which would otherwise
                // print coordinates with no text in front of them.
                continue;
            }
            std::printf(" at %d,%d %d,%d\n", item.x0, item.y0, item.x1, item.y1);
        }
    }
}

namespace {

std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// The HUD font the menus write with, made before the layout so that it measures with the drawn font.
void make_menu_font()
{
    HudFontSlot& slot = hud_fonts[2];
    // Does nothing when the font already exists or there is no device to make it on, so a second
    // call cannot create the font twice.
    if (slot.created || !gfx_device) return;
    slot.created = 1;
    slot.id = gfx_device->CreateFontFromLogFont(config_font_name2(), &hud_font_descriptors[2]);
}

// Opens the scene and wipes it to a fixed backdrop, so that one frame's drawing does not show
// through in the next. The caller has to end the scene.
void begin_frame(GfxDevice& d)
{
    d.BeginScene();
    const std::uint32_t backdrop = 0xff203040u;
    // The clear value has to be set before Clear, which uses it.
    d.SetClearValue(1, &backdrop);
    d.Clear(7);
    reset_clip_window();
}

} // namespace

// Builds the menu on a real or a recording device, plays the mouse frames and prints the chain
// after each. The game's globals are borrowed for the run and put back at the end. The exit status
// is 2 for bad arguments and 1 when the device or the picture fails.
int tool_menu(const ToolArgs& args)
{
    MenuOptions o;
    if (!parse(args, o)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const bool gl = !o.png.empty();
    // Saved here because the layout reads these globals; they are restored at the bottom on the
    // success path and the failure path alike.
    const int saved_w = screen_width, saved_h = screen_height, saved_frame_ms = frame_ms;
    screen_width = o.width;
    screen_height = o.height;
    frame_ms = o.frame_ms;
    sub_text = o.sub;
    palette_load(nullptr, 0);

    // The factory must be in place before Create is called below. Only a run that saves a picture
    // needs the real device; the others can do without graphics output.
    render_device_factory = gl ? platform_create_render_device : make_recording;
    auto device = std::make_unique<GfxDevice>(0);
    gfx_device = device.get();
    device->SetDisplaySettings(1, o.width, o.height, 32, 2, 0);
    int status = 0;
    // A failure sets the status and skips the menu work but does not return, so that the shut-down
    // and the restoring of globals below still happen.
    if (device->Create(nullptr) != 1 || !device->render()) {
        const char* why = device->GetLastErrorText();
        std::fprintf(stderr, "menu: no graphics device: %s\n", why && *why ? why : "unknown");
        status = 1;
    } else {
        // The cast holds because without a picture the factory chosen above is make_recording,
        // which builds this very type.
        if (!gl) static_cast<RecordingDevice*>(device->render())->SetLogging(false);
        // Without a picture no font is made: texts measure 8 pixels a character.
        const bool was_hiding = hide_text;
        if (gl)
            make_menu_font();
        else
            hide_text = true;

        std::string text = o.text;
        // The extra items are joined to the text before it is parsed, so they are laid out and
        // sorted with the rest. "MENU" with "--add 2" becomes "MENU|ITEM 1|ITEM 2".
        for (int i = 1; i <= o.add; ++i) text += "|ITEM " + std::to_string(i);
        Menu* root = menu_new(o.flags);
        menu_from_text(nullptr, root, text.c_str(), o.at_given ? o.at_x : o.width / 2,
                       o.at_given ? o.at_y : o.height / 2, 1, o.sort ? 1 : 0);
        root->handler = tool_menu_handler;
        print_open_menus();

        // Holds the buttons of the previous frame. For frames with buttons 1, 1 and 0 the chain is
        // passed 0, 1 and 1 as the earlier state, so the first frame counts as following one with
        // no button down.
        int last = 0;
        int number = 0;
        for (const MenuOptions::Frame& f : o.frames) {
            std::printf("frame %d buttons %d\n", ++number, f.buttons);
            begin_frame(*device);
            mouse_x = f.x;
            mouse_y = f.y;
            mouse_buttons = f.buttons;
            // The mouse is handled before the menus run their frame, and both inside the scene.
            // The globals are set as well as the arguments, so code that reads the pointer
            // directly sees the same position.
            menu_mouse_chain(f.x, f.y, f.buttons, last);
            menus_frame();
            device->EndScene();
            last = f.buttons;
            print_open_menus();
        }
        if (gl) {
            // With no mouse frames nothing has been drawn yet, so the laid-out menu is drawn once
            // for the picture. Otherwise the back buffer already holds the last frame.
            if (o.frames.empty()) {
                begin_frame(*device);
                if (root_menu) root_menu->Draw();
                device->EndScene();
            }
            int width = 0, height = 0;
            std::vector<std::uint8_t> bgra;
            read_back_buffer_bgra(*device->render(), width, height, bgra);
            // An empty buffer means the read-back gave no picture, and it is reported like a file
            // that could not be written.
            if (bgra.empty() || !write_png_file(o.png, bgra, width, height)) {
                std::fprintf(stderr, "menu: cannot write %s\n", o.png.c_str());
                status = 1;
            }
        }
        // Menus still open after the last frame are closed while the device is alive and before
        // the text setting goes back.
        menu_close_all();
        hide_text = was_hiding;
    }
    // The order matters: the 2D resources are freed while the device still exists, then the device
    // is shut down and destroyed.
    g2d_free();
    device->Shutdown();
    device.reset();
    // The global is a plain pointer to the device owned by this function, so it is cleared once
    // that device is gone.
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
    screen_width = saved_w;
    screen_height = saved_h;
    frame_ms = saved_frame_ms;
    return status;
}
