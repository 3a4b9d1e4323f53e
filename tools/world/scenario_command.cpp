// scenario: a new scenario of the game directory's mission files, started by the scenario start itself
// for a fresh commander record made here with the demo's start fields (which options may change) or for a
// saved career's record (--profile), then
// signals, awards and runs of the game clock with the mission chain from the command line, then the world
// dump.
#include "tools/common/tool_commands.h"

#include "core/angles.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/game_random.h"
#include "crew/commander_save.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/record_image.h"
#include "commands/controls.h"
#include "commands/craft_orders.h"
#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "tools/commands/menu_command.h"
#include "commands/object_queries.h"
#include "commands/recent_objects.h"
#include "core/start_switches.h"
#include "dynamics/region_update.h"
#include "data/asset_classes.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/nav_chart.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "game/game_update.h"
#include "hud/bar_gauges.h"
#include "hud/contact_list.h"
#include "hud/camera.h"
#include "hud/contact_selection.h"
#include "flight/object_update.h"
#include "flight/orders.h"
#include "hud/g2d.h"
#include "hud/scene_draw.h"
#include "hud/system_icons.h"
#include "hud/view_state.h"
#include "hud/weapon_list.h"
#include "crew/crew_messages.h"
#include "core/vector3d.h"
#include "hud/weather.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "tools/world/scenario_menus.h"
#include "tools/world/scenario_route.h"
#include "tools/world/scenario_terrain.h"
#include "tools/commands/ship_command_log.h"
#include "tools/flight/sim_harness.h"
#include "tools/common/tool_numbers.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/awards.h"
#include "world/mission_chain.h"
#include "world/mission_files.h"
#include "world/script_commander_actions.h"
#include "world/script_interpreter.h"
#include "world/visitors.h"
#include "world/region_lists.h"
#include "world/region_load.h"
#include "world/script_signals.h"
#include "world/saved_game.h"
#include "core/error_log.h"
#include "core/game_config.h"
#include "world/scenario.h"
#include "world/world_dump.h"
#include "tools/world/scenario_tacops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

// Command-line words become a list of Action records before any game data is read, so a mistyped
// option costs no start. The commander record is then filled or loaded, restart() builds the world
// from it, and perform() carries out the actions in their written order, stopping at the first
// that fails. The actions work on the game's own globals, chiefly player_object, the active
// regions and the clocks, so each one sees what the earlier ones left. The world dump follows if
// all of them succeeded, and the world is freed in either case.
constexpr const char* usage = "usage: orvax-tool scenario NAME [--region R] [--craft-class C | --craft MODEL]\n"
                              "                              [--signal KIND ARGS...] [--award KIND ARGS...] "
                              "[--run MS]...\n"
                              "                              [--radar-mode M] [--radar-filter HEX] [--scanner-mode S]\n"
                              "                              [--push LIST ID] [--note ID] [--priority-remove ID] "
                              "[--row ID]...\n"
                              "                              [--target ID|none] [--set FIELD=V] [--player OP]...\n"
                              "                              [--save]\n"
                              "       orvax-tool scenario --profile P [options as above but the start's]\n"
                              "                              [--place P] [--zone Z] [--scene S] [--day-offset M]\n"
                              "                              [--view N] [--ground X,Y] [--names X,Y] [--time X,Y]...\n"
                              "                              [--put ID F,R,U] [--mouse X,Y] "
                              "[--hud N [--frame-ms M] [--screen WxH]]...\n"
                              "  --region R        the start region (default TARSISZ)\n"
                              "  --place P, --zone Z, --scene S   a surface start's place, sector and scene names\n"
                              "  --day-offset M    minutes added to the planet's day clock\n"
                              "  --view N          N frames of the surface view step for the player's camera\n"
                              "  --ground X,Y      the ground under a world point   --names X,Y   its names\n"
                              "  --time X,Y        the local time there\n"
                              "  --craft-class C   the class of the player's craft (default KAVRENSTRIDER)\n"
                              "  --craft MODEL     the craft by its definition's model name (class NONE)\n"
                              "  --signal begin|start|hit|removed ID     --signal user N\n"
                              "  --signal destroyed|captured ID [ID|-]  --signal reach ID REACH_ID KEY\n"
                              "  --signal transit ID REGION             --signal docked ID STATION\n"
                              "  --signal landed ID KEY                 --signal region\n"
                              "  --award kill VICTIM [KILLER|-]          --award bring ID   --award station ID\n"
                              "  --run MS   (the game clock in 100 ms steps: the mission chain stepped, both event\n"
                              "             lists fired)\n"
                              "  --radar-mode M, --radar-filter HEX, --scanner-mode S   the player's radar settings\n"
                              "  --push LIST ID   the object to the front of recent-object table LIST (0 observed,\n"
                              "                   1 ordered, 2 priority)\n"
                              "  --note ID   --priority-remove ID   the priority list's note and removal\n"
                              "  --row ID   print the object's list-menu row (ESC as \\e, tab as \\t)\n"
                              "  --target ID|none   the player's target\n"
                              "  --target-set FIELD=V  a field of the player's target: progress (the percent it\n"
                              "                     is identified) shield armor ratings (all four) condition\n"
                              "                     disabled abandoned\n"
                              "  --set FIELD=V      a field of the player's craft: position=X,Y,Z (put at rest there)\n"
                              "                     action on_ground hover_state thrust_setting shield_setting\n"
                              "                     engines_running reactor_running cloak_state weapons_armed\n"
                              "                     target_hold selection_class fuel cloak_reserve jump_block\n"
                              "                     warning_engaged warning_missile warning_targeted\n"
                              "                     display_page display_subpage.N info_page info_list_index.N\n"
                              "                     officer_page radar_range_step show_portraits\n"
                              "                     hud_colour_scheme\n"
                              "  --player OP        a command of the player's craft, printed as OP -> RESULT with\n"
                              "                     what the crew said and the sounds: select:M ahead object-ahead\n"
                              "                     nearest:FLAGS cycle:next|prev weapon:ITEM shield:MODE:N preset:I\n"
                              "                     engines:on|off reactor:on|off tractor:on|off cloak:on|off arm\n"
                              "                     stand-down full-stop destination:REGION (the capital ship's)\n"
                              "                     cancel-destination\n"
                              "  --cheat            cheat mode on from here\n"
                              "  --key C[,C...]     up to 10 key codes into the key ring, then one frame of the flight\n"
                              "                     keys (on foot: the keys on foot), printed as key C,... with the\n"
                              "                     fields that changed (FIELD OLD -> NEW), what the crew said and\n"
                              "                     the sounds, then the menu chain when a menu is or was open\n"
                              "  --frame            one frame of the flight keys without codes, printed as frame\n"
                              "  --restore FILE     FILE takes the place of save/player.sav before the start\n"
                              "  --save             write the saved game save/player.sav after the actions\n"
                              "                     (with --profile: the career's file save/playerP.sgd, which\n"
                              "                     holds it)\n"
                              "  --profile P        the career saved as profile P (save/playerP.sgd) continues, as\n"
                              "                     C at the start menu continues it: its record and its world\n"
                              "  --tacops [REGION]  open the tactical-operations screen on the player's region or\n"
                              "                     on REGION; then each --hud frame runs its frame and the keys\n"
                              "  --tacops-op OP[,OP...]  zoom-in zoom-out home push pop set-zoom:Z reset reset-full\n"
                              "                     (each prints the screen's tacops line)\n"
                              "  --hold SCAN[,SCAN...]  hold these keys (set-1 scan codes; 0 lets go) during the\n"
                              "                     following --hud frames\n"
                              "A saved game save/player.sav is restored by the start when it exists.\n"
                              "  --put ID F,R,U     the object at rest at the player's position + F, R, U along the\n"
                              "                     player's forward, second and up axes\n"
                              "  --lock ID          the object targets the player's craft and its first missile tube\n"
                              "                     starts to lock on it\n"
                              "  --mouse X,Y[,B]    the mouse position and buttons B (1 left, 2 right, 4 middle;\n"
                              "                     default 0); over the radar panel its dots are stored\n"
                              "  --menu NAME[:K]    opens the menu function menu_NAME at the mouse (K: the craft\n"
                              "                     index of the one-craft menus; sc_, oc_, atv_ and drone_ menus\n"
                              "                     act on that shuttle or vehicle), prints the menu chain\n"
                              "  --choose N         chooses item N of the deepest open menu as a click does, and\n"
                              "                     prints the codes pushed, what was said and played, the chain\n"
                              "  --select ID[,ID...]  the receivers of the next order, the principal first\n"
                              "  --order CODE[:ID|none]  the order CODE (1..31) for the receivers with the target\n"
                              "                     ID (none: no target) run by the executor; prints the chain\n"
                              "  --hud N            N frames of the HUD on a recording device (M ms each, default\n"
                              "                     100; screen default 640x480): the key commands run, objects\n"
                              "                     stand still (their missile tubes count their locks); prints\n"
                              "                     each frame's designation and target changes, sounds and\n"
                              "                     crew messages queued ('message SPEAKER TEXT'), then\n"
                              "                     the last frame's texts, sprites, filled rectangles, gauges,\n"
                              "                     segment characters, system icons and world line batches\n"
                              "Objects are named by script id; 4098 is the player's craft.\n";

// A signal: its name, how many values it takes, and which of them name objects (bit i: value i).
struct SignalKind {
    const char* name;
    // The counts are inclusive and cover the values after the kind's name. They are checked once
    // all the values have been read.
    int least;
    int most;
    // destroyed has 3, bits 0 and 1, so both its values are object ids. reach has 1: its first
    // value is looked up as an object, the other two are passed on as plain numbers. A set bit
    // also lets "-" be given for that value.
    unsigned objects;
};

// perform() picks the call by comparing these names one after another, and region is what its last
// branch stands for. A kind added here without a branch there would therefore fire the region
// signal.
constexpr SignalKind signal_kinds[] = {
    {"begin", 1, 1, 1u},    {"start", 1, 1, 1u},    {"user", 1, 1, 0u},     {"destroyed", 1, 2, 3u},
    {"captured", 1, 2, 3u}, {"hit", 1, 1, 1u},      {"removed", 1, 1, 1u},  {"reach", 3, 3, 1u},
    {"transit", 2, 2, 1u},  {"docked", 2, 2, 1u},   {"landed", 2, 2, 1u},   {"region", 0, 0, 0u},
};

