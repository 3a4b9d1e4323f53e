// controls: the flight controls of one frame, from a virtual joystick and a mouse position given on the
// command line.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "commands/controls.h"
#include "core/display_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "hud/camera.h"
#include "hud/view_state.h"
#include "platform/input_devices.h"
#include "platform/virtual_joystick.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const usage =
    "usage: orvax-tool controls [OPTIONS]\n"
    "  --controller N --throttle N --invert N --hat-mode N   the controller options (default 2 0 0 1)\n"
    "  --axes N --hats N           the virtual joystick's axes (0..8, default 4) and hats (0..4, default 1)\n"
    "  --axis I=V                  joystick axis I at V (0..65535; default 32768, the centre)\n"
    "  --hat H=up|right|down|left|upright|centre\n"
    "  --mouse X,Y                 the pointer (default the view's centre; -1 is outside the window)\n"
    "  --screen WxH                the screen (default 640x480)\n"
    "  --centre-y N                the view's centre row (default height / 2)\n"
    "  --mouse-flight 0|1          whether the mouse steers (default 1)\n"
    "  --view M                    the view mode (default 0)\n"
    "  --reset                     reset the joystick's centre after the values are set\n";

// What the command line asks for, with the defaults of the usage text. Nothing here touches the
// game until tool_controls copies it over.
struct ControlsOptions {
    int controller = 2;
    int throttle = 0;
    int invert = 0;
    int hat_mode = 1;
    int axes = 4;
    int hats = 1;
    // Values are kept as given and in the order given, so for an axis named twice the later one is
    // applied last.
    std::vector<std::pair<int, int>> axis_values; // device axis, 0..65535
    std::vector<std::pair<int, int>> hat_values;  // hat, direction bits
    bool mouse_given = false;
    int mouse_x = 0;
    int mouse_y = 0;
    int width = 640;
    int height = 480;
    // Minus one means not given, and half the height is used instead. The option itself accepts 0
    // and up, so a user's value cannot be taken for the marker.
    int centre_y = -1;
    int mouse_flight = 1;
    int view = 0;
    bool reset = false;
};

// Parses into 64 bits and narrows afterwards; the cast cannot lose anything because both limits
// are themselves ints. On failure out keeps its old value.
bool parse_int(const std::string& text, const char* what, int min, int max, int& out)
{
    std::int64_t v = 0;
    if (!tool_parse_int64(text, what, min, max, v)) return false;
    out = int(v);
    return true;
}

// "A<separator>B" as two whole numbers.
bool parse_pair(const std::string& text, char separator, const char* what, int min, int max, int& a, int& b)
{
    // Splits at the first separator, so a second one lands in the right half and must get past the
    // number parser. For "3=40000" the halves are "3" and "40000".
    std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        std::fprintf(stderr, "controls: %s: expected two numbers separated by '%c', got '%s'\n", what, separator,
                     text.c_str());
        return false;
    }
    // The left number may already be stored when the right one fails. The caller gives up on a
    // failure, so a half-written pair is not used.
    return parse_int(text.substr(0, at), what, min, max, a) && parse_int(text.substr(at + 1), what, min, max, b);
}

// The directions are bits that can be combined: "upright" is up, 1, plus right, 2, which makes 3.
// The centre has no bit set.
bool hat_bits(const std::string& name, int& bits)
{
    static const std::pair<const char*, int> names[] = {{"up", 1},   {"right", 2},   {"down", 4},
                                                        {"left", 8}, {"upright", 3}, {"centre", 0}};
    for (const auto& [word, value] : names) {
        if (name != word) continue;
        bits = value;
        return true;
    }
    std::fprintf(stderr, "controls: unknown hat direction '%s'\n", name.c_str());
    return false;
}

