// screen: a front-end screen run headless in a game directory, pass by pass, with scripted mouse, keys
// and typed text; location: where the commander is, as a screen resolves it before it runs.
#include "tools/crew/commander_helpers.h"
#include "platform/render/render_device_factory.h"
#include "tools/models/render_model.h"
#include "tools/screens/screen_config.h"
#include "tools/screens/screen_logistix.h"
#include "tools/screens/screen_tactical.h"
#include "tools/screens/screen_shell_runners.h"
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/resource_set.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/crew_reports.h"
#include "data/language_texts.h"
#include "data/nav_chart.h"
#include "data/resource_access.h"
#include "game/scripted_input.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/keyboard_state.h"
#include "screens/current_location.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Runs the game's screens headless. tool_screen parses the options, opens the game data, creates a
// device, installs observers that print, and lets the named screen run its loop. During the run
// frame_flip points at tool_flip, so a screen's flips come back here, where passes are counted,
// pictures saved, the window closed at the limit and the next scripted entry fed through the
// sinks. Flip, printers and tool_screen share the pass counters and limits as file-level
// variables, which have to be set before a run starts. tool_frontend forwards to tool_screen;
// tool_location needs only the game data.
const char* const screen_usage =
    "usage: orvax-tool screen NAME [OPTIONS]   (run in a game directory)\n"
    "  Builds the screen NAME, then runs its loop headless, a pass costing 20 ms of a manual clock, with\n"
    "  the game directory's qxconfig.ini read as the game reads it (one with the defaults made if none).\n"
    "  Screens:\n"
    "    toolkit   background locbak.bmp; value zone A (100,100)-(119,199) value 7; callback zone B\n"
    "              (140,100)-(159,199) value 8 (never ends the loop); image button blnkbut.bmp at (300,100)\n"
    "              value 9; text fields F0 at (200,100) template \"99AA\" value 11 (active first) and F1 at\n"
    "              (230,100) template \"XXXXXXXX\" value 12, printed last as field 0 \"...\", field 1 \"...\"\n"
    "    logistix  the Logistix computer screen with its pages, run whole (one pass a flip); prints\n"
    "              every text it draws\n"
    "    tactical  the Tactical computer screen with its pages, run whole as the logistix is; prints every\n"
    "              text it draws and title PASS NAME whenever a page opens its picture\n"
    "    loadout-cargo  the Tactical loadout's cargo list of shuttle 1 on the loadout's background, run whole\n"
    "              as the logistix is\n"
    "    tradcom   the Tradcom computer screen, run whole as the logistix screen, after a docking at the\n"
    "              commander's dock_location (its market selected as a docking at a station does it)\n"
    "    config    the configuration screen, reached from the start menu; prints row KEY \"VALUE\" for its\n"
    "              27 rows and choices Resolution A,B,... at its first frame, final KEY \"VALUE\" per row\n"
    "              after it ends (a store writes qxconfig.ini of the game directory)\n"
    "    options   the configuration screen run from the game (options_screen with 1); prints what it\n"
    "              applied afterwards: sound-restart, gamma G, quality Q, envmap 0|1, resize WxH\n"
    "  --config K=V       (config, options) a setting written into qxconfig.ini before the game reads it\n"
    "    quit      the quit confirmation over locbak.bmp with the shell loaded; prints confirm 1|0\n"
    "    switch-popup  the screen-switch pop-up (--lock N: the switch lock); prints popup row R entries N,\n"
    "              then result ID (-1 cancelled)\n"
    "    text-menu, scroll-menu  the text menus with --texts A,B,... (empty entries allowed; in the scrolling\n"
    "              menu A:X:Y is entry A with the sub-menu X, Y) at --at Y:X (default 100:100), --rows N\n"
    "              (scrolling, default 10), --anchor 0|1, --width W (default -1); print menu rows R columns C\n"
    "              row_height H, scroll FIRST for each scroll step, entry I chosen N, then result INDEX\n"
    "    save-game, career0, career1  the save-game screen and the career screen (mode 0 restore, 1 new\n"
    "              career) with the shell loaded; --config K=V sets qxconfig.ini's settings first (PlayerProfile);\n"
    "              print profile N state S \"TEXT\" for the ten profile rows, result NEXT session_result N\n"
    "              active_screen N current_save_slot N, and last player_profile P exit_option X\n"
    "    form      the character creation form over locbak.bmp with the shell loaded; prints choice F N\n"
    "              \"TEXT\" per field, name \"...\", asset_name \"...\", then form RESULT\n"
    "    miscon, roster  the Miscon and the roster screen over the commander of --career and --set (--pending\n"
    "              0|1 sets the scenario choice pending first); print the commander's scenario_file,\n"
    "              assignment, instant_action_kind, asset_model, start_region and finances, then result N\n"
    "              active_screen N pending N\n"
    "    navitron, commlink  the Navitron and the Commlink opened from flight with the shell loaded (commlink:\n"
    "              --report T the report code); print destination \"NAV\" hsd \"HSD\" (navitron) or mode M\n"
    "              status S (commlink), then result NEXT session_result N active_screen N\n"
    "    (these runners count every flip as a pass; --passes N closes the window at pass N)\n"
    "  --career MODEL     a commander: class MODEL and new-game 0, as commander-script does\n"
    "  --set F=V          sets a field of the commander record by name (as commander-script's set)\n"
    "  --countdown MS     the strategic countdown at the start (default 12000)\n"
    "  --input ENTRIES    one entry a pass: key codes, S*N, M<x>:<y>, L<x>:<y>, R<x>:<y>, H<x>:<y>*<n>,\n"
    "                     T<text>, X<n>, W<n> (as ORVAX_TEST_KEYS; points y first nowhere: x:y)\n"
    "  --passes N         stop after N passes (result -)\n"
    "  --png OUT          save the screen after the last pass as a PNG\n"
    "  --size WxH         (not frontend) the game window's drawing area (default 640x480): the screen draws\n"
    "                     into the 640x480 virtual screen, which the picture shows at its centre on black,\n"
    "                     as the game presents it; --input's points stay in the screen's own pixels\n"
    "  --shot N           with --png: save it at pass N instead\n"
    "  --zones            print the hot zones once the screen is built\n"
    "  --texts            print every front-end text drawn\n"
    "  Prints: action PASS VALUE COUNT, hover PASS VALUE, sound PASS FILE, strategic PASS, photo PASS FILE,\n"
    "  zone LAYER TOP LEFT BOTTOM RIGHT VALUE FLAGS, text Y X \"TEXT\", then result VALUE passes N.\n";