// The awards of the player's side: a kill (victim, killer), a craft brought in, a station taken.
constexpr SignalKind award_kinds[] = {{"kill", 1, 2, 3u}, {"bring", 1, 1, 1u}, {"station", 1, 1, 1u}};

// The options on the player's HUD settings and recent-object tables: the values they take (the first of
// them bounded), and whether the last one names an object.
struct HudOption {
    const char* name;
    int values;
    // The bounds apply to the first value when it is a plain number. A value that names an object
    // is checked against 1 to 65535 instead, which is why the rows that take just an id carry 0
    // and 0.
    std::int64_t min;
    std::int64_t max;
    // For --push the first value is a table number from 0 to 2 and the second is the object, so
    // this flag concerns the last value, not the first.
    bool object;
};

constexpr HudOption hud_options[] = {
    {"--radar-mode", 1, 0, 5, false},   {"--radar-filter", 1, 0, 0xffffffff, false},
    {"--scanner-mode", 1, 0, 3, false}, {"--push", 2, 0, 2, true},
    {"--note", 1, 0, 0, true},          {"--priority-remove", 1, 0, 0, true},
    {"--row", 1, 0, 0, true},
};

struct Action {
    // Points into the constant table, as signal does into its own, so copies of an Action can
    // share it without owning anything.
    const HudOption* hud = nullptr;     // one of hud_options
    // perform() chooses by which members are filled: the key options first, then view, hud, player
    // and signal. An action with none of them set is a clock run whose length is values[0].
    const SignalKind* signal = nullptr; // null (and no hud option or player action): a run of the game clock
    bool award = false;                 // the kind is one of award_kinds
    // Holds already checked integers in the order they were typed. It stays empty for `--target
    // none`, for --frame and for the options that keep their argument as text.
    std::vector<std::int64_t> values;    // for "-" (no object) 0
    std::string player;                 // --target, --set, --player, --key, --frame or --cheat with its word
    std::string word;
    std::string view;            // --put, --mouse or --hud
    // The order is fixed by the parser and read by index: --hud stores 4 numbers, --mouse 3 even
    // when no buttons were given, --put 3. --set position uses it too, for X, Y and Z.
    std::vector<double> numbers; // their numbers: F, R, U; X, Y; N, M, W, H
};

// The player's record fields that --set may change.
struct PlayerField {
    const char* name;
    // A function pointer, so the table's lambdas may not capture anything; the record to change is
    // passed in.
    void (*set)(ShipRecord& p, int v);
};
// Values are parsed as 32-bit numbers and narrowed here to the field's width without a range
// check, so action=300 is stored as 44, the remainder after 256. Each name is also what --set
// accepts, because the parser searches this same table.
constexpr PlayerField player_fields[] = {
    {"thrust_setting", [](ShipRecord& p, int v) { p.thrust_setting = v; }},
    {"action", [](ShipRecord& p, int v) { p.action = static_cast<std::uint8_t>(v); }},
    {"on_ground", [](ShipRecord& p, int v) { p.on_ground = static_cast<std::uint8_t>(v); }},
    {"hover_state", [](ShipRecord& p, int v) { p.hover_state = static_cast<std::uint8_t>(v); }},
    {"shield_setting", [](ShipRecord& p, int v) { p.shield_setting = static_cast<std::int16_t>(v); }},
    {"engines_running", [](ShipRecord& p, int v) { p.engines_running = static_cast<std::uint8_t>(v); }},
    {"reactor_running", [](ShipRecord& p, int v) { p.reactor_running = static_cast<std::uint8_t>(v); }},
    {"cloak_state", [](ShipRecord& p, int v) { p.cloak_state = v; }},
    {"weapons_armed", [](ShipRecord& p, int v) { p.weapons_armed = static_cast<std::uint8_t>(v); }},
    {"target_hold", [](ShipRecord& p, int v) { p.target_hold = static_cast<std::uint8_t>(v); }},
    {"selection_class", [](ShipRecord& p, int v) { p.selection_class = static_cast<std::uint8_t>(v); }},
    {"fuel", [](ShipRecord& p, int v) { p.fuel = v; }},
    {"cloak_reserve", [](ShipRecord& p, int v) { p.cloak_reserve = v; }},
    {"jump_block", [](ShipRecord& p, int v) { p.jump_block = static_cast<std::uint8_t>(v); }},
    {"warning_engaged", [](ShipRecord& p, int v) { p.warning_engaged = static_cast<std::uint8_t>(v); }},
    {"warning_missile", [](ShipRecord& p, int v) { p.warning_missile = static_cast<std::uint8_t>(v); }},
    {"warning_targeted", [](ShipRecord& p, int v) { p.warning_targeted = static_cast<std::uint8_t>(v); }},
    {"display_page", [](ShipRecord& p, int v) { p.display_page = static_cast<std::uint8_t>(v); }},
    {"info_page", [](ShipRecord& p, int v) { p.info_page = static_cast<std::uint8_t>(v); }},
    {"officer_page", [](ShipRecord& p, int v) { p.officer_page = static_cast<std::int8_t>(v); }},
    {"radar_range_step", [](ShipRecord& p, int v) { p.radar_range_step = v; }},
    {"show_portraits", [](ShipRecord& p, int v) { p.show_portraits = static_cast<std::uint8_t>(v); }},
    {"hud_colour_scheme", [](ShipRecord& p, int v) { p.hud_colour_scheme = static_cast<std::uint8_t>(v); }},
};
// The fields of the player's target that --target-set may change.
struct TargetField {
    const char* name;
    void (*set)(DynamicObject& o, int v);
};
// The setters write the target's fields directly. No damage, repair or scan routine runs, so
// whatever the game derives from these fields changes when it next looks at them.
constexpr TargetField target_fields[] = {
    // The identification count that answers V percent (100 and more: complete).
    {"progress",
     [](DynamicObject& o, int v) {
         // The division rounds up so that the count is not below V percent of the end value: 50
         // gives 4194304, where plain truncation would give 4194303, just under half. Negative
         // percentages count as 0, and 100 or more skips the division for the largest 32-bit
         // count.
         constexpr std::int64_t end = 0x7fffff;
         o.progress_ms = v >= 100 ? 0x7fffffff : static_cast<std::int32_t>((std::max(v, 0) * end + 99) / 100);
     }},
    {"shield", [](DynamicObject& o, int v) { o.shield = v; }},
    {"armor", [](DynamicObject& o, int v) { o.armor = v; }},
    {"condition", [](DynamicObject& o, int v) { o.condition = static_cast<std::int16_t>(v); }},
    // All four ratings at once (0..100), so that what a hit takes from them decides as the condition shows.
    {"ratings",
     [](DynamicObject& o, int v) {
         // Clamped before the narrowing cast, so 150 becomes 100 and -5 becomes 0 instead of
         // wrapping around.
         const auto r = static_cast<std::uint8_t>(std::clamp(v, 0, 100));
         o.engine_rating = o.weapons_rating = o.structure_rating = o.systems_rating = r;
     }},
    {"disabled", [](DynamicObject& o, int v) { o.disabled_flags = static_cast<std::uint8_t>(v); }},
    {"abandoned", [](DynamicObject& o, int v) { o.abandoned = static_cast<std::uint8_t>(v); }},
};

// Fields of --set with an entry number: NAME.N=V.
struct PlayerListField {
    const char* name;
    // The number of entries that may be named. player_list_field accepts 0 to count - 1 and the
    // setter indexes the record without a further check, so this must not exceed the array's
    // length.
    int count;
    void (*set)(ShipRecord& p, int i, int v);
};
// With 8 entries display_subpage.7 is the last one accepted and display_subpage.8 is refused while
// the command line is still being read.
constexpr PlayerListField player_list_fields[] = {
    {"display_subpage", 8, [](ShipRecord& p, int i, int v) { p.display_subpage[i] = static_cast<std::int8_t>(v); }},
    {"info_list_index", 4, [](ShipRecord& p, int i, int v) { p.info_list_index[i] = static_cast<std::uint8_t>(v); }},
};
// The list field and entry of a name "NAME.N"; null when it names none.
const PlayerListField* player_list_field(const std::string& name, int& entry)
{
    // A name without a dot belongs to player_fields, so it is answered with null here and the
    // caller looks it up there.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return nullptr;
    for (const PlayerListField& f : player_list_fields) {
        std::int64_t n;
        if (name.compare(0, dot, f.name) == 0 && std::strlen(f.name) == dot &&
            tool_parse_int64(name.substr(dot + 1), "N", 0, f.count - 1, n)) {
            // The entry is written just before the successful return; after a null result the
            // caller's variable is unchanged. info_list_index.2 returns that field with entry 2.
            entry = static_cast<int>(n);
            return &f;
        }
    }
    return nullptr;
}

// The words of --player, each with the number its argument takes ("" none).
bool player_op_valid(const std::string& op)
{
    // Words that are complete in themselves are compared whole, so engines:on passes and
    // engines:fast does not. player_op_result relies on this check: it takes an engines, reactor,
    // tractor or cloak word that does not end in :on as the off form.
    static const char* const plain[] = {"ahead", "object-ahead", "cycle:next", "cycle:prev", "engines:on",
                                        "engines:off", "reactor:on", "reactor:off", "tractor:on", "tractor:off",
                                        "cloak:on", "cloak:off", "arm", "stand-down", "full-stop"};
    for (const char* p : plain)
        if (op == p) return true;
    std::int64_t v;
    // These four take any 32-bit number, negative ones included; whether it makes sense for the
    // craft is left to the command that gets it.
    for (const char* prefix : {"select:", "nearest:", "weapon:", "preset:"})
        if (op.rfind(prefix, 0) == 0)
            return tool_parse_int64(op.substr(std::strlen(prefix)), "value", INT32_MIN, INT32_MAX, v);
    if (op.rfind("shield:", 0) == 0) {
        // After the prefix, shield:2:50 leaves 2:50, which is split at the colon into mode 2 and
        // amount 50. Just the mode has a range, 0 to 4.
        const std::string rest = op.substr(7);
        const std::size_t colon = rest.find(':');
        return colon != std::string::npos && tool_parse_int64(rest.substr(0, colon), "MODE", 0, 4, v) &&
               tool_parse_int64(rest.substr(colon + 1), "N", INT32_MIN, INT32_MAX, v);
    }
    return false;
}

