// orvax-tool: the data builder, dumps and checks used by the tests and by people.
#include "tools/common/tool_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Picks the command named by the first argument from a table and hands it the remaining arguments.
// Each table row pairs a name and its help texts with the function that does the work, so the
// search in main and the listing in print_help read the same rows and cannot disagree about which
// commands exist. main deals with a missing command and with a help request before it searches.
// Whatever the chosen function returns becomes the exit code of the program.
struct ToolCommand {
    // Compared whole and with case, so "res" does not select res-ls and "Rand" does not select
    // rand. The name must be unique, because the search stops at the first match.
    const char* name;
    // Shown in the left column of the help and nowhere used for parsing. It repeats the name as
    // its first word, so renaming a command means changing both texts.
    const char* usage;
    // Printed after the usage text on the same line. Like the other two texts it points to a
    // string literal, so nothing has to free it.
    const char* summary;
    // Receives only what follows the command name, and its result is returned from main unchanged.
    // The gear command, for instance, gives 2 for wrong usage and 1 when its resources cannot be
    // opened, and a calling script sees those values.
    int (*run)(const ToolArgs&);
};

// The help lists commands in the order of these rows; nothing sorts them. Values are matched to
// the fields by position, and since the first three are all plain text, the compiler does not
// notice if usage and summary are swapped. Long texts are written as several literals that the
// compiler joins with nothing between them, so each piece needs its own space at the break. A
// comma left out between usage and summary would join those two in the same way. A new command
// needs only a row here and its function declared in the included header.
const ToolCommand commands[] = {
    {"build-content", "build-content OUTDIR", "lay out the game directory from the content sources",
     tool_build_content},
    {"rand", "rand SEED N", "seed the game's random generator and print its next N values", tool_rand},
    {"calendar", "calendar MINUTE", "print the date and time text of a game minute", tool_calendar},
    {"muldiv", "muldiv A B C", "print the saturating A * B / C", tool_muldiv},
    {"hyperjump", "hyperjump OR GR DISTANCE [OPTIONS]",
     "the jump distance, end points and anomaly of a jump toward a goal DISTANCE away (hyperjump --help)",
     tool_hyperjump},
    {"sincos", "sincos ANGLE", "print the cosine and sine (2.30) of a binary angle", tool_sincos},
    {"res-ls", "res-ls SET [PATTERN]", "list the files of a resource set (game directory: here)", tool_res_ls},
    {"res-cat", "res-cat SET FILE", "write a file of a resource set to standard output", tool_res_cat},
    {"stamp", "stamp FILE", "put the digest line in front of a file; prints the digest", tool_stamp},
    {"verify", "verify FILE", "check a file's digest line; prints the body offset or -1", tool_verify},
    {"dump-definitions", "dump-definitions KIND [FILE]", "print the records of a text definition file",
     tool_dump_definitions},
    {"dump-defs", "dump-defs", "list the object definitions of objdefs.dat", tool_dump_defs},
    {"dump-regions", "dump-regions", "list the regions of connect.dat with contents and links", tool_dump_regions},
    {"route", "route FROM TO [--limit N] [--connect FILE]", "search the route between two regions (name or index)",
     tool_route},
    {"dump-classes", "dump-classes", "list the classes of objclass.dat", tool_dump_classes},
    {"load-region", "load-region NAME", "load a region's group file as a new scenario does and list its statics",
     tool_load_region},
    {"geom", "geom segment|intercept ...",
     "a segment against a box model (model axes) or an interceptor's lead (geom --help)", tool_geom},
    {"sim", "sim FILE [--frames N] [--frame-ms M] [--log]",
     "run a simulation script headless and print its trace (sim --help)", tool_sim},
    {"scenario", "scenario NAME [ACTION...]",
     "start a scenario's mission here, signal its scripts, run its clock and print the world", tool_scenario},
    {"terrain", "terrain defs|scan PLANET XT ZT [--radius R]|sky PLANET [--day-clock C] [--weather L] [--at XT,ZT] [--set DIR]",
     "print the terrain engine's definition tables, the scene objects it lists around a point, or a planet's "
     "clock, climate, weather and sky colour",
     tool_terrain},
    {"render-terrain", "render-terrain PLANET OUT.png [--set DIR] [--at XT,YT,ZT] [--yaw DEG] [--pitch DEG] [--radius R] "
     "[--screen WxH] [--day-clock C] [--weather L]",
     "draw a planet's surface (sky, far terrain, water, ground, clouds) into a PNG picture and list its batches, "
     "tiles, layers and passes",
     tool_render_terrain},
    {"save-dump", "save-dump [FILE]", "list a saved game's sections and records with their byte offsets",
     tool_save_dump},
    {"strike-camera", "strike-camera STATE FRAMES FRAME_MS MAX",
     "the orbit-to-surface strike's camera alone, from distance 45.72 and angles 0, frame by frame",
     tool_strike_camera},
    {"dump-shaders", "dump-shaders [--quality N] [--apply ROLE]",
     "list the shader programs made on the graphics device (headless: SDL_VIDEODRIVER=offscreen)", tool_dump_shaders},
    {"mis-asm", "mis-asm SOURCE OUTDIR", "assemble a mission source into NAME.MIS and NAME.DAT", tool_mis_asm},
    {"mis-dump", "mis-dump NAME|FILE", "print a scenario's mission files as their source (NAME: from the main set)",
     tool_mis_dump},
    {"gear", "gear [--body-class C] [--commander] [--stock ITEM=N,...] STEP...",
     "run one person's gear record on the demo marine step by step (gear with no step: the steps)", tool_gear},
    {"dump-model", "dump-model NAME [--twice] [--optimize] [--file PATH]",
     "print a model's node tree, meshes, materials and tags (--twice: load it twice and show the sharing)",
     tool_dump_model},
    {"play-model", "play-model NAME SEQ LOOP DT COUNT [--switch SEQ@STEP]",
     "play a model's sequence (name or index) for COUNT steps of DT seconds and print each step's animation state",
     tool_play_model},
    {"tag-text", "tag-text TEXT", "parse a model tag text and print its fields and its canonical form",
     tool_tag_text},
    {"normal-table", "normal-table [I...] [--nearest X,Y,Z]", "print rows of the mesh normal table",
     tool_normal_table},
    {"dump-tag-effects", "dump-tag-effects NAME --at MS[,MS...] [--tick N]",
     "what a model's tags show at those clock times: lamps lit or dark, picture frames, sources, textures and the "
     "effects made",
     tool_dump_tag_effects},
    {"effect",
     "effect plain|sparks|smoke|laser|spiral|shockwave|shockwave3d|electricity|light|shield [--count N] [--at X,Y,Z] "
     "[--end X,Y,Z] [--move DX,DY,DZ] [--texture NAME] [--blend B] [--copies N] [--field NAME=VALUE] "
     "[--set KEY=VALUE] [--frames N] [--frame-ms M] [--eye X,Y,Z] [--particles] [--draws] [--lose-at F] "
     "[--hit X,Y,Z:SPREAD:MODE[@F]] [--remove-at F] "
     "[--write OWNER.INSTANCE] [--png FILE]",
     "make a particle effect as its creator does and run it frame by frame on a manual clock", tool_effect},
    {"emitter",
     "emitter fireball|breakup-fireball|burst0|burst1|node|destruction|shockwave|tag [--large] [--timed] "
     "[--capacity N] [--box X,Y,Z] [--frames N] [--frame-ms M] [--eye-distance D] [--particles] [--png FILE]",
     "run an explosion emitter on a box node step by step through the special-effects manager", tool_emitter},
    {"fx", "fx tunnel|beams|cloak|hyperjump|reset ...",
     "the special-effects manager's tunnel, beams, cloak and hyperjump programs and device reset (fx --help)",
     tool_fx},
    {"effect-defs", "effect-defs FILE [OWNER KIND INSTANCE KEY...]",
     "read an effect definitions file and print its sections, or how the getters read some keys", tool_effect_defs},
    {"timed-effect", "timed-effect NAME MODE DURATION_MS STEP_MS COUNT [--reverse] [--ramp]",
     "run a timed effect on a model frame by frame and print its phase, progress, ramp level or alpha",
     tool_timed_effect},
    {"break-up", "break-up NAME SEED STEP_MS COUNT [--gravity G] [--scale S] [--xpl SECTION]",
     "break a model apart from a seed and print each part's draws, then its clock and flight per step",
     tool_break_up},
    {"dump-instances", "dump-instances NAME|--file PATH [--display] [--scaled]",
     "print the blocks of an instance list and which of its models were loaded", tool_dump_instances},
    {"preload", "preload [--crew]", "preload the Models folder (or the crew models) and list the roots",
     tool_preload},
    {"render-model", "render-model NAME OUT.png [OPTIONS]",
     "draw a model into a PNG picture and list its materials' programs (render-model --help)", tool_render_model},
    {"dump-video", "dump-video NAME [--frame N OUT.png] [--format CODE]",
     "open a video of gfx/avi and print its figures; --frame copies frame N into a texture and writes it",
     tool_dump_video},
    {"cutscene", "cutscene NAME|PATH [--window WxH] [--windowed]",
     "play a video headless on an offscreen window with the test clock and print what was shown", tool_cutscene},
    {"dump-sequence", "dump-sequence NAME COUNT [I:LOOP ...]",
     "load a numbered picture series and print the frame each I:LOOP answers", tool_dump_sequence},
    {"lng", "lng KEY [LANGUAGE]", "print the language text of a message key", tool_lng},
    {"ini-get", "ini-get FILE SECTION KEY DEFAULT", "print a value of a profile file (DEFAULT when absent)",
     tool_ini_get},
    {"ini-set", "ini-set FILE SECTION KEY VALUE", "store a value in a profile file, keeping its other lines",
     tool_ini_set},
    {"key-binding", "key-binding TEXT", "show what a binding text binds and how it prints back", tool_key_binding},
    {"commander-script", "commander-script FILE", "run a script of commands on a fresh commander record",
     tool_commander_script},
    {"screen-calc", "screen-calc OP ARGS...",
     "the computer-screen helpers' answers: level colour, ship area, brightening, gauge, name prefix, list item",
     tool_screen_calc},
    {"controls", "controls [OPTIONS]", "the flight controls of one frame from a virtual joystick and the mouse",
     tool_controls},
    {"view", "view KIND [OPTIONS] [OP...]", "view keys, chase presets, hats, flash and shake, then the placed camera",
     tool_view},
    {"kind-rules", "kind-rules [KIND [FLAGS [SUBTYPE]]]",
     "print what hits, damage, explosions and the way home derive from each definition kind (FLAGS hexadecimal)",
     tool_kind_rules},
    {"altitude", "altitude HEIGHT [OPTIONS]",
     "the altitude read-out at HEIGHT units over --floor F, --terrain T (--suffix, --msl, --thousands)", tool_altitude},
    {"sound", "sound [OPTIONS] STEP...",
     "the sound channels on a loopback device in a game directory, step by step (sound --help)", tool_sound},
    {"wav-info", "wav-info FILE", "a WAV file's format, length and level (RMS per channel)", tool_wav_info},
    {"stream", "stream FILE STEP...", "a file stream (and a window on it) driven step by step (stream --help)",
     tool_stream},
    {"mpeg-decode", "mpeg-decode FILE [OPTIONS]", "an MPEG audio file decoded whole to PCM (mpeg-decode --help)",
     tool_mpeg_decode},
    {"write-mpeg", "write-mpeg OUT [OPTIONS]", "a layer I or II test stream of a signal (write-mpeg --help)",
     tool_write_mpeg},
    {"music", "music [OPTIONS]", "the music player over a folder of MP3 files on a loopback device (music --help)",
     tool_music},
    {"frame", "frame KIND [OPTIONS]", "the scene drawing of a few frames: the 3D viewport, the clears and the texts",
     tool_frame},
    {"weather", "weather [OPTIONS]",
     "the weather step of a planet surface frame by frame: rows, ambience, effects, thunder (weather --help)",
     tool_weather},
    {"screen", "screen NAME [OPTIONS]",
     "a front-end screen run headless pass by pass with a scripted mouse, keys and text (screen --help)",
     tool_screen},
    {"career-form", "career-form [--set FIELD=N]... [--name T] [--asset-name T] [--apply PROFILE]",
     "the character creation form's lists and choices, and with --apply the new career (career-form --help)",
     tool_career_form},
    {"scenarios", "scenarios [--career N] [--assignment A] [--instant 0|1] [--scenario FILE]",
     "the Miscon's scenario list for a commander: pattern, entries and selection (scenarios --help)", tool_scenarios},
    {"location", "location SCREEN [OPTIONS]", "where the commander is, as a screen resolves it (location --help)",
     tool_location},
    {"frontend", "frontend ID [OPTIONS]", "the front end run from the game with a screen id (frontend --help)",
     tool_frontend},
    {"menu", "menu TEXT [OPTIONS]",
     "an in-flight menu from a menu text, laid out and driven by mouse frames (menu --help)", tool_menu},
    {"planet-mesh", "planet-mesh", "build the eight planet meshes and print their points, triangles and tiles",
     tool_planet_mesh},
    {"render-planet", "render-planet TEXTURE|- OUT.png [OPTIONS]",
     "draw a planet from space into a PNG picture and print its level, colour, turn and ring depth", tool_render_planet},
    {"scenery", "scenery palette|flares|skybox-table|debris ...",
     "the sky light ramp, lens flares, sky table and debris clusters of a bare region (scenery --help)", tool_scenery},
};

