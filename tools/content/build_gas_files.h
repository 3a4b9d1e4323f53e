#pragma once
#include <filesystem>
#include <map>
#include <string>

// The demo's files of the planets seen from space and of the gas giant bands: "gasmap.ref" (two
// 256 x 256 grey layers of wavy bands side by side), the band textures "skyplane.tga" and
// "gasband.tga", and the 1024 x 512 planet pictures the demo regions' surface texts name.
std::map<std::string, std::string> demo_gas_files();

// Writes demo_gas_files() into the folder of the terrain resource set (RESLIB3.RES), where the bitmap
// loader looks first. False, with a message, when it cannot.
bool build_gas_files(const std::filesystem::path& set_folder);
