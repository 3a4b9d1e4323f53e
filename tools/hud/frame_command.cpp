// frame: the scene drawing of a few frames for a player object of one kind alone in a bare region, with
// the 3D viewport, the clears and the texts of each frame.
#include "tools/models/render_model.h"
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "commands/menus.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/render_switches.h"
#include "core/resource_set.h"
#include "core/start_switches.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/resource_access.h"
#include "data/object_definitions.h"
#include "effects/scenery.h"
#include "effects/special_fx_manager.h"
#include "gfx/adapter_modes.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "gfx/bitmaps.h"
#include "hud/bar_gauges.h"
#include "hud/camera.h"
#include "hud/cockpit.h"
#include "hud/hud_drawer.h"
#include "hud/foot_strip.h"
#include "hud/hud_gauges.h"
#include "hud/g2d.h"
#include "hud/scene_draw.h"
#include "hud/system_icons.h"
#include "hud/screen_effects.h"
#include "hud/view_overlays.h"
#include "hud/view_state.h"
#include "hud/screen_batchers.h"
#include "hud/surface_pass.h"
#include "dynamics/timed_node.h"
#include "tools/common/box_model.h"
#include "tools/hud/frame_demo.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "onfoot/stances.h"
#include "flight/player_controls.h"
#include "hud/screen_projection.h"
#include "onfoot/fp_character.h"
#include "data/weapon_defs.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "platform/render/render_pixels.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/placement.h"
#include "world/region_lists.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Printed to stdout for --help and to stderr after a bad argument. The ranges named here are plain
// text: parse_options checks its own numbers, so a changed limit has to be changed in both places.
const char* const usage =
    "usage: orvax-tool frame KIND [OPTIONS]\n"
    "  KIND: command, fighter, shuttle, other or foot: the player's object, alone in a bare space region,\n"
    "  in its group's front view (a craft's eye 2 ahead and 1 above its centre).\n"
    "  --view M[:S]      view mode M (0..32), with the external sub-mode S (1..6) in mode 31\n"
    "  --chase YAW,PITCH the external view's camera turned about the craft by these degrees (default: as\n"
    "                    the player's external view key sets it, just behind and a little above)\n"
    "  --planet          the region is a planet surface\n"
    "  --passes          with --planet: print each step of the surface pass, pass NAME [ARG], and the fog it\n"
    "                    sets, fog START END AARRGGBB; 'surface: no view' when no planet is loaded (the\n"
    "                    terrain engine reads the game directory's planets; elsewhere none loads)\n"
    "  --flown           the player's craft is a flown craft (definition flag 0x20: pitch ladder and tapes)\n"
    "  --speed V         the player moves at V along its forward axis\n"
    "  --altitude Z      the player is Z units above the flat ground (with --planet)\n"
    "  --zoom Z          the weapon sight's zoom (default 1.0)\n"
    "  --vision MODE     the vision enhancer on in that mode\n"
    "  --flash K         a screen flash of kind K before the first frame\n"
    "  --blank           the player's screen is blanked\n"
    "  --personnel       the personnel screen is open\n"
    "  --stats           the statistics lines are on\n"
    "  --frames N        frames to draw (default 1)\n"
    "  --frame-ms M      the clock and the flash advance M ms after each frame (default 20)\n"
    "  --screen WxH      the screen (default 640x480)\n"
    "  --png FILE        draw on the OpenGL device and save the last frame as a PNG picture\n"
    "  --sky NAME        the region's sky cube pictures (NAME_BK.png .. NAME_UP.png of the game directory),\n"
    "                    and the backdrop's stars\n"
    "  --look X,Y,Z      the player's nose toward that world direction (the space sun lies toward\n"
    "                    0.108,0.914,0.391)\n"
    "  --tunnel          the hyperspace tunnel is requested every frame, as the transit of the player does\n"
    "  --debris R,N      an asteroid field of radius R around the player, N rocks per cluster (in a game\n"
    "                    directory, for the asteroid definitions)\n"
    "The demo craft (in a game directory: its classes, definitions, models and qxsfx.ini are read as the\n"
    "game reads them):\n"
    "  In the external view (--view 31) a fighter or a shuttle is the demo craft of its kind, drawn with\n"
    "  its engine trail (seen from straight behind the trail's beam fades; --chase turns the camera).\n"
    "  --explode D       a demo fighter D units ahead (seen from its side) is destroyed before the first\n"
    "                    frame; each frame runs the region's update first, and after it the tool prints\n"
    "                    \"  effects live L emitters live E quads Q\" (the particle effects listed, the\n"
    "                    emitters registered and the quads they built), then \" read\" and the definition\n"
    "                    sections the effects made so far were shaped from (OWNER.KIND.INSTANCE)\n"
    "The cockpit:\n"
    "  --hud-hidden      the HUD is switched off\n"
    "  --panels MASK     the bottom panels shown: 1 centre, 2 left, 4 right (default 7)\n"
    "  --focus P         the focused panel: 0 centre, 1 left, 2 right\n"
    "  --pages C:L:R     the pages of the centre, left and right panels\n"
    "  --groups G        the HUD groups: 1 command buttons, 2 gauge column, 4 window instruments hidden\n"
    "  --revealed G      the HUD groups shown for the moment\n"
    "  --armed           the weapons are armed\n"
    "  --bays MASK       the bay squares and launcher grid: 1 fighters, 2 shuttles\n"
    "  --mines           the mine grid is shown\n"
    "  --notice TEXT     a notice in the screen centre\n"
    "  --target-table    the target table is shown\n"
    "  --selected        a second craft, 1000 ahead, is the player's target\n"
    "  --slot N          the player's fleet slot within its kind (fighter 1..16, shuttle 17..32, other 33..48)\n"
    "  --cheat           the cheat switch of the start-up is on\n"
    "  --reading CODE    the reading of element CODE (39, 41, 44, 45, 46, 103; 109 the COMMAND pop-out)\n"
    "                    is asked for in the first frame\n"
    "  --reactor         the reactor runs\n"
    "  --engines         the engines run\n"
    "  --gun-power N     the gun power setting 0..10 (default 10)\n"
    "  --turret-power N  the turret power setting 0..10 (default 10)\n"
    "  --shield-power N  the shield power setting\n"
    "  --gun-charge N    the gun charge 0..30000\n"
    "  --cloak-ms N      the cloak time left in ms\n"
    "The view's overlays (sources ahead of the player):\n"
    "  --overlays        print each textured triangle of the overlays, overlay \"BITMAP\" colour=AARRGGBB, and\n"
    "                    each beam handed to the effects manager, beam \"BITMAP\"\n"
    "  --trail LIFE:COLOUR  a trail mark 200 ahead with LIFE ms left, of palette colour COLOUR\n"
    "  --hit KIND:TIMER  an object 200 ahead with one hit sprite of kind KIND (0..15) and timer TIMER ms\n"
    "  --tow             the player tows an object 300 ahead\n"
    "  --gun-beam        an object ahead whose first gun fires the first sprite round of the definitions (in\n"
    "                    a game directory)\n"
    "On foot:\n"
    "  --commander NAME  a commander record of that name with the commander's own kit (jetpack, field kits)\n"
    "  --weapon I[:R:M]  item I (0..36) in hand with R rounds in the magazine and M magazines\n"
    "  --armour N        the person's armour\n"
    "  --fuel MS         the jetpack fuel in ms (60000 full)\n"
    "  --status TEXT     the person's status text\n"
    "  --boxed           the status text is drawn boxed\n"
    "  --keys S[,S...]   these keys (set-1 scan codes) held: before each frame the person, standing on the\n"
    "                    ground, takes the player's on-foot step; after the frame the tool prints\n"
    "                    \"moves X Y Z toward SX SY\": the step's walking move in world axes and the screen\n"
    "                    pixel, in the frame just drawn, of the point 10 ahead of the eye moved 5 that way\n"
    "                    (left of the centre: the person moves toward the left of the view)\n"
    "For each frame the tool prints the 3D viewport, every clear (flags and colour), every text drawn\n"
    "(position, placement flags, font and palette colour, or #RRGGBB for a text drawn with a colour word)\n"
    "and every sprite of an icon sheet (screen and texel rectangles, colour).\n"
    "Run in a game directory, the tool takes the HUD's bitmaps (icon sheets, icons, masks) from its\n"
    "resource sets. Headless runs need SDL_VIDEODRIVER=offscreen.\n";

