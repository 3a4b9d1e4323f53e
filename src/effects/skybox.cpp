// The sky cube behind the starfield of space regions and the ambient colours of "skybox.ini".
#include "effects/skybox.h"

#include "core/display_state.h"
#include "core/fatal_error.h"
#include "core/game_config.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "data/connect.h"
#include "effects/scenery.h"
#include "gfx/archive_textures.h"
#include "gfx/gfx_device.h"
#include "gfx/sky_cube.h"
#include "gfx/viewport.h"
#include "hud/g2d.h"
#include "hud/scene_draw.h"

#include <charconv>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

// Draws the sky around the camera and sets the ambient colour that goes with it. The cube is built
// on the first draw and kept until skybox_release or until a region with another system_name is
// drawn; building it also loads the pictures and looks up the ambient colour by picture name. The
// colour table is read from the archive when a cube needs it and the table is still empty. The
// cube pointer, the last region and the ambient colour are shared between calls, so draw_skybox
// relies on what the previous call left.
SkyCube* skybox_cube = nullptr;
std::uint32_t skybox_ambient = 0;
SkyboxTable skybox_table;

namespace {

Region* skybox_region = nullptr;
constexpr float kSkyHalfSize = 2000.0f;
constexpr std::size_t kNameLimit = 255;

bool is_blank(char c)
{
    // The line feed is missing because Parse has already cut the lines. Counting the carriage
    // return as blank lets files with CR LF line ends parse alike.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// One whitespace-separated word of [*at, end); empty when there is none.
std::string_view next_word(const char*& at, const char* end)
{
    while (at < end && is_blank(*at)) ++at;
    const char* start = at;
    while (at < end && !is_blank(*at)) ++at;
    return std::string_view(start, std::size_t(at - start));
}

bool next_int(const char*& at, const char* end, int& out)
{
    const std::string_view word = next_word(at, end);
    if (word.empty()) return false;
    const char* first = word.data();
    // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over here. "+12"
    // and "12abc" both read as 12, while a number too large for an int is refused.
    if (*first == '+') ++first;
    const char* last = word.data() + word.size();
    const auto [stop, error] = std::from_chars(first, last, out);
    // Like a "%d" read, a number may be followed by other characters.
    return error == std::errc() && stop != first;
}

// The part of a path after its last backslash.
const char* last_part(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

void load_skybox_table()
{
    std::vector<std::uint8_t> bytes;
    if (!gfx_read_archive_file("skybox.ini", bytes)) return;
    skybox_table.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

void SkyboxTable::Parse(const char* text, std::size_t size)
{
    if (!text) return;
    const char* at = text;
    const char* const end = text + size;
    while (at < end) {
        const char* line_end = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        if (!line_end) line_end = end;
        const char* cursor = at;
        // Moved on before the fields are checked, so that each continue below goes to the next
        // line instead of reading the same one again.
        at = line_end < end ? line_end + 1 : end;
        const std::string_view name = next_word(cursor, line_end);
        int red = 0, green = 0, blue = 0;
        if (name.empty() || name.size() > kNameLimit) continue;
        if (!next_int(cursor, line_end, red) || !next_int(cursor, line_end, green) ||
            !next_int(cursor, line_end, blue))
            continue;
        // "255 128 0" gives 0xFF8000. The shifts count on channels within 0..255; a larger value
        // would run into its neighbour.
        colours[std::string(name)] = std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | std::uint32_t(blue);
    }
}

std::uint32_t SkyboxTable::Lookup(const std::string& name) const
{
    const auto found = colours.find(name);
    return found == colours.end() ? SKYBOX_DEFAULT_AMBIENT : found->second;
}

const char* config_space_background()
{
    return game_config.GetString("SpaceBackground");
}

void skybox_release()
{
    // With the pointer null the next draw_skybox builds a new cube, and that is also when a
    // changed SpaceBackground setting is read.
    delete skybox_cube;
    skybox_cube = nullptr;
}

void draw_skybox(const Transform& camera, Region* region)
{
    if (!gfx_device) return;
    GfxDevice& device = *gfx_device;
    // Without a cube the remembered region has no use, and forgetting it avoids reading a region
    // that may be gone since the last draw.
    if (!skybox_cube) skybox_region = nullptr;
    // Regions that share a backdrop key share the cube.
    if (skybox_region && region) {
        const char* before = skybox_region->system_name ? skybox_region->system_name : "";
        const char* now = region->system_name ? region->system_name : "";
        if (strcasecmp(before, now) != 0) skybox_release();
    }
    skybox_region = region;

    if (!skybox_cube) {
        skybox_cube = ORVAX_CHECK_ALLOC(new (std::nothrow) SkyCube(kSkyHalfSize, 0xFFFFFFu));
        const char* setting = config_space_background();
        int format = 0;
        // Only "16" and "32" ask for sky pictures; another value or a missing setting leaves the
        // format at 0.
        if (setting && !strcasecmp(setting, "16")) format = 23;
        if (setting && !strcasecmp(setting, "32")) format = 20;
        if (format == 0) {
            // No sky pictures: a plain background, the cube stays without faces.
            device.Clear(1);
            return;
        }
        const char* path = region && region->third_name ? region->third_name : "";
        skybox_cube->Load(path, ".png", format);
        // An empty table is also what a missing file leaves behind, so the file is then tried
        // again with the next cube.
        if (skybox_table.container_size() == 0) load_skybox_table();
        skybox_ambient = skybox_table.Lookup(last_part(path));
    }
    device.SetState(kStateAmbient, int(skybox_ambient));

    // Only the camera's turn: the cube stays centred on the eye.
    Matrix turn;
    matrix_from_orientation(turn, camera);
    turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0.0f;

    static Viewport sky_viewport;
    sky_viewport.x = 0;
    sky_viewport.y = 0;
    sky_viewport.width = screen_width;
    sky_viewport.height = screen_height;
    sky_viewport.orthographic = 0;
    // Follows the current view angle so that the sky zooms with the scene; 60 stands in until one
    // is set.
    sky_viewport.field_of_view = view_fov > 0.0f ? view_fov : 60.0f;
    sky_viewport.near_distance = 1.0f;
    sky_viewport.far_distance = 10000.0f;
    device.SetViewport(3, sky_viewport);
    device.SelectViewport(3);
    const Matrix identity;
    device.SetWVM(identity);
    device.SetMWM(identity);

    skybox_cube->SetMatrix(turn);
    // Depth test and depth writes are both off, so the sky, though only 2000 units away, cannot
    // hide anything drawn after it. They are not switched back on here.
    device.SetState(kStateZEnable, 0);
    device.SetState(kStateZWrite, 0);
    skybox_cube->Draw();
}
