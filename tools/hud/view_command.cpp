// view: the view state after a row of view operations, then the camera of one frame, for a player
// object of one kind alone in a bare region.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "commands/controls.h"
#include "commands/keyboard.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/screen_effects.h"
#include "hud/view_state.h"
#include "platform/input_devices.h"
#include "platform/virtual_joystick.h"
#include "world/fleet_records.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Printed to stdout with status 0 for help, and to stderr with status 2 after a bad command line.
// The defaults named in the text repeat the initialisers of ViewOptions, so both have to change
// together.
const char* const usage =
    "usage: orvax-tool view KIND [OPTIONS] [OP...]\n"
    "  KIND: command, fighter, shuttle, other or foot: the player's object, alone in a bare region, in its\n"
    "  group's front view. A craft has radius 10 and its eye 2 ahead and 1 above its centre; a person\n"
    "  radius 1.\n"
    "  --at X,Y,Z        the player's position (default 0,0,0)\n"
    "  --turn Y,P,R      its yaw, pitch and roll in degrees, turned in that order (default 0,0,0)\n"
    "  --origin X,Y,Z    the render origin before the frame (default 0,0,0)\n"
    "  --screen WxH      the screen (default 640x480)\n"
    "  --seed N          the game generator's seed (default 1)\n"
    "  --hat-mode N      the primary hat's mode option, 0 views or 1 panel (default 1)\n"
    "operations, in order, each printing the view state after it:\n"
    "  key:N             a view key (select_view)\n"
    "  chase:P[:CODE]    chase preset P with the sub-mode code (default 1), distance 2.0\n"
    "  sub:CODE          set or step (8) the external sub-mode\n"
    "  flash:K           a screen flash; prints its colour and time\n"
    "  shake:N           fills the view-shake table; prints its x, y and z rows\n"
    "  hatbutton         the joystick's hat-mode button\n"
    "  hat:H=DIR         hat H (0 or 1) to left, down, right, up or centre, then a frame of the hats\n"
    "Then the camera is placed and the tool prints the view and render origins, camera_position, the rows\n"
    "and translation of the view transform, the horizon row and the HUD's attitude words.\n";

// The command line as read. The operations stay as the words given, in their order: check_op has
// already accepted each one, and run_op takes it apart again when it runs.
struct ViewOptions {
    // Doubles as the index into fleet_records, so a negative value must not get past
    // parse_options.
    int kind = -1; // fleet slot
    Vector3d at;
    double turn[3] = {};
    Vector3d origin;
    int width = 640;
    int height = 480;
    std::uint32_t seed = 1;
    int hat_mode = 1;
    std::vector<std::string> ops;
};

// Parses in 64 bits and then narrows, so min and max must themselves fit an int. out is written
// only on success; check_op uses the function just for its verdict and drops the value.
bool parse_int(const std::string& text, const char* what, std::int64_t min, std::int64_t max, int& out)
{
    std::int64_t v = 0;
    if (!tool_parse_int64(text, what, min, max, v)) return false;
    out = int(v);
    return true;
}

bool parse_double(const std::string& text, double& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over first.
    if (first != last && *first == '+') ++first;
    auto [p, ec] = std::from_chars(first, last, out);
    // The whole text must be used up, so "1.5x" fails although 1.5 was read. from_chars also
    // accepts "inf" and "nan", which the finite test turns away.
    return ec == std::errc() && p == last && std::isfinite(out);
}

