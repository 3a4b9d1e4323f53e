// scenery: the sky light ramp, the lens flares, the sky table and the debris clusters of a bare region,
// on a recording device.
#include "tools/common/box_model.h"
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/resource_set.h"
#include "core/transform.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "data/resource_access.h"
#include "dynamics/dynamic_object.h"
#include "effects/debris_clusters.h"
#include "effects/lens_flares.h"
#include "effects/palette.h"
#include "effects/scenery.h"
#include "effects/skybox.h"
#include "gfx/adapter_modes.h"
#include "gfx/gfx_device.h"
#include "gfx/viewport.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "models/model_node.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The defaults quoted here repeat values kept in code: 1440 minutes in run_palette, type 12 in
// DebrisOptions, 640x480 in ToolDevice. Change them together.
const char* const usage =
    "usage: orvax-tool scenery palette MINUTE [--day D]\n"
    "       orvax-tool scenery flares X,Y,Z [--block D]\n"
    "       orvax-tool scenery skybox-table FILE NAME...\n"
    "       orvax-tool scenery debris --radius R --per-cluster N [--type T] [--cell X,Y,Z]\n"
    "                                 [--camera-at F:X,Y,Z]... [--frames F --frame-ms M] [--seed S]\n"
    "  palette: the sky ramp of a planet surface whose day lasts D minutes (default 1440) at game\n"
    "           minute MINUTE: the time of day in thousandths, the light level, then entries 240..254.\n"
    "  flares:  the lens flares of a sun in view direction X,Y,Z on a 640x480 screen (--block D: a box\n"
    "           D units from the eye toward the sun): hidden, or the wash and each sprite.\n"
    "  skybox-table: the ambient colours the sky table gives the names after reading FILE.\n"
    "  debris:  a field of radius R at the origin (type T, default 12) in a game directory (for the\n"
    "           asteroid definitions): the cluster of one cell (--cell), or frame by frame the clusters\n"
    "           around a camera looking along +z (--camera-at: from frame F on; default the origin),\n"
    "           their asteroids and their deletion.\n";

// Gives the exit status as well as the text: 2 stands for a bad command line throughout the
// subcommands, while 1 is kept for an unreadable file, an unusable game directory or a device that
// could not be made.
int fail_usage()
{
    std::fputs(usage, stderr);
    return 2;
}

// Checks the range in 64 bits and only then narrows, so out is untouched on failure. A max above
// the int range is allowed: --seed 4294967295 is stored as -1 and becomes 0xFFFFFFFF again when
// run_debris casts it for game_srand.
bool parse_int(const std::string& text, const char* what, std::int64_t min, std::int64_t max, int& out)
{
    std::int64_t v = 0;
    if (!tool_parse_int64(text, what, min, max, v)) return false;
    out = int(v);
    return true;
}