// What parse_options gathers and tool_frame applies. A field whose default lies outside its
// option's accepted range also tells whether the option was given; where 0 is a real value, the
// default is -1 for that reason.
struct FrameOptions {
    int kind = -1; // fleet slot
    int view = -1; // -1: the group's front view
    int sub = CHASE_LOCKED;
    bool planet = false;
    bool passes = false;
    float zoom = 1.0f;
    int vision = -1;
    int flash = -1;
    bool blank = false;
    bool personnel = false;
    bool stats = false;
    int frames = 1;
    int frame_ms = 20;
    int width = 640;
    int height = 480;
    std::string png;
    std::string sky;
    bool look_given = false;
    double look[3] = {};
    double debris_radius = 0.0;
    int debris_count = 0;
    bool hud_hidden = false;
    int panels = 7;
    int focus = 0;
    // In the order centre, left, right, the order of the words in C:L:R.
    int pages[3] = {};
    int groups = 0;
    int revealed = 0;
    bool armed = false;
    int bays = 0;
    bool mines = false;
    std::string notice;
    bool target_table = false;
    bool selected = false;
    int reading = 0;
    // -1 uses the slot that the kind word itself stands for, the first of its kind.
    int slot = -1;
    bool cheat = false;
    bool reactor = false;
    bool engines = false;
    int gun_power = 10;
    int turret_power = 10;
    // At -1 this field and the next two leave the player record's own value in place, while a
    // given 0 is written to it.
    int shield_power = -1;
    int gun_charge = -1;
    int cloak_ms = -1;
    std::string commander;
    // The option itself accepts -1 as well: gear is then made for the person, with no item chosen
    // and nothing loaded.
    int weapon = -2; // -2: no first-person gear
    int rounds = 0;
    int magazines = 0;
    int armour = 0;
    int fuel = 0;
    std::string status;
    bool boxed = false;
    std::vector<int> keys; // scan codes held for the on-foot step
    bool overlays = false;
    int trail_life = -1;
    int trail_colour = 0;
    int hit_kind = -1;
    int hit_timer = 0;
    bool tow = false;
    bool gun_beam = false;
    bool tunnel = false;
    double explode = -1.0; // below 0: no craft destroyed ahead
    bool chase_given = false;
    double chase[2] = {}; // yaw and pitch of the external view's camera, degrees
    bool flown = false;
    double speed = 0.0;
    double altitude = 0.0;
};

// One number serves as kind and as fleet slot: "shuttle" gives 17, the first of the slots that
// --slot can choose among for a shuttle. An unknown word gives -1, which parse_options refuses.
int kind_slot(const std::string& name)
{
    static const std::pair<const char*, int> kinds[] = {
        {"command", FLEET_CAPITAL_SHIP}, {"fighter", 1}, {"shuttle", 17}, {"other", 33}, {"foot", FLEET_ON_FOOT}};
    for (const auto& [word, slot] : kinds)
        if (name == word) return slot;
    return -1;
}

// Leaves the output untouched when the text is refused, so a default survives. The narrowing loses
// nothing as long as the caller's limits fit an int, as those in parse_options do.
bool parse_int(const std::string& text, const char* what, std::int64_t min, std::int64_t max, int& out)
{
    std::int64_t v = 0;
    if (!tool_parse_int64(text, what, min, max, v)) return false;
    out = int(v);
    return true;
}

