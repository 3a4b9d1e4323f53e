/*
 * Turns the fixed-column lines of the item file into a table indexed by item number and answers
 * queries on it. Loading fetches, verifies and parses, and the finished table replaces the old one
 * in a single step. The number lookups go through item_at, which checks the range and whether a
 * table exists, so a bad number gives 0 or an empty text. Name lookup uses a separate built-in
 * list and works without a loaded table.
 */
#include "data/item_defs.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <memory>
#include <new>

namespace {

constexpr size_t items_line_width = 255;
// Columns past this one are dropped before the fields are cut, though the reader lets through
// lines of up to 255.
constexpr size_t items_used_width = 88;

const DefinitionFile items_file = {"ITEMS.INI", "ITEMS.INI", DefinitionFamily::line};

// A null pointer doubles as the "not loaded" state that items_load and items_loaded test.
std::unique_ptr<ItemDefinition[]> item_table;
int item_lines = 0;

struct ItemName {
    std::string_view name;
    int id;
};

// The numbers are indexes into the item table, so they must follow the order of the lines in the
// item file: 25 is the 26th entry, counted without comment lines.
const ItemName item_names[] = {
    {"ITM_MEDPAK", 25},
    {"ITM_NUTRIPAK", 26},
    {"ITM_ARMOR_REPAIR_UNIT", 96},
    {"ITM_FPI_ARMOR_KEV", 290},
    {"ITM_FPI_ARMOR_HVY", 291},
    {"ITM_FPI_ARMOR_MED", 292},
    {"ITM_FPI_ARMOR_LGT", 293},
    {"ITM_FPI_BACKPACK", 294},
    {"ITM_FPI_DIE", 295},
    {"ITM_FPI_JETPACK", 296},
    {"ITM_FPI_PSU", 297},
    {"ITM_FPI_PSS", 298},
    {"ITM_FPI_PRL", 299},
    {"ITM_FPI_TDU", 300},
    {"ITM_FPI_WDU", 301},
    {"ITM_FPW_AMMO_DUC", 302},
    {"ITM_FPW_AMMO_DUC2", 303},
    {"ITM_FPW_AMMO_DUC3", 304},
    {"ITM_FPW_AMMO_DUC4", 305},
    {"ITM_FPW_AMMO_DUPE", 306},
    {"ITM_FPW_AMMO_DUPE2", 307},
    {"ITM_FPW_AMMO_DUPE3", 308},
    {"ITM_FPW_AMMO_T1CLIP", 309},
    {"ITM_FPW_AMMO_T2CLIP", 310},
    {"ITM_FPW_AMMO_T3CLIP", 311},
    {"ITM_FPW_AMMO_HD4SG", 312},
    {"ITM_FPW_AMMO_GPSS", 313},
    {"ITM_FPW_AMMO_LR12", 314},
    {"ITM_FPW_AMMO_GPR", 315},
    {"ITM_FPW_WRISTLASER", 316},
    {"ITM_FPW_SCAT1_PISTOL", 317},
    {"ITM_FPW_SCAT2_PISTOL", 318},
    {"ITM_FPW_M310_PISTOL", 319},
    {"ITM_FPW_SP911_PISTOL", 320},
    {"ITM_FPW_ZS10_RIFLE", 321},
    {"ITM_FPW_ZS12_RIFLE", 322},
    {"ITM_FPW_FG45_RIFLE", 323},
    {"ITM_FPW_BMP9_RIFLE", 324},
    {"ITM_FPW_DTR4A_RIFLE", 325},
    {"ITM_FPW_PL12_RIFLE", 326},
    {"ITM_FPW_HD4SG_SHOTGUN", 327},
    {"ITM_FPW_RT41_SHOTGUN", 328},
    {"ITM_FPW_HK900_SHOTGUN", 329},
    {"ITM_FPW_LR12_LAUNCHER", 330},
    {"ITM_FPW_KLMP_LAUNCHER", 331},
    {"ITM_FPW_GLE22_LAUNCHER", 332},
    {"ITM_FPW_A9MAG_LAUNCHER", 333},
    {"ITM_FPW_SABRE_RIFLE", 334},
    {"ITM_FPW_GRENADES_F", 335},
    {"ITM_FPW_GRENADES_S", 336},
    {"ITM_FPW_GRENADES_P", 337},
    {"ITM_FPW_GRENADES_B", 338},
    {"ITM_FPW_APM", 339},
    {"ITM_FPW_HORNET_LAUNCHER", 340},
    {"ITM_FPW_GPMG_MACH_GUN", 341},
    {"ITM_FPW_PX42_MACH_GUN", 342},
    {"ITM_FPW_TL22_RIFLE", 343},
    {"ITM_FPW_XN32_RIFLE", 344},
};

// A decimal number in columns [start, end) of the line.
int number_in(std::string_view line, size_t start, size_t end)
{
    // Protects the substr below, which throws on a start beyond the end. A line that stops before
    // a field thus gives 0 for it.
    if (start >= line.size()) return 0;
    return text_to_int(line.substr(start, end - start));
}

void parse_item(ItemDefinition& item, std::string_view line)
{
    // Fields sit at fixed columns counted from 0, with the end column excluded: the price takes
    // columns 23 to 29. Short lines are accepted and leave their remaining fields empty or 0.
    line = line.substr(0, items_used_width);
    item.item_name = text_columns(line, 3, 20, true);
    item.price = number_in(line, 23, 30);
    item.cargo_bay = static_cast<std::uint8_t>(number_in(line, 30, 36));
    item.item_type = text_columns(line, 36, 2, true);
    item.sys_component = text_columns(line, 42, 10, true);
    item.component_disp = static_cast<std::int16_t>(number_in(line, 55, 60));
    // A blank or missing digit gives sale class 0, not a wrapped byte.
    char digit = line.size() > 60 ? line[60] : '1';
    // The file counts classes from 1 and the record from 0, so '3' is stored as 2.
    item.index_number = digit >= '1' && digit <= '9' ? static_cast<std::uint8_t>(digit - '1') : 0;
    item.category = text_columns(line, 61, 9, true);
    item.default_invent = static_cast<std::int16_t>(number_in(line, 75, 81));
    item.maximum_invent = static_cast<std::int16_t>(number_in(line, 81, 88));
}

} // namespace