bool parse_double(const std::string& text, double& out)
{
    // std::stod throws both when there is no number and when the value is out of range; either
    // counts as a plain parse failure.
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        // stod stops quietly at the first character it cannot use, so the whole text must have
        // been consumed: "1.5x" uses 3 of 4 characters and is refused. By then out has already
        // been written.
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool parse_triple(const std::string& text, double out[3])
{
    // With no first comma b takes the same npos as a, so one test covers both missing commas. For
    // "1,2,3" a is 1 and b is 3, and the middle piece is the single character between them. A
    // fourth number stays in the last piece, "3,4", which parse_double refuses.
    std::size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
    if (b == std::string::npos) return false;
    return parse_double(text.substr(0, a), out[0]) && parse_double(text.substr(a + 1, b - a - 1), out[1]) &&
           parse_double(text.substr(b + 1), out[2]);
}

// Matches the factory signature; the window and the error text are not used, since a recording
// device needs neither.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// A recording device of 640x480 whose viewport 0 looks along +z, made the game's device.
class ToolDevice {
  public:
    ToolDevice()
    {
        // The screen size and the factory are globals, set before Create so that the device made
        // there is a recording one. The viewport below repeats the same 640x480.
        screen_width = 640;
        screen_height = 480;
        render_device_factory = make_recording;
        device = std::make_unique<GfxDevice>(0);
        device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
        ok = device->Create(nullptr) == 1 && device->render();
        // Returning early still leaves a constructed object, so the destructor runs and puts the
        // factory back. Callers must test ok before using the device.
        if (!ok) return;
        gfx_device = device.get();
        Viewport view;
        view.width = 640;
        view.height = 480;
        view.field_of_view = 60.0f;
        view.near_distance = 1.0f;
        view.far_distance = 1.0e6f;
        device->SetViewport(0, view);
        device->SelectViewport(0);
    }
    ~ToolDevice()
    {
        // The 2D drawing state is ended and freed first, while the device still exists. Only then
        // is the device shut down and destroyed, and the globals returned to no device and the
        // platform's own factory.
        g2d_end_flat();
        g2d_free();
        if (device) device->Shutdown();
        device.reset();
        gfx_device = nullptr;
        render_device_factory = platform_create_render_device;
    }
    // The object stands for global state, which a second copy would tear down twice.
    ToolDevice(const ToolDevice&) = delete;
    ToolDevice& operator=(const ToolDevice&) = delete;

    std::unique_ptr<GfxDevice> device;
    bool ok = false;
};

int run_palette(const ToolArgs& args)
{
    if (args.size() != 2 && args.size() != 4) return fail_usage();
    int minute = 0, day = 1440;
    // The lower bound is the smallest int, written as a subtraction because 0x80000000 does not
    // fit in an int. Negative minutes are accepted.
    if (!parse_int(args[1], "MINUTE", -0x7fffffff - 1, 0x7fffffff, minute)) return 2;
    if (args.size() == 4) {
        if (args[2] != "--day") return fail_usage();
        // The lowest day length is 1, which keeps zero out of the time of day calculation.
        if (!parse_int(args[3], "--day", 1, 0x7fffffff, day)) return 2;
    }
    // A planet content of a space region leads to the surface the player stands on.
    static Region space, surface;
    // Static, like the regions and the content, because the structures and the global region list
    // refer to one another by address.
    static Region* links[1] = {&surface};
    static RegionContent planet;
    planet.type = content_planet;
    planet.links = links;
    planet.link_count = 1;
    space.contents = &planet;
    space.content_count = 1;
    space.first_content_id = 1;
    surface.planet_surface = 3;
    surface.name = "surface";
    // The day length comes from the planet's definition on the terrain engine.
    static TerrainEngine engine;
    // The definition bears the same name as the surface region set above; keep the two strings
    // equal.
    engine.planet_defs.resize(1);
    std::snprintf(engine.planet_defs[0].name, sizeof engine.planet_defs[0].name, "%s", "surface");
    engine.planet_defs[0].planet_day = day;
    terrain_engine = &engine;
    // Emptied first, so that the list holds just the space region and its surface.
    active_regions = nullptr;
    region_append_active(&space);
    region_append_active(&surface);
    fleet_records_init();
    // The record is taken after fleet_records_init has run, and placing it on the surface makes
    // that the player's region for the palette update.
    ShipRecord* player = &fleet_records[1];
    player->region = &surface;
    player_object = player;
    game_clock_minutes = minute;
    palette_load(nullptr, 0);
    // Reset before the update, so that the level printed below is not left over from an earlier
    // state.
    sky_light_level = -1;
    update_sky_palette();
    // The time of day is worked out here straight from the arguments, while the level and the
    // colours are read from the globals the update works on.
    std::printf("t %d level %d\n", sky_day_thousandths(minute, day), sky_light_level);
    for (int i = 240; i <= 254; ++i)
        std::printf("%d %d %d %d\n", i, current_palette[i].r, current_palette[i].g, current_palette[i].b);
    // The globals are unhooked from this run's region, record and engine before returning.
    player_object = nullptr;
    ship_record_reset(player);
    active_regions = nullptr;
    terrain_engine = nullptr;
    return 0;
}

int run_flares(const ToolArgs& args)
{
    if (args.size() != 2 && args.size() != 4) return fail_usage();
    double v[3];
    if (!parse_triple(args[1], v)) {
        std::fprintf(stderr, "scenery flares: expected X,Y,Z, got '%s'\n", args[1].c_str());
        return 2;
    }
    // A negative distance means that no box was asked for. The negated comparison below refuses
    // NaN as well as zero and negative values.
    double block = -1.0;
    if (args.size() == 4 && (args[2] != "--block" || !parse_double(args[3], block) || !(block > 0.0)))
        return fail_usage();
    fill_sine_table();
    ToolDevice tool;
    if (!tool.ok) {
        std::fprintf(stderr, "scenery: no graphics device\n");
        return 1;
    }
    // The camera at the origin with the world's axes: the sun's view direction is its world direction.
    view_origin = camera_offset = Vector3d();
    sun_view_direction = Vector3d(v[0], v[1], v[2]);
    // A zero vector has no length to divide by, so it stays zero. The view direction keeps the
    // length typed in: for 0,0,2 it is (0,0,2) while sun_direction is (0,0,1), and --block 50 puts
    // the box at (0,0,50).
    sun_direction = sun_view_direction.Length() > 0.0 ? sun_view_direction.Normalized() : Vector3d();
    sun_visible = 1;
    static Region region;
    static DynamicObject box;
    // Owns the box model; the group only borrows the pointer. The group is freed before the
    // function returns, and the model is destroyed after that, still ahead of the device declared
    // above it.
    std::unique_ptr<ModelNode> model;
    Group* group = nullptr;
    if (block > 0.0) {
        const double lo[3] = {-10, -10, -10}, hi[3] = {10, 10, 10};
        model.reset(box_model(lo, hi, false));
        group = new Group;
        group->model = model.get();
        load_group_children(group, model.get());
        box.group = group;
        box.position = sun_direction.Times(block);
        region.objects = &box;
    }
    int status = 0;
    if (sun_hidden_by_object(&region)) {
        std::printf("hidden\n");
    } else {
        // The numbers are halves of the 640x480 screen that ToolDevice sets up, so a new size
        // there has to be carried over here.
        const LensFlareLayout layout = lens_flare_layout(sun_view_direction, 320, 320, 240);
        if (layout.wash)
            std::printf("wash %d\n", layout.wash);
        else
            std::printf("no wash\n");
        for (const LensFlareSprite& s : layout.sprites)
            std::printf("flare %d s %d bitmap %s centre %d %d half %d alpha %d colour 0x%08X\n", s.index, s.step,
                        s.large ? "flare4.bmp" : "flare3.bmp", s.x, s.y, s.half, s.alpha, unsigned(s.colour));
    }
    // Called whether or not the sun was hidden, so the real drawing path also runs, against the
    // recording device.
    draw_lens_flares(&region);
    // The region and the box are static and outlive this call, so their pointers are cleared
    // before the group is freed.
    region.objects = nullptr;
    box.group = nullptr;
    if (group) group_free(group);
    sun_visible = 0;
    return status;
}

int run_skybox_table(const ToolArgs& args)
{
    if (args.size() < 2) return fail_usage();
    // Binary mode hands the bytes to the parser as they are in the file, with no line end
    // translation.
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scenery skybox-table: cannot read %s\n", args[1].c_str());
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SkyboxTable table;
    table.Parse(bytes.data(), bytes.size());
    for (std::size_t i = 2; i < args.size(); ++i)
        std::printf("%s 0x%06X\n", args[i].c_str(), unsigned(table.Lookup(args[i])));
    return 0;
}

// The -1 in radius and per_cluster marks an option that was not given; parse_debris tests for it
// at the end because both are required.
struct DebrisOptions {
    double radius = -1.0;
    int per_cluster = -1;
    int type = 12;
    bool cell_given = false;
    int cell[3] = {};
    // Camera positions by the frame they start at. run_debris relies on the ordering to find the
    // latest one that has begun; giving the same frame twice keeps the later position.
    std::map<int, Vector3d> camera_at;
    int frames = 1;
    int frame_ms = 20;
    int seed = 1;
};

bool parse_debris(const ToolArgs& args, DebrisOptions& o)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Every option takes a value, so this is checked before the word itself is looked at: an
        // unknown word in last place is reported as needing a value.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "scenery debris: %s needs a value\n", word.c_str());
            return false;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (word == "--radius") {
            ok = parse_double(value, o.radius) && o.radius > 0.0 && o.radius < 1.0e9;
            if (!ok) std::fprintf(stderr, "scenery debris: --radius: a number above 0\n");
        } else if (word == "--per-cluster") {
            // The limit is the largest 16-bit signed value, because run_debris stores this number
            // and the type in std::int16_t fields.
            ok = parse_int(value, "--per-cluster", 0, 32767, o.per_cluster);
        } else if (word == "--type") {
            ok = parse_int(value, "--type", 0, 32767, o.type);
        } else if (word == "--cell") {
            double c[3];
            ok = parse_triple(value, c);
            // Testing ok in the loop condition keeps c from being read when the triple did not
            // parse, and stops at the first bad coordinate. The range 0..31 is what the cell
            // number in run_debris can hold per axis; 1.5 fails the comparison with its whole
            // part.
            for (int k = 0; ok && k < 3; ++k) {
                ok = c[k] >= 0 && c[k] <= 31 && c[k] == int(c[k]);
                o.cell[k] = int(c[k]);
            }
            o.cell_given = true;
            if (!ok) std::fprintf(stderr, "scenery debris: --cell: three whole numbers 0..31\n");
        } else if (word == "--camera-at") {
            const std::size_t colon = value.find(':');
            int frame = 0;
            double c[3];
            ok = colon != std::string::npos && parse_int(value.substr(0, colon), "--camera-at", 1, 1000000, frame) &&
                 parse_triple(value.substr(colon + 1), c);
            if (ok) o.camera_at[frame] = Vector3d(c[0], c[1], c[2]);
            if (!ok) std::fprintf(stderr, "scenery debris: --camera-at: expected F:X,Y,Z\n");
        } else if (word == "--frames") {
            ok = parse_int(value, "--frames", 1, 100000, o.frames);
        } else if (word == "--frame-ms") {
            ok = parse_int(value, "--frame-ms", -60000, 60000, o.frame_ms);
        } else if (word == "--seed") {
            ok = parse_int(value, "--seed", 0, 0xffffffffLL, o.seed);
        } else {
            std::fprintf(stderr, "scenery debris: unknown option '%s'\n", word.c_str());
            ok = false;
        }
        if (!ok) return false;
    }
    if (o.radius <= 0.0 || o.per_cluster < 0) {
        std::fprintf(stderr, "scenery debris: --radius and --per-cluster are needed\n");
        return false;
    }
    return true;
}

