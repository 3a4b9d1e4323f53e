/*
 * Holds the default key bindings and settings of the game, the one process-wide configuration
 * object, and the search for the player's portrait. Build hands both tables to ConfigFile::Open
 * together with the name of the settings file; after that the getters of the class look settings
 * up by name. The portrait search is separate and needs texture_size_probe to be set first. The
 * order is therefore game_config_build, then the getters, and FindPlayerPortrait once the graphics
 * side has supplied its probe.
 */
#include "core/game_config.h"

#include "core/resource_set.h"

// The Unbuilt constructor keeps file access out of static initialization. The default constructor
// would run Build before main, when global objects of other source files may not be constructed
// yet.
GameConfig game_config{GameConfig::Unbuilt{}};

// Each row gives a group, a name, the default key as text and a number. The numbers differ from
// row to row but follow neither the row order nor an unbroken sequence, so a row's position cannot
// stand in for its number. Mouse buttons are written from MBUTTON00 and joystick buttons from
// JBUTTON1, the same spelling that ConfigFile::ButtonName produces. The array has a fixed size: an
// extra row does not compile until game_binding_count is raised, while a removed row leaves an
// empty one at the end unless the count is lowered too.
const KeyBindingRow game_key_bindings[game_binding_count] = {
    {"frontend", "ScreenShot", "Ctrl+G", 10},
    {"frontend", "quit", "ESC", 15},
    {"frontend", "exit", "SHIFT+ESC", 11},
    {"frontend", "saveStats", "NUM-", 14},
    {"frontend", "logistix", "F1", 1},
    {"frontend", "tactical", "F2", 2},
    {"frontend", "navitron", "F3", 3},
    {"frontend", "tradcom", "F4", 4},
    {"frontend", "miscon", "F5", 5},
    {"frontend", "roster", "F6", 6},
    {"frontend", "commlink", "F7", 7},
    {"frontend", "config", "F8", 8},
    {"frontend", "ElapseTime1", "Ctrl+T", 12},
    {"frontend", "ElapseTime2", "Ctrl+Shift+T", 13},
    {"Joystick", "HatMode", "ALT+J", 16},
    {"Joystick", "FireLaser", "JBUTTON1", 17},
    {"Joystick", "FireMissile", "JBUTTON2", 18},
    {"Joystick", "NearestTrgtInLineOfSight", "JBUTTON3", 24},
    {"Joystick", "ClosestAttacker", "JBUTTON4", 22},
    {"Joystick", "ClosestEnemyTrgt", "JBUTTON5", 21},
    {"Joystick", "ClosestAttackerToCurTrgt", "JBUTTON6", 23},
    {"Joystick", "PrevEnemyTrgt", "JBUTTON7", 19},
    {"Joystick", "NextEnemyTrgt", "JBUTTON8", 20},
    {"Joystick", "CycleWeapon", "JBUTTON9", 25},
    {"FP", "FireWeapon", "MBUTTON00", 32},
    {"FP", "MoveForward", "W", 33},
    {"FP", "MoveBackward", "S", 34},
    {"FP", "StrafeLeft", "A", 35},
    {"FP", "StrafeRight", "D", 36},
    {"FP", "TurnLeft", "Q", 37},
    {"FP", "TurnRight", "E", 38},
    {"FP", "MoveUp", "F", 39},
    {"FP", "MoveDown", "Z", 40},
    {"FP", "RollLeft", "SHIFT+A", 41},
    {"FP", "RollRight", "SHIFT+D", 42},
    {"FP", "PitchLeft", "SHIFT+W", 43},
    {"FP", "PitchRight", "SHIFT+S", 44},
    {"FP", "Crouch", "C", 45},
    {"FP", "Jump", "SPACE", 46},
    {"FP", "Prone", "X", 47},
    {"FP", "RunWalkToggle", "BACK", 49},
    {"FP", "Run", "SHIFT+W", 50},
    {"FP", "Salute", ";", 52},
    {"FP", "Wave", "'", 53},
    {"FP", "FollowMe", "SHIFT+;", 54},
    {"FP", "HoldPosition", "SHIFT+'", 55},
    {"FP", "HolsterWeapon", "0", 70},
    {"FP", "Weapon 1", "1", 71},
    {"FP", "Weapon 2", "2", 72},
    {"FP", "Weapon 3", "3", 73},
    {"FP", "DIE", "4", 74},
    {"FP", "APM", "5", 75},
    {"FP", "GrenadeFlash", "6", 76},
    {"FP", "GrenadeFrag", "7", 77},
    {"FP", "GrenadeSmoke", "8", 78},
    {"FP", "GrenadeProx", "9", 79},
    {"FP", "Medkit", "M", 80},
    {"FP", "Toolkit", "K", 81},
    {"FP", "TDU/WDU", "[", 91},
    {"FP", "PRL/PSU/PSS", "]", 92},
    {"FP", "ReloadWeapon", "R", 82},
    {"FP", "WeaponMode", "G", 93},
};