// Declared ahead of its definition because --set position needs it in the next function.
bool parse_numbers(const std::string& text, char separator, std::size_t count, std::vector<double>& out);

bool parse_player_action(const std::string& option, const std::string& word, Action& action)
{
    // The option and its word are stored before any check. perform_player splits the word again at
    // its equals sign, so the two places must agree on the form FIELD=V.
    action.player = option;
    action.word = word;
    if (option == "--target") {
        // Leaving values empty is how "none" reaches perform_player, which then clears the target
        // instead of looking up an id.
        if (word == "none") return true;
        return tool_parse_int64(word, "ID", INT32_MIN, INT32_MAX, action.values.emplace_back());
    }
    if (option == "--set") {
        const std::size_t eq = word.find('=');
        // Without an equals sign substr takes the whole word, so a bare known name such as fuel is
        // still recognised and then refused for having no value.
        const std::string name = word.substr(0, eq);
        // position=X,Y,Z: the craft put at rest at that point of its region.
        if (name == "position") {
            // Each coordinate is limited to a thousand million either way; infinities and NaN have
            // already been refused by parse_numbers.
            if (eq != std::string::npos && parse_numbers(word.substr(eq + 1), ',', 3, action.numbers) &&
                std::fabs(action.numbers[0]) <= 1e9 && std::fabs(action.numbers[1]) <= 1e9 &&
                std::fabs(action.numbers[2]) <= 1e9)
                return true;
            std::fprintf(stderr, "orvax-tool scenario: --set position takes X,Y,Z\n");
            return false;
        }
        int entry = 0;
        // A field may be in either table, the one with entry numbers or the plain one. The value
        // is parsed after the name is known, so an unknown field gets its own message.
        bool known = player_list_field(name, entry) != nullptr;
        for (const PlayerField& f : player_fields) known = known || name == f.name;
        if (known)
            return eq != std::string::npos &&
                   tool_parse_int64(word.substr(eq + 1), "V", INT32_MIN, INT32_MAX, action.values.emplace_back());
        std::fprintf(stderr, "orvax-tool scenario: '%s' is no field --set takes\n", name.c_str());
        return false;
    }
    // The route words are tested first because player_op_valid does not know them and would refuse
    // them. perform() makes the same test in the same order to send them to their own handler.
    if (option == "--player" && scenario_route_op(word)) return true;
    if (option == "--target-set") {
        const std::size_t eq = word.find('=');
        const std::string name = word.substr(0, eq);
        // The first matching name decides at once, by whether its value parses. The target itself
        // is not examined here, as none exists before the start; perform_player checks for it.
        for (const TargetField& f : target_fields)
            if (name == f.name)
                return eq != std::string::npos &&
                       tool_parse_int64(word.substr(eq + 1), "V", INT32_MIN, INT32_MAX, action.values.emplace_back());
        std::fprintf(stderr, "orvax-tool scenario: '%s' is no field --target-set takes\n", name.c_str());
        return false;
    }
    if (!player_op_valid(word)) {
        std::fprintf(stderr, "orvax-tool scenario: '%s' is no player command\n", word.c_str());
        return false;
    }
    return true;
}

// The codes of --key: 1 to 10 of them (what the key ring holds), each a code with its modifier hundreds.
bool parse_key_codes(const std::string& word, Action& action)
{
    action.player = "--key";
    action.word = word;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = word.find(',', from);
        // For the last code comma is npos, and npos minus from is still longer than the text, so
        // substr runs to the end. An empty part, as in 12,,13, is handed to the number parser like
        // any other.
        if (!tool_parse_int64(word.substr(from, comma - from), "C", 0, 999, action.values.emplace_back())) return false;
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // The limit is checked here so that perform_keys can push each code in one go without filling
    // the ring beyond its size.
    if (action.values.size() > 10) {
        std::fprintf(stderr, "orvax-tool scenario: --key takes at most 10 codes, the key ring's size\n");
        return false;
    }
    return true;
}

// The start fields the tool's commander gets: the demo's, as the start menu's new commander has them.
struct StartFields {
    std::string region = "TARSISZ";
    // The class and the model go together: --craft-class empties the model, while --craft sets the
    // class to NONE. When both options are given, the later one decides.
    std::string craft_class = "KAVRENSTRIDER";
    std::string craft = "KSTRIDER.3D"; // the demo carrier's model, which names its ship class
    SurfaceStartFields surface;
};

// Numbers separated by `separator` (such as "1,2,3" or "640x480"): exactly `count` of them.
bool parse_numbers(const std::string& text, char separator, std::size_t count, std::vector<double>& out)
{
    // Exactly count numbers are needed, but out is appended to and not cleared. After a failure it
    // can hold the numbers read before the bad one, so callers must drop it.
    std::size_t from = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // The last number takes all the remaining text instead of stopping at a separator. A
        // surplus number therefore shows as trailing characters: 1,2,3 with a count of 2 leaves
        // 2,3 as the second part, and strtod stops at the comma.
        const std::size_t end = k + 1 < count ? text.find(separator, from) : text.size();
        if (end == std::string::npos) return false;
        const std::string part = text.substr(from, end - from);
        char* rest = nullptr;
        const double v = std::strtod(part.c_str(), &rest);
        // An empty part has to be refused explicitly, since strtod would return 0 with nothing
        // left over. Numbers that overflow to infinity are refused as well.
        if (part.empty() || !rest || *rest != '\0' || !std::isfinite(v)) return false;
        out.push_back(v);
        from = end + 1;
    }
    return true;
}

// --put ID F,R,U; --mouse X,Y[,B]; --hud N [--frame-ms M] [--screen WxH]. i moves past what was read.
bool parse_view_action(const ToolArgs& args, std::size_t& i, Action& action)
{
    action.view = args[i];
    // Returns false so that each refusal can print its message and leave the function in one
    // statement.
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "orvax-tool scenario: %s takes %s\n", action.view.c_str(), what);
        return false;
    };
    if (action.view == "--put") {
        // The id is checked before the offsets, and i moves past all three words after both have
        // been accepted.
        if (i + 2 >= args.size() || !tool_parse_int64(args[i + 1], "ID", 1, 65535, action.values.emplace_back()) ||
            !parse_numbers(args[i + 2], ',', 3, action.numbers))
            return fail("an object id and F,R,U");
        i += 3;
        return true;
    }
    if (action.view == "--lock") {
        if (i + 1 >= args.size() || !tool_parse_int64(args[i + 1], "ID", 1, 65535, action.values.emplace_back()))
            return fail("an object id");
        i += 2;
        return true;
    }
    if (action.view == "--mouse") {
        // Two commas mean that a button value was given. Knowing this first lets the number parser
        // ask for an exact count of 2 or 3.
        const bool buttons = i + 1 < args.size() && std::count(args[i + 1].begin(), args[i + 1].end(), ',') == 2;
        // The buttons must be a whole number from 0 to 7, since they are a set of three bits: 5 is
        // left and middle together, 1.5 is refused.
        if (i + 1 >= args.size() || !parse_numbers(args[i + 1], ',', buttons ? 3 : 2, action.numbers) ||
            std::fabs(action.numbers[0]) > 100000 || std::fabs(action.numbers[1]) > 100000 ||
            (buttons && (action.numbers[2] < 0 || action.numbers[2] > 7 || action.numbers[2] != int(action.numbers[2]))))
            return fail("X,Y[,B] (buttons 0..7: 1 left, 2 right, 4 middle)");
        // Without buttons a 0 is added, so perform_view can read numbers[2] in either case.
        if (!buttons) action.numbers.push_back(0);
        i += 2;
        return true;
    }
    // These defaults hold for one --hud each; a second --hud starts from them again and does not
    // inherit the size or frame time of the first.
    std::int64_t frames = 0, ms = 100, width = 640, height = 480;
    if (i + 1 >= args.size() || !tool_parse_int64(args[i + 1], "N", 1, 100000, frames)) return fail("a frame count");
    i += 2;
    // The two modifiers are read here and count for the --hud in front of them. They may come in
    // either order, and a repeated one replaces the earlier value. Any other word ends the loop
    // and is left to parse_actions.
    while (i + 1 < args.size() && (args[i] == "--frame-ms" || args[i] == "--screen")) {
        if (args[i] == "--frame-ms") {
            if (!tool_parse_int64(args[i + 1], "M", 1, 10000, ms)) return false;
        } else {
            std::vector<double> size;
            // Each limit is inclusive: 64x48 and 4096x4096 pass, 63x48 does not. A fraction is cut
            // off by the casts below.
            if (!parse_numbers(args[i + 1], 'x', 2, size) || size[0] < 64 || size[1] < 48 || size[0] > 4096 ||
                size[1] > 4096)
                return fail("--screen WxH (64x48 to 4096x4096)");
            width = static_cast<std::int64_t>(size[0]);
            height = static_cast<std::int64_t>(size[1]);
        }
        i += 2;
    }
    // perform_hud_frames reads these by position, so the order here and there must match.
    action.numbers = {double(frames), double(ms), double(width), double(height)};
    return true;
}

