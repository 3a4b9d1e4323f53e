// Menus drawn headless on the OpenGL device at 640 x 480 and 1024 x 768, against reference pictures: a
// root with a submenu open, and a long menu scrolled part-way.
#include "hud/hud_fixture.h"

#include "commands/menus.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "gfx/bitmap_font.h"
#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Handler of the root menu. It opens its submenu at menu_anchor, which the choice has just moved
// beside the root, and returns the root it was given.
Menu* open_reinforcements(Menu* menu, int)
{
    // The literals are split because a hex escape takes in every hex digit after it: "\x1bc" and
    // "\x4fE" would each be read as one longer escape. The escape, the c and the byte 0x4f give
    // the row colour 79; the markers ~ and *~ give a check-box row and a ticked one.
    menu_from_text(nullptr, menu_new(1), "REINFORCEMENTS|-|FIGHTER 1|FIGHTER 2|\x1b" "c\x4f" "ENEMY WING|ESCORT~|PATROL*~",
                   menu_anchor.x, menu_anchor.y, 1, 0);
    return menu;
}

class MenuPictures : public GfxDeviceTest {
  protected:
    // The menu state lives in globals, so whatever a test leaves behind would show up in the next
    // one. The 2D state is freed while gfx_device is still set, and the base fixture is torn down
    // last.
    void TearDown() override
    {
        menu_close_all();
        open_menu_count = 0;
        current_menu = nullptr;
        menus_open_rightwards = 0;
        menu_click_armed = 0;
        menu_anchor = MenuAnchor();
        menu_buttons = 0;
        mouse_x = mouse_y = mouse_buttons = 0;
        frame_ms = 100;
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }

    // Runs once per resolution inside the same test, so it first closes the menus and frees the 2D
    // state left from the previous size, before make() supplies the next device.
    void start(int w, int h)
    {
        menu_close_all();
        g2d_free();
        render_device_factory = platform_create_render_device;
        GfxDevice& d = make(w, h);
        ASSERT_NE(d.render(), nullptr);
        gfx_device = &d;
        screen_width = w;
        screen_height = h;
        screen_batches_reset();
        reset_clip_window();
        palette_load(nullptr, 0);
        // The menus measure their texts with the font they draw them in.
        HudFontSlot& slot = hud_fonts[2];
        slot.created = 1;
        slot.id = d.CreateFontFromLogFont(config_font_name2(), &hud_font_descriptors[2]);
        // The first frame at a new size must not take a button from the previous size as still
        // held.
        last_ = 0;
    }

    // One frame in the order the menus need: the mouse is passed along the chain first, then
    // menus_frame draws and chooses. last_ hands over the previous frame's buttons, so a press is
    // seen as a change from 0 to 1.
    void frame(int x, int y, int buttons)
    {
        device->BeginScene();
        const std::uint32_t backdrop = 0xff203040u;
        device->SetClearValue(1, &backdrop);
        device->Clear(7);
        reset_clip_window();
        mouse_x = x;
        mouse_y = y;
        mouse_buttons = buttons;
        menu_mouse_chain(x, y, buttons, last_);
        menus_frame();
        device->EndScene();
        last_ = buttons;
    }
    // Three frames: the cursor arrives, presses, then releases. The button ends up, so the next
    // press() is seen as a new one.
    void press(int x, int y)
    {
        frame(x, y, 0);
        frame(x, y, 1);
        frame(x, y, 0);
    }

    void compare(const std::string& name)
    {
        EXPECT_EQ(device->GetLastErrorText(), nullptr);
        const int w = screen_width, h = screen_height;
        RenderDevice& r = *device->render();
        SurfaceHandle bb;
        ASSERT_EQ(r.GetBackBuffer(&bb), kRenderOk);
        std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
        LockedRect lr;
        ASSERT_EQ(r.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
        // Copied row by row because the locked surface's pitch may be larger than w * 4 bytes,
        // while out is tightly packed.
        for (int y = 0; y < h; ++y)
            std::memcpy(&out[std::size_t(y) * std::size_t(w) * 4], static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch,
                        std::size_t(w) * 4);
        r.UnlockRect(bb);
        r.Release(bb);
        const std::string full = name + "_" + std::to_string(w) + "x" + std::to_string(h);
        // The last argument grows with the picture: 640 * 480 / 1000 gives 307 and 1024 * 768 /
        // 1000 gives 786.
        auto result = compare_test_reference("commands", full, out.data(), w, h, 8, w * h / 1000);
        EXPECT_TRUE(result.ok) << result.message;
    }

    int last_ = 0;
};

TEST_F(MenuPictures, ARootWithItsSubmenuOpen)
{
    for (int w : {640, 1024}) {
        const int h = w * 3 / 4;
        start(w, h);
        Menu* root = menu_from_text(nullptr, menu_new(1), "PRIORITY LIST|-|REMOVE ONE@|REMOVE ALL@|SET PRIORITY",
                                    w / 5, h * 2 / 3, 1, 0);
        root->handler = open_reinforcements;
        const MenuItem& one = root->items[2];
        press((one.x0 + one.x1) / 2, (one.y0 + one.y1) / 2);
        ASSERT_NE(root->child, nullptr) << w;
        Menu* sub = root->child;
        // Title and separator take indexes 0 and 1, so index 4 is ENEMY WING, the coloured row.
        const MenuItem& wing = sub->items[4];
        // The cursor rests on a row of the submenu, which selects nothing until pressed.
        frame((wing.x0 + wing.x1) / 2, (wing.y0 + wing.y1) / 2, 0);
        compare("menu_chain");
    }
}

TEST_F(MenuPictures, ALongMenuScrolledPartWay)
{
    for (int w : {640, 1024}) {
        const int h = w * 3 / 4;
        start(w, h);
        std::string text = "CRAFT LIST|-";
        for (int i = 1; i <= 118; ++i) text += "|CRAFT " + std::to_string(i);
        Menu* m = menu_from_text(nullptr, menu_new(1), text.c_str(), w * 3 / 4, h / 2, 1, 0);
        // The bar, arrow and thumb positions read below are set by drawing, so one frame has to
        // run first.
        frame(0, 0, 0);
        // A page down on the track below the thumb, then three rows with the down arrow.
        const int x = (m->bar_x0 + m->bar_x1) / 2;
        press(x, (m->thumb_y1 + m->down_y0) / 2);
        for (int i = 0; i < 3; ++i) press(x, (m->down_y0 + m->down_y1) / 2);
        // The offset is in pixels: a page moves by the rows in view and each arrow press by one
        // row, hence visible_rows + 3 row heights.
        EXPECT_EQ(m->scroll_offset, (m->visible_rows + 3) * menu_row_height()) << w;
        compare("menu_scrolled");
    }
}

} // namespace