// Each row gives a group, a type, a name and a default, which is written as text whatever the
// type: "true" for a switch, "10" for a number. The getters in the class pass these names as
// string literals, so renaming a row means changing its getter as well, and the compiler will not
// notice a mismatch. Similar names are separate settings: GetEnvironmentMap reads
// "EnvironmentMap", not "EnvironMap". As with the bindings, game_setting_count has to change
// together with the rows.
const SettingDescriptor game_settings[game_setting_count] = {
    {"config", SETTING_BOOL, "Effects", "true"},
    {"config", SETTING_BOOL, "Music", "true"},
    {"config", SETTING_INT, "SoundFXVolume", "10"},
    {"config", SETTING_INT, "MusicVolume", "5"},
    {"config", SETTING_BOOL, "BridgeCommsChatter", "true"},
    {"config", SETTING_STRING, "NpcCraftGunSounds", "OFF"},
    {"config", SETTING_STRING, "Resolution", "800x600"},
    {"config", SETTING_STRING, "TextureFiltering", "ANISO NORMAL"},
    {"config", SETTING_STRING, "LightingQuality", "MEDIUM"},
    {"config", SETTING_INT, "FullScreenAA", "0"},
    {"config", SETTING_STRING, "Gamma", "OFF"},
    {"config", SETTING_BOOL, "EnvironmentMap", "true"},
    {"config", SETTING_BOOL, "SpecularLighting", "true"},
    {"config", SETTING_BOOL, "SpecularMaps", "true"},
    {"config", SETTING_BOOL, "GlowMaps", "true"},
    {"config", SETTING_BOOL, "CompressedTextures", "true"},
    {"config", SETTING_BOOL, "OptimizeModels", "false"},
    {"config", SETTING_BOOL, "PreloadModels", "false"},
    {"config", SETTING_BOOL, "PreloadSkelModels", "false"},
    {"config", SETTING_BOOL, "HardwareTL", "true"},
    {"config", SETTING_STRING, "SpaceBackground", "32"},
    {"config", SETTING_BOOL, "EnvironMap", "true"},
    {"config", SETTING_BOOL, "DynamicStarsFX", "true"},
    {"config", SETTING_BOOL, "LeakDamageFX", "true"},
    {"config", SETTING_BOOL, "ExplodingChildParticleFX", "true"},
    {"config", SETTING_BOOL, "ExplosionFragments", "true"},
    {"config", SETTING_BOOL, "ImpactDamageFX", "true"},
    {"config", SETTING_BOOL, "FlightPathTrails", "false"},
    {"config", SETTING_STRING, "ContrailFX", "BITMAP"},
    {"config", SETTING_BOOL, "ExtPlanetCloudMap", "true"},
    {"config", SETTING_BOOL, "PteGrass", "true"},
    {"config", SETTING_BOOL, "PteTrees", "true"},
    {"config", SETTING_BOOL, "PteTreeModels", "false"},
    {"config", SETTING_BOOL, "PteFlocks", "true"},
    {"config", SETTING_BOOL, "PteGroundDetailMesh", "true"},
    {"config", SETTING_BOOL, "PteGroundDetailTexture", "true"},
    {"config", SETTING_BOOL, "PteOceanDetailMesh", "true"},
    {"config", SETTING_BOOL, "PteOceanDetailTexture", "true"},
    {"config", SETTING_BOOL, "PteNoOceanShader", "false"},
    {"config", SETTING_BOOL, "PteCloudPlane", "true"},
    {"config", SETTING_BOOL, "PteNoCloudShader", "false"},
    {"config", SETTING_BOOL, "HyperspaceFX", "true"},
    {"config", SETTING_BOOL, "HyperJumpFX", "true"},
    {"config", SETTING_BOOL, "CloakFX", "true"},
    {"config", SETTING_BOOL, "GlobalFX", "true"},
    {"config", SETTING_BOOL, "NonPlayerFX", "true"},
    {"config", SETTING_BOOL, "DefaultRollYaw", "true"},
    {"config", SETTING_INT, "FlightDynamics", "0"},
    {"config", SETTING_INT, "Throttle", "0"},
    {"config", SETTING_INT, "PrimaryHatMode", "1"},
    {"config", SETTING_INT, "MouseInvertY", "0"},
    {"config", SETTING_INT, "Controller", "2"},
    {"config", SETTING_STRING, "JXFEFontName", "Tahoma Bold"},
    {"config", SETTING_INT, "JXFEFontSize", "8"},
    {"config", SETTING_INT, "JXFEFontFlags", "0"},
    {"config", SETTING_STRING, "JXKFontName1", "Tahoma Bold"},
    {"config", SETTING_STRING, "JXKFontName2", "Arial"},
    {"player", SETTING_STRING, "Name", ""},
    {"player", SETTING_STRING, "Sex", ""},
    {"player", SETTING_INT, "Age", "0"},
    {"player", SETTING_STRING, "Race", ""},
    {"player", SETTING_STRING, "Rank", ""},
    {"player", SETTING_STRING, "Status", ""},
    {"player", SETTING_STRING, "Caste", ""},
    {"player", SETTING_STRING, "Career", ""},
    {"player", SETTING_STRING, "SelfModel", ""},
    {"player", SETTING_STRING, "AssetClass", ""},
    {"player", SETTING_STRING, "AssetModel", ""},
    {"player", SETTING_STRING, "AssetName", ""},
    {"player", SETTING_STRING, "PrimaryLaunchBase", ""},
    {"player", SETTING_STRING, "PrimaryLaunchZone", ""},
    {"player", SETTING_STRING, "PrimaryLaunchScene", ""},
    {"player", SETTING_STRING, "Assignment", ""},
    {"player", SETTING_STRING, "ScenarioFile", ""},
    {"player", SETTING_STRING, "DockLocation", ""},
    {"player", SETTING_STRING, "StartRegion", ""},
    {"player", SETTING_STRING, "Currentloc", ""},
    {"player", SETTING_STRING, "Setnavpoint", ""},
    {"player", SETTING_STRING, "Sethsdnavpoint", ""},
    {"player", SETTING_INT, "Fines", "0"},
    {"player", SETTING_INT, "Warrants", "0"},
    {"player", SETTING_INT, "Salary", "0"},
    {"player", SETTING_INT, "Finances", "0"},
    {"player", SETTING_INT, "Experience", "0"},
    {"player_gear", SETTING_FLOAT, "GearWeight", "0.0"},
    {"player_gear", SETTING_STRING, "PrimaryGear", ""},
    {"player_gear", SETTING_STRING, "SecondaryGear", ""},
    {"player_gear", SETTING_STRING, "Armor", ""},
    {"player_gear", SETTING_STRING, "Ammo", ""},
    {"multiplayer", SETTING_STRING, "MPName", ""},
    {"multiplayer", SETTING_STRING, "MPAssetName", ""},
    {"multiplayer", SETTING_STRING, "MPLastServerName", ""},
    {"multiplayer", SETTING_STRING, "MPLastServerAddress", ""},
    {"multiplayer", SETTING_INT, "MPMultiPlayType", ""},
    {"multiplayer", SETTING_INT, "MPConnectSpeed", ""},
    {"reserved", SETTING_INT, "Language", "0"},
    {"reserved", SETTING_INT, "PlayerProfile", "0"},
    {"reserved", SETTING_INT, "ExitOption", ""},
};

