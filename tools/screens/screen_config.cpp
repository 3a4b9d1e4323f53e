/*
 * Runs the configuration or the options screen on its own and prints the outcome to standard
 * output. Settings are first written to qxconfig.ini and then taken up by game_config, so the
 * preparation has to come before the run that should see them. The configuration path draws into a
 * texture that a scope object creates and finally copies to the back buffer. The options path
 * swaps the window resize hook for one that records the size and puts the old size back at the
 * end.
 */
#include "tools/screens/screen_config.h"

#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "gfx/gfx_device.h"
#include "platform/profile_ini.h"
#include "screens/config_screen.h"
#include "screens/frontend_sounds.h"
#include "screens/options_screen.h"
#include "screens/screen_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void print_applied(const char* what)
{
    std::printf("%s\n", what);
}

void record_resize(int width, int height)
{
    screen_width = width;
    screen_height = height;
}

} // namespace

bool screen_config_prepare(const std::vector<std::pair<std::string, std::string>>& settings)
{
    for (const auto& [key, value] : settings) {
        const SettingDescriptor* found = nullptr;
        // The scan does not stop at a match, so if two descriptors shared a key the last one would
        // be used.
        for (const SettingDescriptor& d : game_settings)
            if (key == d.key) found = &d;
        if (!found) {
            std::fprintf(stderr, "screen: --config: no setting %s\n", key.c_str());
            return false;
        }
        // Pairs are written one by one, so a failure leaves the earlier ones in the file and skips
        // the Build below.
        if (!profile_write_string(found->section, found->key, value, "qxconfig.ini")) {
            std::fprintf(stderr, "screen: cannot write qxconfig.ini\n");
            return false;
        }
    }
    game_config.Build();
    return true;
}

void screen_config_print_rows()
{
    for (int row = 0; row < kOptionRowCount; ++row)
        std::printf("row %s \"%s\"\n", option_rows[row].key, option_choice_text(row));
    std::printf("choices Resolution ");
    // The printed label is a literal while the choices come from index 6, so a reordering of
    // option_rows must change this index too.
    const OptionRow& resolution = option_rows[6];
    for (int i = 0; i < option_choice_count(resolution, kOptionChoiceMax); ++i)
        std::printf("%s%s", i ? "," : "", resolution.choices[i]);
    std::printf("\n");
}

// The front end draws into the 640x480 virtual screen, as in the game; afterwards the picture is put on
// the back buffer at the virtual screen's offset, on black, where --png reads it.
struct VirtualScreen {
    VirtualScreen()
    {
        if (gfx_device) virtual_back_buffer = gfx_device->CreateTexture(640, 480, "Virtual Backbuffer", 0, 4);
    }
    ~VirtualScreen()
    {
        // A negative handle means there is no texture to copy or release.
        if (!gfx_device || virtual_back_buffer < 0) return;
        gfx_device->BeginScene();
        RenderDevice* r = gfx_device->render();
        SurfaceHandle back;
        if (r && render_ok(r->GetBackBuffer(&back))) {
            // The fill has to precede the blit, because it blackens the whole back buffer and not
            // just the border around the picture.
            r->ColorFill(back, nullptr, 0xff000000u);
            r->Release(back);
        }
        gfx_device->BlitTextureToBackBuffer(virtual_back_buffer, screen_offset_x, screen_offset_y, 0, 0, 640, 480, 0);
        gfx_device->EndScene();
        gfx_device->ReleaseTexture(virtual_back_buffer);
        virtual_back_buffer = -1;
    }
};

int screen_config_run(bool options)
{
    // Declared first so that its destructor runs on both return paths, after the screen has
    // finished and its results are printed.
    VirtualScreen virtual_screen;
    const int saved_w = screen_width, saved_h = screen_height;
    if (options) {
        // The window as the game's start-up sizes it: the Resolution setting.
        const char* text = game_config.GetResolution();
        // For "800x600" the first atoi stops at the x and gives 800, and the second starts after
        // it and gives 600. Text without an x leaves the size unchanged.
        if (text && std::strchr(text, 'x')) {
            screen_width = std::atoi(text);
            screen_height = std::atoi(std::strchr(text, 'x') + 1);
        }
        options_applied_observer = print_applied;
        window_resize = record_resize;
        options_screen(1);
        options_applied_observer = nullptr;
        window_resize = nullptr;
        screen_width = saved_w;
        screen_height = saved_h;
        return 0;
    }
    // The shell's arrows, which the front end loads before any screen runs.
    image_load("ar21.bmp", shell_arrows[2][1]);
    image_load("ar31.bmp", shell_arrows[3][1]);
    return_screen = SCREEN_FRONT_MENU;
    // The screen opens and closes a scene of its own, as from the start menu.
    config_in_game = 1;
    if (gfx_device) gfx_device->BeginRenderToTexture(virtual_back_buffer);
    const int result = config_screen();
    if (gfx_device) gfx_device->EndRenderToTexture();
    for (int row = 0; row < kOptionRowCount; ++row)
        std::printf("final %s \"%s\"\n", option_rows[row].key, option_choice_text(row));
    image_free(shell_arrows[2][1]);
    image_free(shell_arrows[3][1]);
    return result;
}
