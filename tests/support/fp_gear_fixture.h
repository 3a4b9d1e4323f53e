#pragma once
// A person's gear record over a stock of its own, on a small first-person item table that the fixture
// loads and frees again.
#include "data/weapon_defs.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Items 0..36 by their stock names, in first-person item order.
inline const char* const fp_test_item_names[FP_ITEM_COUNT] = {
    "ITM_FPW_WRISTLASER",     "ITM_FPW_SCAT1_PISTOL",  "ITM_FPW_SCAT2_PISTOL",   "ITM_FPW_M310_PISTOL",
    "ITM_FPW_SP911_PISTOL",   "ITM_FPW_ZS10_RIFLE",    "ITM_FPW_ZS12_RIFLE",     "ITM_FPW_FG45_RIFLE",
    "ITM_FPW_BMP9_RIFLE",     "ITM_FPW_DTR4A_RIFLE",   "ITM_FPW_PL12_RIFLE",     "ITM_FPW_HD4SG_SHOTGUN",
    "ITM_FPW_RT41_SHOTGUN",   "ITM_FPW_HK900_SHOTGUN", "ITM_FPW_LR12_LAUNCHER",  "ITM_FPW_KLMP_LAUNCHER",
    "ITM_FPW_GLE22_LAUNCHER", "ITM_FPW_A9MAG_LAUNCHER", "ITM_FPW_SABRE_RIFLE",   "ITM_FPW_HORNET_LAUNCHER",
    "ITM_FPW_GPMG_MACH_GUN",  "ITM_FPW_PX42_MACH_GUN", "ITM_FPW_TL22_RIFLE",     "ITM_FPW_XN32_RIFLE",
    "ITM_FPW_GRENADES_F",     "ITM_FPW_GRENADES_S",    "ITM_FPW_GRENADES_P",     "ITM_FPW_GRENADES_B",
    "ITM_FPW_APM",            "ITM_FPI_JETPACK",       "ITM_FPI_BACKPACK",       "ITM_FPI_PSU",
    "ITM_FPI_TDU",            "ITM_FPI_WDU",           "ITM_FPI_DIE",            "ITM_FPI_PSS",
    "ITM_FPI_PRL"};

// The table: weapons 1..23 have three modes of 30-round magazines of T1, T2 and T3 clips (refire
// 0.25 s, reload 2 s, 300 carried); weapon 5's modes 2 and 3 and weapon 21's modes load grenades;
// grenades count themselves; item 31 drains 1 (mode 0) or 2 (mode 1) a second; the rest fire nothing.
inline std::string fp_test_item_table()
{
    std::string t;
    for (int i = 0; i < FP_ITEM_COUNT; ++i) {
        const std::string name = fp_test_item_names[i];
        std::string modes;
        int count = 1;
        if (i == 0) {
            modes = "MODE { -1, 0, 0.5, 0, 0, 2.0, 5, 0, wrist bolt }\n";
        } else if (i <= 23) {
            count = i == 5 || i == 21 ? 4 : 3;
            const char* clips[] = {"ITM_FPW_AMMO_T1CLIP", "ITM_FPW_AMMO_T2CLIP", "ITM_FPW_AMMO_T3CLIP"};
            for (int k = 0; k < count; ++k) {
                const int g = i == 5 && k >= 2 ? k + 22 : i == 21 ? k + 24 : -1;
                if (g >= 0)
                    modes += std::string("MODE { ") + fp_test_item_names[g] + ", 1, 1.0, 1.0, 1, 3.0, 40, 0, grenade }\n";
                else
                    modes += std::string("MODE { ") + clips[k % 3] + ", 30, 0.25, 2.0, 300, 1.5, 10, 0, round" +
                             std::to_string(k) + " }\n";
            }
        } else if (i <= 28) {
            modes = "MODE { " + name + ", 1, 1.0, 0.5, 8, 12.0, 150, 0, grenade }\n";
        } else if (i == 31) {
            count = 2;
            modes = "MODE { -1, 1, 0, 0, 0, 0, 0, 0, device }\nMODE { -1, 2, 0, 0, 0, 0, 0, 0, device }\n";
        } else {
            modes = "MODE { -1, 0, 0, 0, 0, 0, 0, 0, none }\n";
        }
        t += "WEAPON {\nDESC { gear" + std::to_string(i) + ".3d, " + name + ", 0, 0, " + std::to_string(count) +
             " }\n" + modes + "SOUND { fire, reload, draw, holster, mode, empty }\n}\n";
    }
    return t;
}

struct FpTestGear {
    std::array<std::int16_t, FP_STOCK_COUNT> stock{};
    FpCharacter record;

    FpTestGear()
    {
        if (users()++ == 0) itemmgr_parse(fp_test_item_table());
        reset();
    }
    ~FpTestGear()
    {
        if (--users() == 0) weapons_free();
    }
    // Records alive on the table; the last one frees it.
    static int& users()
    {
        static int n = 0;
        return n;
    }
    FpTestGear(const FpTestGear&) = delete;
    FpTestGear& operator=(const FpTestGear&) = delete;

    // Back to a freshly equipped record over an empty stock, the person standing still.
    void reset()
    {
        stock.fill(0);
        fp_equip(&record, stock.data(), 0, 0, nullptr);
        record.posture = record.gait = 0;
    }

    FpCharacter* operator->() { return &record; }
    FpCharacter* get() { return &record; }

    std::int16_t& count(int item) { return stock[static_cast<std::size_t>(fp_entry(item).item)]; }
    std::int16_t& ammo(int item, int mode)
    {
        return stock[static_cast<std::size_t>(fp_entry(item).modes[mode].ammo_item)];
    }
    void own(int item) { count(item) = 1; }
    // Owned, in hand and drawn, ready to fire.
    void hold(int item)
    {
        if (item >= 0 && count(item) == 0) own(item);
        record.weapon = item;
        record.weapon_drawn = 1;
        record.handling_state = 0;
        record.view_model = item >= 0 ? record.gear_models[item][0] : nullptr;
    }
};

// A person's body: one node whose mesh has the named sequences, four frames each at 10 a second.
inline ModelNode* sequenced_body(const std::vector<std::string>& sequences)
{
    ModelNode* root = new ModelNode;
    Mesh* mesh = new Mesh("body");
    root->SetMesh(mesh);
    root->AllocateAnimation(static_cast<int>(sequences.size()), static_cast<int>(sequences.size()) * 4);
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        mesh->sequences[i].name = sequences[i];
        mesh->sequences[i].first_frame = static_cast<std::int16_t>(i * 4);
        mesh->sequences[i].end_frame = static_cast<std::int16_t>(i * 4 + 4);
        mesh->sequences[i].frame_rate = 10;
    }
    mesh->sequence_count = static_cast<int>(sequences.size());
    root->sequence_count = mesh->sequence_count;
    return root;
}
