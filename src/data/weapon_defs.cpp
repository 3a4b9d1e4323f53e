/*
 * Turns the text of a weapon definition file into a table of records looked up by position.
 * Loading runs one way: itemmgr_load fetches the bytes, itemmgr_load_bytes verifies them and
 * extracts the body, and itemmgr_parse builds the table. A failure in either of the first two
 * steps returns its code and leaves the current table in place. Pointers from fp_weapon_at go into
 * that table, so they hold only until the next parse or weapons_free.
 */
#include "data/weapon_defs.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"
#include "data/item_defs.h"

#include <algorithm>

namespace {

constexpr size_t weapon_text_size = 31;

const DefinitionFile itemmgr_file = {"ItemMgr.ini", "ItemMgr.INI", DefinitionFamily::section};

std::vector<FpWeaponEntry> weapon_table;

// Lives as long as the program, so token_at can return a reference to it when a line has too few
// tokens.
const std::string empty_text;

const std::string& token_at(const std::vector<std::string>& t, size_t i)
{
    return i < t.size() ? t[i] : empty_text;
}

std::string text_at(const std::vector<std::string>& t, size_t i)
{
    return text_clip(token_at(t, i), weapon_text_size);
}

float real_at(const std::vector<std::string>& t, size_t i)
{
    return static_cast<float>(text_to_real(token_at(t, i)));
}

void parse_weapon(FpWeaponEntry& w, std::string_view text, size_t pos)
{
    std::vector<std::string> t;
    if (ini_section_tokens(text, pos, "DESC", t)) {
        w.model_file = text_at(t, 0);
        w.item = item_id_by_name(token_at(t, 1));
        w.text_a = text_at(t, 2);
        w.text_b = text_at(t, 3);
        // Counts outside the range are clamped: 7 becomes 4 and -1 becomes 0.
        w.mode_count = std::clamp(text_to_int(token_at(t, 4)), 0, 4);
    }
    // m counts the MODE sections really read; mode_count comes from DESC and may differ from it.
    int m = 0;
    for (size_t p = ini_find_keyword(text, pos, "MODE"); p != ini_npos && m < 4;
         p = ini_find_keyword(text, ini_section_end(text, p), "MODE")) {
        ini_read_tokens(text, p, t);
        FpWeaponMode& mode = w.modes[m++];
        mode.ammo_item = item_id_by_name(token_at(t, 0));
        mode.i1 = text_to_int(token_at(t, 1));
        mode.r1 = real_at(t, 2);
        mode.r2 = real_at(t, 3);
        mode.capacity = text_to_int(token_at(t, 4));
        mode.r3 = real_at(t, 5);
        mode.i2 = text_to_int(token_at(t, 6));
        mode.r4 = real_at(t, 7);
        mode.text = text_at(t, 8);
    }
    if (ini_section_tokens(text, pos, "SOUND", t))
        for (size_t i = 0; i < 6; ++i) w.sounds[i] = text_at(t, i);
}

} // namespace

void itemmgr_parse(std::string_view body)
{
    std::vector<FpWeaponEntry> table;
    for (size_t p = ini_find_keyword(body, 0, "WEAPON"); p != ini_npos;
         p = ini_find_keyword(body, ini_section_end(body, p), "WEAPON")) {
        FpWeaponEntry w;
        parse_weapon(w, body, p);
        table.push_back(std::move(w));
    }
    weapon_table = std::move(table);
}

int itemmgr_load_bytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(itemmgr_file, file, body)) return r;
    itemmgr_parse(body);
    return 0;
}

int itemmgr_load()
{
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(itemmgr_file, bytes)) return r;
    return itemmgr_load_bytes(bytes);
}

void weapons_free()
{
    weapon_table.clear();
    weapon_table.shrink_to_fit();
}

int fp_weapon_count()
{
    return static_cast<int>(weapon_table.size());
}

const FpWeaponEntry* fp_weapon_at(int i)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return i >= 0 && static_cast<size_t>(i) < weapon_table.size() ? &weapon_table[i] : nullptr;
}