// Reads the words into o and returns false after the first error, having printed it. Options may
// come in any order; whatever depends on two of them is checked after the loop.
bool parse_options(const ToolArgs& args, ControlsOptions& o)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--reset") {
            o.reset = true;
            continue;
        }
        static const char* const with_value[] = {"--controller", "--throttle",     "--invert", "--hat-mode", "--axes",
                                                 "--hats",       "--axis",         "--hat",    "--mouse",    "--screen",
                                                 "--centre-y",   "--mouse-flight", "--view"};
        // The name is checked before the value is looked for, so a misspelt option at the end of
        // the line is reported as unknown rather than as lacking a value. A new option that takes
        // a value has to be added to this list as well as to the chain below, or it is refused
        // here.
        bool known = false;
        for (const char* name : with_value) known = known || option == name;
        if (!known) {
            std::fprintf(stderr, "controls: unknown option '%s'\n", option.c_str());
            return false;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "controls: %s needs a value\n", option.c_str());
            return false;
        }
        const std::string& value = args[++i];
        const char* what = option.c_str();
        bool ok = true;
        if (option == "--controller") {
            // The full int range is let through for this and the other settings, so that values
            // outside the normal choices can be tried on the game code too.
            ok = parse_int(value, what, INT32_MIN, INT32_MAX, o.controller);
        } else if (option == "--throttle") {
            ok = parse_int(value, what, INT32_MIN, INT32_MAX, o.throttle);
        } else if (option == "--invert") {
            ok = parse_int(value, what, INT32_MIN, INT32_MAX, o.invert);
        } else if (option == "--hat-mode") {
            ok = parse_int(value, what, INT32_MIN, INT32_MAX, o.hat_mode);
        } else if (option == "--axes") {
            ok = parse_int(value, what, 0, 8, o.axes);
        } else if (option == "--hats") {
            ok = parse_int(value, what, 0, 4, o.hats);
        } else if (option == "--axis") {
            int axis = 0, position = 0;
            // Both halves share one range, which is meant for the position. The axis number is
            // therefore held against the real number of axes only after the loop.
            ok = parse_pair(value, '=', what, 0, 65535, axis, position);
            if (ok) o.axis_values.emplace_back(axis, position);
        } else if (option == "--hat") {
            std::size_t at = value.find('=');
            int hat = 0, bits = 0;
            if (at == std::string::npos) {
                std::fprintf(stderr, "controls: --hat: expected H=DIRECTION, got '%s'\n", value.c_str());
                ok = false;
            } else {
                // The limit of 3 matches the maximum of four hats. Whether the hat exists under
                // the chosen --hats is checked at the end.
                ok = parse_int(value.substr(0, at), what, 0, 3, hat) && hat_bits(value.substr(at + 1), bits);
            }
            if (ok) o.hat_values.emplace_back(hat, bits);
        } else if (option == "--mouse") {
            // Minus one is allowed because it stands for a pointer outside the window. That is why
            // a separate flag, and not a special coordinate, records that the option was given.
            ok = parse_pair(value, ',', what, -1, 65535, o.mouse_x, o.mouse_y);
            o.mouse_given = true;
        } else if (option == "--screen") {
            ok = parse_pair(value, 'x', what, 1, 65535, o.width, o.height);
        } else if (option == "--centre-y") {
            ok = parse_int(value, what, 0, 65535, o.centre_y);
        } else if (option == "--mouse-flight") {
            ok = parse_int(value, what, 0, 1, o.mouse_flight);
        } else if (option == "--view") {
            ok = parse_int(value, what, INT32_MIN, INT32_MAX, o.view);
        }
        if (!ok) return false;
    }
    // This waits until all words are read because --axes may come after --axis. "--axis 5=0 --axes
    // 6" passes, while "--axis 5=0" alone fails against the default of 4 axes.
    for (const auto& [axis, position] : o.axis_values) {
        if (axis < o.axes) continue;
        std::fprintf(stderr, "controls: the joystick has no axis %d (--axes %d)\n", axis, o.axes);
        return false;
    }
    for (const auto& [hat, bits] : o.hat_values) {
        if (hat < o.hats) continue;
        std::fprintf(stderr, "controls: the joystick has no hat %d (--hats %d)\n", hat, o.hats);
        return false;
    }
    return true;
}

} // namespace

// Sets up settings, devices and view globals in that order, runs the controls for a single frame
// and prints the result on one line. The exit status is 2 for bad options and 1 when the virtual
// joystick cannot be attached.
int tool_controls(const ToolArgs& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    ControlsOptions o;
    if (!parse_options(args, o)) {
        std::fputs(usage, stderr);
        return 2;
    }

    // The game's settings with their defaults, without reading or writing the configuration file.
    game_config.SetSettings(game_settings, game_setting_count);
    // These follow SetSettings so that they replace the defaults it brings in, and come before
    // control_apply_options, which is called once everything is in place.
    game_config.SetInt("Controller", o.controller);
    game_config.SetInt("Throttle", o.throttle);
    game_config.SetInt("MouseInvertY", o.invert);
    game_config.SetInt("PrimaryHatMode", o.hat_mode);

    // The joystick is attached before the input system is created and the devices are opened, so
    // that it is already there to be found.
    if (!platform_virtual_joystick_attach(o.axes, 0, o.hats)) {
        std::fprintf(stderr, "controls: cannot attach the virtual joystick\n");
        return 1;
    }
    std::unique_ptr<InputSystem> input = platform_input_create();
    game_config.OpenInputDevices(nullptr, input.get());
    // Moves the command line's 0..65535 to the signed range centred on zero: 0 becomes -32768, the
    // default 32768 becomes 0 and 65535 becomes 32767.
    for (const auto& [axis, position] : o.axis_values) platform_virtual_joystick_axis(axis, position - 32768);
    for (const auto& [hat, bits] : o.hat_values) platform_virtual_joystick_hat(hat, bits);

    screen_width = o.width;
    screen_height = o.height;
    // The centre row is settled before the pointer because the pointer falls back on it. With the
    // default screen and "--centre-y 200" the pointer rests at 320,200, not at 320,240.
    view_centre_y = o.centre_y >= 0 ? o.centre_y : o.height / 2;
    mouse_x = o.mouse_given ? o.mouse_x : o.width / 2;
    mouse_y = o.mouse_given ? o.mouse_y : view_centre_y;
    mouse_flight = std::uint8_t(o.mouse_flight);
    view_mode = o.view;

    control_apply_options();
    // The reset comes after the axis values are set, so it meets the joystick in its given
    // position, and before the poll and update whose results are printed.
    if (o.reset) control_centre_reset();
    // The order matters: the poll fetches the device state, control_update works the controls out
    // from it, and the calls below read them.
    game_config.Poll();
    control_update();
    int x = control_axis(CONTROL_X);
    int y = control_axis(CONTROL_Y);
    int rudder = control_axis(CONTROL_RUDDER);
    int throttle = control_throttle();
    std::printf("controller=%d x=%d y=%d rudder=%d throttle=%d hat0=%d hat1=%d hatmode0=%d rudder_axis=%d\n",
                controller_setting, x, y, rudder, throttle, controller_state.hat[0], controller_state.hat[1],
                controller_state.hat_mode[0], joystick_has_rudder_axis() ? 1 : 0);

    // Torn down in the opposite order to the set-up, so the game lets go of its devices before the
    // joystick disappears.
    game_config.ReleaseInputDevices();
    platform_virtual_joystick_detach();
    return 0;
}