// Shown for --help and for a missing or bad ID only. The remaining options are parsed by
// tool_screen after forwarding, so an error in them shows screen_usage.
const char* const frontend_usage =
    "usage: orvax-tool frontend ID [--career MODEL] [--set F=V]... [--config K=V]... [--input ENTRIES]\n"
    "                           [--passes N] [--test-screen ID=quit|ID=nest:N]... [--window WxH] [--save-slot N]\n"
    "                           [--report T]\n"
    "  (run in a game directory; reads and writes its qxconfig.ini) runs the front end from the game with\n"
    "  active_screen ID, every screen of the dispatcher's table (placeholders included), on the screen\n"
    "  driver's device. --config sets a setting by key; --test-screen puts a test screen into the table.\n"
    "  Prints dispatch ID, screen NAME, shell load / shell sounds N / shell free, sound PASS FILE,\n"
    "  resize WxH, dock \"TEXT\" (with a commander), save_slot N, then result N session_result N\n"
    "  active_screen N return_screen N exit_option N. --window WxH and --save-slot N set the window's size\n"
    "  (default 640x480) and the current save slot (default -1) before; --report T is the report code a\n"
    "  flight event left (goto_screen's text).\n";

const char* const location_usage =
    "usage: orvax-tool location SCREEN [--dock T] [--report T] [--status N] [--location T]\n"
    "  (run in a game directory) resolves the location of a fresh commander record for screen SCREEN\n"
    "  and prints location, region, sector, start_region, dock_kind, label, commlink and market.\n";

// The parsed command line. The fields here steer tool_screen itself, while shell holds what
// run_shell_runner reads; the name and the --config settings are kept in both.
struct ScreenOptions {
    std::string name;
    std::string career;
    std::vector<std::pair<std::string, std::string>> sets;
    // Also the largest value that --countdown accepts.
    int countdown = 12000;
    std::vector<ScriptedEntry> input;
    long passes = 0; // 0: until the screen ends
    std::string png;
    bool zones = false;
    bool texts = false;
    std::vector<std::pair<std::string, std::string>> config;
    // 0 means no chosen pass: the picture is then taken once the run is over.
    long shot = 0;
    // Never below 640x480, because --size passes these as its minimum; the offsets computed from
    // them are therefore never negative.
    int size_width = 640, size_height = 480;
    ShellRunnerOptions shell;
};

// "WxH" as two numbers of at least MIN_W x MIN_H.
bool parse_size(const std::string& value, const char* what, int min_w, int min_h, int& w, int& h)
{
    // Splits at the first x, so 800x600 becomes 800 and 600. The results are written only when
    // both halves lie within range, which leaves the defaults in place after a bad size.
    const std::size_t x = value.find('x');
    std::int64_t a = 0, b = 0;
    if (x == std::string::npos || !tool_parse_int64(value.substr(0, x), what, min_w, 8192, a) ||
        !tool_parse_int64(value.substr(x + 1), what, min_h, 8192, b))
        return false;
    w = int(a);
    h = int(b);
    return true;
}

// "A:B" as two numbers.
bool parse_pair(const std::string& value, const char* what, int& a, int& b)
{
    // The part before the first colon goes to a. --at hands in y as a, so 100:200 means y 100 and
    // x 200.
    const std::size_t colon = value.find(':');
    std::int64_t first = 0, second = 0;
    if (colon == std::string::npos || !tool_parse_int64(value.substr(0, colon), what, -10000, 10000, first) ||
        !tool_parse_int64(value.substr(colon + 1), what, -10000, 10000, second)) {
        std::fprintf(stderr, "screen: %s wants A:B, got '%s'\n", what, value.c_str());
        return false;
    }
    a = int(first);
    b = int(second);
    return true;
}

// Cuts at every comma and keeps empty entries: "A,,B" gives three texts, and an empty string gives
// one empty text.
std::vector<std::string> split_texts(const std::string& value)
{
    std::vector<std::string> texts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = value.find(',', at);
        // Without a further comma the length is npos minus at, still larger than what is left, and
        // substr stops at the end of the string.
        texts.push_back(value.substr(at, comma - at));
        if (comma == std::string::npos) return texts;
        at = comma + 1;
    }
}