// The caller chooses the stream, because the same text is both the answer to a help request and
// the explanation after an error.
void print_help(std::FILE* out)
{
    std::fprintf(out, "usage: orvax-tool COMMAND [ARGS]\n\ncommands:\n");
    // Usage is padded to 28 characters but never cut. "build-content OUTDIR" has 20 and gets 8
    // spaces of padding, which keeps the summaries in one column. "hyperjump OR GR DISTANCE
    // [OPTIONS]" has 34, so its summary starts 6 places further right.
    for (const auto& c : commands) std::fprintf(out, "  %-28s %s\n", c.usage, c.summary);
    // Added by hand because --help has no row in the table; main answers it before the search.
    std::fprintf(out, "  %-28s %s\n", "--help", "show this text");
}

} // namespace

// Works in three stages: help or no command, a matching row, an unknown name. Each stage returns,
// so at most one command runs per call.
int main(int argc, char** argv)
{
    // The count is tested first, since without a command argv[1] is not a string that strcmp may
    // read. Only the first word is checked here: "orvax-tool fx --help" goes on to the fx command
    // with --help among its arguments.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        // Help that was asked for goes to standard output, where it can be piped or saved. Help
        // shown because the command is missing goes to the error stream and keeps standard output
        // empty.
        print_help(argc < 2 ? stderr : stdout);
        // Asking for help is a success and gives 0, while a missing command is wrong usage and
        // gives 2, the same code as an unknown one.
        return argc < 2 ? 2 : 0;
    }
    // A plain scan from the top is enough, as it happens once per run. If two rows had the same
    // name, the later one could never be reached.
    for (const auto& c : commands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // Skips the program name and the command name, so args[0] is the first word after the
        // command. "orvax-tool rand 7 3" passes "7" and "3". With no further words both ends of
        // the range are equal and the list is empty, which each command has to handle itself.
        ToolArgs args(argv + 2, argv + argc);
        // Returns from inside the loop, so the code below it is reached only when no row matched.
        return c.run(args);
    }
    // The word is quoted as it was typed, which makes a misspelling or a stray option in the
    // command's place easy to spot. An option such as --set before the command name ends up here
    // too, because the first word must be the command.
    std::fprintf(stderr, "orvax-tool: unknown command '%s'\n", argv[1]);
    // The full list follows on the same stream as the message, so the two stay together and a
    // script that reads standard output gets neither.
    print_help(stderr);
    return 2;
}