void items_parse(std::string_view body)
{
    // Filled aside and moved in at the end, so an allocation failure leaves the old table and its
    // count untouched. Entries that the file does not reach keep their default values.
    auto table = std::make_unique<ItemDefinition[]>(item_definition_count);
    LineReader reader(body, items_line_width);
    std::string_view line;
    int count = 0;
    // The count is tested first, so no further line is read once the table is full.
    while (count < item_definition_count && reader.Next(line)) {
        // A '$' in the first column ends the table, whatever follows it.
        if (line.starts_with('$')) break;
        // Comment lines take no item number. An empty line does: it becomes a blank entry and
        // shifts the items after it by one.
        if (line.starts_with(';')) continue;
        parse_item(table[count++], line);
    }
    item_table = std::move(table);
    item_lines = count;
}

int items_load_bytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(items_file, file, body)) return r;
    // Turns a failed allocation during parsing into the result 1, which makes definitions_load
    // stop and return it.
    try {
        items_parse(body);
    } catch (const std::bad_alloc&) {
        definition_error("out of memory");
        return 1;
    }
    return 0;
}

int items_load()
{
    // To read the file again, call items_free first. items_load_bytes has no such check and
    // replaces the table when the file verifies.
    if (item_table) return 0;
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(items_file, bytes)) return r;
    return items_load_bytes(bytes);
}

void items_free()
{
    // Record pointers and type-code views taken from the table become invalid here, as they do
    // when items_parse replaces it.
    item_table.reset();
    item_lines = 0;
}

bool items_loaded()
{
    return item_table != nullptr;
}

int item_line_count()
{
    return item_lines;
}

const ItemDefinition* item_at(int i)
{
    // The bound is the table's size and not the number of lines read, so a number beyond the
    // file's last item gives a blank record, not null.
    return item_table && i >= 0 && i < item_definition_count ? &item_table[i] : nullptr;
}

int item_price(const ItemDefinition* item)
{
    // Accepting null lets the overload by number pass on the result of item_at unchecked.
    return item ? item->price : 0;
}

std::int16_t item_component_disp(const ItemDefinition* item)
{
    return item ? item->component_disp : 0;
}

int item_price(int item)
{
    return item_price(item_at(item));
}

std::int16_t item_component_disp(int item)
{
    return item_component_disp(item_at(item));
}

int item_cargo_bay(int item)
{
    const ItemDefinition* d = item_at(item);
    // The 0 for an unknown item cannot be told from a real 0; callers who need the difference must
    // ask item_at.
    return d ? d->cargo_bay : 0;
}

std::int16_t item_initial_stock(int item)
{
    const ItemDefinition* d = item_at(item);
    return d ? d->default_invent : 0;
}

std::string_view item_type_code(int item)
{
    const ItemDefinition* d = item_at(item);
    // The view points into the record and copies nothing, so it must not be kept past a reload or
    // items_free.
    return d ? std::string_view(d->item_type) : std::string_view{};
}

int item_id_by_name(std::string_view name)
{
    // "-1" is passed through as a number, which keeps it apart from the 0 of an unknown name. The
    // difference matters later: item_at gives null for -1 but a record for 0 once the table is
    // loaded.
    if (name == "-1") return -1;
    for (const auto& n : item_names)
        if (text_equals_nocase(n.name, name)) return n.id;
    return 0;
}