// The first word has to be the screen's name and everything after it an option. --set and --config
// collect their pairs in the order given, while a repeated option with a plain number or text
// keeps the last one. A false return makes tool_screen print the usage and return 2.
bool parse_screen_options(const ToolArgs& args, ScreenOptions& o)
{
    if (args.empty() || args[0].rfind("--", 0) == 0) return false;
    o.name = args[0];
    o.shell.name = o.name;
    // Settled before the loop because --texts means two things: a comma list for the menus and a
    // plain switch for the other screens.
    const bool menu = o.name == "text-menu" || o.name == "scroll-menu";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Has to be tested before the switch of the same name below. As the very last word it has
        // no list to take and counts as the switch even for a menu.
        if (word == "--texts" && menu && i + 1 < args.size()) {
            o.shell.texts = split_texts(args[++i]);
            continue;
        }
        if (word == "--zones") {
            o.zones = true;
            continue;
        }
        if (word == "--texts") {
            o.texts = true;
            continue;
        }
        // The words that take no value are dealt with above. From here on each option consumes the
        // next word, even one that starts with dashes.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "screen: %s needs a value\n", word.c_str());
            return false;
        }
        const std::string& value = args[++i];
        std::int64_t n = 0;
        if (word == "--career") {
            o.career = value;
        } else if (word == "--set") {
            // Only the first equals sign splits, so A=b=c sets A to "b=c". An empty value is
            // accepted, an empty name is not.
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "screen: --set wants FIELD=VALUE, got '%s'\n", value.c_str());
                return false;
            }
            o.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (word == "--config") {
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "screen: --config wants KEY=VALUE, got '%s'\n", value.c_str());
                return false;
            }
            o.config.emplace_back(value.substr(0, eq), value.substr(eq + 1));
            // Stored twice because the configuration screens read o.config through
            // screen_config_prepare, while the shell runners are handed o.shell alone.
            o.shell.config.push_back(o.config.back());
        } else if (word == "--countdown") {
            if (!tool_parse_int64(value, "--countdown", 0, 12000, n)) return false;
            o.countdown = int(n);
        } else if (word == "--input") {
            std::string error;
            if (!parse_scripted_input(value, o.input, error)) {
                std::fprintf(stderr, "screen: --input: %s\n", error.c_str());
                return false;
            }
        } else if (word == "--passes") {
            // The minimum of 1 keeps 0 free to mean that no limit was given.
            if (!tool_parse_int64(value, "--passes", 1, 1000000, n)) return false;
            o.passes = long(n);
        } else if (word == "--png") {
            o.png = value;
        } else if (word == "--shot") {
            if (!tool_parse_int64(value, "--shot", 1, 1000000, n)) return false;
            o.shot = long(n);
        } else if (word == "--at") {
            if (!parse_pair(value, "--at", o.shell.y, o.shell.x)) return false;
        } else if (word == "--rows") {
            if (!tool_parse_int64(value, "--rows", 0, 100, n)) return false;
            o.shell.rows = int(n);
        } else if (word == "--anchor") {
            if (!tool_parse_int64(value, "--anchor", 0, 1, n)) return false;
            o.shell.anchor = int(n);
        } else if (word == "--width") {
            if (!tool_parse_int64(value, "--width", -1, 640, n)) return false;
            o.shell.width = int(n);
        } else if (word == "--window") {
            if (!parse_size(value, "--window", 1, 1, o.shell.window_width, o.shell.window_height)) return false;
        } else if (word == "--size") {
            if (!parse_size(value, "--size", 640, 480, o.size_width, o.size_height)) return false;
        } else if (word == "--report") {
            o.shell.report = value;
        } else if (word == "--save-slot") {
            if (!tool_parse_int64(value, "--save-slot", -1, 9, n)) return false;
            o.shell.save_slot = int(n);
        } else if (word == "--pending") {
            if (!tool_parse_int64(value, "--pending", 0, 1, n)) return false;
            o.shell.pending = int(n);
        } else if (word == "--lock") {
            if (!tool_parse_int64(value, "--lock", 0, 255, n)) return false;
            o.shell.lock = int(n);
        } else if (word == "--screen-id") {
            // tool_frontend passes its ID on through this option.
            if (!tool_parse_int64(value, "--screen-id", -32768, 32767, n)) return false;
            o.shell.screen_id = int(n);
        } else if (word == "--test-screen") {
            const std::size_t eq = value.find('=');
            std::int64_t id = 0;
            const std::string kind = eq == std::string::npos ? "" : value.substr(eq + 1);
            // The kind is either quit or nest: with a count above zero, and the offset 5 skips the
            // five characters of "nest:". For 12=nest:3 the pair stored is 12 and "nest:3"; the
            // count stays inside the text.
            if (eq == std::string::npos || !tool_parse_int64(value.substr(0, eq), "--test-screen", 1, 97, id) ||
                (kind != "quit" && (kind.rfind("nest:", 0) != 0 || std::atoi(kind.c_str() + 5) <= 0))) {
                std::fprintf(stderr, "screen: --test-screen wants ID=quit or ID=nest:N, got '%s'\n", value.c_str());
                return false;
            }
            o.shell.test_screens.emplace_back(int(id), kind);
        } else {
            std::fprintf(stderr, "screen: unknown option %s\n", word.c_str());
            return false;
        }
    }
    return true;
}

// Runs a commander-script line with its own printing silenced; false with the reason printed.
bool quiet_commander_line(const std::string& line, const char* tool)
{
    // Whatever is still buffered belongs to the real output and has to leave before the descriptor
    // is switched.
    std::fflush(stdout);
    // A second descriptor for the real output, needed to switch back. The switch is made only when
    // both this and /dev/null could be opened.
    const int saved = dup(STDOUT_FILENO);
    std::FILE* null = std::fopen("/dev/null", "w");
    if (saved >= 0 && null) dup2(fileno(null), STDOUT_FILENO);
    std::string error;
    const bool ok = commander_script_line(line, error);
    // Flushed while the descriptor still leads to /dev/null; otherwise the buffered lines would
    // appear after the switch back.
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    if (null) std::fclose(null);
    // The error text goes to stderr, which was never redirected. An empty reason is replaced by
    // "bad argument".
    if (!ok) std::fprintf(stderr, "%s: %s: %s\n", tool, line.c_str(), error.empty() ? "bad argument" : error.c_str());
    return ok;
}

