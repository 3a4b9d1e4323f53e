/*
 * Checks the game's configuration object against its tables of bindings and settings and its file,
 * qxconfig.ini. Building the object reads that file from the working directory or writes it with
 * defaults, so the tests change into a temporary directory before they build one. Getters then
 * answer from memory, and changes reach the disk through Write. The portrait and joystick tests
 * also set up state shared by the whole process, a resource set with a size probe and a virtual
 * device, and take it down again at the end.
 */
#include "core/game_config.h"

#include "core/input_devices.h"
#include "core/resource_set.h"
#include "platform/file_write.h"
#include "platform/profile_ini.h"
#include "platform/virtual_joystick.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The cast matters: toupper is undefined for negative values, which a plain char can hold.
std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(GameConfig, FirstStartWritesEveryBindingAndSetting)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Building the object is enough to create the file; no Write follows.
    GameConfig config;
    ProfileIni ini;
    ASSERT_TRUE(ini.Load("qxconfig.ini"));
    for (const auto& row : game_key_bindings) EXPECT_EQ(ini.Get(row.section, row.key, "?"), row.binding) << row.key;
    int settings = 0;
    for (const auto& s : game_settings) settings += ini.Has(s.section, s.key);
    EXPECT_EQ(settings, game_setting_count);
    // Sections in table order, each once.
    std::string text;
    ASSERT_TRUE(read_file("qxconfig.ini", text));
    // Holds the position of the section before. Each heading must be found no earlier than that,
    // and a second search from just behind it must fail, which proves both order and uniqueness.
    size_t at = 0;
    for (const char* section :
         {"[frontend]", "[Joystick]", "[FP]", "[config]", "[player]", "[player_gear]", "[multiplayer]", "[reserved]"}) {
        size_t found = text.find(section);
        ASSERT_NE(found, std::string::npos) << section;
        EXPECT_GE(found, at) << section;
        EXPECT_EQ(text.find(section, found + 1), std::string::npos) << section;
        at = found;
    }
    // With one equals sign to a line, the count shows that nothing beyond the two tables was
    // written. This holds only while no binding or default contains an equals sign itself.
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), game_binding_count + game_setting_count);
    // The line feed in front of the key ties the match to the start of a line, so "Name" cannot
    // match the tail of a longer key. The one behind the value makes the match exact, even for an
    // empty value.
    for (auto [key, value] : {std::pair{"Effects", "TRUE"},
                              {"Resolution", "800x600"},
                              {"GearWeight", "0.0"},
                              {"MPMultiPlayType", "0"},
                              {"Controller", "2"},
                              {"PteTreeModels", "FALSE"},
                              {"TextureFiltering", "ANISO NORMAL"},
                              {"Name", ""}})
        EXPECT_NE(text.find(std::string("\n") + key + "=" + value + "\n"), std::string::npos) << key;
}