bool parse_actions(const ToolArgs& args, std::vector<Action>& out, StartFields& start)
{
    // Starts at 1 because word 0 is the scenario's name. The loop has no increment of its own:
    // each branch moves i past the words it used before it continues, and a branch that forgot to
    // would loop on the same word.
    for (std::size_t i = 1; i < args.size();) {
        Action action;
        std::string refused;
        // A surface option describes the start, not an action, so it fills start.surface and adds
        // nothing to the list. It takes effect before the first action wherever it stands on the
        // line.
        if (i + 1 < args.size() && scenario_surface_field(args[i], args[i + 1], start.surface, refused)) {
            if (!refused.empty()) {
                std::fprintf(stderr, "orvax-tool scenario: %s\n", refused.c_str());
                return false;
            }
            i += 2;
            continue;
        }
        if (scenario_menu_action(args[i])) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "orvax-tool scenario: %s takes %s\n", args[i].c_str(),
                             args[i] == "--menu"     ? "NAME[:K]"
                             : args[i] == "--order"  ? "CODE[:ID|none]"
                             : args[i] == "--select" ? "ID[,ID...]"
                                                     : "N");
                return false;
            }
            // The word is checked now, but stored as text and read again by the menu handler when
            // the action is performed.
            if (!scenario_menu_parse(args[i], args[i + 1])) return false;
            action.view = args[i];
            action.word = args[i + 1];
            out.push_back(action);
            i += 2;
            continue;
        }
        if (scenario_tacops_action(args[i])) {
            // next may be null at the end of the line. The tactical handler looks at it to decide
            // whether a word belongs to the option, because the region after --tacops may be left
            // out.
            const std::string* next = i + 1 < args.size() ? &args[i + 1] : nullptr;
            action.view = args[i];
            if (scenario_tacops_takes_word(args[i], next)) {
                if (!next) {
                    std::fprintf(stderr, "orvax-tool scenario: %s takes a list\n", args[i].c_str());
                    return false;
                }
                if (!scenario_tacops_parse(args[i], *next)) return false;
                action.word = *next;
                // Skips the word; the increment after push_back skips the option itself. An option
                // without a word thus moves i by one, one with a word by two.
                ++i;
            }
            out.push_back(action);
            ++i;
            continue;
        }
        if (scenario_terrain_action(args[i])) {
            // Its numbers are parsed straight into the action, so the handler gets values and not
            // text.
            if (i + 1 >= args.size() || !scenario_terrain_parse(args[i], args[i + 1], action.numbers)) return false;
            action.view = args[i];
            out.push_back(action);
            i += 2;
            continue;
        }
        if (args[i] == "--region" || args[i] == "--craft-class" || args[i] == "--craft") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "orvax-tool scenario: %s takes a name\n", args[i].c_str());
                return false;
            }
            if (args[i] == "--region") {
                start.region = args[i + 1];
            } else if (args[i] == "--craft-class") {
                start.craft_class = args[i + 1];
                // With the class given, the default model has to go, or fill_start_fields would
                // still write it into the record beside the new class.
                start.craft.clear();
            } else {
                start.craft = args[i + 1];
                start.craft_class = "NONE";
            }
            i += 2;
            continue;
        }
        const HudOption* hud = nullptr;
        for (const HudOption& option : hud_options)
            if (args[i] == option.name) hud = &option;
        if (hud) {
            // With --push at index 5 of 7 words, 5 + 2 is not below 7, so the missing second value
            // is noticed before args is indexed.
            if (i + static_cast<std::size_t>(hud->values) >= args.size()) {
                std::fprintf(stderr, "orvax-tool scenario: %s takes %d values\n", hud->name, hud->values);
                return false;
            }
            action.hud = hud;
            for (int k = 0; k < hud->values; ++k) {
                std::string text = args[i + 1 + static_cast<std::size_t>(k)];
                const bool last = k == hud->values - 1;
                // The filter is typed in hexadecimal with or without its prefix: 1F is turned into
                // 0x1F before parsing.
                if (hud->name == std::string("--radar-filter") && text.rfind("0x", 0) != 0) text = "0x" + text;
                // The last value of an option that names an object uses the id range; all other
                // values use the bounds in the table row.
                const bool ok = last && hud->object
                                    ? tool_parse_int64(text, "ID", 1, 65535, action.values.emplace_back())
                                    : tool_parse_int64(text, "value", hud->min, hud->max, action.values.emplace_back());
                if (!ok) return false;
            }
            out.push_back(action);
            i += 1 + static_cast<std::size_t>(hud->values);
            continue;
        }
        if (args[i] == "--target" || args[i] == "--set" || args[i] == "--target-set" || args[i] == "--player") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "orvax-tool scenario: %s takes a value\n", args[i].c_str());
                return false;
            }
            if (!parse_player_action(args[i], args[i + 1], action)) return false;
            out.push_back(action);
            i += 2;
            continue;
        }
        if (args[i] == "--frame" || args[i] == "--cheat") {
            // No values are stored for these two. perform_keys therefore pushes no codes for
            // --frame, and leaves early for --cheat.
            action.player = args[i];
            out.push_back(action);
            ++i;
            continue;
        }
        if (args[i] == "--key") {
            if (i + 1 >= args.size() || !parse_key_codes(args[i + 1], action)) return false;
            out.push_back(action);
            i += 2;
            continue;
        }
        if (args[i] == "--put" || args[i] == "--lock" || args[i] == "--mouse" || args[i] == "--hud") {
            // Moves i itself, because the number of words depends on the modifiers that follow
            // --hud.
            if (!parse_view_action(args, i, action)) return false;
            out.push_back(action);
            continue;
        }
        if (args[i] == "--run") {
            // Zero is allowed and runs no step. With view, hud, player and signal all unset,
            // perform() takes the action for a clock run.
            if (i + 1 >= args.size() || !tool_parse_int64(args[i + 1], "MS", 0, 100000000, action.values.emplace_back()))
                return false;
            out.push_back(action);
            i += 2;
            continue;
        }
        if ((args[i] != "--signal" && args[i] != "--award") || i + 1 >= args.size()) {
            std::fprintf(stderr, "orvax-tool scenario: '%s' is no action\n", args[i].c_str());
            return false;
        }
        action.award = args[i] == "--award";
        // Both tables have the same row type, so the span lets one loop search whichever the
        // option calls for. A name from the other table is unknown: `--signal kill` is refused.
        for (const SignalKind& kind : action.award ? std::span<const SignalKind>(award_kinds)
                                                   : std::span<const SignalKind>(signal_kinds))
            if (args[i + 1] == kind.name) action.signal = &kind;
        if (!action.signal) {
            std::fprintf(stderr, "orvax-tool scenario: unknown %s '%s'\n", action.award ? "award" : "signal",
                         args[i + 1].c_str());
            return false;
        }
        i += 2;
        // The values end at the next word that starts with two dashes. A single dash does not end
        // them, so -5 is read as a number and "-" can mean no object.
        for (; i < args.size() && args[i].rfind("--", 0) != 0; ++i) {
            const int n = static_cast<int>(action.values.size());
            std::int64_t& value = action.values.emplace_back();
            // The dash keeps the 0 that emplace_back stored, and perform() reads 0 as no object:
            // `destroyed 12 -` gives 12 and 0. For a value that is not an object the dash falls
            // through to the number parser.
            if ((action.signal->objects >> n & 1u) && args[i] == "-") continue;
            if (!tool_parse_int64(args[i], "value", INT32_MIN, INT32_MAX, value)) return false;
        }
        const int n = static_cast<int>(action.values.size());
        // The optional values are the trailing ones. kill with one value is complete and has no
        // killer; a third value is refused.
        if (n < action.signal->least || n > action.signal->most) {
            std::fprintf(stderr, "orvax-tool scenario: %s %s takes %d to %d values\n",
                         action.award ? "award" : "signal", action.signal->name, action.signal->least,
                         action.signal->most);
            return false;
        }
        out.push_back(action);
    }
    return true;
}

// The player's object in an award: the player's craft, else the capital ship's record.
ShipRecord* award_player()
{
    // Returns a pointer into existing records and not a copy, so what an award changes stays in
    // the player's craft or in the fleet record.
    return player_object ? player_object : &fleet_records[FLEET_CAPITAL_SHIP];
}

// The first dynamic object of the active regions that scripts name by the id.
DynamicObject* object_by_id(std::int64_t id)
{
    // Walks the linked list of active regions and each region's objects. An object in a region
    // that is not active is not found, and the caller gets null.
    for (Region* r = active_regions; r; r = r->next_active)
        for (DynamicObject* o = r->objects; o; o = next_dynamic(o))
            if (object_id(o) == id) return o;
    return nullptr;
}

// Passed to advance_game_clock as its callback by both run_clock and hud_clock_step, so minute
// events fire in the same way in --run and in --hud frames. It needs gamer to be set.
void fire_minute_events()
{
    // The events go by the commander's clock; until the minute step moves it on, it follows the game clock.
    gamer->clock = game_clock_minutes;
    fire_events(minute_events, game_minutes());
}

// The clock as the game update runs it, each step a frame: the chain's step, then the clock and the events.
void run_clock(std::int64_t ms)
{
    while (ms > 0) {
        // Cuts the time into steps of at most 100 ms, the last one taking the rest: 250 runs as
        // 100, 100 and 50.
        const int step = ms < 100 ? static_cast<int>(ms) : 100;
        // Set before the mission step, so that code reading the global frame time sees the length
        // of this step and not that of an earlier frame.
        frame_ms = step;
        mission_log_step();
        advance_game_clock(step, fire_minute_events);
        // Comes after the clock has moved, so an event that falls due within this step fires in it
        // and not one step later.
        fire_events(ms_events, event_clock_ms);
        ms -= step;
    }
}