// The game directory's data as the game's start-up reads it, and what goes with it at the end.
class GameData {
  public:
    // Loads in a fixed order: the resource sets, the configuration, then the records, charts and
    // texts. It returns false before opened_ is set, so the destructor then releases none of them.
    bool Open(const char* tool)
    {
        if (!std::filesystem::exists(resource_setup_file_name) || !resource_setup_read() || !main_resource_open()) {
            std::fprintf(stderr, "%s: cannot open the main resource set (run in a game directory)\n", tool);
            return false;
        }
        const char* names[5];
        resource_set_names(names);
        // A handle that is already set is kept, so a resource set is not opened a second time.
        for (int i = 0; i < 5; ++i)
            if (!resource_handles[i]) resource_handles[i] = resource_open(names[i]);
        resource_main = resource_handles[0];
        // From here on the destructor has resources to release.
        opened_ = true;
        // The configuration as the game builds it first thing: qxconfig.ini of the game directory read (one
        // with every default made where there is none), so the screens draw in the game's fonts.
        game_config_build();
        // Set after the build so that these two do not depend on the user's qxconfig.ini: effects
        // on and music off in every run.
        game_config.SetBool("Effects", true);
        game_config.SetBool("Music", false);
        fleet_records_init();
        navchart_load();
        asset_list.Load("assets.ini");
        message_file_load(language_file_name(0));
        soundfx_load();
        load_station_names();
        return true;
    }
    // Also owns the commander that tool_screen and tool_location create after Open, so their early
    // returns need no cleanup of their own. The gamer goes first, while the loaded data still
    // exists, and the resource sets are closed last.
    ~GameData()
    {
        delete gamer;
        gamer = nullptr;
        if (!opened_) return;
        soundfx_free();
        asset_list.Free();
        message_tree_free();
        navchart_free();
        resource_close_all();
        // Zeroed because Open takes a handle other than 0 for an open resource set.
        for (int& handle : resource_handles) handle = 0;
        resource_main = 0;
    }

  private:
    bool opened_ = false;
};

// ---- the screen driver ----

long pass_number = 0;
ScriptedInput input;
// A screen that runs its own loops. The Logistix: every flip ends a pass, and the window is closed when
// the last pass asked for ends. The configuration screen: each frame is a pass (a scene of its own), and
// the run ends (as on a closed window) after --passes or once the script has long run out; it prints
// its rows at its first.
enum class WholeScreen { none, logistix, config };
WholeScreen whole_screen = WholeScreen::none;
// For the screens that run their own loops; 0 means no limit. The shell runners use flip_limit
// instead.
long pass_limit = 0;
// Tells a run cut off at the limit from one the screen ended itself, so that tool_screen can
// discard the value returned by the cut-off one.
bool pass_limit_reached = false;
// Set by --zones for the Logistix kind of screen, whose zones are printed at its first flip rather
// than before the run.
bool zones_pending = false;
bool print_config_rows = false;
// Counts frames in a row with the script used up; a frame with input still to come sets it back to
// 0.
long idle_passes = 0;

void print_action(int value, int count)
{
    std::printf("action %ld %d %d\n", pass_number, value, count);
}
void print_hover(int value)
{
    std::printf("hover %ld %d\n", pass_number, value);
}
void print_strategic()
{
    std::printf("strategic %ld\n", pass_number);
}
// The observer is also called with play false; such calls print nothing.
void print_sound(const char* file, bool play)
{
    if (play) std::printf("sound %ld %s\n", pass_number, file);
}
void print_photo(const char* file)
{
    std::printf("photo %ld %s\n", pass_number, file);
}
// Receives x first but prints y first, the order the usage text promises.
void print_text(int x, int y, const char* text, std::uint32_t)
{
    std::printf("text %d %d \"%s\"\n", y, x, text);
}

// The shell runners' passes: every flip counts, the picture may be taken at one, and the window closes
// at the last.
bool counting_flips = false;
// tool_screen puts 5000 here when no --passes is given, so a shell runner's window is asked to
// close even if the script never ends its screen.
long flip_limit = 0;
long shot_pass = 0;
std::string shot_file;
// A picture saved inside a flip has no return path to tool_screen, so a failure is remembered here
// and checked after the run.
bool shot_failed = false;

// With --size beyond the virtual screen the screens draw into it, and a picture is taken as the game's
// flip presents it: the back buffer black, the virtual screen copied in at its offset.
bool drawing_to_virtual = false;

// Reads the back buffer as BGRA. With a virtual screen it has to leave the render target, compose
// the back buffer, read it and go back, leaving the scene and the target as it found them so that
// a picture can be taken in the middle of a run.
void read_picture(int& width, int& height, std::vector<std::uint8_t>& bgra)
{
    RenderDevice& r = *gfx_device->render();
    if (!drawing_to_virtual) {
        read_back_buffer_bgra(r, width, height, bgra);
        return;
    }
    // Remembered because the scene must be closed while the target changes, and is reopened only
    // if it was open.
    const bool in_scene = gfx_device->IsInScene();
    if (in_scene) gfx_device->EndScene();
    gfx_device->EndRenderToTexture();
    SurfaceHandle back;
    if (render_ok(r.GetBackBuffer(&back))) {
        // Opaque black makes the border around the virtual screen.
        r.ColorFill(back, nullptr, 0xff000000u);
        r.Release(back);
    }
    // In an 800x600 window the offsets are 80 and 60, which puts the 640x480 picture at the
    // centre.
    gfx_device->BlitTextureToBackBuffer(virtual_back_buffer, screen_offset_x, screen_offset_y, 0, 0, 640, 480, 0);
    read_back_buffer_bgra(r, width, height, bgra);
    // Back to the virtual screen; without this the passes that follow would draw into the back
    // buffer.
    gfx_device->BeginRenderToTexture(virtual_back_buffer);
    if (in_scene) gfx_device->BeginScene();
}

// Handles both an empty read and a failed write by setting shot_failed, and lets the run go on.
void save_picture(const std::string& file)
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    read_picture(width, height, bgra);
    if (bgra.empty() || !write_png_file(file, bgra, width, height)) {
        std::fprintf(stderr, "screen: cannot write %s\n", file.c_str());
        shot_failed = true;
    }
}

// The tool's frame: the texts reach the picture, and the next scripted entry comes.
void print_zones();

// The title picture last printed (the Tactical computer's pages are told apart by theirs).
bool print_titles = false;
std::string printed_title;