TEST(GameConfig, TablesHoldWhatTheGameReads)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    GameConfig config;
    // Keys are unique without regard to case, so every lookup finds its own setting.
    std::set<std::string> keys;
    for (const auto& s : game_settings) EXPECT_TRUE(keys.insert(upper(s.key)).second) << s.key;
    // KeyName goes from a command number back to its key, so two rows with one number would be
    // ambiguous.
    std::set<int> commands;
    for (const auto& r : game_key_bindings) EXPECT_TRUE(commands.insert(r.command).second) << r.key;

    EXPECT_STREQ(config.GetResolution(), "800x600");
    EXPECT_TRUE(config.GetHardwareTL());
    EXPECT_TRUE(config.GetCompressedTextures());
    EXPECT_TRUE(config.GetSpecularLighting());
    EXPECT_TRUE(config.GetEnvironmentMap());
    EXPECT_FALSE(config.GetPreloadModels());
    EXPECT_FALSE(config.GetPreloadSkelModels());
    EXPECT_EQ(config.GetFullScreenAA(), 0);
    EXPECT_EQ(config.GetPlayerProfile(), 0);
    EXPECT_STREQ(config.GetGamma(), "OFF");
    EXPECT_STREQ(config.GetTextureFiltering(), "ANISO NORMAL");
    EXPECT_STREQ(config.GetNpcCraftGunSounds(), "OFF");
    EXPECT_EQ(config.GetImpactDamageFX(), 1);
    EXPECT_EQ(config.GetInt("JXFEFontSize"), 8);
    EXPECT_EQ(config.GetInt("PrimaryHatMode"), 1);
    EXPECT_STREQ(config.GetString("JXKFontName2"), "Arial");
    EXPECT_EQ(config.GetSettingType("GearWeight"), SETTING_FLOAT);
    EXPECT_EQ(config.GetInt("ExitOption"), 0);

    // Default bindings: Ctrl+Shift+T is the second time step, and the later Run takes Shift+W from
    // PitchLeft, which then prints as nothing.
    char buffer[64];
    // 166 is 20 * 8 + 6: scan code 20 is T, Shift adds 4 and Ctrl adds 2.
    EXPECT_EQ(config.key_table[166], 13);
    // 17 * 8 + 4 is W with Shift. A slot holds a single command, so the later row replaces the
    // earlier one.
    EXPECT_EQ(config.key_table[17 * 8 + 4], 50);
    EXPECT_EQ(config.KeyName(43, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(config.KeyName(16, buffer, sizeof buffer), "ALT+J");
    EXPECT_STREQ(config.KeyName(32, buffer, sizeof buffer), "MBUTTON00");
    EXPECT_STREQ(config.KeyName(25, buffer, sizeof buffer), "JBUTTON9");
    EXPECT_STREQ(config.KeyName(14, buffer, sizeof buffer), "NUM-");
}

TEST(GameConfig, EditedFileChangesWhatTheGameReads)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    {
        // Built only to create the file. It is gone before the edits, so the object built later
        // has just the file to go by.
        GameConfig first;
    }
    // Section and key are spelled in another case than in the tables, and the lookups must still
    // find the edited values.
    ASSERT_TRUE(profile_write_string("CONFIG", "resolution", "1024x768", "qxconfig.ini"));
    ASSERT_TRUE(profile_write_string("config", "HardwareTL", "no", "qxconfig.ini"));
    // In this binding the first plus separates the modifier and the last one belongs to the key
    // name NUM+, so splitting at every plus would lose the key.
    ASSERT_TRUE(profile_write_string("frontend", "quit", "SHIFT+NUM+", "qxconfig.ini"));
    GameConfig config;
    EXPECT_STREQ(config.GetResolution(), "1024x768");
    EXPECT_FALSE(config.GetHardwareTL());
    // Keypad plus is scan code 78 and Shift adds 4, which makes slot 628.
    EXPECT_EQ(config.key_table[78 * 8 + 4], 15);
    // Deleting the file brings every default back.
    std::filesystem::remove("qxconfig.ini");
    GameConfig fresh;
    EXPECT_STREQ(fresh.GetResolution(), "800x600");
    EXPECT_EQ(profile_get_string("config", "HardwareTL", "?", "qxconfig.ini"), "TRUE");
}

TEST(GameConfig, ProcessObjectIsEmptyUntilBuilt)
{
    // Until the program builds it, lookups answer as for absent keys.
    GameConfig unbuilt{GameConfig::Unbuilt{}};
    EXPECT_EQ(unbuilt.GetResolution(), nullptr);
    EXPECT_FALSE(unbuilt.Write());
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Build works on qxconfig.ini in the working directory, so the directory has to be changed
    // before this call.
    unbuilt.Build();
    EXPECT_STREQ(unbuilt.GetResolution(), "800x600");
    EXPECT_TRUE(std::filesystem::exists("qxconfig.ini"));
}

TEST(GameConfig, NoPortraitWithoutAPicture)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    GameConfig config;
    // This test opens no resource set, so the search has nothing to find and the name stays null.
    config.FindPlayerPortrait();
    EXPECT_EQ(config.PortraitName(), nullptr);
}