// Reads the kind, then the options from left to right, and stops at the first bad one with a
// message. Switches without a value are handled first and skip the rest of the loop body; what
// remains takes exactly one word as its value.
bool parse_options(const ToolArgs& args, FrameOptions& o)
{
    if (args.empty() || (o.kind = kind_slot(args[0])) < 0) {
        std::fprintf(stderr, "frame: the first word is the kind: command, fighter, shuttle, other or foot\n");
        return false;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // The chain of choices yields the field itself, which is then set. Its last arm has no
        // test of its own, so a switch added to the condition without an arm would turn on the
        // statistics lines.
        if (word == "--planet" || word == "--blank" || word == "--personnel" || word == "--stats") {
            (word == "--planet"      ? o.planet
             : word == "--blank"     ? o.blank
             : word == "--personnel" ? o.personnel
                                     : o.stats) = true;
            continue;
        }
        if (word == "--passes") {
            o.passes = true;
            continue;
        }
        if (word == "--tunnel") {
            o.tunnel = true;
            continue;
        }
        if (word == "--flown") {
            o.flown = true;
            continue;
        }
        if (word == "--boxed") {
            o.boxed = true;
            continue;
        }
        if (word == "--overlays" || word == "--tow" || word == "--gun-beam") {
            (word == "--overlays" ? o.overlays : word == "--tow" ? o.tow : o.gun_beam) = true;
            continue;
        }
        if (word == "--reactor" || word == "--engines" || word == "--cheat") {
            (word == "--reactor" ? o.reactor : word == "--engines" ? o.engines : o.cheat) = true;
            continue;
        }
        if (word == "--hud-hidden" || word == "--armed" || word == "--mines" || word == "--target-table" ||
            word == "--selected") {
            (word == "--hud-hidden" ? o.hud_hidden
             : word == "--armed"    ? o.armed
             : word == "--mines"    ? o.mines
             : word == "--selected" ? o.selected
                                    : o.target_table) = true;
            continue;
        }
        if (word.rfind("--", 0) != 0) {
            std::fprintf(stderr, "frame: unexpected word '%s'\n", word.c_str());
            return false;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "frame: %s needs a value\n", word.c_str());
            return false;
        }
        // The next word is taken as the value whatever it starts with. That lets negative numbers
        // through, and it means "--zoom --png" tries to read "--png" as a zoom and is refused.
        const std::string& value = args[++i];
        bool ok = true;
        if (word == "--view") {
            // Without a colon, substr takes the whole text and the sub-mode keeps its default.
            // "31:2" gives view 31 and sub-mode 2.
            const std::size_t colon = value.find(':');
            ok = parse_int(value.substr(0, colon), "--view", 0, 32, o.view);
            if (ok && colon != std::string::npos) ok = parse_int(value.substr(colon + 1), "--view", 1, 6, o.sub);
        } else if (word == "--zoom") {
            char* end = nullptr;
            o.zoom = std::strtof(value.c_str(), &end);
            // The end pointer must stand at the terminator, so "1.5x" is refused. The empty text
            // needs its own test, because strtof stops at its terminator too. The last two tests
            // refuse infinity, NaN, zero and negative zooms.
            ok = !value.empty() && *end == '\0' && std::isfinite(o.zoom) && o.zoom > 0.0f;
            if (!ok) std::fprintf(stderr, "frame: --zoom: expected a number above 0, got '%s'\n", value.c_str());
        } else if (word == "--speed" || word == "--altitude") {
            char* end = nullptr;
            const double v = std::strtod(value.c_str(), &end);
            ok = !value.empty() && *end == '\0' && std::isfinite(v) && std::fabs(v) <= 1.0e9;
            if (!ok) std::fprintf(stderr, "frame: %s: expected a number, got '%s'\n", word.c_str(), value.c_str());
            (word == "--speed" ? o.speed : o.altitude) = v;
        } else if (word == "--vision") {
            ok = parse_int(value, "--vision", 0, 255, o.vision);
        } else if (word == "--flash") {
            ok = parse_int(value, "--flash", 0, 3, o.flash);
        } else if (word == "--frames") {
            ok = parse_int(value, "--frames", 1, 100000, o.frames);
        } else if (word == "--frame-ms") {
            ok = parse_int(value, "--frame-ms", 0, 60000, o.frame_ms);
        } else if (word == "--screen") {
            const std::size_t x = value.find('x');
            ok = x != std::string::npos && parse_int(value.substr(0, x), "--screen", 1, 4096, o.width) &&
                 parse_int(value.substr(x + 1), "--screen", 1, 4096, o.height);
            if (x == std::string::npos)
                std::fprintf(stderr, "frame: --screen: expected WxH, got '%s'\n", value.c_str());
        } else if (word == "--png") {
            o.png = value;
        } else if (word == "--sky") {
            o.sky = value;
        } else if (word == "--keys") {
            std::size_t at = 0;
            // Each round cuts one code up to the next comma or the end. For "17,30" the pieces are
            // "17" and "30", and the position then becomes 6, past the length of 5. The <= lets
            // the empty piece after a trailing comma reach parse_int instead of being skipped.
            while (ok && at <= value.size()) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                int code = 0;
                ok = parse_int(value.substr(at, comma - at), "--keys", 1, 255, code);
                if (ok) o.keys.push_back(code);
                at = comma + 1;
            }
        } else if (word == "--look") {
            // The second search runs only if the first comma was found. Adding 1 to npos would
            // wrap to 0 and search from the start again.
            const std::size_t a = value.find(','), b = a == std::string::npos ? a : value.find(',', a + 1);
            char* end = nullptr;
            ok = b != std::string::npos;
            for (int k = 0; ok && k < 3; ++k) {
                const std::string part = k == 0 ? value.substr(0, a) : k == 1 ? value.substr(a + 1, b - a - 1) : value.substr(b + 1);
                o.look[k] = std::strtod(part.c_str(), &end);
                ok = !part.empty() && *end == '\0' && std::isfinite(o.look[k]);
            }
            // Three zeros give no direction to turn the nose toward. The flag below is set only
            // for a usable direction, and tool_frame leaves the player's orientation alone without
            // it.
            ok = ok && (o.look[0] != 0.0 || o.look[1] != 0.0 || o.look[2] != 0.0);
            o.look_given = ok;
            if (!ok) std::fprintf(stderr, "frame: --look: expected a direction X,Y,Z, got '%s'\n", value.c_str());
        } else if (word == "--debris") {
            const std::size_t comma = value.find(',');
            const std::string radius = value.substr(0, comma);
            char* end = nullptr;
            o.debris_radius = std::strtod(radius.c_str(), &end);
            // The tests run in order, so the count is read only after a comma and a valid radius
            // were found. NaN fails the comparison with 0. The count's limit of 1000 also keeps it
            // within the 16-bit field it is later stored in.
            ok = comma != std::string::npos && !radius.empty() && *end == '\0' && o.debris_radius > 0.0 && o.debris_radius < 1.0e7 &&
                 parse_int(value.substr(comma + 1), "--debris", 0, 1000, o.debris_count);
            if (!ok) std::fprintf(stderr, "frame: --debris: expected R,N with R above 0, got '%s'\n", value.c_str());
        } else if (word == "--panels") {
            ok = parse_int(value, "--panels", 0, 7, o.panels);
        } else if (word == "--focus") {
            ok = parse_int(value, "--focus", 0, 2, o.focus);
        } else if (word == "--pages") {
            const std::size_t a = value.find(':'), b = a == std::string::npos ? a : value.find(':', a + 1);
            // Each panel has its own highest page: 5 for the centre, 3 for the left and 7 for the
            // right. "2:1:4" sets those three in that order.
            ok = b != std::string::npos && parse_int(value.substr(0, a), "--pages", 0, 5, o.pages[0]) &&
                 parse_int(value.substr(a + 1, b - a - 1), "--pages", 0, 3, o.pages[1]) &&
                 parse_int(value.substr(b + 1), "--pages", 0, 7, o.pages[2]);
            if (b == std::string::npos) std::fprintf(stderr, "frame: --pages: expected C:L:R, got '%s'\n", value.c_str());
        } else if (word == "--groups") {
            ok = parse_int(value, "--groups", 0, 7, o.groups);
        } else if (word == "--revealed") {
            ok = parse_int(value, "--revealed", 0, 7, o.revealed);
        } else if (word == "--bays") {
            ok = parse_int(value, "--bays", 0, 3, o.bays);
        } else if (word == "--reading") {
            // The code must have a request slot, because tool_frame later writes through the
            // pointer reading_request returns without testing it again.
            ok = parse_int(value, "--reading", 0, 1000, o.reading) && reading_request(o.reading) != nullptr;
            if (!ok) std::fprintf(stderr, "frame: --reading: no reading for element '%s'\n", value.c_str());
        } else if (word == "--slot") {
            // The range follows from the kind, which is always read first: 1 to 16, 17 to 32 or 33
            // to 48. The command craft and the person on foot have a single slot, so the option is
            // refused for them.
            const int first = o.kind == 1 ? 1 : o.kind == 17 ? 17 : o.kind == 33 ? 33 : -1;
            ok = first > 0 && parse_int(value, "--slot", first, first + 15, o.slot);
            if (first < 0) std::fprintf(stderr, "frame: --slot: only for a fighter, a shuttle or another craft\n");
        } else if (word == "--gun-power") {
            ok = parse_int(value, "--gun-power", 0, 10, o.gun_power);
        } else if (word == "--turret-power") {
            ok = parse_int(value, "--turret-power", 0, 10, o.turret_power);
        } else if (word == "--shield-power") {
            ok = parse_int(value, "--shield-power", 0, 32767, o.shield_power);
        } else if (word == "--gun-charge") {
            ok = parse_int(value, "--gun-charge", 0, 30000, o.gun_charge);
        } else if (word == "--cloak-ms") {
            ok = parse_int(value, "--cloak-ms", 0, 0x7fffffff, o.cloak_ms);
        } else if (word == "--commander") {
            o.commander = value;
            // The strict comparison leaves room for the terminator in the record's fixed name
            // array, so the later copy is not cut.
            ok = !value.empty() && value.size() < sizeof(Gamer::name);
            if (!ok) std::fprintf(stderr, "frame: --commander: a name of 1..27 characters\n");
        } else if (word == "--weapon") {
            const std::size_t a = value.find(':'), b = a == std::string::npos ? a : value.find(':', a + 1);
            ok = parse_int(value.substr(0, a), "--weapon", -1, 36, o.weapon);
            if (ok && a != std::string::npos) {
                // After the item, rounds and magazines come together or not at all: "3" leaves
                // both at 0, "3:12:4" sets 12 and 4, and "3:12" is refused for the missing second
                // colon.
                ok = b != std::string::npos &&
                     parse_int(value.substr(a + 1, b - a - 1), "--weapon", 0, 0x7fffffff, o.rounds) &&
                     parse_int(value.substr(b + 1), "--weapon", 0, 0x7fffffff, o.magazines);
                if (b == std::string::npos)
                    std::fprintf(stderr, "frame: --weapon: expected ITEM or ITEM:ROUNDS:MAGAZINES, got '%s'\n",
                                 value.c_str());
            }
        } else if (word == "--armour") {
            ok = parse_int(value, "--armour", -0x7fffffff, 0x7fffffff, o.armour);
        } else if (word == "--fuel") {
            ok = parse_int(value, "--fuel", 0, 0x7fffffff, o.fuel);
        } else if (word == "--status") {
            o.status = value;
        } else if (word == "--trail" || word == "--hit") {
            const bool trail = word == "--trail";
            const std::size_t colon = value.find(':');
            // Both options have the form of two numbers around a colon. Only the fields of the
            // option in hand are written, so one can be given without disturbing the other.
            ok = colon != std::string::npos &&
                 (trail ? parse_int(value.substr(0, colon), "--trail", 0, 0x7fffffff, o.trail_life) &&
                              parse_int(value.substr(colon + 1), "--trail", 0, 255, o.trail_colour)
                        : parse_int(value.substr(0, colon), "--hit", 0, 15, o.hit_kind) &&
                              parse_int(value.substr(colon + 1), "--hit", -0x7fffffff, 0x7fffffff, o.hit_timer));
            if (colon == std::string::npos)
                std::fprintf(stderr, "frame: %s: expected %s, got '%s'\n", word.c_str(),
                             trail ? "LIFE:COLOUR" : "KIND:TIMER", value.c_str());
        } else if (word == "--notice") {
            o.notice = value;
        } else if (word == "--chase") {
            const std::size_t comma = value.find(',');
            char* end = nullptr;
            ok = comma != std::string::npos;
            for (int k = 0; ok && k < 2; ++k) {
                const std::string part = k == 0 ? value.substr(0, comma) : value.substr(comma + 1);
                o.chase[k] = std::strtod(part.c_str(), &end);
                // The limits also refuse NaN, for which both comparisons are false. They bound the
                // value that tool_frame converts to a binary angle, at most one whole turn either
                // way.
                ok = !part.empty() && *end == '\0' && o.chase[k] >= -360.0 && o.chase[k] <= 360.0;
            }
            o.chase_given = ok;
            if (!ok)
                std::fprintf(stderr, "frame: --chase: expected YAW,PITCH in degrees (-360..360), got '%s'\n",
                             value.c_str());
        } else if (word == "--explode") {
            char* end = nullptr;
            o.explode = std::strtod(value.c_str(), &end);
            // The distance must be above 0, because a value of 0 or less means that no craft is to
            // be destroyed.
            ok = !value.empty() && *end == '\0' && std::isfinite(o.explode) && o.explode > 0.0 && o.explode <= 50000.0;
            if (!ok)
                std::fprintf(stderr, "frame: --explode: expected a distance above 0 and up to 50000, got '%s'\n",
                             value.c_str());
        } else {
            std::fprintf(stderr, "frame: unknown option '%s'\n", word.c_str());
            ok = false;
        }
        if (!ok) return false;
    }
    // Checked after the loop, so the options may come in either order. An altitude of 0 is the
    // same as none and needs no planet.
    if (o.altitude != 0.0 && !o.planet) {
        std::fprintf(stderr, "frame: --altitude needs --planet\n");
        return false;
    }
    if (!o.keys.empty() && o.kind != FLEET_ON_FOOT) {
        std::fprintf(stderr, "frame: --keys needs the kind foot\n");
        return false;
    }
    return true;
}