// "A,B,C" as three numbers.
bool parse_triple(const std::string& text, const char* what, double out[3])
{
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The first two numbers end at a comma and the third takes all that is left. With
        // "1,2,3,4" the third piece is "3,4", which parse_double rejects; with "1,2" the second
        // search finds no comma and fails. On failure some of out may already be written, so
        // callers must give up.
        const std::size_t end = i < 2 ? text.find(',', start) : text.size();
        if (end == std::string::npos || !parse_double(text.substr(start, end - start), out[i])) {
            std::fprintf(stderr, "view: %s: expected three numbers separated by ',', got '%s'\n", what, text.c_str());
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool parse_vector(const std::string& text, const char* what, Vector3d& out)
{
    // Read into a scratch array so that out keeps its old value when one of the three numbers is
    // bad.
    double v[3];
    if (!parse_triple(text, what, v)) return false;
    out = Vector3d(v[0], v[1], v[2]);
    return true;
}

// Turns the kind word into the fleet slot whose record becomes the player: slot 1 for a fighter
// and 17 for a shuttle, for example. The match is exact and case-sensitive, and -1 means an
// unknown word.
int kind_slot(const std::string& name)
{
    static const std::pair<const char*, int> kinds[] = {
        {"command", FLEET_CAPITAL_SHIP}, {"fighter", 1}, {"shuttle", 17}, {"other", 33}, {"foot", FLEET_ON_FOOT}};
    for (const auto& [word, slot] : kinds)
        if (name == word) return slot;
    return -1;
}

// The index returned is also the index into the hat bit table in run_op, so the two lists must
// keep the same order.
int hat_direction(const std::string& name)
{
    static const char* const names[] = {"left", "down", "right", "up", "centre"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i]) return i;
    return -1;
}

// Checks an operation's form; the operations run after every option is read.
bool check_op(const std::string& op)
{
    // Without a colon the name is the whole word, as substr accepts npos as its length.
    // "chase:2:1" splits at the first colon only, into "chase" and "2:1".
    const std::size_t colon = op.find(':');
    const std::string name = op.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : op.substr(colon + 1);
    int v = 0;
    // The one operation that takes no argument; with a colon after it, it falls through to the
    // unknown operations.
    if (name == "hatbutton" && colon == std::string::npos) return true;
    if (colon == std::string::npos) {
        std::fprintf(stderr, "view: unknown operation '%s'\n", op.c_str());
        return false;
    }
    // run_op reads these numbers again with the same bounds and ignores the result, so a bound
    // changed here has to be changed there too.
    if (name == "key" || name == "sub" || name == "flash") return parse_int(rest, op.c_str(), INT32_MIN, INT32_MAX, v);
    if (name == "shake") return parse_int(rest, op.c_str(), -1, 127, v);
    if (name == "chase") {
        const std::size_t second = rest.find(':');
        // The sub-mode code may be left out; run_op then fills in CHASE_LOCKED.
        if (second == std::string::npos) return parse_int(rest, op.c_str(), INT32_MIN, INT32_MAX, v);
        return parse_int(rest.substr(0, second), op.c_str(), INT32_MIN, INT32_MAX, v) &&
               parse_int(rest.substr(second + 1), op.c_str(), INT32_MIN, INT32_MAX, v);
    }
    if (name == "hat") {
        // run_op picks the hat and the direction out by fixed positions, which is why the form
        // H=DIR is checked here.
        const std::size_t eq = rest.find('=');
        if (eq != std::string::npos && parse_int(rest.substr(0, eq), op.c_str(), 0, 1, v) &&
            hat_direction(rest.substr(eq + 1)) >= 0)
            return true;
        std::fprintf(stderr, "view: %s: expected hat:H=left|down|right|up|centre\n", op.c_str());
        return false;
    }
    std::fprintf(stderr, "view: unknown operation '%s'\n", op.c_str());
    return false;
}

// Reads the kind first, then options and operations in any mixture. An option given twice keeps
// its last value. It stops at the first bad word, and the caller then prints the usage, so no
// operation has run by that time.
bool parse_options(const ToolArgs& args, ViewOptions& o)
{
    // The empty test comes first and guards args[0]. The same condition stores the slot in o.kind.
    if (args.empty() || (o.kind = kind_slot(args[0])) < 0) {
        std::fprintf(stderr, "view: the first word is the kind: command, fighter, shuttle, other or foot\n");
        return false;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.rfind("--", 0) != 0) {
            if (!check_op(word)) return false;
            o.ops.push_back(word);
            continue;
        }
        // Each option takes a value, so this is tested before the option's name is. An unknown
        // option as the last word is therefore reported as needing a value.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "view: %s needs a value\n", word.c_str());
            return false;
        }
        // The next word is taken whatever it looks like, so a value such as "-5,0,0" is not
        // mistaken for an option.
        const std::string& value = args[++i];
        bool ok = true;
        if (word == "--at") {
            ok = parse_vector(value, "--at", o.at);
        } else if (word == "--turn") {
            ok = parse_triple(value, "--turn", o.turn);
        } else if (word == "--origin") {
            ok = parse_vector(value, "--origin", o.origin);
        } else if (word == "--screen") {
            const std::size_t x = value.find('x');
            // "640x480" splits into "640" and "480". Without an 'x' neither half is parsed, and
            // the line below prints the message for that case.
            ok = x != std::string::npos && parse_int(value.substr(0, x), "--screen", 1, 65535, o.width) &&
                 parse_int(value.substr(x + 1), "--screen", 1, 65535, o.height);
            if (x == std::string::npos) std::fprintf(stderr, "view: --screen: expected WxH, got '%s'\n", value.c_str());
        } else if (word == "--seed") {
            // The seed's upper bound does not fit an int, so it goes through 64 bits and not
            // through parse_int.
            std::int64_t seed = 0;
            ok = tool_parse_int64(value, "--seed", 0, 0xffffffffll, seed);
            o.seed = std::uint32_t(seed);
        } else if (word == "--hat-mode") {
            ok = parse_int(value, "--hat-mode", 0, 1, o.hat_mode);
        } else {
            std::fprintf(stderr, "view: unknown option '%s'\n", word.c_str());
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

// Numbers with four decimals; -0 prints as 0.
std::string number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    // The sign goes only when nothing but zeros and the point follow it: -0.00001 is formatted as
    // "-0.0000" and becomes "0.0000", while "-0.0001" keeps its sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string vector_text(const Vector3d& v)
{
    return number(v.x) + " " + number(v.y) + " " + number(v.z);
}

// Maps a full turn onto 2^32 and lets the result wrap: 90 degrees gives 0x40000000, -90 gives
// 0xC0000000 and 360 gives 0. The step through a signed 64-bit integer is needed because
// converting a negative double straight to an unsigned type is undefined.
std::uint32_t binary_angle(double degrees)
{
    return std::uint32_t(std::int64_t(std::llround(degrees / 360.0 * 4294967296.0)));
}

// The joystick the hat operations use: two hats, attached on first use.
class HatJoystick {
  public:
    // The configuration was handed a plain pointer to the input system, so it releases its devices
    // here while input_ still exists; the member itself is destroyed after this body. Nothing is
    // done if the joystick was never opened.
    ~HatJoystick()
    {
        if (!input_) return;
        game_config.ReleaseInputDevices();
        platform_virtual_joystick_detach();
    }
    // Only the first successful call does anything; later calls return true at once, so hat_mode
    // counts just that first time. When the attach fails input_ stays null, and the destructor has
    // nothing to undo.
    bool Open(int hat_mode)
    {
        if (input_) return true;
        if (!platform_virtual_joystick_attach(2, 0, 2)) {
            std::fprintf(stderr, "view: cannot attach the virtual joystick\n");
            return false;
        }
        // The settings table goes in first, then the two values for this run, and only then are
        // the devices opened and the control options applied.
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetInt("Controller", 1);
        game_config.SetInt("PrimaryHatMode", hat_mode);
        input_ = platform_input_create();
        game_config.OpenInputDevices(nullptr, input_.get());
        control_apply_options();
        return true;
    }

  private:
    // Null until Open succeeds, which makes it the flag for an open joystick as well as the owner.
    std::unique_ptr<InputSystem> input_;
};

// Leaves the line open: run_op adds the operation's own values and the pushed keys, then ends it.
void print_state(const std::string& op)
{
    std::printf("%s mode=%d sub=%d external=%d hud_hidden=%d", op.c_str(), view_mode, view_sub_mode, external_view,
                hud_hidden);
}

// The codes the operation pushed into the key ring, which is emptied.
void print_pushed_keys()
{
    if (key_ring.count == 0) return;
    std::printf(" keys=");
    // The ring has ten places and is read from its read position round the end: with read 8 and
    // count 3 the codes come from places 8, 9 and 0.
    for (int i = 0; i < key_ring.count; ++i)
        std::printf("%s%d", i ? "," : "", key_ring.codes[(key_ring.read + i) % 10]);
    // Without this the next operation's line would show these codes again.
    key_ring = KeyRing();
}

// Runs one operation and prints its line. The word must have passed check_op, since its numbers
// and positions are not checked again here. False comes back only when the joystick cannot be
// opened.
bool run_op(const std::string& op, const ViewOptions& o, HatJoystick& joystick)
{
    const std::size_t colon = op.find(':');
    const std::string name = op.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : op.substr(colon + 1);
    const auto number_of = [](const std::string& text) {
        std::int64_t v = 0;
        tool_parse_int64(text, "", INT32_MIN, INT32_MAX, v);
        return int(v);
    };
    ShipRecord* player = player_object;
    if (name == "key") {
        select_view(number_of(rest));
        print_state(op);
    } else if (name == "chase") {
        const std::size_t second = rest.find(':');
        const int preset = number_of(rest.substr(0, second));
        const int code = second == std::string::npos ? CHASE_LOCKED : number_of(rest.substr(second + 1));
        set_chase_view(preset, code, 2.0f);
        print_state(op);
    } else if (name == "sub") {
        set_view_submode(number_of(rest));
        print_state(op);
    } else if (name == "flash") {
        flash_screen(number_of(rest));
        print_state(op);
        std::printf(" flash=%08X ms=%d", unsigned(screen_flash_colour), screen_flash_ms);
    } else if (name == "shake") {
        shake_ship_view(player, number_of(rest));
        print_state(op);
        for (int axis = 0; axis < 3; ++axis) {
            // view_shake holds three rows of five values one after the other, so the third y value
            // is at 1 * 5 + 2 = 7.
            std::printf(" %c=", "xyz"[axis]);
            for (int i = 0; i < 5; ++i) std::printf("%s%d", i ? "," : "", player->view_shake[axis * 5 + i]);
        }
    } else {
        // Only hatbutton and hat are left for this branch. Both need the joystick, so a run
        // without them never attaches one.
        if (!joystick.Open(o.hat_mode)) return false;
        if (name == "hatbutton") {
            hat_view_button();
        } else {
            // For "0=left" the hat is the digit at position 0, the '=' is at 1 and the direction
            // starts at 2.
            const int hat = rest[0] - '0';
            static const int bits[5] = {8, 4, 2, 1, 0}; // left, down, right, up, centre
            platform_virtual_joystick_hat(hat, bits[hat_direction(rest.substr(2))]);
            // The hat's new position is set before the poll, and the poll comes before the two
            // updates, so that this frame already sees the move.
            game_config.Poll();
            control_update();
            hat_view_update();
        }
        print_state(op);
        std::printf(" hat_mode=%d page=%d", controller_state.hat_mode[0], player->right_page);
    }
    print_pushed_keys();
    std::printf("\n");
    return true;
}

// Reads the globals left by camera_place and camera_view_conversion, so both must have run, and
// player_object must still be set. Its region and object may be null and then print as "-".
void print_camera(Region* region, const WorldObject* object)
{
    Vector3d eye;
    camera_position(eye);
    std::printf("region=%s object=%s\n", region && region->name ? region->name : "-",
                object == player_object ? "player"
                : object                ? "other"
                                        : "-");
    std::printf("view_origin=%s render_origin=%s\n", vector_text(view_origin).c_str(),
                vector_text(render_origin).c_str());
    std::printf("camera_position=%s\n", vector_text(eye).c_str());
    for (int r = 0; r < 3; ++r) {
        const float* row = camera_transform.rotation[r];
        std::printf("row%d=%s\n", r, vector_text(Vector3d(row[0], row[1], row[2])).c_str());
    }
    std::printf("translation=%s\n", vector_text(camera_transform.translation).c_str());
    std::printf("view_centre_y=%d\n", view_centre_y);
    const ShipRecord* p = player_object;
    // The casts keep sixteen bits of each angle, so a negative one prints as four digits: -1 gives
    // FFFF.
    std::printf("attitude pitch=%04X roll=%04X heading=%04X pitch_cs=%d,%d roll_cs=%d,%d heading_cs=%d,%d\n",
                unsigned(std::uint16_t(p->view_pitch)), unsigned(std::uint16_t(p->view_roll_angle)),
                unsigned(std::uint16_t(p->view_heading_angle)), p->view_pitch_cos, p->view_pitch_sin, p->view_roll[0],
                p->view_roll[1], p->view_heading[0], p->view_heading[1]);
}

} // namespace

// Returns 0 on success or help, 1 when an operation fails and 2 for a bad command line.
int tool_view(const ToolArgs& args)
{
    bool help = false;
    // Looked for among all the words before parsing, so help works without a kind and beside
    // faulty options.
    for (const std::string& word : args) help = help || word == "--help" || word == "-h";
    if (help) {
        std::fputs(usage, stdout);
        return 0;
    }
    ViewOptions o;
    if (!parse_options(args, o)) {
        std::fputs(usage, stderr);
        return 2;
    }

    fill_sine_table();
    fleet_records_init();
    screen_width = o.width;
    screen_height = o.height;
    view_centre_y = o.height / 2; // as the start-up sets it

    // The player's record keeps plain pointers to this region and to the definition below; static
    // storage keeps both valid beyond this function.
    static Region bare;
    bare.name = "bare";
    static ObjectDefinition definition;
    const bool on_foot = o.kind == FLEET_ON_FOOT;
    definition.kind = on_foot ? 5 : 0; // a person, or a craft
    if (!on_foot) definition.cockpit_position = Vector3d(2.0, 0.0, 1.0);

    ShipRecord* player = &fleet_records[o.kind];
    player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    player->definition = &definition;
    player->radius = on_foot ? 1.0f : 10.0f;
    player->region = &bare;
    // Rotations do not commute, so the order of yaw, pitch and roll is part of what --turn means.
    player->orientation.RotateZ(binary_angle(o.turn[0]));
    player->orientation.RotateY(binary_angle(o.turn[1]));
    player->orientation.RotateX(binary_angle(o.turn[2]));
    // The position is held twice, in the record and as the translation of its orientation, and the
    // two have to agree.
    player->position = player->orientation.translation = o.at;
    player->slot_state = SLOT_IN_FLIGHT;
    player_object = player;
    // As when the player takes control: the group's front view.
    view_mode = player->is_command_craft ? VIEW_COMMAND_CRAFT
                : player->is_fighter     ? VIEW_FIGHTER
                : player->is_shuttle     ? VIEW_SHUTTLE
                : player->is_other_craft ? VIEW_OTHER_CRAFT
                                         : VIEW_ON_FOOT;
    // Set before the operations run, as is the seed, so that both are starting values for the
    // whole run.
    render_origin = o.origin;
    game_srand(o.seed);

    int status = 0;
    {
        // The block ends the joystick's life before the camera is placed, and does so while the
        // player is still set.
        HatJoystick joystick;
        for (const std::string& op : o.ops)
            if (!run_op(op, o, joystick)) {
                // The remaining operations and the camera are skipped, but the clean-up at the end
                // still runs.
                status = 1;
                break;
            }
    }
    if (status == 0) {
        WorldObject* object = nullptr;
        // Gives back the region and, through its argument, the object. It has to come before the
        // view conversion and the printing.
        Region* region = camera_place(object);
        camera_view_conversion();
        print_camera(region, object);
    }

    // Cleared before the record is reset, so the global never points at a record already emptied.
    player_object = nullptr;
    ship_record_reset(player);
    fleet_records_free_designations();
    return status;
}
