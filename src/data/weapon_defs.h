#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "ItemMgr.INI": the first-person weapons with their firing modes and sounds. The gear code reads the
// first 37 records, in item order.

struct FpWeaponMode {
    int ammo_item = 0; // the ammunition's item number, -1 for none
    int i1 = 0;        // rounds per magazine
    float r1 = 0;      // refire interval, seconds
    float r2 = 0;      // reload time, seconds
    int capacity = 0;  // the most rounds the mode holds
    float r3 = 0;      // passed to the shot
    int i2 = 0;        // passed to the shot
    float r4 = 0;
    std::string text; // the projectile's name
};

struct FpWeaponEntry {
    std::string model_file;
    int item = 0;
    std::string text_a; // the main animation suffix ('0' for none)
    std::string text_b; // the preferred animation suffix
    int mode_count = 0; // from DESC, held to the four mode slots
    FpWeaponMode modes[4];
    std::string sounds[6]; // fire, reload, draw, holster, mode change or throw, empty
};

// Loads "ItemMgr.ini": 0, -1 missing, 1 digest failed ("File ItemMgr.INI authenticity verification
// failed" in the error log). The table is replaced.
int itemmgr_load();
int itemmgr_load_bytes(std::span<const std::uint8_t> file);
void itemmgr_parse(std::string_view body);
void weapons_free();

int fp_weapon_count();
const FpWeaponEntry* fp_weapon_at(int i);
