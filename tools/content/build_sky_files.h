#pragma once
#include <filesystem>
#include <map>
#include <string>

// The demo files of a planet's sky, water and clouds. Of the terrain resource set: the TEMPERATE type's
// fog table "fog_temperate.raw" (512 steps from night through dawn, day and dusk), a generated star
// file "yale65.txt", the far terrain's "mapDet.tga" and the type's cloud map "clouds1.tga".
std::map<std::string, std::string> demo_sky_set_files();
// Of the game directory's pte3/ptetex/: the water pictures "water1r.tga", "water_fb.tga", "water1.tga",
// the bump map "Waterbump3.tga" and the cloud textures "cloudsP.tga", "cloudsN.tga", "clouds_fb.tga".
std::map<std::string, std::string> demo_sky_game_files();

// Writes both: the first into the set's folder, the second into GAME/pte3/ptetex/. False, with a
// message, when it cannot.
bool build_sky_files(const std::filesystem::path& set_folder, const std::filesystem::path& game_folder);