// Called through frame_flip. A run uses one of three ways of counting: the configuration screen's
// frames, the shell runners' flips or the Logistix kind's passes. The toolkit uses none of them
// and gets only the text flush and the next input entry, as tool_screen counts its passes.
void tool_flip()
{
    // Prints a title only when it differs from the last one, so a page that stays open for many
    // flips gives one line.
    if (print_titles && screen_title_name != printed_title) {
        printed_title = screen_title_name;
        std::printf("title %ld %s\n", pass_number, printed_title.c_str());
    }
    // Texts are flushed before a picture can be taken below, or they would be absent from it.
    if (gfx_device) gfx_device->FlushText();
    if (whole_screen == WholeScreen::config) {
        // A frame ends and the next begins, as the game's flip does.
        if (gfx_device) {
            gfx_device->EndScene();
            gfx_device->BeginScene();
        }
        // The rows are printed at the first flip, when the screen has been built, and the flag is
        // cleared so they appear once.
        if (print_config_rows) screen_config_print_rows();
        print_config_rows = false;
        ++pass_number;
        idle_passes = input.Done() ? idle_passes + 1 : 0;
        // pass_number has already moved on, hence the strict comparison: with --passes 3 the third
        // flip makes it 4 and closes the window. Without a limit, the 501st idle frame in a row
        // does.
        if ((pass_limit && pass_number > pass_limit) || idle_passes > 500) request_window_close();
    }
    if (counting_flips) {
        // Taken before the count moves on. pass_number starts at 1, so --shot 5 saves at the fifth
        // flip.
        if (shot_pass && pass_number == shot_pass && gfx_device) save_picture(shot_file);
        // Compared before the increment, so with a limit of 3 the third flip asks for the close.
        if (flip_limit && pass_number >= flip_limit) request_window_close();
        ++pass_number;
    }
    // tool_screen has already delivered the first entry before the run, so each step here brings
    // the input for the pass to come.
    input.Step();
    if (whole_screen != WholeScreen::logistix) return;
    if (zones_pending) {
        zones_pending = false;
        print_zones();
    }
    // At the limit pass_number is not advanced, so the result line reports the number of passes
    // asked for.
    if (pass_limit && pass_number >= pass_limit) {
        pass_limit_reached = true;
        request_window_close();
    } else {
        ++pass_number;
    }
}

void sink_key(int usage, bool down)
{
    platform_test_key(usage, down);
}
void sink_mouse(int x, int y, int buttons)
{
    // Window pixels, as the game's cursor reports them.
    mouse_x = x + screen_offset_x;
    mouse_y = y + screen_offset_y;
    // The old buttons have to be saved before they are overwritten, or a press or release could
    // not be told from a button held down.
    mouse_buttons_previous = mouse_buttons;
    mouse_buttons = buttons;
}
void sink_character(int ch, bool)
{
    char_queue_put(ch);
}

// The toolkit's test screen and its field buffers.
struct ToolkitScreen {
    ScreenImage button;
    // Room for the four characters of the template and a terminator. The zones work on this buffer
    // directly, so it has to outlive them.
    char field0[8] = {};
    char field1[16] = {};
};

// A callback that returns 0 whenever zone B is clicked, which lets the loop continue.
std::int32_t never_ends(HotZone*)
{
    return 0;
}

// Coordinates are given as top, left, bottom, right: zone A spans rows 100 to 119 and columns 100
// to 199. The values 7, 8, 9, 11 and 12 differ, so a printed action tells which zone caused it.
// The fields write into s, so s must stay alive until the zones are cleared.
void build_toolkit(ToolkitScreen& s)
{
    screen_background(background_file_name, nullptr);
    frontend_font_select(nullptr);
    zone_add_rect(100, 100, 119, 199, 1, 7, nullptr);
    zone_add_rect(140, 100, 159, 199, 1, 8, never_ends);
    image_load("blnkbut.bmp", s.button);
    zone_add_image_button(s.button, 300, 100, 1, 9, nullptr);
    // The newest field heads the list and is active: F1 first, so F0 is active and comes first.
    zone_add_text_field(230, 100, "XXXXXXXX", s.field1, 1, 12, nullptr);
    zone_add_text_field(200, 100, "99AA", s.field0, 1, 11, nullptr);
}

// Follows each layer's list from its head, so the lines come in list order, not sorted by
// position.
void print_zones()
{
    for (int layer = 0; layer < kZoneLayers; ++layer)
        for (const HotZone* z = zone_layers[layer]; z; z = z->next)
            std::printf("zone %d %d %d %d %d %d %d\n", layer, z->top, z->left, z->bottom, z->right, z->value, z->flags);
}

} // namespace