GameConfig::GameConfig()
{
    Build();
}

GameConfig::~GameConfig()
{
    portrait_name.reset();
}

// Can be run again on the same object: the portrait found earlier is forgotten, so the next
// FindPlayerPortrait searches afresh, and the file is opened again with the same defaults.
void GameConfig::Build()
{
    portrait_name.reset();
    // The tables arrive in Open as plain pointers, so their lengths must go with them. Both have
    // static storage and stay valid for the whole run.
    Open("qxconfig.ini", game_key_bindings, game_binding_count, game_settings, game_setting_count, true);
}

// Calling through a pointer keeps this file free of any direct dependency on the graphics code.
bool (*texture_size_probe)(const char* name, int& width, int& height) = nullptr;

// Tries the three names in order and keeps the first that exists, loads and measures exactly 128 x
// 128. A candidate that fails a test does not end the search: with a 64 x 64 player_img.tga and a
// 128 x 128 player_img.bmp, the result is "player_img.bmp". When none passes, portrait_name stays
// empty and a later call searches again.
void GameConfig::FindPlayerPortrait()
{
    if (portrait_name || !texture_size_probe) return;
    for (const char* name : {"player_img.tga", "player_img.bmp", "player_img.png"}) {
        // Checking for the resource first spares the probe, which loads a whole texture, from
        // names that do not exist.
        if (!resource_find(resource_main, name)) continue;
        // Starting from zero for each candidate means that no size is carried over from the one
        // before.
        int width = 0, height = 0;
        if (!texture_size_probe(name, width, height)) continue;
        if (width == 128 && height == 128) {
            // The name is copied into the object. The pointer that PortraitName returns points
            // into this copy, so it must not be kept across a Build, which destroys it.
            portrait_name = name;
            return;
        }
    }
}

// There is no guard against a second call; it repeats the whole Build and drops the portrait name.
void game_config_build()
{
    game_config.Build();
}

// Keeps no copy of the value: each call goes through the getter. Before game_config_build there is
// no setting to read.
bool config_optimize_models()
{
    return game_config.GetOptimizeModels();
}