// The player's on-foot step with the keys held, the person standing on the ground and the mouse resting
// in the screen centre.
void foot_step(ShipRecord* person, const FrameOptions& o)
{
    // The input is rebuilt from nothing for each step, so no state from an earlier frame is
    // carried over in it. The keys are held again every time.
    player_input = PlayerInput{};
    // The scan codes index this array directly; parse_options has limited them to 1 to 255.
    for (const int code : o.keys) player_input.keys[code] = 1;
    player_input.view_mode = view_mode;
    player_input.screen_width = o.width;
    player_input.screen_height = o.height;
    player_input.mouse_x = o.width / 2;
    player_input.mouse_y = o.height / 2;
    // Set before each step, whatever the step before left in the field, so the person walks in
    // every frame rather than falling.
    person->on_ground = 1;
    // Takes the frame length given by --frame-ms, the same time by which tool_frame later advances
    // the clock. The velocity it leaves is what print_move reads after drawing.
    update_player_person(person, o.frame_ms);
}

// Where the step's move (the velocity it leaves) heads on the frame just drawn: the point 10 ahead of the
// eye, moved 5 along the move, through the frame's own world-to-view transform and projection.
void print_move(const ShipRecord* person)
{
    const Vector3d move = person->velocity;
    std::printf("moves %.3f %.3f %.3f", move.x, move.y, move.z);
    const double length = move.Length();
    int sx = 0, sy = 0;
    // A person who stands still has no direction. The test avoids dividing by zero, and the line
    // then ends after the three numbers.
    if (length > 0.0) {
        // The move is scaled to length 5 and only rotated into view axes, so the eye's position
        // plays no part. A move of (0,3,0) is multiplied by 5/3 to (0,5,0) before the rotation. A
        // move straight ahead ends at depth 15 in the middle of the view.
        const Vector3d side = camera_transform.RotateVector(move.Times(float(5.0 / length)));
        const Vector3d view = side.Plus(Vector3d(0.0, 0.0, 10.0));
        // Nothing more is printed when the point cannot be projected.
        if (project_to_screen(view, sx, sy)) std::printf(" toward %d %d", sx, sy);
    }
    std::printf("\n");
}

// Used when no picture is asked for. It needs neither a window nor the error text, so both are
// ignored.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// The game's device, printing each clear of a frame as it is asked for.
class LoggingDevice : public GfxDevice {
  public:
    LoggingDevice() : GfxDevice(0) {}
    void Clear(int flags) override
    {
        // Printed before the base class clears, so the line shows the clear colour in force at
        // that moment. The switch is off while the device is created and again after the last
        // frame, which keeps those clears out of the output.
        if (logging) std::printf("clear flags=%d colour=%08X\n", flags, unsigned(clear_colour));
        GfxDevice::Clear(flags);
    }
    bool logging = false;
};

void print_text(const char* text, int x, int y, int flags, int font, std::uint32_t colour, int palette)
{
    std::printf("text \"%s\" x=%d y=%d placement=%d font=%d ", text, x, y, flags, font);
    // A palette number of 0 or more is printed as it is; a negative one means that the text was
    // drawn with a colour word. The word 0x00203040 then prints as #403020.
    if (palette >= 0) {
        std::printf("colour=%d\n", palette);
    } else {
        // Colour words hold red in the low byte.
        std::printf("colour=#%02X%02X%02X\n", unsigned(colour & 0xff), unsigned(colour >> 8 & 0xff),
                    unsigned(colour >> 16 & 0xff));
    }
}

// Called for each triangle, so a shape made of two prints two lines. The colour is the first
// corner's; the other two corners are ignored.
void print_overlay(const Bitmap* bitmap, const WorldTexVertex& a, const WorldTexVertex&, const WorldTexVertex&)
{
    std::printf("overlay \"%s\" colour=%08X\n", bitmap ? bitmap->name.c_str() : "", unsigned(a.colour));
}