// Picture files of the front-end screens, grouped by screen. Groups may share a picture, so a name
// can occur more than once and the entries must not be taken as unique.
const char* const frontend_picture_names[] = {
    "locbak.bmp",  "blnkbut.bmp", "ar00.bmp",   "ar01.bmp",    "ar10.bmp",    "ar11.bmp",    "ar20.bmp",
    "ar21.bmp",    "ar30.bmp",    "ar31.bmp",   "ar40.bmp",    "ar41.bmp",    "ar50.bmp",    "ar51.bmp",
    "imenu0.bmp",  "imenu1.bmp",  "imenu2.bmp", "imenu3.bmp",  "imenu4.bmp",  "imenu5.bmp",  "imenu6.bmp",
    "imenu7.bmp",  "imenu8.bmp",  "imenu9.bmp", "imenu10.bmp", "imenu11.bmp", "menu-tl.bmp", "menu-tr.bmp",
    "menu-bl.bmp", "menu-br.bmp", "thebox.bmp", "exit.bmp",    "srb01.bmp",   "srb11.bmp",
    // The character creation form's view buttons.
    "srb50.bmp", "srb51.bmp", "srb60.bmp",
    // The Logistix and its pages.
    "lx-on.bmp", "lx-on2.bmp", "lx-pow.bmp", "lx-cra.bmp", "lx-car.bmp", "lxcrb0.bmp", "lxcrb1.bmp", "slider01.bmp",
    "slider02.bmp", "crabut010.bmp", "crabut011.bmp", "crabut020.bmp", "crabut021.bmp", "crabut030.bmp",
    "crabut031.bmp", "crabut040.bmp", "crabut041.bmp", "crabut050.bmp", "crabut051.bmp", "crabut060.bmp",
    "crabut061.bmp", "crabut070.bmp", "crabut071.bmp", "crabut080.bmp", "crabut081.bmp", "crabut090.bmp",
    "crabut091.bmp", "crabut100.bmp", "crabut101.bmp", "crabut110.bmp", "crabut111.bmp", "crabut120.bmp",
    "crabut121.bmp", "crabut130.bmp", "crabut131.bmp", "crabut140.bmp", "crabut141.bmp", "crabut150.bmp",
    "crabut151.bmp", "crabut160.bmp", "crabut161.bmp",
    // The craft page.
    "lxcbut00.bmp", "lxcbut01.bmp", "lxcbut10.bmp", "lxcbut11.bmp", "lxcbut20.bmp", "lxcbut21.bmp", "lxcbut30.bmp",
    "lxcbut31.bmp", "lxcbut40.bmp", "lxcbut41.bmp", "lx-deck1.bmp", "lx-deck2.bmp", "lx-deck3.bmp", "lx-deck4.bmp",
    "lx-but.bmp", "slider05.bmp", "slider06.bmp", "KSTRIDER.bmp", "RAPTOR.bmp", "LANCE.bmp", "SHUTTLE.bmp",
    "PACKMULE.bmp", "ICMK2.bmp",
    // The Tactical computer and its pages.
    "tac-on.bmp", "tac-cre.bmp", "tac-loa.bmp", "tac-lau.bmp", "tac-med.bmp",
    // The loadout page's bar and the pictures its functions share.
    "tlob0.bmp", "tlob1.bmp", "tlob2.bmp", "tlob3.bmp", "tlob4.bmp", "tlob5.bmp", "tlob6.bmp", "none0.bmp", "none1.bmp",
    "uldall0.bmp", "uldall1.bmp", "jetall0.bmp", "jetall1.bmp",
    // The Miscon and the roster (the portraits of one commander stand for the 24).
    "mis-back.bmp", "mis-on.bmp", "ia-back.bmp", "ia-on.bmp", "ros-on.bmp", "ros00.bmp", "ros01.bmp", "ros80.bmp",
    "ros81.bmp", "officer_ce.bmp", "officer_to.bmp", "pilot_scorpion.bmp", "pilot_starfire.bmp", "mcmdr_TERRAN.bmp",
    "fcmdr_DROIDAN.bmp",
    // The Navitron and the Commlink.
    "navitron.bmp", "galaxy.bmp", "com-log.bmp", "com-dead.bmp", "com-sta.bmp", "com-clr.bmp",
    // The Tactical loadout's cargo and drone functions.
    "none0.bmp", "none1.bmp", "uldall0.bmp", "uldall1.bmp", "jetall0.bmp", "jetall1.bmp"};
// Computed from the array, so adding a name needs no second change.
const int frontend_picture_count = int(sizeof frontend_picture_names / sizeof frontend_picture_names[0]);