// A row with its control bytes visible: ESC as \e, tab as \t, other bytes outside printable ASCII as \xNN.
std::string visible(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // A plain char may be signed, and bytes from 0x80 up would then be negative and print as
        // more than two hex digits. The conversion keeps them between 0 and 255.
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x1b) {
            out += "\\e";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\\') {
            // The backslash is doubled so that the output can be read back without doubt: a
            // backslash followed by e in the text stays distinct from an ESC byte.
            out += "\\\\";
        } else if (b < 0x20 || b >= 0x7f) {
            // Needs five bytes: backslash, x, two digits and the terminator.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// An option on the player's HUD settings or the recent-object tables; rows go to `rows`.
bool perform_hud(const Action& action, std::string& rows)
{
    const std::string name = action.hud->name;
    const std::vector<std::int64_t>& v = action.values;
    if (name == "--radar-mode" || name == "--radar-filter" || name == "--scanner-mode") {
        if (!player_object) {
            std::fprintf(stderr, "orvax-tool scenario: %s needs the player's craft\n", name.c_str());
            return false;
        }
        // The parser has already limited the modes to what fits a byte. The filter goes through an
        // unsigned 32-bit value so that its bits are kept: 0xffffffff is stored as -1 with all
        // bits set.
        if (name == "--radar-mode")
            player_object->radar_mode = static_cast<std::uint8_t>(v[0]);
        else if (name == "--scanner-mode")
            player_object->scanner_mode = static_cast<std::uint8_t>(v[0]);
        else
            player_object->radar_filter = static_cast<std::int32_t>(static_cast<std::uint32_t>(v[0]));
        contact_count = -1;
        return true;
    }
    // The object is the last value, with or without a table number in front of it.
    const std::int64_t id = v.back();
    // The player's id is answered by player_object directly, without searching the regions. If
    // there is no craft the pointer is null and is reported like any unknown id.
    WorldObject* o = id == SCRIPT_ID_PLAYER ? player_object : object_by_id(id);
    if (!o) {
        std::fprintf(stderr, "orvax-tool scenario: no object of script id %lld\n", static_cast<long long>(id));
        return false;
    }
    if (name == "--push") {
        recent_object_push(static_cast<int>(v[0]), o);
    } else if (name == "--note") {
        recent_object_note(o);
    } else if (name == "--priority-remove") {
        priority_remove(o);
    } else {
        std::string row;
        append_object_row(row, o);
        // Rows are collected, not printed, so they appear together just before the world dump.
        // They are lost if a later action fails, because the output is written for a fully
        // successful run.
        rows += "row " + std::to_string(id) + " " + visible(row) + "\n";
    }
    return true;
}

// A command of the player's craft: its result, then what the crew said and what played.
std::string player_op_result(const std::string& op, ShipRecord* p)
{
    // The word has passed player_op_valid, so atoi meets digits or a sign, and it stops at a
    // colon. In shield:2:50, number(7) gives 2 and the search for the next colon from there leads
    // to 50.
    const auto number = [&](std::size_t from) { return std::atoi(op.c_str() + from); };
    // A question mark means that there is an object but not one with a script id; a dash means
    // that there is none.
    const auto id_text = [](WorldObject* o) {
        const DynamicObject* d = as_dynamic(o);
        return d ? std::to_string(object_id(d)) : std::string(o ? "?" : "-");
    };
    const auto target = [&] { return "target " + id_text(p->hud_target); };
    if (op.rfind("select:", 0) == 0) {
        select_contact(number(7));
        return target();
    }
    if (op == "ahead") {
        select_contact_ahead();
        return target();
    }
    if (op == "object-ahead") return std::to_string(select_object_ahead()) + " " + target();
    if (op.rfind("nearest:", 0) == 0) return std::to_string(select_nearest_craft(number(8))) + " " + target();
    // Reads the first designation's weapon when called, after the switch has been made. The index
    // is shown as a signed byte, so a stored 255 prints as -1, the same as for a craft without
    // designations.
    const auto weapon = [&] {
        return std::string("weapon ") +
               std::to_string(p->mtd_states ? static_cast<std::int8_t>(p->mtd_states[0].weapon_index) : -1);
    };
    if (op.rfind("cycle:", 0) == 0) {
        // The word was checked against next and prev, so anything other than prev is next, which
        // is passed as 0.
        cycle_weapon(op == "cycle:prev" ? 1 : 0);
        return weapon();
    }
    if (op.rfind("weapon:", 0) == 0) {
        select_weapon_by_type(number(7));
        return weapon();
    }
    if (op.rfind("shield:", 0) == 0) {
        // The second number starts one past the colon that follows the mode; the search begins at
        // position 7 to skip the colon of the prefix.
        player_set_throttle(number(7), number(op.find(':', 7) + 1));
        return "shield " + std::to_string(p->shield_setting);
    }
    if (op.rfind("preset:", 0) == 0) {
        player_set_thrust_preset(number(7));
        return "thrust " + std::to_string(p->thrust_setting) + " engines " + std::to_string(p->engines_running);
    }
    // True for words ending in :on. The four switch commands below share it, and for them a false
    // value can just mean :off, since the parser lets no other ending through.
    const bool on = op.size() > 3 && op.compare(op.size() - 3, 3, ":on") == 0;
    if (op.rfind("engines:", 0) == 0) {
        on ? engines_start(p) : engines_stop(p);
        return "engines " + std::to_string(p->engines_running);
    }
    if (op.rfind("reactor:", 0) == 0) {
        on ? reactor_start(p) : reactor_stop(p);
        return "reactor " + std::to_string(p->reactor_running);
    }
    if (op.rfind("tractor:", 0) == 0) {
        on ? tractor_engage(p) : tractor_release(p);
        return "towed " + id_text(p->towed);
    }
    if (op.rfind("cloak:", 0) == 0) {
        on ? cloak_toggle(p) : cloak_off(p);
        return "cloak " + std::to_string(p->cloak_state);
    }
    if (op == "arm" || op == "stand-down") {
        op == "arm" ? weapons_arm(p) : weapons_stand_down(p);
        return "armed " + std::to_string(p->weapons_armed);
    }
    // Every other accepted word has returned by now, which leaves full-stop. A new command added
    // to player_op_valid needs its branch above this point, or it would stop the craft.
    craft_full_stop(p);
    return "shield " + std::to_string(p->shield_setting) + " level " + std::to_string(p->shield_level);
}

bool perform_player(const Action& action)
{
    ShipRecord* p = player_object;
    if (!p) {
        std::fprintf(stderr, "orvax-tool scenario: %s needs the player's craft\n", action.player.c_str());
        return false;
    }
    if (action.player == "--target") {
        // An empty list means "none" and leaves the pointer null without an error; an id that is
        // not found is an error. The test below tells the two apart.
        DynamicObject* o = action.values.empty() ? nullptr : object_by_id(action.values[0]);
        if (!action.values.empty() && !o) {
            std::fprintf(stderr, "orvax-tool scenario: no object of script id %s\n", action.word.c_str());
            return false;
        }
        p->hud_target = o;
        return true;
    }
    if (action.player == "--target-set") {
        // The target is the one the craft has at this moment, so --target or a selecting command
        // has to come earlier on the line. A target that is not a dynamic object has none of these
        // fields and is refused.
        DynamicObject* target = p->hud_target ? as_dynamic(p->hud_target) : nullptr;
        if (!target) {
            std::fprintf(stderr, "orvax-tool scenario: --target-set needs a craft or person as the player's target\n");
            return false;
        }
        const std::string name = action.word.substr(0, action.word.find('='));
        // The parser accepted the name from this same table, so one row matches, and values[0] was
        // filled at that time.
        for (const TargetField& f : target_fields)
            if (name == f.name) f.set(*target, static_cast<int>(action.values[0]));
        return true;
    }
    if (action.player == "--set") {
        const std::string name = action.word.substr(0, action.word.find('='));
        if (name == "position") {
            set_object_position(p, Vector3d(action.numbers[0], action.numbers[1], action.numbers[2]));
            // The speed is stored apart from the velocity, so both are cleared; with one left over
            // the craft would not be at rest at its new place.
            p->velocity = Vector3d();
            p->speed = 0.0f;
            return true;
        }
        // A plain name matches in this loop and a dotted one such as display_subpage.2 in the
        // lookup after it. No name can match in both, because the plain names hold no dot.
        for (const PlayerField& f : player_fields)
            if (name == f.name) f.set(*p, static_cast<int>(action.values[0]));
        int entry = 0;
        if (const PlayerListField* f = player_list_field(name, entry)) f->set(*p, entry, static_cast<int>(action.values[0]));
        return true;
    }
    // Recording starts right before the command and stops after its lines have been printed, so
    // the output holds what this one command caused.
    ship_command_log_start();
    const std::string result = player_op_result(action.word, p);
    std::printf("%s -> %s\n", action.word.c_str(), result.c_str());
    for (const std::string& line : ship_command_log()) std::printf("  %s\n", line.c_str());
    ship_command_log_stop();
    return true;
}

// An object as the dump names it: script id, "?" for an object without one, "-" for none.
std::string object_text_id(const WorldObject* o)
{
    const DynamicObject* d = o ? as_dynamic(o) : nullptr;
    return d ? std::to_string(object_id(d)) : std::string(o ? "?" : "-");
}

// The length comes from the array's type, so the entry count need not be given and stays right if
// the array grows. Three entries print as 1,0,3 without spaces, which keeps a list one word of the
// output.
template <std::size_t N, class T> std::string list_text(const T (&values)[N])
{
    std::string out;
    for (std::size_t i = 0; i < N; ++i) out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// What a frame of the flight keys may change: the player's craft (null: "-"), the globals of the keys
// and the commander's tow.
struct WatchedField {
    const char* name;
    // Returns the value as text, so that fields of any type can be compared and printed in the
    // same way. The pointer may be null, which of_player turns into a dash.
    std::string (*read)(const ShipRecord* p);
};

// Keeps the null test in one place: the table's expressions can use the record as r without
// checking it.
template <class F> std::string of_player(const ShipRecord* p, F f)
{
    return p ? f(*p) : std::string("-");
}

// EXPR is placed inside a lambda that captures nothing, as it must become a plain function
// pointer. A comma outside parentheses would be taken as the start of another macro argument, so
// expressions have to avoid one.
#define PLAYER_FIELD(NAME, EXPR)                                                                               \
    {NAME, [](const ShipRecord* p) { return of_player(p, [](const ShipRecord& r) { return EXPR; }); }}
// The expression is evaluated at each read and not when the table is built, so it shows the
// global's value at that moment. The record pointer is ignored.
#define GLOBAL_FIELD(NAME, EXPR)                                                                               \
    {NAME, [](const ShipRecord*) { return EXPR; }}

// The row order is the order in which changes are printed, and perform_keys pairs the old and new
// values by row number.
const WatchedField watched_fields[] = {
    PLAYER_FIELD("player_slot", std::to_string(r.fleet_slot)),
    PLAYER_FIELD("hud_target", object_text_id(r.hud_target)),
    PLAYER_FIELD("target_life", r.hud_target ? std::to_string(r.hud_target->life_state) : std::string("-")),
    PLAYER_FIELD("target_hold", std::to_string(r.target_hold)),
    GLOBAL_FIELD("camera_target", object_text_id(camera_target)),
    PLAYER_FIELD("designations",
                 [&r] {
                     // Builds one group of weapon, state and target per designation, separated by
                     // spaces: 3:1:57 -1:0:- is weapon 3 in state 1 on object 57, then an entry
                     // with index -1 and no target. A craft without any gives a dash.
                     std::string out;
                     for (int i = 0; r.mtd_states && i < fleet_designation_count(&r); ++i)
                         out += (i ? " " : "") + std::to_string(static_cast<std::int8_t>(r.mtd_states[i].weapon_index)) +
                                ":" + std::to_string(r.mtd_states[i].state) + ":" +
                                object_text_id(r.mtd_states[i].target);
                     return out.empty() ? std::string("-") : out;
                 }()),
    PLAYER_FIELD("locked_object", object_text_id(r.locked_object)),
    PLAYER_FIELD("designated_target", object_text_id(r.designated_target)),
    PLAYER_FIELD("weapons_armed", std::to_string(r.weapons_armed)),
    PLAYER_FIELD("auto_weapons", std::to_string(r.auto_weapons)),
    PLAYER_FIELD("state_flags", std::to_string(r.state_flags)),
    PLAYER_FIELD("engines_running", std::to_string(r.engines_running)),
    PLAYER_FIELD("reactor_running", std::to_string(r.reactor_running)),
    PLAYER_FIELD("thrust_setting", std::to_string(r.thrust_setting)),
    PLAYER_FIELD("shield_setting", std::to_string(r.shield_setting)),
    PLAYER_FIELD("shield_level", std::to_string(r.shield_level)),
    PLAYER_FIELD("cloak_state", std::to_string(r.cloak_state)),
    PLAYER_FIELD("towed", object_text_id(r.towed)),
    PLAYER_FIELD("jump_anomaly", std::string(r.jump_anomaly ? "1" : "0")),
    PLAYER_FIELD("speed_state", std::to_string(r.speed_state)),
    PLAYER_FIELD("autopilot_flags", std::to_string(r.autopilot_flags)),
    PLAYER_FIELD("hold_altitude", std::to_string(r.hold_altitude)),
    PLAYER_FIELD("ground_flags", std::to_string(r.ground_flags)),
    PLAYER_FIELD("mount", std::to_string(r.mount_group) + ":" + std::to_string(r.mount_index)),
    PLAYER_FIELD("panels", std::to_string(r.radar_panel_on) + " " + std::to_string(r.info_panel_on) + " " +
                               std::to_string(r.display_panel_on)),
    PLAYER_FIELD("selection_class", std::to_string(r.selection_class)),
    PLAYER_FIELD("active_panel", std::to_string(r.active_panel)),
    PLAYER_FIELD("display_page", std::to_string(r.display_page)),
    PLAYER_FIELD("display_subpage", list_text(r.display_subpage)),
    PLAYER_FIELD("page_list_index", list_text(r.page_list_index)),
    PLAYER_FIELD("info_page", std::to_string(r.info_page)),
    PLAYER_FIELD("info_list_index", list_text(r.info_list_index)),
    PLAYER_FIELD("radar_mode", std::to_string(r.radar_mode)),
    PLAYER_FIELD("radar_filter", std::to_string(r.radar_filter)),
    PLAYER_FIELD("scanner_mode", std::to_string(r.scanner_mode)),
    PLAYER_FIELD("radar_range_step", std::to_string(r.radar_range_step)),
    PLAYER_FIELD("hud_colour_scheme", std::to_string(r.hud_colour_scheme)),
    PLAYER_FIELD("marker_scales", std::to_string(r.marker_scale_a) + " " + std::to_string(r.marker_scale_b)),
    PLAYER_FIELD("target_view_overlay", std::to_string(r.target_view_overlay)),
    PLAYER_FIELD("hud_toggle_a", std::to_string(r.hud_toggle_a)),
    PLAYER_FIELD("hud_option_cycle", std::to_string(r.hud_option_cycle)),
    GLOBAL_FIELD("label_detail", std::to_string(label_detail)),
    GLOBAL_FIELD("nav_pick", std::to_string(nav_pick)),
    GLOBAL_FIELD("gun_sight_mode", std::to_string(gun_sight_mode)),
    GLOBAL_FIELD("mouse_flight", std::to_string(mouse_flight)),
    GLOBAL_FIELD("entry_mode", std::to_string(entry_mode)),
    GLOBAL_FIELD("question_kind", std::to_string(question_kind)),
    GLOBAL_FIELD("view_mode", std::to_string(view_mode)),
    GLOBAL_FIELD("free_look", std::to_string(free_look_camera.yaw) + " " + std::to_string(free_look_camera.pitch) + " " +
                                  std::to_string(free_look_camera.distance_factor)),
    GLOBAL_FIELD("speed_preset", std::to_string(speed_preset)),
    GLOBAL_FIELD("stick_yaw_option", std::to_string(stick_yaw_option)),
    GLOBAL_FIELD("fire_guns_request", std::to_string(fire_guns_request)),
    GLOBAL_FIELD("fire_launchers_request", std::to_string(fire_launchers_request)),
    GLOBAL_FIELD("launchers_fired_latch", std::to_string(launchers_fired_latch)),
    GLOBAL_FIELD("priority_cycle_ms", std::to_string(priority_cycle_ms)),
    GLOBAL_FIELD("personnel_screen_open", std::to_string(personnel_screen_open)),
    GLOBAL_FIELD("active_screen", std::to_string(active_screen)),
    GLOBAL_FIELD("weather_condition_index", std::to_string(weather_condition_index)),
    GLOBAL_FIELD("show_statistics", std::to_string(show_statistics)),
    GLOBAL_FIELD("screenshot_wanted", std::to_string(screenshot_wanted)),
    GLOBAL_FIELD("tow", gamer ? std::to_string(gamer->tow_state) + " " + std::to_string(gamer->tow_due) + " " +
                                    std::to_string(gamer->tow_wait)
                              : std::string("-")),
};

#undef PLAYER_FIELD
#undef GLOBAL_FIELD

std::vector<std::string> watched_values()
{
    std::vector<std::string> out;
    // Reads through the global pointer each time. If a key puts the player into another craft, the
    // second reading is of the new craft, and the differences between the two show up as changes.
    for (const WatchedField& f : watched_fields) out.push_back(f.read(player_object));
    return out;
}

// --cheat, --key and --frame: one frame of the flight keys, with the codes pushed into the key ring first.
bool perform_keys(const Action& action)
{
    if (action.player == "--cheat") {
        // Sets the flag without running a frame; it stays on for the actions after it.
        cheat_mode = 1;
        return true;
    }
    if (!player_object) {
        std::fprintf(stderr, "orvax-tool scenario: %s needs the player's craft\n", action.player.c_str());
        return false;
    }
    // Taken before the codes are pushed, so that everything the frame changes counts as a
    // difference.
    const std::vector<std::string> before = watched_values();
    ship_command_log_start();
    for (const std::int64_t code : action.values) push_key(static_cast<int>(code));
    // Remembered because a key may close the menu. With the test after the frame alone, a menu
    // that was just closed would not be reported.
    const bool menu_before = root_menu != nullptr;
    // The choice is made once, from the state before the frame. A key that changes on_foot takes
    // effect on the next --key or --frame.
    if (player_object->on_foot)
        key_commands_on_foot();
    else
        key_commands_flight();
    const std::vector<std::string> after = watched_values();
    if (action.player == "--key")
        std::printf("key %s\n", action.word.c_str());
    else
        std::printf("frame\n");
    // Both lists come from the same table, so equal positions are the same field. Unchanged fields
    // are left out, and a frame without any effect prints its heading alone.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            std::printf("  %s %s -> %s\n", watched_fields[i].name, before[i].c_str(), after[i].c_str());
    for (const std::string& line : ship_command_log()) std::printf("  %s\n", line.c_str());
    ship_command_log_stop();
    // On the tactical screen the keys went through its own handler first.
    if (command_view_region) std::printf("%s\n", tacops_dump_line().c_str());
    // The menus a key opened, or closed.
    if (menu_before || root_menu) print_open_menus();
    return true;
}

std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// Filled by the drawing observers below and emptied at the start of each frame, so what remains
// after the loop belongs to the last frame.
std::vector<std::string> hud_lines;
// The crew messages queued during a --hud frame, as "SPEAKER TEXT".
std::vector<std::string> scenario_messages;

void note_scenario_message(const CrewMessage& m)
{
    // Copies the text at once, so the line does not depend on the message still existing when the
    // frame is printed. A message without text leaves the speaker's number and a space.
    scenario_messages.push_back(std::to_string(m.speaker) + " " + (m.text ? m.text : ""));
}

void hud_text(const char* text, int x, int y, int flags, int font, std::uint32_t, int palette)
{
    char line[512];
    // Text that would pass the 512-byte buffer is cut by snprintf, not written past it. The
    // unsigned parameter has no name because the line reports the palette number as its colour.
    std::snprintf(line, sizeof line, "text \"%s\" x=%d y=%d placement=%d font=%d colour=%d", text, x, y, flags, font,
                  palette);
    hud_lines.push_back(line);
}

void hud_sprite(const Bitmap* bitmap, int y0, int y1, int x0, int x1, int ty0, int ty1, int tx0, int tx1,
                std::uint32_t colour)
{
    char line[512];
    // The parameters give the y bounds before the x bounds, for the screen and for the texels
    // alike, while the printed line puts x first. The arguments are reordered here accordingly; a
    // sprite without a bitmap gets an empty name.
    std::snprintf(line, sizeof line, "sprite \"%s\" x=%d..%d y=%d..%d texels x=%d..%d y=%d..%d colour=%08X",
                  bitmap ? bitmap->name.c_str() : "", x0, x1, y0, y1, tx0, tx1, ty0, ty1, unsigned(colour));
    hud_lines.push_back(line);
}

void hud_fill(int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    char line[160];
    // Here the parameters come as two corners, x0 y0 x1 y1, and are regrouped into an x range and
    // a y range to match the sprite lines.
    std::snprintf(line, sizeof line, "fill x=%d..%d y=%d..%d colour=%08X", x0, x1, y0, y1, unsigned(colour));
    hud_lines.push_back(line);
}

void hud_gauge(const GaugeDrawn& gauge)
{
    char line[160];
    // The text form of a gauge comes from the HUD's own formatter; this function just gives it a
    // buffer and keeps the result in drawing order with the other lines.
    format_gauge_drawn(gauge, line, sizeof line);
    hud_lines.push_back(line);
}

void hud_world_lines(int count, std::uint32_t colour)
{
    char line[64];
    // Records how many lines a batch had and their colour, not their end points.
    std::snprintf(line, sizeof line, "world-lines %d colour=%08X", count, unsigned(colour));
    hud_lines.push_back(line);
}

void hud_icon(int frame, int x, int y, int w, int h, std::uint32_t colour)
{
    char line[160];
    // Position and size are printed as given, so an icon shows x, y, w and h where sprites and
    // fills show ranges.
    std::snprintf(line, sizeof line, "icon frame=%d x=%d y=%d w=%d h=%d colour=%08X", frame, x, y, w, h,
                  unsigned(colour));
    hud_lines.push_back(line);
}

// One pass of the clocks the HUD reads, as the game loop advances them.
void hud_clock_step(int ms)
{
    frame_ms = ms;
    // Moved before the blink values are worked out, since those are taken from game_clock_ms.
    // Minute events that fall due fire inside this call.
    advance_game_clock(ms, fire_minute_events);
    tick_timer_ms -= ms;
    // The remainder is carried over: with 30 ms per frame from 100 the timer goes 70, 40, 10, -20,
    // and then a tick is counted and it stands at 80. One call counts at most one tick.
    if (tick_timer_ms <= 0) {
        tick_timer_ms += 100;
        ++tick_count;
    }
    // On for the last part of each 750 ms, from 601 to 749, and off for the rest.
    blink = game_clock_ms % 750 > 600 ? 1 : 0;
    // One of 16 bits, moving up every 100 ms and starting again after 1600 ms: at 1700 ms, 17 & 15
    // is 1, so the value is 2.
    phase_bit = 1 << ((game_clock_ms / 100) & 15);
    // Follows the tick count and not the clock: on for two ticks, off for two.
    blink_fast = tick_count % 4 < 2 ? 1 : 0;
    // A countdown from 2000 that keeps the overshoot: 10 left and a frame of 100 ms gives -90,
    // then 1910.
    hud_cycle_ms -= ms;
    if (hud_cycle_ms <= 0) hud_cycle_ms += 2000;
}

// N frames of the HUD drawn on a recording device with the player's key commands; objects stand still.
bool perform_hud_frames(const Action& action)
{
    ShipRecord* p = player_object;
    if (!p) {
        std::fprintf(stderr, "orvax-tool scenario: --hud needs the player's craft\n");
        return false;
    }
    // The four numbers were range-checked as integers by parse_view_action, so the casts lose
    // nothing.
    const int frames = static_cast<int>(action.numbers[0]), ms = static_cast<int>(action.numbers[1]);
    const int width = static_cast<int>(action.numbers[2]), height = static_cast<int>(action.numbers[3]);
    game_config.SetSettings(game_settings, game_setting_count); // the HUD fonts' names
    // The HUD places its items by these globals, so they must match the size given to the device
    // further down. An odd width or height loses its half pixel in the division.
    screen_width = width;
    screen_height = height;
    screen_centre_x = screen_half_width = width / 2;
    screen_centre_y = screen_half_height = height / 2;
    view_centre_y = height / 2;
    // The cockpit view of the player's craft, where the HUD shows, unless the tactical screen is open.
    const bool tactical = scenario_tacops_open();
    if (!tactical)
        view_mode = p->is_command_craft ? VIEW_COMMAND_CRAFT
                        : p->is_fighter     ? VIEW_FIGHTER
                        : p->is_shuttle     ? VIEW_SHUTTLE
                        : p->is_other_craft ? VIEW_OTHER_CRAFT
                                            : VIEW_ON_FOOT;
    render_device_factory = make_recording;
    auto device = std::make_unique<GfxDevice>(0);
    gfx_device = device.get();
    device->SetDisplaySettings(1, width, height, 32, 2, 0);
    // A failure does not leave the function: the loop is skipped through ok, and the observers,
    // the factory and the device are put back by the same lines as after a good run.
    const bool ok = device->Create(nullptr) == 1 && device->render();
    if (!ok) std::fprintf(stderr, "orvax-tool scenario: no graphics device\n");
    ship_command_log_start();
    // The previous observer is kept and set again after the loop, since another user may have
    // installed one.
    const MessageObserver was_observing = message_observer;
    message_observer = note_scenario_message;
    // Read once before the loop, and 0 for a craft without designations, so that the loops over
    // mtd_states do nothing for it.
    const int count = p->mtd_states ? fleet_designation_count(p) : 0;
    for (int frame = 1; ok && frame <= frames; ++frame) {
        // Copies of the states and of the target from before the frame. The report after drawing
        // compares against them and prints what changed.
        std::vector<int> states(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) states[static_cast<std::size_t>(i)] = p->mtd_states[i].state;
        WorldObject* target = p->hud_target;
        // The log, the messages and the drawn lines are emptied before the clock moves, because
        // events fired by the clock can already add to them.
        ship_command_log().clear();
        scenario_messages.clear();
        hud_lines.clear();
        hud_clock_step(ms);
        // The keys run before drawing, so the frame shows their effect. With the tactical screen
        // open this call is left out and scenario_tacops_frame does the frame's work below.
        if (!tactical) key_commands_flight();
        // Objects stand still, but their missile tubes count their locks.
        if (p->region)
            for (WorldObject* w = region_first_object(p->region); w; w = region_next_object(p->region))
                if (DynamicObject* d = as_dynamic(w)) missile_tube_step(d, ms);
        // The observers are installed for the drawing alone and removed right after it, so nothing
        // drawn at another time ends up in hud_lines.
        text_observer = hud_text;
        sprite_observer = hud_sprite;
        fill_observer = hud_fill;
        gauge_observer = hud_gauge;
        icon_observer = hud_icon;
        world_line_observer = hud_world_lines;
        device->BeginScene();
        // Paired with scenario_menu_frame_report after the drawing, so both must be called once in
        // every frame.
        scenario_menu_frame_begin();
        if (tactical)
            scenario_tacops_frame(ms);
        else
            draw_all();
        device->EndScene();
        text_observer = nullptr;
        sprite_observer = nullptr;
        fill_observer = nullptr;
        gauge_observer = nullptr;
        icon_observer = nullptr;
        world_line_observer = nullptr;
        std::printf("hud frame %d\n", frame);
        // Compares pointers, so a change from one object to another is reported as well as a
        // target gained or lost.
        if (p->hud_target != target) std::printf("  target %s\n", object_text_id(p->hud_target).c_str());
        for (int i = 0; i < count; ++i)
            if (p->mtd_states[i].state != states[static_cast<std::size_t>(i)])
                std::printf("  designation %d state %d -> %d target %s\n", i, states[static_cast<std::size_t>(i)],
                            p->mtd_states[i].state, object_text_id(p->mtd_states[i].target).c_str());
        for (const std::string& line : ship_command_log()) std::printf("  %s\n", line.c_str());
        for (const std::string& line : scenario_messages) std::printf("  message %s\n", line.c_str());
        scenario_menu_frame_report();
        if (tactical) std::printf("%s\n", tacops_dump_line().c_str());
    }
    // Printed after the loop, when just the last frame's lines are left; the changes, sounds and
    // messages of each frame have been printed along the way.
    for (const std::string& line : hud_lines) std::printf("%s\n", line.c_str());
    hud_lines.clear();
    message_observer = was_observing;
    scenario_messages.clear();
    ship_command_log_stop();
    // The 2D layer's resources are freed while the device still exists, and the global pointer is
    // cleared after the device is destroyed. Then the platform's factory comes back for later
    // devices.
    g2d_end_flat();
    g2d_free();
    device->Shutdown();
    device.reset();
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
    return ok;
}

bool perform_view(const Action& action)
{
    // The terrain, menu and tactical groups are asked before anything reads numbers or values,
    // because their actions may leave those lists empty. What gets past --hud is --put or --lock,
    // and both have an id in values[0].
    if (scenario_terrain_action(action.view)) return scenario_terrain_perform(action.view, action.numbers);
    if (scenario_menu_action(action.view)) return scenario_menu_perform(action.view, action.word);
    if (scenario_tacops_action(action.view)) return scenario_tacops_perform(action.view, action.word);
    if (action.view == "--mouse") {
        // The position stays in the globals for the later actions: a following --menu opens there
        // and a --hud frame sees the mouse there.
        mouse_x = static_cast<int>(action.numbers[0]);
        mouse_y = static_cast<int>(action.numbers[1]);
        mouse_buttons = static_cast<int>(action.numbers[2]);
        return true;
    }
    if (action.view == "--hud") return perform_hud_frames(action);
    ShipRecord* p = player_object;
    DynamicObject* o = object_by_id(action.values[0]);
    if (!p || !o) {
        std::fprintf(stderr, "orvax-tool scenario: %s needs the player's craft and object %lld\n",
                     action.view.c_str(), static_cast<long long>(action.values[0]));
        return false;
    }
    if (action.view == "--lock") {
        // The object takes the player's craft as its target and its first missile tube starts to lock.
        if (!o->definition || o->definition->tube_count <= 0 || !o->missile_tubes) {
            std::fprintf(stderr, "orvax-tool scenario: object %lld has no missile tube\n",
                         static_cast<long long>(action.values[0]));
            return false;
        }
        // The object's own target and the tube's target are set separately, as the tube keeps its
        // own. With no reload time left and the lock begun at 1 ms, later --hud frames count it on
        // in missile_tube_step if the object is in the player's region.
        object_set_target(o, p);
        o->missile_tubes[0].target = p;
        o->missile_tubes[0].reload_ms = 0;
        o->missile_tubes[0].lock_ms = 1;
        return true;
    }
    // Starts at the craft's position and adds the three columns of its rotation, scaled by F, R
    // and U: 100,0,-20 moves 100 along the first column and 20 against the third.
    Vector3d at = p->position;
    for (int k = 0; k < 3; ++k)
        at = at.Plus(matrix_column(p->orientation.rotation, k).Times(static_cast<float>(action.numbers[std::size_t(k)])));
    set_object_position(o, at);
    // Velocity and speed are both cleared, so the object stays at rest when the clock or the
    // frames run on.
    o->velocity = Vector3d();
    o->speed = 0.0f;
    return true;
}

bool perform(const Action& action, std::string& rows)
{
    // These three also have player filled in, so they must be caught before the general player
    // test, which would hand their words to player_op_result as commands.
    if (action.player == "--key" || action.player == "--frame" || action.player == "--cheat")
        return perform_keys(action);
    if (!action.view.empty()) return perform_view(action);
    if (action.hud) return perform_hud(action, rows);
    // The route words share the --player option and are taken out before perform_player, which has
    // no branch for them.
    if (action.player == "--player" && scenario_route_op(action.word)) return scenario_route_perform(action.word);
    if (!action.player.empty()) return perform_player(action);
    // With no member set, just --run is left; its length is the single value that the parser
    // stored.
    if (!action.signal) {
        run_clock(action.values[0]);
        return true;
    }
    const std::string name = action.signal->name;
    const std::vector<std::int64_t>& v = action.values;
    DynamicObject* objects[2] = {};
    // At most the first two values can be objects. Those whose bit is not set, and a 0, are passed
    // over and leave null in their place.
    for (std::size_t i = 0; i < v.size() && i < 2; ++i) {
        if (!(action.signal->objects >> i & 1u) || v[i] == 0) continue;
        // For an award the player's id may mean the capital ship's record when the player has no
        // craft. For a signal it is looked up in the active regions like any other id.
        objects[i] = action.award && v[i] == SCRIPT_ID_PLAYER ? award_player() : object_by_id(v[i]);
        if (!objects[i]) {
            std::fprintf(stderr, "orvax-tool scenario: no object of script id %lld\n", static_cast<long long>(v[i]));
            return false;
        }
    }
    DynamicObject* o = objects[0];
    // "-" and 0 are accepted by the parser for each object value, but the first one is required.
    // The second, the killer or captor, may stay null.
    if (action.signal->objects & 1u && !o) {
        std::fprintf(stderr, "orvax-tool scenario: signal %s needs an object\n", name.c_str());
        return false;
    }
    if (action.award) {
        // Without a craft of the player's the capital ship's record stands for it.
        ShipRecord* const player = player_object;
        // The award functions take the player from the global, so it is changed for the length of
        // the call.
        player_object = award_player();
        if (name == "kill")
            award_kill_points(o, objects[1]);
        else if (name == "bring")
            award_points(o);
        else
            award_station_points(o);
        // Puts back null if there was no craft, so the later actions still find that there is
        // none.
        player_object = player;
        return true;
    }
    // Missing values become 0. The least counts in the table make sure that a kind which needs
    // them has them, so the 0 goes unused there.
    const int a = v.size() > 1 ? static_cast<int>(v[1]) : 0;
    const int b = v.size() > 2 ? static_cast<int>(v[2]) : 0;
    if (name == "begin")
        script_signal_begin(o);
    else if (name == "start")
        script_signal_start(o);
    else if (name == "user")
        script_signal_user_event(static_cast<int>(v[0]));
    else if (name == "destroyed")
        script_signal_destroyed(o, objects[1]);
    else if (name == "captured")
        script_signal_captured(o, objects[1]);
    else if (name == "hit")
        script_signal_hit(o);
    else if (name == "removed")
        script_signal_removed(o);
    else if (name == "reach")
        script_signal_reach(o, a, b);
    else if (name == "transit")
        script_signal_transit(o, a);
    else if (name == "docked")
        script_signal_docked(o, a);
    else if (name == "landed")
        script_signal_landed(o, a);
    else
        script_signal_region();
    return true;
}

// A text that does not fit its field of the commander record is refused.
template <std::size_t N> bool set_field(char (&field)[N], const std::string& text, const char* what)
{
    // N is the size of the array with its terminator, so the longest text has N - 1 characters: a
    // 16-byte field takes 15. Refusing is chosen over cutting, since a cut name would name
    // something else.
    if (text.size() >= N) {
        std::fprintf(stderr, "orvax-tool scenario: the %s \"%s\" is longer than %zu characters\n", what, text.c_str(),
                     N - 1);
        return false;
    }
    set_text(field, text.c_str());
    return true;
}

// The commander's start fields: the scenario, the demo's start place and station, a Terran of EarthCom.
bool fill_start_fields(Gamer& g, const std::string& scenario, const StartFields& start)
{
    set_text(g.primary_launch_base, "Landing Field");
    set_text(g.dock_location, "TARSIS DOCK");
    g.race = 1;
    g.caste = 0;
    scenario_surface_fill(g, start.surface);
    // The chain stops at the first text that is too long, which prints its message; the caller
    // then ends the command, so the half-filled record is not used. An empty craft leaves
    // asset_model as the record was constructed.
    return set_field(g.scenario_file, scenario, "scenario name") && set_field(g.start_region, start.region, "region") &&
           set_field(g.asset_class, start.craft_class, "craft class") &&
           (start.craft.empty() || set_field(g.asset_model, start.craft, "craft"));
}

void free_scenario()
{
    // The player's craft belongs to the world being freed, so the global pointer is cleared along
    // with it.
    free_world();
    groups_free_all();
    player_object = nullptr;
}

} // namespace

// Separates the options that concern the whole run from the actions, prepares the commander,
// starts the scenario, performs the actions and writes the results. The status is 2 for a refused
// command line, 1 when a file, the start, an action or the saving fails, and 0 otherwise.
int tool_scenario(const ToolArgs& all_args)
{
    std::vector<Action> actions;
    ToolArgs args;
    bool save = false;
    // --profile P in the place of NAME: the saved career of profile P.
    std::int64_t profile = -1;
    // --restore FILE: FILE takes the place of save/player.sav just before the start (after a profile's
    // record has laid out its own), as ORVAX_TEST_RESTORE does in the game.
    std::string restore_file;
    // Takes out --save, --restore and --profile, which parse_actions does not know. --save and
    // --restore apply to the whole run wherever they stand after the name; --profile counts as the
    // first word alone, in place of the name.
    for (std::size_t i = 0; i < all_args.size(); ++i) {
        if (all_args[i] == "--save") {
            save = true;
        } else if (all_args[i] == "--restore" && i > 0) {
            if (i + 1 >= all_args.size()) {
                std::fprintf(stderr, "%s", usage);
                return 2;
            }
            restore_file = all_args[++i];
        } else if (i == 0 && all_args[i] == "--profile") {
            if (i + 1 >= all_args.size() || !tool_parse_int64(all_args[i + 1], "P", 0, 9, profile)) {
                std::fprintf(stderr, "%s", usage);
                return 2;
            }
            // An empty name keeps index 0 occupied, so that parse_actions can start at index 1 for
            // a profile as it does for a named scenario.
            args.push_back({});
            ++i;
        } else {
            args.push_back(all_args[i]);
        }
    }
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    StartFields start;
    if (!parse_actions(args, actions, start)) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    auto commander = std::make_unique<Gamer>();
    // Done before any game file is read, so a name that is too long ends the command early. A
    // profile skips this, because its own record supplies the start fields.
    if (profile < 0 && !fill_start_fields(*commander, args[0], start)) return 2;
    if (!sim_load_game_directory()) return 1;
    debug_log_open_from_env();
    fill_sine_table();
    // The global points into an object this function owns. Each return after this line sets it
    // back to null first, or it would point to a destroyed record.
    gamer = commander.get();
    // The ship classes, for the ship's power list and the systems it lacks.
    if (asset_list.count() == 0) asset_list.Load("assets.ini");
    if (profile >= 0) {
        // As C at the start menu continues the career: the commander file read over the record (the
        // markets by the chart's location names), then the start restores the world's saved game it held.
        if (nav_region_count() == 0) navchart_load();
        load_station_names();
        game_config.SetInt("PlayerProfile", static_cast<int>(profile));
        // Anything but 0 means that the file was refused; the reason is fetched from the loader
        // for the message.
        if (commander->load_game_file(static_cast<int>(profile)) != 0) {
            std::fprintf(stderr, "orvax-tool scenario: profile %d refused: %s\n", static_cast<int>(profile),
                         commander_load_refusal().c_str());
            gamer = nullptr;
            return 1;
        }
    } else {
        // The ship's systems whole and its power allotted, as the game's instant action starts.
        commander->init_ship_systems();
        commander->new_game_power();
    }
    // Runs for a new commander and for a loaded career, before the start; contact_list_free near
    // the end is its counterpart.
    contact_list_init();

    // Must come before restart(), which restores the file if it exists, and after the profile has
    // been loaded, which writes its own. The copy overwrites whatever is there.
    if (!restore_file.empty()) {
        std::error_code error;
        // The same error object is given to the copy, so the test below sees the copy's outcome.
        // If the folder could not be made, the copy fails in its turn and is reported.
        std::filesystem::create_directories("save", error);
        std::filesystem::copy_file(restore_file, "save/player.sav", std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error) {
            std::fprintf(stderr, "orvax-tool scenario: cannot restore %s: %s\n", restore_file.c_str(),
                         error.message().c_str());
            gamer = nullptr;
            return 1;
        }
    }
    // Comes before restart() with the name of the start region, and is undone by
    // scenario_terrain_stop after the world has been freed.
    scenario_terrain_start(start.region);
    restart();
    if (!player_object) {
        // The game's start refused the scenario (its mission file is missing, or no craft): no world.
        std::fprintf(stderr, "orvax-tool scenario: the scenario %s did not start (see jxpapidebug.log)\n",
                     gamer ? gamer->scenario_file : "");
        gamer = nullptr;
        return 1;
    }
    // The surface options act twice: scenario_surface_fill puts them into a new commander's
    // record, and this call applies them once the world exists.
    scenario_surface_after_restart(start.surface);
    int status = 0;
    std::string rows;
    for (const Action& action : actions)
        if (!perform(action, rows)) {
            // A failed action ends the list, as later ones may depend on it. The function goes on
            // to the cleanup below, while saving and dumping are skipped through status.
            status = 1;
            break;
        }
    // Saves after the last action, so that the file holds its effects, and does so if all of them
    // succeeded.
    if (status == 0 && save) {
        // The start restored the profile number of a saved game; a new game saves under the configured one.
        if (loaded_profile < 0) loaded_profile = game_config.GetPlayerProfile();
        // A career's file is written again whole: the record, the captain's log and the world's saved game.
        if (profile >= 0 ? commander->save_game_file(static_cast<int>(profile)) != 0 : !save_game()) {
            std::fprintf(stderr, "orvax-tool scenario: the saved game was not written (see %s)\n", ERROR_LOG_FILE);
            status = 1;
        }
    }
    // The rows come first, then the dump. After a failure neither is written, though lines that
    // actions printed while running are already out.
    if (status == 0) {
        std::fputs(rows.c_str(), stdout);
        world_dump(stdout);
    }

    // The tactical screen is released while the world it shows still exists; then come the world,
    // the terrain and the contact list. The commander's pointer is cleared last, so that it is
    // still there for the code that frees the others.
    scenario_tacops_release();
    free_scenario();
    scenario_terrain_stop();
    contact_list_free();
    gamer = nullptr;
    if (debug_log_is_open()) debug_log_close();
    return status;
}
