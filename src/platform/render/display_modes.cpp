/*
 * Answers questions about displays from SDL and converts its modes to the renderer's own type.
 * Each query opens a VideoScope first, so SDL video runs for the length of the call even when
 * nothing else started it. The mode list is gathered raw and then passed through
 * render_usable_modes, which makes no SDL calls and does the filtering, sorting and filling up.
 */
#include "platform/render/display_modes.h"

#include "platform/image/pixel_format.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>

namespace {

// Sizes offered when the window system names none (4:3, 16:10 and 16:9 screens).
const std::uint32_t kStandardSizes[][2] = {{640, 480},  {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
                                           {1280, 800}, {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},
                                           {1600, 900}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}};

// Starts SDL's video part for the scope when nothing else has.
struct VideoScope {
    // True only when this scope did the starting, so the destructor leaves video alone when it was
    // already running.
    bool started = false;
    bool ok = true;
    VideoScope()
    {
        if (SDL_WasInit(SDL_INIT_VIDEO)) return;
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        started = ok;
    }
    ~VideoScope()
    {
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

int format_of(std::uint32_t sdl_format)
{
    switch (SDL_BITSPERPIXEL(sdl_format)) {
    case 16:
        return kFormatR5G6B5;
    case 15:
        return kFormatX1R5G5B5;
    default:
        return kFormatX8R8G8B8;
    }
}

DisplayMode mode_of(const SDL_DisplayMode& m)
{
    // SDL uses signed numbers; clamping first keeps a negative one from turning into a huge
    // unsigned size.
    return DisplayMode{static_cast<std::uint32_t>(std::max(0, m.w)), static_cast<std::uint32_t>(std::max(0, m.h)),
                       static_cast<std::uint32_t>(std::max(0, m.refresh_rate)), format_of(m.format)};
}

bool mode_less(const DisplayMode& a, const DisplayMode& b)
{
    // The format is left out because the lists sorted here hold a single format.
    return std::tie(a.width, a.height, a.refresh_rate) < std::tie(b.width, b.height, b.refresh_rate);
}

} // namespace

std::vector<DisplayMode> render_usable_modes(const std::vector<DisplayMode>& reported, int format)
{
    std::vector<DisplayMode> out;
    for (const DisplayMode& m : reported)
        if (m.width > 0 && m.height > 0 && m.format == format) out.push_back(m);
    std::sort(out.begin(), out.end(), mode_less);
    // std::unique merges neighbours only, so this relies on the sort just before it.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const DisplayMode& a, const DisplayMode& b) {
                              return a.width == b.width && a.height == b.height && a.refresh_rate == b.refresh_rate;
                          }),
              out.end());
    // With only 800 x 600 at 75 Hz reported, the other 14 standard sizes join it at 60 Hz and 800
    // x 600 is not repeated.
    if (out.size() >= 2) return out;
    for (const auto& s : kStandardSizes) {
        bool have = std::any_of(out.begin(), out.end(),
                                [&](const DisplayMode& m) { return m.width == s[0] && m.height == s[1]; });
        if (!have) out.push_back(DisplayMode{s[0], s[1], 60, format});
    }
    std::sort(out.begin(), out.end(), mode_less);
    return out;
}

int render_adapter_count()
{
    VideoScope video;
    if (!video.ok) return 0;
    return std::max(0, SDL_GetNumVideoDisplays());
}

bool render_adapter_info(int adapter, AdapterInfo* out)
{
    VideoScope video;
    // The order matters: SDL is asked for its display count only once video is known to run.
    if (!video.ok || adapter < 0 || adapter >= SDL_GetNumVideoDisplays() || !out) return false;
    const char* name = SDL_GetDisplayName(adapter);
    out->description = name ? name : "display";
    out->driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(adapter, &m) == 0 && m.w > 0 && m.h > 0)
        out->desktop = mode_of(m);
    else
        out->desktop = DisplayMode{1024, 768, 60, kFormatX8R8G8B8};
    return true;
}

std::vector<DisplayMode> render_adapter_modes(int adapter, int format)
{
    VideoScope video;
    std::vector<DisplayMode> reported;
    if (video.ok && adapter >= 0 && adapter < SDL_GetNumVideoDisplays()) {
        int n = SDL_GetNumDisplayModes(adapter);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(adapter, i, &m) == 0) reported.push_back(mode_of(m));
        }
    } else {
        // An unknown adapter gets an empty list, while a known one without modes still gets the
        // standard sizes below.
        return {};
    }
    return render_usable_modes(reported, format);
}