namespace {

// The sizes the portrait search's probe answers, by picture name; a name without one cannot be read.
std::vector<std::pair<std::string, std::pair<int, int>>> probed_sizes;

// Stands in for reading real pictures. It is a plain function without state of its own, so the
// cases pass their sizes through the list above. For an unlisted name it returns false and leaves
// width and height alone.
bool probe_size(const char* name, int& width, int& height)
{
    for (const auto& [probed, size] : probed_sizes)
        if (probed == name) {
            width = size.first;
            height = size.second;
            return true;
        }
    return false;
}

} // namespace

TEST(GameConfig, PortraitIsTheFirstPictureOf128By128InTheMainSet)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // The contents are not pictures at all. The files only have to exist in the set, since the
    // sizes come from the probe.
    for (const char* name : {"player_img.tga", "player_img.bmp", "player_img.png"}) dir.write(std::string("main/") + name, "x");
    // Defines MAIN.RES as the files of the folder main under the temporary directory. The
    // definition must be in place before the set is opened by that name.
    resource_setup_parse("[RESOURCE]\narchive=MAIN.RES\ndirectory=main\\\ninclude=*.*\n", dir.path().string());
    resource_main = resource_open("MAIN.RES");
    ASSERT_NE(resource_main, 0);
    texture_size_probe = probe_size;
    // The search order is tga, bmp, png, and both sides must be exactly 128. In the second case
    // 64x64 and 128x64 are passed over and the png is taken; in the last one 256x256 is refused
    // too, and the other two names cannot be probed.
    struct Case {
        std::vector<std::pair<std::string, std::pair<int, int>>> sizes;
        const char* portrait;
    } cases[] = {
        {{{"player_img.tga", {128, 128}}, {"player_img.bmp", {128, 128}}}, "player_img.tga"},
        {{{"player_img.tga", {64, 64}}, {"player_img.bmp", {128, 64}}, {"player_img.png", {128, 128}}}, "player_img.png"},
        {{{"player_img.bmp", {128, 128}}}, "player_img.bmp"}, // the first cannot be read
        {{{"player_img.tga", {256, 256}}}, nullptr},
    };
    for (const Case& c : cases) {
        probed_sizes = c.sizes;
        // A new object for each case, because a portrait once found is kept.
        GameConfig config;
        config.FindPlayerPortrait();
        if (c.portrait)
            EXPECT_STREQ(config.PortraitName(), c.portrait);
        else
            EXPECT_EQ(config.PortraitName(), nullptr);
    }
    // Searched once: a later picture does not replace the one found.
    probed_sizes = {{"player_img.tga", {128, 128}}};
    GameConfig config;
    config.FindPlayerPortrait();
    probed_sizes = {{"player_img.bmp", {128, 128}}};
    config.FindPlayerPortrait();
    EXPECT_STREQ(config.PortraitName(), "player_img.tga");

    // The probe and the resource set are globals, so they are reset for tests that run later in
    // the same process. The open sets are closed before their definitions are dropped.
    texture_size_probe = nullptr;
    resource_close_all();
    resource_definitions.clear();
    resource_main = 0;
}