void print_beam(const Bitmap* bitmap)
{
    std::printf("beam \"%s\"\n", bitmap ? bitmap->name.c_str() : "");
}

// The overlays' sources ahead of the player, linked into the bare region while the frames are drawn.
struct OverlaySources {
    // The region and the player link to these objects by plain pointers, so they live in one
    // static OverlaySources in tool_frame. Link is called once before the frames and Unlink once
    // after them.
    DynamicObject hit_object;
    TimedNode hit_node;
    DynamicObject towed;
    Group towed_group;
    DynamicObject gunner;
    ObjectDefinition gunner_definition;
    GunPoint gun;

    // Places everything relative to the player's present position and rotation, so it must run
    // after these are final. An option that was not given leaves its object out of the region's
    // list.
    void Link(Region& region, ShipRecord* player, const FrameOptions& o)
    {
        const Vector3d forward = matrix_column(player->orientation.rotation, 0);
        const Vector3d left = matrix_column(player->orientation.rotation, 1);
        const auto ahead = [&](double d) { return player->position.Plus(forward.Times(float(d))); };
        // Puts the object at the head of the region's list and keeps its two copies of the
        // position equal. Objects placed later therefore come earlier in the list.
        const auto place = [&](DynamicObject& object, double d) {
            object.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
            object.region = &region;
            object.position = object.orientation.translation = ahead(d);
            object.radius = 20.0f;
            object.next = region.objects;
            region.objects = &object;
        };
        // A life of 0 counts as given, since the default is -1. The region may have no mark to
        // give, in which case nothing is filled in.
        if (o.trail_life >= 0) {
            if (RegionMark* mark = region_mark_add(&region)) {
                mark->flags = REGION_MARK_FLAGS;
                mark->position = ahead(200.0);
                mark->radius = 20.0f;
                mark->remaining_ms = o.trail_life;
                mark->colour = o.trail_colour;
                // The three corners span a flat triangle around the mark: one 20 units further
                // ahead, and one 20 units to each side.
                mark->corners[0] = mark->position.Plus(forward.Times(20.0f));
                mark->corners[1] = mark->position.Plus(left.Times(20.0f));
                mark->corners[2] = mark->position.Minus(left.Times(20.0f));
            }
        }
        if (o.hit_kind >= 0) {
            place(hit_object, 200.0);
            hit_node.kind = o.hit_kind;
            hit_node.countdown_ms = o.hit_timer;
            hit_node.size = 20.0f;
            // These are fixed along the world's y and z axes and do not turn with the player's
            // nose, unlike the object's place ahead of it.
            hit_node.vectors[0] = Vector3d(0.0, 20.0, 0.0);
            hit_node.vectors[1] = Vector3d(0.0, 0.0, 20.0);
            hit_object.timed_nodes = &hit_node;
        }
        if (o.tow) {
            const double lo[3] = {-10.0, -10.0, -10.0}, hi[3] = {10.0, 10.0, 10.0};
            // The model is a cube of side 20 that this struct has to delete itself; Unlink does
            // so.
            towed_group.model = box_model(lo, hi, false);
            towed.group = &towed_group;
            place(towed, 300.0);
            // The tow is linked from both ends, as the player points to the towed object and the
            // towed object back to the player.
            player->towed = &towed;
            towed.towed_by = player;
        }
        if (o.gun_beam) {
            int round = -1;
            // The loop condition stops at the first definition that carries the flag. With an
            // empty table, or none that matches, the index stays -1 and only the message is
            // printed.
            for (std::size_t i = 0; i < object_definitions.table.size() && round < 0; ++i)
                if (object_definitions.table[i].flags & 0x40000u) round = int(i);
            if (round >= 0) {
                // The count of 1 matches the single GunPoint that gun_points refers to.
                gunner_definition.gun_count = 1;
                gunner.definition = &gunner_definition;
                gun.definition_index = std::int16_t(round);
                gun.fire_ms = 100;
                place(gunner, 250.0);
                // Needs the gunner's position, so it follows place. The gun starts 250 ahead and
                // 30 to the left, and its end lies 600 straight ahead of the player, so the line
                // crosses the view at a slant.
                gun.start = gunner.position.Plus(left.Times(30.0f));
                gun.end = ahead(600.0);
                gunner.gun_points = &gun;
            } else {
                std::fprintf(stderr, "frame: --gun-beam: no sprite round among the definitions\n");
            }
        }
        // The tower is one of the region's objects.
        if (o.tow) {
            // Done after the other objects are in, so the player becomes the head of the list.
            // Unlink takes it out again and clears its link.
            player->next = region.objects;
            region.objects = player;
        }
    }

    // Takes this struct's objects and the player out of the region and drops the pointers to them.
    // It must run before the player's record is reset and while the list is still whole.
    void Unlink(Region& region, ShipRecord* player)
    {
        region_marks_clear(&region);
        DynamicObject* first = nullptr;
        DynamicObject* last = nullptr;
        // Rebuilds the list from the objects that belong to others, in their old order: player,
        // towed, A, gunner, B becomes A, B. The next pointer is read before the object's own link
        // is cleared, or the walk would end there.
        for (DynamicObject *o = region.objects, *next = nullptr; o; o = next) {
            next = next_dynamic(o);
            if (o == &hit_object || o == &towed || o == &gunner || o == player) continue;
            o->next = nullptr;
            if (last) last->next = o;
            else first = o;
            last = o;
        }
        region.objects = first;
        player->next = nullptr;
        player->towed = nullptr;
        hit_object.timed_nodes = nullptr;
        gunner.gun_points = nullptr;
        gunner.definition = nullptr;
        towed.group = nullptr;
        // Deleting is harmless when no tow was asked for, as the pointer is then null. The points
        // array is freed along with its capacity and flags, so the group holds no trace of a
        // buffer that is gone.
        delete towed_group.model;
        towed_group.model = nullptr;
        delete[] towed_group.points;
        towed_group.points = nullptr;
        towed_group.points_capacity = 0;
        towed_group.flags = 0;
    }
};

// The rows come before the columns in the parameters, for the screen and for the texels; the line
// prints x first in both cases.
void print_sprite(const Bitmap* bitmap, int y0, int y1, int x0, int x1, int ty0, int ty1, int tx0, int tx1,
                  std::uint32_t colour)
{
    std::printf("sprite \"%s\" x=%d..%d y=%d..%d texels x=%d..%d y=%d..%d colour=%08X\n",
                bitmap ? bitmap->name.c_str() : "", x0, x1, y0, y1, tx0, tx1, ty0, ty1, unsigned(colour));
}

void print_gauge(const GaugeDrawn& gauge)
{
    char line[160];
    // The shared formatter is given the size of the buffer, and the tool adds only the line end.
    format_gauge_drawn(gauge, line, sizeof line);
    std::printf("%s\n", line);
}

void print_icon(int frame, int x, int y, int w, int h, std::uint32_t colour)
{
    std::printf("icon frame=%d x=%d y=%d w=%d h=%d colour=%08X\n", frame, x, y, w, h, unsigned(colour));
}