// Returns 0 for a completed run, 1 when the game data, the device, the virtual screen or a picture
// fails, and 2 for bad arguments. Plain returns are used only until the clock is set to manual.
// After that a failure goes into status and control runs on to the end, where the globals changed
// for the run are put back.
int tool_screen(const ToolArgs& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(screen_usage, stdout);
        return 0;
    }
    ScreenOptions o;
    if (!parse_screen_options(args, o)) {
        std::fputs(screen_usage, stderr);
        return 2;
    }
    const bool config_screen_run = o.name == "config" || o.name == "options";
    const bool tactical_run = o.name == "tactical";
    const bool tradcom_run = o.name == "tradcom";
    const bool loadout_cargo_run = o.name == "loadout-cargo";
    // These four share one way of running: the screen runs its own loop and tool_flip counts a
    // pass at every flip.
    const bool logistix_run = o.name == "logistix" || tactical_run || tradcom_run || loadout_cargo_run;
    // An unknown name is turned away before the game data is opened, so this error does not need a
    // game directory.
    if (o.name != "toolkit" && !logistix_run && !config_screen_run && !shell_runner_known(o.name)) {
        std::fprintf(stderr, "screen: no screen %s (screen --help lists them)\n", o.name.c_str());
        return 2;
    }
    // Declared ahead of the input system and the device, so the game data is released after both.
    GameData data;
    if (!data.Open("screen")) return 1;
    // --set alone is enough to get a commander; its fields then change a fresh record.
    if (!o.career.empty() || !o.sets.empty()) gamer = new Gamer;
    if (!o.career.empty() &&
        (!quiet_commander_line("class " + o.career, "screen") || !quiet_commander_line("new-game 0", "screen")))
        return 2;
    // Applied after the class and the new game, so that a given field overrides what those put
    // there. --set F=V runs the line "set F V".
    for (const auto& [field, value] : o.sets)
        if (!quiet_commander_line("set " + field + " " + value, "screen")) return 2;
    const bool slot_screen = o.name == "save-game" || o.name == "career0" || o.name == "career1";
    if (!o.config.empty() && !config_screen_run && o.name != "frontend" && !slot_screen) {
        std::fprintf(stderr, "screen: --config is for the config and options screens and the front end\n");
        return 2;
    }
    if (config_screen_run && !screen_config_prepare(o.config)) return 2;
    const bool sized = o.size_width != 640 || o.size_height != 480;
    if (sized && o.name == "frontend") {
        std::fprintf(stderr, "screen: --size is not for the front end, which sizes its own window\n");
        return 2;
    }

    // With a manual clock started at a fixed value, a run's timing does not depend on the speed of
    // the machine.
    platform_clock_set_manual(100000);
    std::unique_ptr<InputSystem> input_system = platform_input_create();
    game_config.OpenInputDevices(nullptr, input_system.get());
    const int saved_w = screen_width, saved_h = screen_height;
    screen_width = o.size_width;
    screen_height = o.size_height;
    // Centres the 640x480 screen: 800x600 gives 80 and 60, and the default size gives 0 and 0.
    // sink_mouse adds the same offsets to the scripted points.
    screen_offset_x = (o.size_width - 640) / 2;
    screen_offset_y = (o.size_height - 480) / 2;
    // A run that saves no picture draws on the recording device: every call acts on its state and CPU
    // copies as on OpenGL, without a GL context or a rasterised pixel.
    render_device_factory = o.png.empty() ? platform_create_recording_render_device : platform_create_render_device;
    auto device = std::make_unique<GfxDevice>(0);
    // Only a view for the game's code; the unique_ptr keeps the ownership.
    gfx_device = device.get();
    device->SetDisplaySettings(1, o.size_width, o.size_height, 32, 2, 0);
    int status = 0;
    // No return here, because the clock, the screen size, the device factory and the input devices
    // still have to be put back below.
    if (device->Create(nullptr) != 1 || !device->render()) {
        const char* why = device->GetLastErrorText();
        std::fprintf(stderr, "screen: no graphics device: %s\n", why && *why ? why : "unknown");
        status = 1;
    } else {
        device->SetTextureSources(resource_main, resource_handles[2]);
        // Has to be chosen before sound_init, so that a headless run does not use the system's
        // audio device.
        sound_device_kind = AudioDeviceKind::loopback;
        sound_init();
        frontend_click_sound = frontend_sound_load("fe03.wav");
        frontend_slide_sound = frontend_sound_load("fe09.wav");
        screen_loop_reset();
        ui_tick_reset();
        strategic_timer_ms = o.countdown;
        active_screen = 0;
        frontend_font_load(shell_font);
        frontend_font_select(nullptr);
        text_colour(0xffffffffu);
        text_background(0);
        if (o.texts) frontend_text_observer = print_text;
        frontend_sound_observer = print_sound;
        screen_shot_observer = print_photo;
        screen_loop_observer.action = print_action;
        screen_loop_observer.hover = print_hover;
        screen_loop_observer.strategic = print_strategic;
        // A close request, typed characters or mouse state left from earlier would otherwise reach
        // the screen in its first pass.
        clear_window_close_request();
        char_queue.clear();
        mouse_x = mouse_y = mouse_buttons = mouse_buttons_previous = 0;

        const bool shell = shell_runner_known(o.name);
        // Declared outside the branches because its fields are printed after the run and its
        // button is freed in the common cleanup.
        ToolkitScreen toolkit;
        // The configuration screen keeps a virtual screen of its own, as the game runs it.
        if (sized && !config_screen_run) {
            virtual_back_buffer = device->CreateTexture(640, 480, "Virtual Backbuffer", 0, 4);
            drawing_to_virtual = virtual_back_buffer >= 0 && device->BeginRenderToTexture(virtual_back_buffer);
            if (!drawing_to_virtual) {
                std::fprintf(stderr, "screen: no virtual screen\n");
                status = 1;
            }
        }
        // The configuration screen is left out here and again where the scene is ended, which
        // keeps the two calls paired.
        if (!config_screen_run) device->BeginScene();
        if (logistix_run) {
            // This kind of screen prints its texts even without --texts.
            frontend_text_observer = print_text;
            zones_pending = o.zones;
        } else if (!config_screen_run) {
            if (!shell) build_toolkit(toolkit);
            if (o.zones) print_zones();
        }
        ScriptedInputSink sink;
        sink.key = sink_key;
        sink.mouse = sink_mouse;
        sink.character = sink_character;
        input.Start(o.input, sink);
        frame_flip = tool_flip;
        // The first entry is there for the first pass.
        input.Step();
        int result = -1;
        if (shell) {
            counting_flips = true;
            pass_number = 1;
            // A shell runner always gets a limit: 5000 flips when none is given.
            flip_limit = o.passes ? o.passes : 5000;
            shot_pass = o.shot;
            // The file name is set only for a picture at a chosen pass; otherwise the picture is
            // taken after the run.
            shot_file = o.shot ? o.png : std::string();
            status = run_shell_runner(o.shell);
            counting_flips = false;
            // Catches a picture that failed inside a flip; the same test after the final picture
            // below catches that one.
            if (shot_failed) status = 1;
            device->FlushText();
            if (!o.png.empty() && !o.shot) save_picture(o.png);
            if (shot_failed) status = 1;
            // Comes after the picture, and before the scene is ended.
            shell_runner_finish(o.shell);
            device->EndScene();
        } else {
            if (logistix_run) {
                whole_screen = WholeScreen::logistix;
                pass_number = 1;
                pass_limit = o.passes;
                pass_limit_reached = false;
                print_titles = tactical_run;
                printed_title.clear();
                // The Logistix itself is what remains when none of the other three was named.
                result = tactical_run  ? screen_tactical_run()
                         : tradcom_run ? screen_tradcom_run()
                                       : loadout_cargo_run ? screen_loadout_cargo_run() : screen_logistix_run();
                print_titles = false;
                // A screen closed by the limit still returns some value, which is not its own
                // result; -1 makes the run print as unfinished.
                if (pass_limit_reached) result = -1;
                // The close request was meant for this run alone and must not stay set.
                clear_window_close_request();
                whole_screen = WholeScreen::none;
            } else if (config_screen_run) {
                whole_screen = WholeScreen::config;
                print_config_rows = o.name == "config";
                pass_limit = o.passes;
                idle_passes = 0;
                pass_number = 1;
                // True runs the screen as opened from the game, false as reached from the start
                // menu.
                result = screen_config_run(o.name == "options");
                whole_screen = WholeScreen::none;
                clear_window_close_request();
            } else {
                // Each call makes one pass, and -1 means the screen has not ended. The break comes
                // before the increment, so pass_number stays at the last pass made: --passes 3
                // reports 3.
                for (pass_number = 1;; ++pass_number) {
                    result = screen_loop(SCREEN_LOOP_POPUP | SCREEN_LOOP_ONE_PASS);
                    if (result != -1 || (o.passes && pass_number >= o.passes)) break;
                }
            }
            if (!config_screen_run) {
                device->FlushText();
                device->EndScene();
            }
            if (o.name == "toolkit") std::printf("field 0 \"%s\"\nfield 1 \"%s\"\n", toolkit.field0, toolkit.field1);
            // -1 marks a run that was stopped before the screen gave a value.
            if (result != -1)
                std::printf("result %d passes %ld\n", result, pass_number);
            else
                std::printf("result - passes %ld\n", pass_number);
            if (!o.png.empty()) {
                int width = 0, height = 0;
                std::vector<std::uint8_t> bgra;
                read_picture(width, height, bgra);
                if (bgra.empty() || !write_png_file(o.png, bgra, width, height)) {
                    std::fprintf(stderr, "screen: cannot write %s\n", o.png.c_str());
                    status = 1;
                }
            }
        }
        // The device has to stop drawing into the virtual screen before its texture is released
        // just below.
        if (drawing_to_virtual) {
            device->EndRenderToTexture();
            drawing_to_virtual = false;
        }
        if (virtual_back_buffer >= 0 && !config_screen_run) {
            device->ReleaseTexture(virtual_back_buffer);
            virtual_back_buffer = -1;
        }
        // Unhooked before the cleanup, so that no later flip comes to tool_flip.
        frame_flip = nullptr;
        input.Clear();
        // Let go of whatever the script still held.
        for (int usage = 1; usage < 512; ++usage) platform_test_key(usage, false);
        // The zones go first, while the button image and the field buffers they were given still
        // exist.
        zones_clear(0, true);
        image_free(toolkit.button);
        image_free(screen_background_image);
        image_free(screen_title_image);
        frontend_font_free(shell_font);
        frontend_text_observer = nullptr;
        frontend_sound_observer = nullptr;
        screen_shot_observer = nullptr;
        screen_loop_reset();
        frontend_sound_free(frontend_click_sound);
        frontend_sound_free(frontend_slide_sound);
        // Channels are stopped before the sound shuts down, and the two managers are deleted after
        // that. Both pointers are nulled because they are globals that would otherwise dangle.
        sound_stop_all_channels();
        sound_shutdown();
        delete sound_channel_manager;
        sound_channel_manager = nullptr;
        delete sound_system;
        sound_system = nullptr;
        sound_device_kind = AudioDeviceKind::system_default;
        g2d_free();
    }
    device->Shutdown();
    device.reset();
    // The global does not own the device and has to be cleared by hand once the unique_ptr has
    // destroyed it.
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
    game_config.ReleaseInputDevices();
    // The size from before the run, so the tool leaves no trace of --size behind.
    screen_width = saved_w;
    screen_height = saved_h;
    screen_offset_x = screen_offset_y = 0;
    platform_clock_set_real();
    return status;
}