void print_cluster(const DebrisCluster& c)
{
    std::printf("cluster %d at %.1f %.1f %.1f slots %d\n", c.cell, c.position.x, c.position.y, c.position.z, c.count);
    for (int i = 0; i < c.count; ++i) {
        // A slot may be null; it is still printed under its own index, so the numbering matches
        // the cluster's array.
        const MovingObject* o = c.objects[i];
        if (!o) {
            std::printf("  asteroid %d:%d empty\n", c.cell, i);
            continue;
        }
        // Variants count from 1 at the first asteroid definition: with a base of 40, definition 42
        // prints as variant 3.
        std::printf("  asteroid %d:%d variant %d pos %.1f %.1f %.1f\n", c.cell, i,
                    o->definition_index - asteroid_definition_base + 1, o->position.x, o->position.y, o->position.z);
    }
}

// Shows the next random number without using it up: the state is saved, one number drawn and the
// state put back. Printing it each frame reveals a change in how many numbers were drawn without
// disturbing the later frames.
int peek_rand()
{
    const std::uint32_t state = game_rand_state();
    const int value = game_rand();
    game_rand_set_state(state);
    return value;
}

int run_debris(const ToolArgs& args)
{
    DebrisOptions o;
    if (!parse_debris(args, o)) return fail_usage();
    // The existence test comes first, so the setup file is read only when it is there.
    if (!std::filesystem::exists(resource_setup_file_name) || !resource_setup_read()) {
        std::fprintf(stderr, "scenery debris: run in a game directory (the asteroid definitions)\n");
        return 1;
    }
    const char* names[5];
    resource_set_names(names);
    // All five resources are opened and the first becomes the main one before the object
    // definitions are loaded.
    for (int i = 0; i < 5; ++i) resource_handles[i] = resource_open(names[i]);
    resource_main = resource_handles[0];
    objdefs_load("objdefs.dat");
    fill_sine_table();
    ToolDevice tool;
    int status = 0;
    if (!tool.ok) {
        std::fprintf(stderr, "scenery: no graphics device\n");
        status = 1;
    } else {
        static Region region;
        static Group shape;
        static MovingObject centre;
        static RegionContent field;
        region.name = "bare";
        centre.group = &shape;
        centre.radius = float(o.radius);
        field.object = &centre;
        field.type = std::int16_t(o.type);
        field.lower_range = 0;
        field.upper_range = 100;
        field.third_range = std::int16_t(o.per_cluster);
        region.contents = &field;
        region.content_count = 1;
        region.first_content_id = 1;
        active_regions = nullptr;
        region_append_active(&region);
        // Seeded before debris_init and any cluster is made, so that their random draws follow
        // from --seed.
        game_srand(std::uint32_t(o.seed));
        debris_init();
        asteroid_definition_base = -1;
        frame_ms = o.frame_ms;
        if (o.cell_given) {
            // Packs the three coordinates as base 32 digits, x lowest: cell 1,2,3 becomes 1 + 64 +
            // 3072 = 3137, and 31,31,31 gives the highest number, 32767.
            const int n = o.cell[0] + 32 * o.cell[1] + 1024 * o.cell[2];
            DebrisCluster* c = new DebrisCluster(&region, n, &field);
            // Linked at the head of the region's list, so that the cleanup shared by both branches
            // finds it there.
            c->next = region.debris_clusters;
            region.debris_clusters = c;
            print_cluster(*c);
        } else {
            Vector3d camera;
            for (int frame = 1; frame <= o.frames; ++frame) {
                // upper_bound finds the first position that starts after this frame, so the one
                // before it is in force. With entries at 1 and 10, frame 5 finds 10 and steps back
                // to 1. Before the first entry camera keeps its initial value.
                if (auto at = o.camera_at.upper_bound(frame); at != o.camera_at.begin()) camera = std::prev(at)->second;
                // New clusters go in at the head, so everything ahead of this old head after the
                // spawn was made in this frame. The loop below depends on that and on the old head
                // still being in the list.
                DebrisCluster* before = region.debris_clusters;
                spawn_debris_cluster(&region, camera, Transform());
                std::vector<DebrisCluster*> made;
                for (DebrisCluster* c = region.debris_clusters; c != before; c = c->next) made.push_back(c);
                // Newest first in the list: print in the order they were made.
                for (auto it = made.rbegin(); it != made.rend(); ++it) print_cluster(**it);
                // The cell numbers are copied before expiry, because a deleted cluster can no
                // longer be asked for its own.
                std::map<DebrisCluster*, int> cells;
                for (DebrisCluster* c = region.debris_clusters; c; c = c->next) cells[c] = c->cell;
                expire_debris(o.frame_ms, 0);
                std::set<DebrisCluster*> alive;
                int count = 0;
                for (DebrisCluster* c = region.debris_clusters; c; c = c->next, ++count) alive.insert(c);
                // Pointers of clusters that are gone are only compared here, never followed; the
                // number printed comes from the copy.
                for (const auto& [c, cell] : cells)
                    if (!alive.count(c)) std::printf("cluster %d deleted at %d\n", cell, debris_clock);
                // The sweep comes before the frame line, so the random number shown there reflects
                // any draws the sweep made, while count was taken before it.
                sweep_dead_objects(&region, 0);
                std::printf("frame %d clock %d clusters %d rand %d\n", frame, debris_clock, count, peek_rand());
            }
        }
        // Shared by the single cell and the frame loop. The debris is expired while the region is
        // still whole, then the region is freed and the global list let go of it.
        expire_debris(0, 1);
        region_free(&region);
        region.contents = nullptr;
        region.content_count = 0;
        active_regions = nullptr;
        // The group is a static of this function, so the centre drops it before all groups are
        // freed below.
        centre.group = nullptr;
    }
    // Also reached when no device could be made, since the resources were opened before that was
    // known. The ToolDevice is still alive here; its destructor runs on return.
    groups_free_all();
    resource_close_all();
    for (int& handle : resource_handles) handle = 0;
    resource_main = 0;
    return status;
}

} // namespace

// Picks the handler by the first word and passes the whole list on, so args[0] is still the
// subcommand inside each one and a size of 2 there means a single operand.
int tool_scenery(const ToolArgs& args)
{
    // The empty test must come first, as it guards args[0]. Help that was asked for goes to
    // standard output with status 0; a missing subcommand prints the same text as an error with
    // status 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "palette") return run_palette(args);
    if (args[0] == "flares") return run_flares(args);
    if (args[0] == "skybox-table") return run_skybox_table(args);
    if (args[0] == "debris") return run_debris(args);
    std::fprintf(stderr, "scenery: unknown subcommand '%s'\n", args[0].c_str());
    return fail_usage();
}
