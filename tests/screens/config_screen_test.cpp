// The configuration screen's rows without a graphics device: stepping, the resolution choices, loading
// and storing against a real qxconfig.ini, and the binding editor driven by fake controls.
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "screens/config_screen.h"
#include "screens/frontend_text.h"
#include "screens/game_options.h"
#include "screens/hot_zones.h"
#include "screens/screen_loop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Positions in option_rows, which index config_choices as well. They must follow the order of the
// table when rows are added or moved.
constexpr int kSoundFxVolume = 2, kResolution = 6, kTextureFiltering = 7, kGamma = 10, kController = 22;

// Finds a row by its exact key. An unknown key gives -1, and the callers use the result as an
// index without checking it, so a test must name a key that exists.
int row_of(const char* key)
{
    for (int i = 0; i < kOptionRowCount; ++i)
        if (std::strcmp(option_rows[i].key, key) == 0) return i;
    return -1;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins the row's choices with commas, so that one comparison covers their number, order and text.
// A row without choices gives an empty string.
std::string choices_of(int row)
{
    std::string out;
    for (int i = 0; i < option_choice_count(option_rows[row], kOptionChoiceMax); ++i)
        out += (i ? "," : "") + std::string(option_rows[row].choices[i]);
    return out;
}

// The game configuration read from qxconfig.ini of a scratch game directory; the process-wide
// object, the screen's tables and the choices are given back afterwards.
class ConfigScreen : public ::testing::Test {
  protected:
    // The global tables are copied before anything changes them. The copy takes the size of
    // binding_groups, so the two elements allocated here must cover that whole table. Two display
    // modes are set, which makes 800x600 and 1024x768 the resolution choices unless a test sets
    // others.
    void SetUp() override
    {
        saved_groups_ = std::make_unique<BindingGroup[]>(2);
        std::memcpy(saved_groups_.get(), binding_groups, sizeof binding_groups);
        std::memcpy(saved_choices_, config_choices, sizeof config_choices);
        display_mode_list({{800, 600}, {1024, 768}});
        game_config.Build();
    }
    // game_config and the screen state outlive each test, so settings, bindings, button tables,
    // the frame callback and the close request are all put back here. A value left behind would
    // change what the next test loads. option_rows is not among them; a test that edits it must
    // restore it itself.
    void TearDown() override
    {
        game_config.ReleaseInputDevices();
        game_config.SetSettings(nullptr, 0);
        game_config.SetKeyBindings(nullptr, 0);
        game_config.opened = false;
        game_config.path.clear();
        std::memset(game_config.key_table, 0, sizeof game_config.key_table);
        std::memset(game_config.joystick_buttons, 0, sizeof game_config.joystick_buttons);
        std::memset(game_config.mouse_buttons, 0, sizeof game_config.mouse_buttons);
        std::memcpy(binding_groups, saved_groups_.get(), sizeof binding_groups);
        std::memcpy(config_choices, saved_choices_, sizeof config_choices);
        display_mode_list({});
        config_stored_resolution[0] = 0;
        frame_flip = nullptr;
        mouse_buttons = mouse_buttons_previous = 0;
        clear_window_close_request();
        zones_clear(0, true);
        screen_loop_reset();
    }

    // The members are built before SetUp runs, so Build, Write and Read work in the scratch
    // directory. They are destroyed in reverse order, so the working directory is given back
    // before the directory object goes.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    std::unique_ptr<BindingGroup[]> saved_groups_;
    std::int16_t saved_choices_[kOptionRowCount] = {};
};

TEST_F(ConfigScreen, SteppingWrapsAtBothEndsAndOnlyAsFarAsThePageCounts)
{
    config_choices[kSoundFxVolume] = 0;
    // The last argument is how many choices the page counts. Volume has the eleven choices 0 to
    // 10, so a step back from 0 lands on index 10, whose text is also "10". option_step only
    // returns the new index; config_choices stays as it was.
    EXPECT_STREQ(option_rows[kSoundFxVolume].choices[option_step(kSoundFxVolume, false, 11)], "10");
    config_choices[kSoundFxVolume] = 10;
    EXPECT_EQ(option_step(kSoundFxVolume, true, 11), 0);
    config_choices[kSoundFxVolume] = 4;
    EXPECT_EQ(option_step(kSoundFxVolume, true, 11), 5);
    EXPECT_EQ(option_step(kSoundFxVolume, false, 11), 3);

    // A row with fewer choices than the page counts wraps at its own last one: three choices, so 0
    // goes back to 2 although 12 are allowed.
    config_choices[kController] = 0;
    EXPECT_EQ(option_step(kController, false, 12), 2) << "KEYBOARD back to MOUSE";

    // A row of twelve choices: the options page looks for the last one among the first eleven.
    display_mode_list({{800, 600}, {1024, 768}, {1152, 864}, {1280, 720}, {1280, 768}, {1280, 960}, {1280, 1024},
                       {1600, 1200}});
    const char* twelve[kOptionChoiceMax] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    // The whole row is kept and put back at the end of the test, because the fixture does not save
    // option_rows.
    OptionRow saved = option_rows[kGamma];
    std::memcpy(option_rows[kGamma].choices, twelve, sizeof twelve);
    config_choices[kGamma] = 0;
    // From index 0 the step back depends on the page's count: with 11 it stops at index 10 and
    // never reaches the twelfth choice, with 12 it lands on index 11.
    EXPECT_EQ(option_step(kGamma, false, 11), 10);
    EXPECT_EQ(option_step(kGamma, false, 12), 11);
    option_rows[kGamma] = saved;
}

TEST_F(ConfigScreen, ResolutionChoicesAreTheKnownSizesOfTheAdapterInOrder)
{
    // Given out of order and with doubles. 640x480, 720x576 and 1920x1080 are dropped, the
    // repeated 800x600 and 1024x768 appear once, and the rest follow the screen's own order rather
    // than the adapter's.
    display_mode_list({{1600, 1200}, {640, 480}, {1024, 768}, {800, 600}, {1024, 768}, {1280, 720}, {1920, 1080},
                       {1280, 1024}, {800, 600}, {1280, 960}, {720, 576}, {1152, 864}});
    EXPECT_EQ(choices_of(kResolution), "800x600,1024x768,1152x864,1280x720,1280x960,1280x1024,1600x1200");

    // 1280x768 is listed here, where the adapter does not offer 1280x720.
    display_mode_list({{1280, 1024}, {800, 600}, {1280, 768}});
    EXPECT_EQ(choices_of(kResolution), "800x600,1280x768,1280x1024") << "no 1280x720, and 1280x768 kept";
}

TEST_F(ConfigScreen, WithoutAKnownSizeTheStoredResolutionShowsAndStays)
{
    game_config.SetString("Resolution", "1920x1080");
    // Neither mode is a size the row knows, so the row has no choices at all. The text then comes
    // from the stored setting, stepping either way returns the current index, and storing must not
    // overwrite the setting with an empty text.
    display_mode_list({{640, 480}, {1920, 1080}});
    EXPECT_EQ(choices_of(kResolution), "");
    config_load_values();
    EXPECT_STREQ(option_choice_text(kResolution), "1920x1080");
    EXPECT_EQ(option_step(kResolution, true, 11), config_choices[kResolution]);
    EXPECT_EQ(option_step(kResolution, false, 11), config_choices[kResolution]);
    config_store_values();
    EXPECT_STREQ(game_config.GetResolution(), "1920x1080");
}

TEST_F(ConfigScreen, AStoredSizeOffTheListShowsAndStaysUntilStepped)
{
    // 640x480 is never listed; the row shows it rather than the first listed size, and storing keeps it.
    game_config.SetString("Resolution", "640x480");
    config_load_values();
    EXPECT_STREQ(option_choice_text(kResolution), "640x480");
    config_store_values();
    EXPECT_STREQ(game_config.GetResolution(), "640x480");
    // A size off the list has no neighbours, so a step forward goes to the first listed size and a
    // step back to the last.
    EXPECT_STREQ(option_rows[kResolution].choices[option_step(kResolution, true, 11)], "800x600");
    EXPECT_STREQ(option_rows[kResolution].choices[option_step(kResolution, false, 11)], "1024x768");
    // Once the choice is a listed one, storing replaces the old size. The assignment is needed
    // because option_step itself moves nothing.
    config_choices[kResolution] = std::int16_t(option_step(kResolution, true, 11));
    config_store_values();
    EXPECT_STREQ(game_config.GetResolution(), "800x600");
}

TEST_F(ConfigScreen, LoadingMatchesChoicesAndFallsBackToTheDefault)
{
    // key, value set, text shown
    const std::vector<std::tuple<const char*, const char*, const char*>> strings = {
        {"TextureFiltering", "trilinear", "TRILINEAR"}, // without regard to case
        {"TextureFiltering", "SHARP", "BILINEAR"},      // no match: the row's default
        {"NpcCraftGunSounds", "0", "OFF"},              // "0" is OFF
        {"Resolution", "1024x768", "1024x768"},
    };
    // Each case goes through the setting and a full load, so the text shown comes from matching
    // the stored value to the row's choices.
    for (const auto& [key, value, shown] : strings) {
        game_config.SetString(key, value);
        config_load_values();
        EXPECT_STREQ(option_choice_text(row_of(key)), shown) << key << " " << value;
    }
    // Controller is stored as a number, the index of the choice: 1 is JOYSTICK. A number past the
    // end or below 0 falls back to KEYBOARD at index 0.
    const std::vector<std::pair<int, const char*>> controllers = {{1, "JOYSTICK"}, {7, "KEYBOARD"}, {-1, "KEYBOARD"}};
    for (const auto& [value, shown] : controllers) {
        game_config.SetInt("Controller", value);
        config_load_values();
        EXPECT_STREQ(option_choice_text(kController), shown) << value;
    }
    game_config.SetBool("Effects", false);
    config_load_values();
    EXPECT_STREQ(option_choice_text(row_of("Effects")), "OFF");

    // What was shown is what is stored.
    game_config.SetString("TextureFiltering", "SHARP");
    config_load_values();
    config_store_values();
    EXPECT_STREQ(game_config.GetTextureFiltering(), "BILINEAR");
    EXPECT_EQ(game_config.GetInt("Controller"), 0);
}

TEST_F(ConfigScreen, StoreWritesTheChoicesAndReloadReadsTheFileAgain)
{
    config_load_values();
    // The choices are indexes: 3 is the volume "3" but the text "ANISO HIGH" for the filtering,
    // and 0 is OFF for Effects.
    config_choices[kSoundFxVolume] = 3;
    config_choices[kTextureFiltering] = 3;
    config_choices[row_of("Effects")] = 0;
    // Two steps lead to the file: this one moves the choices into game_config, and Write puts
    // game_config into qxconfig.ini in the current directory.
    config_store_values();
    ASSERT_TRUE(game_config.Write());
    const std::string written = read_file("qxconfig.ini");
    EXPECT_NE(written.find("SoundFXVolume=3"), std::string::npos) << written;
    EXPECT_NE(written.find("TextureFiltering=ANISO HIGH"), std::string::npos);

    // Edited by hand, then read again.
    std::string edited = written;
    // 15 is the length of "SoundFXVolume=3". Only that entry changes, so Effects must still read
    // OFF from the file afterwards.
    edited.replace(edited.find("SoundFXVolume=3"), 15, "SoundFXVolume=7");
    std::ofstream("qxconfig.ini", std::ios::binary) << edited;
    // Read refreshes game_config only; the screen shows the new value once config_load_values has
    // run.
    ASSERT_TRUE(game_config.Read());
    config_load_values();
    EXPECT_STREQ(option_choice_text(kSoundFxVolume), "7");
    EXPECT_STREQ(option_choice_text(row_of("Effects")), "OFF");
}

TEST_F(ConfigScreen, StoringBindsTheCommandsOfTheRows)
{
    config_load_values();
    EXPECT_STREQ(binding_groups[0].rows[5].binding, "JBUTTON1");
    // Rows are bound through their text, which config_store_values turns into the button tables.
    std::snprintf(binding_groups[0].rows[5].binding, 256, "JBUTTON12");
    config_store_values();
    // Button numbers in the text start at 1 and the table at 0, so JBUTTON12 is slot 11. The slot
    // holds the command's number, and the slot of the old button must go back to 0, or both
    // buttons would give the same command.
    EXPECT_EQ(game_config.joystick_buttons[11], 17);
    EXPECT_EQ(game_config.joystick_buttons[0], 0) << "the old button no longer fires the laser";
    // Read back as the screen's reload does.
    binding_groups[0].rows[5].binding[0] = 0;
    config_load_values();
    EXPECT_STREQ(binding_groups[0].rows[5].binding, "JBUTTON12");
}

TEST(GameOptions, VolumesAreClampedToTheScreensRange)
{
    // This test does not use the fixture, so it makes its own scratch directory and has to clear
    // game_config by hand at the end.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    game_config.Build();
    // Pairs of stored and read value: -3 is raised to 0, 42 is cut to 10, and the limits
    // themselves pass unchanged.
    const std::vector<std::pair<int, int>> cases = {{-3, 0}, {0, 0}, {6, 6}, {10, 10}, {42, 10}};
    for (const auto& [stored, read] : cases) {
        game_config.SetInt("SoundFXVolume", stored);
        game_config.SetInt("MusicVolume", stored);
        EXPECT_EQ(option_sound_fx_volume(), read) << stored;
        EXPECT_EQ(option_music_volume(), read) << stored;
    }
    game_config.SetString("LightingQuality", "HIGH");
    EXPECT_STREQ(option_lighting_quality(), "HIGH");
    game_config.SetSettings(nullptr, 0);
    game_config.SetKeyBindings(nullptr, 0);
    game_config.opened = false;
    game_config.path.clear();
}

// ---- the binding editor ----

// Controls whose state the test sets frame by frame.
struct FakeControls {
    int mouse = -1;    // button held, -1 none
    int joystick = -1; // button held (0 is button 1), -1 none
};
// These are globals because next_frame is installed as a plain callback and receives no arguments.
FakeControls controls;
std::vector<std::pair<FakeControls, int>> script; // controls and the window's mouse-button state per frame
std::size_t script_step = 0;

class FakeMouse : public MouseDevice {
  public:
    InputResult Acquire() override { return INPUT_OK; }
    void Unacquire() override {}
    InputCaps Caps() const override { return {3, 8, 0}; }
    // Starts from a cleared state on every call, so a button counts as held only while controls
    // names it.
    InputResult GetState(MouseState& state) override
    {
        state = MouseState{};
        if (controls.mouse >= 0) state.buttons[controls.mouse] = input_down;
        return INPUT_OK;
    }
};

class FakeJoystick : public JoystickDevice {
  public:
    InputResult Acquire() override { return INPUT_OK; }
    void Unacquire() override {}
    InputCaps Caps() const override { return {2, 16, 0}; }
    InputResult Poll() override { return INPUT_OK; }
    InputResult GetState(JoystickState& state) override
    {
        state = JoystickState{};
        if (controls.joystick >= 0) state.buttons[controls.joystick] = input_down;
        return INPUT_OK;
    }
};

// Each frame brings the next state; past the script's end the window closes.
void next_frame()
{
    if (script_step >= script.size()) {
        request_window_close();
        return;
    }
    controls = script[script_step].first;
    mouse_buttons_previous = mouse_buttons;
    mouse_buttons = script[script_step].second;
    ++script_step;
}

class BindingEditor : public ConfigScreen {
  protected:
    void SetUp() override
    {
        // The base set-up builds game_config first, and the fake devices are put in after it.
        // Loading the values then fills the rows with their bindings, such as JBUTTON2 on row 6,
        // which the tests expect to see kept when nothing is bound.
        ConfigScreen::SetUp();
        game_config.mouse_device = std::make_unique<FakeMouse>();
        game_config.joystick_device = std::make_unique<FakeJoystick>();
        config_load_values();
        controls = FakeControls{};
        script.clear();
        script_step = 0;
        frame_flip = next_frame;
        mouse_click(); // forgets any click reported before
    }
    // The editor opened by a left click on row 6 (FIRE MISSILE), the button still held.
    bool edit(std::vector<std::pair<FakeControls, int>> frames)
    {
        // The left button is down on the device and in the window before the first frame, as after
        // a real click; the editor must not take it for an answer.
        controls.mouse = 0;
        mouse_buttons = 1;
        script = std::move(frames);
        return binding_edit(6);
    }
};

TEST_F(BindingEditor, AJoystickButtonIsTakenOnceTheOpeningClickIsLetGo)
{
    // The click is still held in frame 1 and gone in frames 2 and 3. Joystick button 4 goes down
    // in frame 4, which is JBUTTON5 counted from 1, and frame 5 lets it go. All five frames must
    // be used up.
    EXPECT_TRUE(edit({{{0, -1}, 1}, {{-1, -1}, 0}, {{-1, -1}, 0}, {{-1, 4}, 0}, {{-1, -1}, 0}}));
    EXPECT_STREQ(binding_groups[0].rows[6].binding, "JBUTTON5");
    EXPECT_EQ(script_step, script.size()) << "the editor waits for the button to be let go";
}

TEST_F(BindingEditor, AMouseButtonIsRefusedAndAPlainClickCancels)
{
    // Mouse button 1 in frame 2 is held on the device only and binds nothing. Frame 3 has the left
    // button in the window too and cancels, so the fourth frame is never asked for and the old
    // binding stays.
    EXPECT_FALSE(edit({{{-1, -1}, 0}, {{1, -1}, 0}, {{0, -1}, 1}, {{-1, -1}, 0}}));
    EXPECT_STREQ(binding_groups[0].rows[6].binding, "JBUTTON2");
    EXPECT_EQ(script_step, 3u) << "the left click ends it";
}

TEST_F(BindingEditor, AClosedWindowEndsTheWait)
{
    // Nothing is pressed in either frame, so the third call of next_frame asks for the close, and
    // the editor returns with the binding unchanged.
    EXPECT_FALSE(edit({{{-1, -1}, 0}, {{-1, -1}, 0}}));
    EXPECT_STREQ(binding_groups[0].rows[6].binding, "JBUTTON2");
    EXPECT_FALSE(binding_edit(2)) << "a blank row has no command to bind";
}

} // namespace