// The back buffer as B, G, R, A rows.
std::vector<std::uint8_t> read_back_buffer(RenderDevice& r, int& width, int& height)
{
    std::vector<std::uint8_t> bgra;
    SurfaceHandle back;
    if (render_failed(r.GetBackBuffer(&back))) return bgra;
    SurfaceDesc desc;
    r.GetSurfaceDesc(back, &desc);
    LockedRect locked;
    // A failed lock skips the copying but not the release below, because the surface handle has
    // already been obtained by then.
    if (render_ok(r.LockRect(back, nullptr, &locked, kLockReadOnly))) {
        const auto bpp = std::size_t(pixel_format_bytes_per_pixel(desc.format));
        width = int(desc.width);
        height = int(desc.height);
        bgra.resize(std::size_t(desc.width) * desc.height * 4);
        for (std::uint32_t y = 0; y < desc.height; ++y)
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                // The source rows are a pitch apart and the rows written are packed. At width 640
                // the pixel x=3, y=2 goes to byte (2*640+3)*4 = 5132.
                const std::uint32_t argb = render_unpack_pixel(
                    desc.format, static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + x * bpp);
                std::uint8_t* out = &bgra[(std::size_t(y) * desc.width + x) * 4];
                for (int c = 0; c < 4; ++c) out[c] = std::uint8_t(argb >> (8 * c));
            }
        r.UnlockRect(back);
    }
    r.Release(back);
    return bgra;
}

} // namespace

// The surface pass's steps, with the fog set before the terrain refresh.
void print_surface_step(const char* name, int argument)
{
    // This step is never printed as a pass. It adds a line only when its argument is 0, meaning
    // that there is no view to draw.
    if (std::string(name) == "pte_update_view") {
        if (argument == 0) std::printf("surface: no view\n");
        return;
    }
    // The fog comes on its own line just before the "pass RefreshTerrain" line, with the values
    // the device holds when that step is announced.
    if (std::string(name) == "RefreshTerrain" && gfx_device)
        std::printf("fog %.0f %.0f %08X\n", double(gfx_device->fog_start), double(gfx_device->fog_end),
                    gfx_device->fog_colour);
    // A special value marks a step without an argument, so that an argument of 0 is still printed.
    if (argument == SURFACE_PASS_NO_ARGUMENT)
        std::printf("pass %s\n", name);
    else
        std::printf("pass %s %d\n", name, argument);
}