TEST(GameConfig, JoystickCommandsThroughTheWindowSystem)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Two axes, ten buttons and one hat. The device must be attached before the input devices are
    // opened, so that it is there to be found.
    ASSERT_TRUE(platform_virtual_joystick_attach(2, 10, 1));
    GameConfig config;
    ASSERT_EQ(directinput_create(nullptr), 0);
    ASSERT_TRUE(config.OpenInputDevices(nullptr, directinput));
    directinput_release(); // the devices outlive the interface
    EXPECT_EQ(config.JoystickAxisCount(), 2);
    // Buttons count from 0 here but from 1 in the binding names: 1 is JBUTTON2 and 8 is JBUTTON9.
    platform_virtual_joystick_button(1, true);
    platform_virtual_joystick_button(8, true);
    platform_virtual_joystick_axis(0, 32767);
    platform_virtual_joystick_hat(0, 4);
    // FireMissile (JBUTTON2) and CycleWeapon (JBUTTON9).
    EXPECT_EQ(config.PollCommand(), 18);
    // PollCommand returned the first command, and NextCommand hands out the rest until 0 says
    // there are none left. Zero therefore cannot serve as a command number.
    EXPECT_EQ(config.NextCommand(), 25);
    EXPECT_EQ(config.NextCommand(), 0);
    // The signed axis value is shifted up by 32768: full deflection, 32767, reads as 65535, and
    // the untouched second axis reads as 32768, its centre.
    EXPECT_EQ(config.JoystickAxis(0), 65535);
    EXPECT_EQ(config.JoystickAxis(1), 32768);
    // DirectInput gives hat angles in hundredths of a degree clockwise from up, so 18000 is 180
    // degrees, straight down.
    EXPECT_EQ(config.JoystickPov(0), 18000);
    // The game's devices are released while the virtual joystick is still attached.
    config.ReleaseInputDevices();
    platform_virtual_joystick_detach();
}

TEST(GameConfig, DetailSwitchesAndTheExitOption)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    GameConfig config;
    using Getter = bool (GameConfig::*)();
    // The last column is the default expected from a fresh file. The getters are held as member
    // pointers so that one loop can pair each of them with its key.
    const struct {
        Getter get;
        const char* key;
        bool on;
    } switches[] = {
        {&GameConfig::option_flight_path_trails, "FlightPathTrails", false},
        {&GameConfig::option_hyperspace_fx, "HyperspaceFX", true},
        {&GameConfig::option_hyper_jump_fx, "HyperJumpFX", true},
        {&GameConfig::option_cloak_fx, "CloakFX", true},
        {&GameConfig::option_non_player_fx, "NonPlayerFX", true},
        {&GameConfig::option_dynamic_stars_fx, "DynamicStarsFX", true},
        {&GameConfig::option_leak_damage_fx, "LeakDamageFX", true},
        {&GameConfig::option_exploding_child_particle_fx, "ExplodingChildParticleFX", true},
        {&GameConfig::option_explosion_fragments, "ExplosionFragments", true},
        {&GameConfig::option_pte_grass, "PteGrass", true},
        {&GameConfig::option_pte_trees, "PteTrees", true},
        {&GameConfig::option_pte_tree_models, "PteTreeModels", false},
        {&GameConfig::option_pte_flocks, "PteFlocks", true},
        {&GameConfig::option_pte_ocean_detail_mesh, "PteOceanDetailMesh", true},
        {&GameConfig::option_pte_ocean_detail_texture, "PteOceanDetailTexture", true},
        {&GameConfig::option_pte_ground_detail_mesh, "PteGroundDetailMesh", true},
        {&GameConfig::option_pte_ground_detail_texture, "PteGroundDetailTexture", true},
        {&GameConfig::option_pte_cloud_plane, "PteCloudPlane", true},
        {&GameConfig::option_pte_no_cloud_shader, "PteNoCloudShader", false},
        {&GameConfig::option_pte_no_ocean_shader, "PteNoOceanShader", false},
    };
    for (const auto& s : switches) {
        EXPECT_EQ((config.*s.get)(), s.on) << s.key;
        // Each getter reads its own key: flipping it flips the answer.
        config.SetBool(s.key, !s.on);
        // Only this one key changed between the two calls, so a getter that reads another key
        // would repeat its first answer and fail here.
        EXPECT_EQ((config.*s.get)(), !s.on) << s.key;
    }
    // The exit option is an integer of [reserved], where stored configuration files keep it.
    EXPECT_EQ(config.GetInt("ExitOption"), 0);
    // 0x2001 is 8192 + 1. The file keeps integers in decimal, hence the "8193" below.
    config.SetInt("ExitOption", 0x2001);
    ASSERT_TRUE(config.Write());
    EXPECT_EQ(profile_get_string("reserved", "ExitOption", "?", "qxconfig.ini"), "8193");
}
