/*
 * Parses and runs the tactical-screen options of the scenario tool. Parsing and performing are
 * separate passes over the same word: scenario_tacops_parse refuses malformed operations and scan
 * codes, and scenario_tacops_perform then relies on that and does not check them again. Region
 * names are the exception, looked up when performed. Keys pressed by --hold stay down across the
 * frames that scenario_tacops_frame runs, and are remembered in one shared list until the next
 * --hold or scenario_tacops_release.
 */
#include "tools/world/scenario_tacops.h"

#include "commands/key_commands.h"
#include "commands/tacops.h"
#include "data/connect.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "platform/keyboard_map.h"
#include "platform/keyboard_state.h"
#include "tools/common/tool_numbers.h"
#include "world/world_dump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Usages now pressed through platform_test_key, one entry per press. release_keys needs them to
// send the matching key-up events.
std::vector<int> held_usages;

std::vector<std::string> split(const std::string& text)
{
    // Empty parts are kept: "push,,pop" gives three parts and an empty text gives one. parse_op
    // matches no operation to an empty part, so a stray comma in --tacops-op is refused rather
    // than ignored.
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t end = text.find(',', from);
        parts.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) return parts;
        from = end + 1;
    }
}

// The key with this set-1 scan code: the plain key, else its extended twin; 0 when none has it.
int usage_of_scan(int scan)
{
    // The whole usage range is searched for the plain code before the extended one is tried. For
    // scan 28 the first pass looks for 28 and the second for 0x80 | 28 = 156, so an extended key
    // is found just when no plain key has the code.
    for (int extended = 0; extended < 2; ++extended)
        for (int usage = 1; usage < 512; ++usage)
            if (key_codes_from_usage(usage, false).scan == (extended ? (0x80 | scan) : scan)) return usage;
    return 0;
}

bool parse_op(const std::string& op, float* zoom)
{
    static const char* const plain[] = {"zoom-in", "zoom-out", "home", "push", "pop", "reset", "reset-full"};
    for (const char* name : plain)
        if (op == name) return true;
    if (op.rfind("set-zoom:", 0) != 0) return false;
    const std::string value = op.substr(9);
    char* end = nullptr;
    const double z = std::strtod(value.c_str(), &end);
    // The end pointer must reach the terminator, so "set-zoom:2x" fails. The range test is written
    // as a negated "inside" so that a NaN, which strtod can return and which fails both
    // comparisons, is refused as well.
    if (value.empty() || !end || *end != '\0' || !(z >= TACOPS_ZOOM_MIN && z <= TACOPS_ZOOM_MAX)) return false;
    if (zoom) *zoom = static_cast<float>(z);
    return true;
}

void print_state()
{
    std::printf("%s\n", tacops_dump_line().c_str());
}

void release_keys()
{
    for (const int usage : held_usages) platform_test_key(usage, false);
    held_usages.clear();
}

} // namespace

bool scenario_tacops_action(const std::string& option)
{
    return option == "--tacops" || option == "--tacops-op" || option == "--hold";
}

bool scenario_tacops_takes_word(const std::string& option, const std::string* next)
{
    if (option != "--tacops") return true;
    // In "--tacops --hold 30" the next word is an option, so --tacops goes without a region and
    // opens on the player's own.
    return next && next->rfind("--", 0) != 0;
}

bool scenario_tacops_parse(const std::string& option, const std::string& word)
{
    if (option == "--tacops") return true;
    for (const std::string& part : split(word)) {
        if (option == "--tacops-op") {
            if (!parse_op(part, nullptr)) {
                std::fprintf(stderr,
                             "orvax-tool scenario: --tacops-op takes zoom-in, zoom-out, home, push, pop, "
                             "set-zoom:Z (1.5 to 2147483648), reset or reset-full, not '%s'\n",
                             part.c_str());
                return false;
            }
            continue;
        }
        std::int64_t scan = 0;
        if (!tool_parse_int64(part, "SCAN", 0, 127, scan)) return false;
        // Scan 0 stands for no key: it skips the lookup here and is passed over when performed, so
        // "--hold 0" lets go of the held keys and presses none.
        if (scan != 0 && usage_of_scan(int(scan)) == 0) {
            std::fprintf(stderr, "orvax-tool scenario: --hold: no key has scan code %d\n", int(scan));
            return false;
        }
    }
    return true;
}

bool scenario_tacops_perform(const std::string& option, const std::string& word)
{
    if (option == "--hold") {
        // Each --hold replaces the former set instead of adding to it.
        release_keys();
        // A person at the keys has the window in the foreground.
        platform_test_focus(true);
        for (const std::string& part : split(word)) {
            const int scan = std::atoi(part.c_str());
            if (scan == 0) continue;
            const int usage = usage_of_scan(scan);
            platform_test_key(usage, true);
            held_usages.push_back(usage);
        }
        return true;
    }
    if (option == "--tacops") {
        if (word.empty()) {
            TacopsTaclinkLocal();
            if (!command_view_region) {
                std::fprintf(stderr, "orvax-tool scenario: --tacops needs the player's region\n");
                return false;
            }
        } else {
            // The name is compared with its hyphens removed, so "alpha-one" matches a region
            // called "AlphaOne". TacopsOpenRegionByName still gets the word as typed, and is
            // called just when a region matched.
            std::string name;
            for (const char c : word)
                if (c != '-') name += c;
            bool known = false;
            for (int i = 0; i < region_count && !known; ++i)
                known = regions[i].name && strcasecmp(regions[i].name, name.c_str()) == 0;
            if (!known || !TacopsOpenRegionByName(word.c_str())) {
                std::fprintf(stderr, "orvax-tool scenario: --tacops: no region '%s'\n", word.c_str());
                return false;
            }
        }
        print_state();
        return true;
    }
    for (const std::string& op : split(word)) {
        float zoom = 0.0f;
        // The result can be ignored because the word passed scenario_tacops_parse. The zoom is
        // written for set-zoom alone, which is the one operation left for the final else below.
        parse_op(op, &zoom);
        if (op == "zoom-in")
            TacopsZoomIn();
        else if (op == "zoom-out")
            TacopsZoomOut();
        else if (op == "home")
            TacopsHome();
        else if (op == "push")
            TacopsPushView();
        else if (op == "pop")
            TacopsPopView();
        else if (op == "reset")
            TacopsResetView(0);
        else if (op == "reset-full")
            TacopsResetView(1);
        else
            TacopsSetZoom(zoom);
        print_state();
    }
    return true;
}

bool scenario_tacops_open()
{
    return view_mode == VIEW_FLEET_COMMAND;
}

void scenario_tacops_frame(int frame_ms)
{
    // The tactical frame needs a region to show and no remote view in progress; otherwise the
    // ordinary scene is drawn. The key commands follow either way.
    if (tacops_region && !remote_view_object)
        TacopsFrame(frame_ms);
    else
        draw_all();
    key_commands_flight();
}

void scenario_tacops_release()
{
    release_keys();
}