// Checks only the ID and leaves the rest to tool_screen, which receives a rewritten argument list
// with frontend as the screen's name.
int tool_frontend(const ToolArgs& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(frontend_usage, stdout);
        return 0;
    }
    std::int64_t id = 0;
    if (args.empty() || !tool_parse_int64(args[0], "ID", -32768, 32767, id)) {
        std::fputs(frontend_usage, stderr);
        return 2;
    }
    // The dispatcher is one of the screen driver's runners.
    ToolArgs forwarded = {"frontend", "--screen-id", args[0]};
    // The caller's options follow the ID, so "5 --passes 3" becomes "frontend --screen-id 5
    // --passes 3". args is not empty here, which makes begin() + 1 valid.
    forwarded.insert(forwarded.end(), args.begin() + 1, args.end());
    return tool_screen(forwarded);
}

// Puts the options into a fresh commander record and the globals the location is resolved from,
// resolves it once and prints the results. Returns 2 for bad arguments and 1 when the game data
// cannot be opened.
int tool_location(const ToolArgs& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(location_usage, stdout);
        return 0;
    }
    std::int64_t screen = 0, status_code = 0;
    if (args.empty() || !tool_parse_int64(args[0], "SCREEN", 0, 32767, screen)) {
        std::fputs(location_usage, stderr);
        return 2;
    }
    std::string dock, report, location;
    bool status_given = false;
    // Options come in pairs of word and value, so a last word without a value ends in the usage
    // text.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::fputs(location_usage, stderr);
            return 2;
        }
        const std::string& word = args[i];
        const std::string& value = args[i + 1];
        if (word == "--dock") {
            dock = value;
        } else if (word == "--report") {
            report = value;
        } else if (word == "--location") {
            location = value;
        } else if (word == "--status") {
            if (!tool_parse_int64(value, "--status", -32768, 32767, status_code)) return 2;
            // A flag of its own, because 0 is a valid status. Without --status the value a new
            // Gamer starts with is kept.
            status_given = true;
        } else {
            std::fputs(location_usage, stderr);
            return 2;
        }
    }
    GameData data;
    if (!data.Open("location")) return 1;
    gamer = new Gamer;
    // Cuts a text that is too long to the size of the field and always terminates it.
    std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "%s", dock.c_str());
    gamer->set_location_text(location.c_str());
    if (status_given) gamer->status = std::int16_t(status_code);
    const std::int16_t saved_screen = active_screen;
    active_screen = std::int16_t(screen);
    commlink_report_code = report;
    // Drops what an earlier resolution left, so that the next call works from the record and
    // screen just set. Its results are read from the globals printed below.
    current_location_reset();
    current_location_name();
    std::printf("location \"%s\"\n", current_location_text.c_str());
    if (current_nav_region)
        std::printf("region \"%s\"\n", current_nav_region->name.c_str());
    else
        std::printf("region -\n");
    // A missing sector prints as an empty text, whereas a missing region prints as a dash.
    std::printf("sector \"%s\"\n", current_nav_sector ? current_nav_sector->name.c_str() : "");
    // The precision stops printing at the end of the array, so a field filled completely needs no
    // terminator.
    std::printf("start_region \"%.*s\"\n", int(sizeof gamer->start_region), gamer->start_region);
    std::printf("dock_kind %d\n", dock_location_kind());
    std::printf("label \"%s\"\n", navitron_location_label.c_str());
    std::printf("commlink \"%s\"\n", commlink_location.c_str());
    std::printf("market %d\n", current_base_location);
    active_screen = saved_screen;
    // Reset once more because the resolved location belongs to a commander that GameData deletes
    // on return.
    current_location_reset();
    commlink_report_code.clear();
    return 0;
}