// Works through globals, as the drawing code does: it fills a fleet record and the view's
// settings, creates a device, draws the frames with observers that print, and puts the globals
// back. Returns 2 for bad arguments, 1 when the demo data, the device or the picture fails, and 0
// otherwise.
int tool_frame(const ToolArgs& args)
{
    bool help = false;
    // Looks through all words before any option is parsed, so asking for help wins over a mistake
    // elsewhere on the line.
    for (const std::string& word : args) help = help || word == "--help" || word == "-h";
    if (help) {
        std::fputs(usage, stdout);
        return 0;
    }
    FrameOptions o;
    if (!parse_options(args, o)) {
        std::fputs(usage, stderr);
        return 2;
    }

    fill_sine_table();
    // Must come before the player's record is taken from fleet_records and filled in.
    fleet_records_init();
    // In a game directory the bitmaps come from its resource sets; elsewhere they are missing.
    const bool in_game_dir = std::filesystem::exists(resource_setup_file_name) && resource_setup_read();
    if (in_game_dir) {
        const char* names[5];
        resource_set_names(names);
        // The handles are kept in the order of the names. The first becomes the main set, and the
        // third is passed to the device with it when demo data is drawn.
        for (int i = 0; i < 5; ++i) resource_handles[i] = resource_open(names[i]);
        resource_main = resource_handles[0];
    }
    // The demo data: for a craft destroyed ahead, and for the player's own craft seen from outside.
    const int player_slot = o.slot >= 0 ? o.slot : o.kind;
    // Slots 1 to 32 are the fighters and the shuttles, the kinds that have a demo craft.
    const bool craft_kind = player_slot >= 1 && player_slot <= 32;
    bool demo = false;
    // --explode enters here even outside a game directory, so that it ends with a message and
    // status 1. The external view alone does not: without the directory it goes on with the plain
    // player record.
    if (o.explode > 0.0 || (o.view == VIEW_EXTERNAL && craft_kind && in_game_dir)) {
        if (in_game_dir) {
            // The model sets, as the graphics device opens them.
            archive_main = resource_open("RESLIB4.RES");
            archive_fallback = resource_open("RESLIB2.RES");
            demo = frame_demo_load();
        } else {
            std::fprintf(stderr, "frame: --explode: run in a game directory (the demo definitions and models)\n");
        }
        if (!demo) {
            // Returns before a device exists, so the resource sets and their handles are all there
            // is to undo. The handles are zeroed because they are globals that would otherwise
            // still name closed sets.
            if (in_game_dir) resource_close_all();
            for (int& handle : resource_handles) handle = 0;
            resource_main = archive_main = archive_fallback = 0;
            return 1;
        }
    }
    // Stays -1 when the demo data was loaded only for the craft to be destroyed. The player then
    // gets the plain record below.
    const int demo_definition = demo && o.view == VIEW_EXTERNAL ? frame_demo_definition(player_slot) : -1;
    game_config.SetSettings(game_settings, game_setting_count); // the HUD fonts' names
    // The sky cube's pictures in the game's default format; with a sky the backdrop's stars too.
    game_config.SetString("SpaceBackground", "32");
    // Turned on only for a sky and set back to 0 at the end of the command.
    if (!o.sky.empty()) render_switches[SWITCH_DYNAMIC_STARS_FX] = 1;
    screen_width = o.width;
    screen_height = o.height;
    view_centre_y = o.height / 2;

    static Region bare;
    bare.name = "bare";
    bare.system_name = "bare";
    bare.third_name = o.sky.empty() ? nullptr : o.sky.c_str();
    bare.planet_surface = o.planet ? 1 : 0;
    // An asteroid field centred on the player: its rocks come from the game directory's definitions.
    static Group field_shape;
    static MovingObject field_centre;
    static RegionContent field;
    if (o.debris_radius > 0.0) {
        // The rocks are made from these definitions, so they are loaded before the field is
        // described and the region is listed.
        if (in_game_dir) objdefs_load("objdefs.dat");
        field_centre.group = &field_shape;
        field_centre.radius = float(o.debris_radius);
        field.object = &field_centre;
        field.type = 12;
        field.lower_range = 0;
        field.upper_range = 100;
        field.third_range = std::int16_t(o.debris_count);
        bare.contents = &field;
        bare.content_count = 1;
        bare.first_content_id = 1;
        // The list is emptied first, which leaves this region as its only entry.
        active_regions = nullptr;
        region_append_active(&bare);
    }
    static ObjectDefinition definition;
    const bool on_foot = o.kind == FLEET_ON_FOOT;
    definition.kind = on_foot ? 5 : 0;
    // This is the eye's place in a craft: 2 ahead of the centre and 1 above it. A person on foot
    // keeps the definition's default.
    if (!on_foot) definition.cockpit_position = Vector3d(2.0, 0.0, 1.0);
    if (o.flown) definition.flags |= 0x20u;
    ShipRecord* player = &fleet_records[player_slot];
    if (demo_definition >= 0) {
        // The demo data fills the whole record here; the other branch sets by hand the few fields
        // a bare player needs.
        frame_demo_make_player(player, &bare, demo_definition);
    } else {
        player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        player->definition = &definition;
        player->radius = on_foot ? 1.0f : 10.0f;
        player->region = &bare;
        player->slot_state = SLOT_IN_FLIGHT;
    }
    if (o.altitude != 0.0) {
        player->position.z = o.altitude;
        // The position is kept in two places, and the height has to reach both.
        player->orientation.translation = player->position;
    }
    // The target is a point far out in the world, not one relative to the player: 0,0,1 aims at
    // (0,0,1000000). At that distance the player's own height hardly changes the angle.
    if (o.look_given) object_place_facing(player, player->position, Vector3d(o.look[0], o.look[1], o.look[2]).Times(1.0e6));
    // Follows the turn above, because the forward axis is the first column of the rotation just
    // set. Turning afterwards would leave the player moving along its old nose.
    player->velocity = matrix_column(player->orientation.rotation, 0).Times(float(o.speed));
    player->screen_blanked = o.blank ? 1 : 0;
    if (o.vision >= 0) {
        player->die_active = 1;
        player->vision_mode = std::uint8_t(o.vision);
    }
    player_object = player;
    // A given view wins. Otherwise the flags of the record choose the front view of its group,
    // with the on-foot view as the last resort.
    view_mode = o.view >= 0                ? o.view
                : player->is_command_craft ? VIEW_COMMAND_CRAFT
                : player->is_fighter       ? VIEW_FIGHTER
                : player->is_shuttle       ? VIEW_SHUTTLE
                : player->is_other_craft   ? VIEW_OTHER_CRAFT
                                           : VIEW_ON_FOOT;
    if (view_mode == VIEW_EXTERNAL) {
        external_view = 1;
        camera_target = player;
        chase_distance = 2.0f;
        view_sub_mode = o.sub;
        // The angles of the player's own external view key: just behind, a little above.
        chase_angles.yaw = 0x00100000;
        // As a signed number this is -67108864, which is 1/64 of a turn below zero, or -5.625
        // degrees. The yaw above is 1/4096 of a turn, about 0.09 degrees.
        chase_angles.pitch = std::int32_t(0xFC000000u);
        chase_angles.roll = 0;
        if (o.chase_given) {
            // Degrees as binary angles (a whole turn is 2^32).
            const auto binary = [](double degrees) {
                // Goes through 64 bits because a whole turn does not fit in 32; the unsigned step
                // then drops whole turns. 90 gives 1073741824, 270 and -90 both give -1073741824,
                // and 360 gives 0.
                return std::int32_t(std::uint32_t(std::int64_t(std::llround(degrees / 360.0 * 4294967296.0))));
            };
            chase_angles.yaw = binary(o.chase[0]);
            chase_angles.pitch = binary(o.chase[1]);
        }
    }
    weapon_zoom = o.zoom;
    hud_hidden = o.hud_hidden ? 1 : 0;
    // One bit for each panel, so the default of 7 shows all three and 5 would show the centre and
    // the right.
    player->centre_panel_shown = o.panels & 1 ? 1 : 0;
    player->left_panel_shown = o.panels & 2 ? 1 : 0;
    player->right_panel_shown = o.panels & 4 ? 1 : 0;
    player->focused_panel = std::uint8_t(o.focus);
    player->centre_page = std::uint8_t(o.pages[0]);
    player->left_page = std::uint8_t(o.pages[1]);
    player->right_page = std::uint8_t(o.pages[2]);
    player->hud_groups = std::uint8_t(o.groups);
    hud_groups_revealed = std::uint8_t(o.revealed);
    player->weapons_armed = o.armed ? 1 : 0;
    player->reactor_running = o.reactor ? 1 : 0;
    player->engines_running = o.engines ? 1 : 0;
    player->weapon_power = std::uint8_t(o.gun_power);
    player->pta_setting = std::uint8_t(o.turret_power);
    if (o.shield_power >= 0) player->shield_setting = std::int16_t(o.shield_power);
    if (o.gun_charge >= 0) player->weapon_charge = o.gun_charge;
    if (o.cloak_ms >= 0) player->cloak_reserve = o.cloak_ms;
    // The pointer exists for any code that parse_options let through. The request is a global and
    // is set back to 0 at the end.
    if (o.reading) *reading_request(o.reading) = 1;
    player->armor = o.armour;
    player->jetpack_fuel_ms = o.fuel;
    // The caption holds 40 bytes with the terminator, so a longer text is cut after 39.
    std::snprintf(person_caption(player), 40, "%s", o.status.c_str());
    player->status_text_boxed = o.boxed ? "boxed" : nullptr;
    static std::int16_t gear_stock[FP_STOCK_COUNT];
    static std::unique_ptr<FpCharacter> gear;
    if (o.weapon >= -1) {
        // The item is owned and drawn, R rounds loaded in its first mode and M magazines in the stock.
        std::fill(std::begin(gear_stock), std::end(gear_stock), std::int16_t(0));
        gear = std::make_unique<FpCharacter>();
        // The empty stock is handed over before it is filled. gear_stock is static, so the address
        // stays valid for as long as the gear refers to it.
        fp_equip(gear.get(), gear_stock, 0, 0, player);
        if (o.weapon >= 0) {
            const FpWeaponEntry& e = fp_entry(o.weapon);
            // The item number indexes the stock, so an entry without an item, or with one outside
            // the stock, is left out. The ammunition below is guarded in the same way.
            if (e.item >= 0 && e.item < FP_STOCK_COUNT) gear_stock[e.item] = 1;
            // A grenade has no magazine here: its rounds go to the spare count, and the M of the
            // option is not used for it.
            if (o.weapon >= FP_FIRST_GRENADE && o.weapon <= FP_LAST_GRENADE) {
                gear->spare_rounds[o.weapon][0] = o.rounds;
            } else {
                gear->loaded_rounds[o.weapon][0] = o.rounds;
                const int ammo = e.modes[0].ammo_item;
                // The stock counts are 16-bit, so 40000 magazines become 32767 instead of wrapping
                // to a negative number.
                if (ammo >= 0 && ammo < FP_STOCK_COUNT) gear_stock[ammo] = std::int16_t(std::min(o.magazines, 32767));
            }
        }
        gear->weapon = o.weapon;
        player->fp_character = gear.get();
    }
    // Kept so that the old pointer can be put back at the end; the commander made below is owned
    // by this function and is gone when it returns.
    Gamer* const saved_gamer = gamer;
    std::unique_ptr<Gamer> commander;
    if (!o.commander.empty()) {
        commander = std::make_unique<Gamer>();
        std::snprintf(commander->name, sizeof commander->name, "%s", o.commander.c_str());
        auto self = std::make_unique<AlterEgo>();
        // The plain pointer is taken before the move, which leaves self empty. The person is in
        // place as the first officer, and gamer points to the new record, before init runs.
        AlterEgo* person = self.get();
        commander->officers[0] = std::move(self);
        gamer = commander.get();
        person->init(0);
    }
    cheat_mode = o.cheat ? 1 : 0;
    player->hud_lists = std::uint8_t(o.bays);
    player->mine_list_shown = o.mines ? 1 : 0;
    // Points into the options, not at a copy. It is cleared in the closing steps, while the
    // options still exist.
    centre_notice = o.notice.empty() ? nullptr : o.notice.c_str();
    target_info_shown = o.target_table ? 1 : 0;
    static ShipRecord other;
    if (o.selected) {
        other.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        other.region = &bare;
        other.position = Vector3d(1000.0, 0.0, 0.0);
        player->hud_target = &other;
    }
    // Loaded before Link, which searches the table for a round.
    if (o.gun_beam && in_game_dir) objdefs_load("objdefs.dat");
    static OverlaySources sources;
    sources.Link(bare, player, o);
    personnel_screen_open = o.personnel ? 1 : 0;
    show_statistics = o.stats ? 1 : 0;
    if (o.flash >= 0) flash_screen(o.flash);
    // From here the clock moves only by the advance after each frame, so times do not depend on
    // how long the drawing takes.
    platform_clock_set_manual(0);

    // The recording device serves when only the printed lines are wanted. A picture file selects
    // the platform's real device, whose back buffer is read at the end.
    render_device_factory = o.png.empty() ? make_recording : platform_create_render_device;
    auto device = std::make_unique<LoggingDevice>();
    gfx_device = device.get();
    // Registered before Create, as the device's other settings are.
    ShaderManager::RegisterDeviceClient();
    device->SetDisplaySettings(1, o.width, o.height, 32, 2, 0);
    int status = 0;
    if (device->Create(nullptr) != 1 || !device->render()) {
        const char* why = device->GetLastErrorText();
        std::fprintf(stderr, "frame: no graphics device: %s\n", why && *why ? why : "unknown");
        status = 1;
    } else {
        // Set only after the device exists, so nothing that happens while it is created is
        // printed. They are cleared right after the last frame, before the picture is saved and
        // things are taken down.
        text_observer = print_text;
        sprite_observer = print_sprite;
        if (o.overlays) {
            world_triangle_observer = print_overlay;
            beam_observer = print_beam;
        }
        gauge_observer = print_gauge;
        icon_observer = print_icon;
        if (o.planet && o.passes) surface_pass_observer = print_surface_step;
        // Without a game directory the terrain engine has no files to start from: no planet loads.
        if (o.planet && !in_game_dir) pte_started = 1;
        device->logging = true;
        // The null pointer doubles as the sign that no tunnel was asked for, and the frame loop
        // tests it again.
        SpecialFxManager* fx = o.tunnel ? SpecialFxManager::Instance() : nullptr;
        if (fx) {
            fx->ResetTunnelClock();
            fx->CreateShaders();
        }
        if (demo) {
            // As the game's start-up: the textures of the resource sets, the fireball volumes resident.
            device->SetTextureSources(resource_main, resource_handles[2]);
            device->LoadTexture("explosion.dds", 0, 1025, 0, 0);
            device->LoadTexture("explosion2.dds", 0, 1025, 0, 0);
            device->LoadTexture("explosion3.dds", 0, 1025, 0, 0);
            SpecialFxManager::Instance()->ResetClock();
            // A failure here sets the status and does not return. The loop below then draws no
            // frame, and the closing steps still run.
            if (o.explode > 0.0 && !frame_demo_destroy_ahead(&bare, player, o.explode)) {
                std::fprintf(stderr, "frame: --explode: the demo data has no fighter\n");
                status = 1;
            }
            frame_demo_attach_trails(&bare);
        }
        // The status test skips the loop altogether when the craft could not be destroyed.
        for (int frame = 1; status == 0 && frame <= o.frames; ++frame) {
            std::printf("frame %d\n", frame);
            // The effects step by the frame's time, as after a flip of a frame of that length.
            if (demo) device->frame_seconds = float(o.frame_ms) / 1000.0f;
            // The region moves on before anything of the frame is drawn, so the first frame
            // already shows the effects one step old.
            if (o.explode > 0.0) frame_demo_update(&bare, o.frame_ms);
            device->BeginScene();
            // Asked for in each frame and before draw_all, with the player's orientation of that
            // moment.
            if (fx) {
                Matrix orientation;
                matrix_from_orientation(orientation, player->orientation);
                fx->RequestHyperspaceTunnel(orientation);
            }
            // The step comes before drawing and its report after it. print_move needs the camera
            // transform of the frame that was just drawn, while the velocity is still the one the
            // step left.
            if (!o.keys.empty()) foot_step(player, o);
            draw_all();
            if (!o.keys.empty()) print_move(player);
            const Viewport& v = device->viewports[0];
            std::printf("viewport fov=%.2f near=%.2f far=%.1f x=%d y=%d width=%d height=%d\n", v.field_of_view,
                        v.near_distance, v.far_distance, v.x, v.y, v.width, v.height);
            device->EndScene();
            if (o.explode > 0.0) frame_demo_print_effects();
            platform_clock_advance(std::uint32_t(o.frame_ms));
            // Counts the flash down with the clock and stops at 0: with 15 ms left and frames of
            // 20 ms it becomes 0, not -5.
            screen_flash_ms = std::max(screen_flash_ms - o.frame_ms, 0);
        }
        text_observer = nullptr;
        sprite_observer = nullptr;
        world_triangle_observer = nullptr;
        beam_observer = nullptr;
        gauge_observer = nullptr;
        icon_observer = nullptr;
        surface_pass_observer = nullptr;
        device->logging = false;
        if (!o.png.empty()) {
            int width = 0, height = 0;
            // The last frame is read while the device is still alive. An empty result leaves the
            // sizes at 0, so it is tested before the picture is written.
            const std::vector<std::uint8_t> bgra = read_back_buffer(*device->render(), width, height);
            if (bgra.empty() || !write_png_file(o.png, bgra, width, height)) {
                std::fprintf(stderr, "frame: cannot write %s\n", o.png.c_str());
                status = 1;
            }
        }
    }

    // Reached after failures of the device and the demo craft too. The objects of the overlays
    // leave the region before the demo data and the asteroid field are freed from it.
    sources.Unlink(bare, player);
    // The last argument tells whether the player itself was made from the demo data.
    if (demo) frame_demo_free(&bare, player, demo_definition >= 0);
    if (o.debris_radius > 0.0) {
        // The rocks go first and then the region's own data. The pointers to the static field
        // objects are cleared afterwards, because the region is static as well.
        expire_debris(0, 1);
        region_free(&bare);
        bare.contents = nullptr;
        bare.content_count = 0;
        active_regions = nullptr;
        field_centre.group = nullptr;
    }
    if (o.tunnel) {
        // Done while the device still exists. It is the counterpart of the CreateShaders call
        // before the frames.
        SpecialFxManager::Instance()->ReleaseShaders();
        SpecialFxManager::Instance()->ResetTunnelClock();
    }
    if (o.planet) {
        // The flag alone does not prove that there is an engine: outside a game directory it was
        // set by hand to keep one from starting. The free call therefore needs both tests.
        if (pte_started && terrain_engine)
            pte_free();
        pte_started = 0;
    }
    // The flat drawing is ended and its resources are freed before the device shuts down.
    g2d_end_flat();
    g2d_free();
    device->Shutdown();
    device.reset();
    // Cleared right after the device is destroyed, so the global does not keep pointing at it.
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
    platform_clock_set_real();
    player_object = nullptr;
    player->hud_target = nullptr;
    // The player's pointer is dropped before the gear it refers to is destroyed on the next line.
    player->fp_character = nullptr;
    gear.reset();
    player->status_text = player->status_text_boxed = nullptr;
    // Has to happen before the function returns and destroys the commander.
    gamer = saved_gamer;
    render_switches[SWITCH_DYNAMIC_STARS_FX] = 0;
    foot_weapon_panel = FootWeaponPanel{};
    centre_notice = nullptr;
    hud_groups_revealed = 0;
    if (o.reading) *reading_request(o.reading) = 0;
    cheat_mode = 0;
    // The record belongs to the global fleet table. It is reset after its pointers to local and
    // static objects have been cleared above.
    ship_record_reset(player);
    fleet_records_free_designations();
    bitmap_free_all();
    if (in_game_dir) {
        // Last of all, after the bitmaps are freed. The zeroed handles mark the sets as no longer
        // open.
        resource_close_all();
        for (int& handle : resource_handles) handle = 0;
        resource_main = 0;
    }
    return status;
}
