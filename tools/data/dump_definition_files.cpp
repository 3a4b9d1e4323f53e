// dump-definitions KIND [FILE]: loads one text definition file and prints its records, one per line.
// Without FILE the file comes from the main resource set of the game directory (the current folder),
// as the game loads it; with FILE it is read from that path (a stamped file).
#include "tools/common/tool_commands.h"

#include "data/asset_classes.h"
#include "data/asset_names.h"
#include "data/base_defs.h"
#include "data/crew_reports.h"
#include "data/entity_defs.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "data/nav_chart.h"
#include "data/nav_data.h"
#include "data/resource_access.h"
#include "data/system_defs.h"
#include "data/weapon_defs.h"
#include "core/resource_set.h"
#include "platform/file_write.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// Loads one text definition file and writes its records to stdout as lines of name=value text.
// tool_dump_definitions looks the KIND up in a table whose rows pair two loaders with a print
// function: one loader takes the file from the opened resource set, the other takes bytes already
// read from a path. Both leave their records in storage that outlives the call, and the row's
// print function walks that storage afterwards, so printing has to wait for a load that returned
// 0. The join overloads flatten vectors into comma-separated text for the print functions.
std::string join(const std::vector<int>& v)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) (s += (i ? "," : "")) += std::to_string(v[i]);
    return s;
}

// Empty strings keep their place between the commas, so {"a", "", "b"} gives "a,,b" and a reader
// can still tell which position a value had. An empty vector and a vector holding one empty string
// both give an empty text.
std::string join(const std::vector<std::string>& v)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
    return s;
}

// Walks the caste, career, race tree and prints one line per race, repeating the names of its
// parents so that each line can be read alone. A caste without careers, or a career without races,
// leaves no line.
void print_entities(const EntityDefinitions& defs)
{
    for (int c = 0; c < defs.caste_count(); ++c) {
        EntityCaste* caste = defs.CasteAt(c);
        for (int k = 0; k < caste->career_count(); ++k) {
            EntityCareer* career = caste->CareerAt(k);
            for (int r = 0; r < career->race_count(); ++r) {
                EntityRace* race = career->RaceAt(r);
                std::printf("caste=%s career=%s race=%s types=%s\n", caste->name.c_str(), career->name.c_str(),
                            race->name.c_str(), join(race->types).c_str());
            }
        }
    }
}

// Prints one line per asset class. The variable-length parts are built as strings first, because
// the final printf needs each of them as one finished argument.
void print_assets(const AssetList& list)
{
    for (int i = 0; i < list.count(); ++i) {
        const AssetClass* c = list.at(i);
        std::string power;
        // Entries read consumer:second_figure/needed_power with semicolons between them. Each
        // entry adds at least its ':' and '/', so an empty string reliably means that no separator
        // is due yet.
        for (const auto& e : c->power_entries)
            power += (power.empty() ? "" : ";") + e.consumer + ":" + std::to_string(e.second_figure) + "/" +
                     std::to_string(e.needed_power);
        std::string crew;
        // Crew types whose two numbers are both zero are left out, so the type name is written
        // with each pair instead of relying on position. A pair of 2 and 4 appears as the type
        // name followed by ":2/4".
        for (int k = 0; k < crew_type_count; ++k)
            if (c->crew_entries[k][0] || c->crew_entries[k][1])
                (crew += (crew.empty() ? "" : ";")) += std::string(crew_type_name(k)) + ":" +
                                                       std::to_string(c->crew_entries[k][0]) + "/" +
                                                       std::to_string(c->crew_entries[k][1]);
        // The class lists hold pointers to other AssetClass records and may contain null. A null
        // prints as "(none)", which keeps the later names at their positions and avoids reading
        // through it.
        auto names = [](const std::vector<AssetClass*>& v) {
            std::string s;
            for (size_t j = 0; j < v.size(); ++j) (s += (j ? "," : "")) += (v[j] ? v[j]->name : std::string("(none)"));
            return s;
        };
        // The arguments must follow the format exactly, since printf does not convert them. The
        // three fuel pairs come from indexes 1 to 3 of the two fuel arrays; index 0 is not
        // printed.
        std::printf("%d type=%s role=%s name=%s model=%s flag=%d cargo=%d/%d weapons=%d/%d "
                    "fuel=%d/%d,%d/%d,%d/%d power=%s crew=%s officers=%s pilots=%s marines=%s "
                    "lexclude=%s sexclude=%s iexclude=%s loadout=%s upgrades=%s|%s|%s|%s fc=%s sc=%s oc=%s\n",
                    i, c->type.c_str(), c->role.c_str(), c->name.c_str(), c->model.c_str(), c->flag, c->cargo_bay[0],
                    c->cargo_bay[1], c->weapon_bay[0], c->weapon_bay[1], c->fuel_first[1], c->fuel_second[1],
                    c->fuel_first[2], c->fuel_second[2], c->fuel_first[3], c->fuel_second[3], power.c_str(),
                    crew.c_str(), join(c->officer_posts).c_str(), join(c->pilot_names).c_str(),
                    join(c->marine_counts).c_str(), join(c->excluded_places).c_str(), join(c->excluded_systems).c_str(),
                    join(c->excluded_items).c_str(), join(c->loadout).c_str(), join(c->upgrades[0]).c_str(),
                    join(c->upgrades[1]).c_str(), join(c->upgrades[2]).c_str(), join(c->upgrades[3]).c_str(),
                    names(c->fc_list).c_str(), names(c->sc_list).c_str(), names(c->oc_list).c_str());
    }
}

// Prints the numeric fields of a system by position only, so a column in the output is identified
// by counting from 0 within the fields list.
void print_systems()
{
    for (int i = 0; i < system_definition_count; ++i) {
        const SystemDefinition* s = system_definition_at(i);
        std::string fields;
        // The bound is written out here, so it has to be kept in step with the size of the fields
        // array in SystemDefinition.
        for (int k = 0; k < 22; ++k) (fields += (k ? "," : "")) += std::to_string(s->fields[k]);
        std::printf("%d name=%s fields=%s\n", i, s->name.c_str(), fields.c_str());
    }
}

void print_items()
{
    for (int i = 0; i < item_line_count(); ++i) {
        const ItemDefinition* d = item_at(i);
        std::printf("%d name=%s category=%s price=%d bay=%d type=%s component=%s disp=%d index=%d default=%d "
                    "maximum=%d\n",
                    i, d->item_name.c_str(), d->category.c_str(), d->price, d->cargo_bay, d->item_type.c_str(),
                    d->sys_component.c_str(), d->component_disp, d->index_number, d->default_invent, d->maximum_invent);
    }
}

void print_loadouts()
{
    for (int i = 0; i < loadout_count(); ++i) {
        const LoadoutRecord& r = *loadout_table_entry(i);
        // join takes a vector, so the record's numbers are copied into a temporary one. The
        // temporaries live until the end of the full printf expression, which keeps the c_str
        // pointer valid for the call.
        std::printf("%d items=%s\n", i, join(std::vector<int>(r.begin(), r.end())).c_str());
    }
}

// Builds each weapon's line from several printf calls: the head without a newline, one group per
// mode, then the sounds, which end the line.
void print_weapons()
{
    for (int i = 0; i < fp_weapon_count(); ++i) {
        const FpWeaponEntry* w = fp_weapon_at(i);
        std::printf("%d model=%s item=%d a=%s b=%s modes=%d", i, w->model_file.c_str(), w->item, w->text_a.c_str(),
                    w->text_b.c_str(), w->mode_count);
        // Only the first mode_count elements of modes are printed; with a count of 0 the line goes
        // straight from the head to the sounds.
        for (int m = 0; m < w->mode_count; ++m) {
            const FpWeaponMode& d = w->modes[m];
            std::printf(" mode%d=%d,%d,%g,%g,%d,%g,%d,%g,%s", m, d.ammo_item, d.i1, d.r1, d.r2, d.capacity, d.r3, d.i2,
                        d.r4, d.text.c_str());
        }
        // The pointer pair copies exactly six sound names. Unset names that are empty still show
        // as empty places between the commas.
        std::printf(" sounds=%s\n", join(std::vector<std::string>(w->sounds, w->sounds + 6)).c_str());
    }
}

// Prints one line per profile, not per gear record, with the career repeated on each. A record
// without profiles leaves no line.
void print_gear()
{
    // The names are matched to p.lists by index, so their order must follow the order of the
    // lists. Raising gear_list_count without adding a name here would leave a null pointer for the
    // printf below.
    const char* list_names[gear_list_count] = {"standard", "primary", "secondary", "auxiliary", "ammo", "armor"};
    for (int i = 0; i < gear_count(); ++i) {
        const GearRecord* g = gear_at(i);
        for (const auto& p : g->profiles) {
            std::printf("career=%s profile=%s", g->career.c_str(), p.name.c_str());
            for (int k = 0; k < gear_list_count; ++k) {
                std::string items;
                // An item with name "x", i1 of 2 and item of 7 is written as "x:2x7". An empty
                // list still prints its name and the equals sign.
                for (const auto& it : p.lists[k])
                    items += (items.empty() ? "" : ";") + it.name + ":" + std::to_string(it.i1) + "x" +
                             std::to_string(it.item);
                std::printf(" %s=%s", list_names[k], items.c_str());
            }
            std::printf("\n");
        }
    }
}

void print_bases()
{
    for (int i = 0; i < launch_base_count(); ++i) {
        const LaunchBase* b = launch_base_at(i);
        std::printf("%d name=%s location=%s race=%s affiliation=%s text1=%s text2=%s text3=%s\n", i, b->name.c_str(),
                    b->location.c_str(), b->race.c_str(), b->affiliation.c_str(), b->text1.c_str(), b->text2.c_str(),
                    b->text3.c_str());
    }
}

// Prints the three tables of the chart one after the other. Each line starts with sector, region
// or location because the index restarts at 0 in each table.
void print_navchart()
{
    for (int i = 0; i < nav_sector_count(); ++i) {
        const NavSector* s = nav_sector_at(i);
        std::printf("sector %d name=%s species=%s alliance=%s location=%s planets=%d starstations=%d starbases=%d "
                    "image=%s x=%d y=%d\n",
                    i, s->name.c_str(), s->species.c_str(), s->alliance.c_str(), s->location.c_str(), s->planets,
                    s->starstations, s->starbases, s->image_filename.c_str(), s->x, s->y);
    }
    for (int i = 0; i < nav_region_count(); ++i) {
        const NavRegion* r = nav_region_at(i);
        // The three one-character codes can be 0. Printing that with %c would put a NUL byte into
        // the text output, so '-' stands in for it.
        std::printf("region %d name=%s sector=%s type=%c numbers=%d,%d,%d,%d tenths=%d weather=%c temperature=%c "
                    "satellites=%d lifeforms=%d minerals=%d map=%s x=%d y=%d stations=%s others=%s\n",
                    i, r->name.c_str(), r->sector_name.c_str(), r->type_code ? r->type_code : '-', r->numbers[0],
                    r->numbers[1], r->numbers[2], r->numbers[3], r->tenths, r->weather_code ? r->weather_code : '-',
                    r->temperature_code ? r->temperature_code : '-', r->satellites, r->lifeforms, r->minerals,
                    r->map_name.c_str(), r->chart_x, r->chart_y, join(r->station_locations).c_str(),
                    join(r->other_locations).c_str());
    }
    for (int i = 0; i < nav_location_count(); ++i) {
        const NavLocation* l = location_vector_at(i);
        std::printf("location %d name=%s station=%d price_level=%d kind=%s stock=%d security=%d\n", i, l->name.c_str(),
                    l->station, l->price_level, l->kind.c_str(), l->stock_multiplier, l->base_security_level);
    }
}

void print_navdata()
{
    for (int i = 0; i < nav_data_count(); ++i)
        std::printf("%d name=%s code=%d\n", i, nav_data_at(i)->name.c_str(), nav_data_at(i)->code);
}

void print_reports()
{
    for (int i = 0; i < crew_report_lines(); ++i)
        std::printf("%d voice=%s text=%s\n", i, crew_report_at(i)->voice.c_str(), crew_report_at(i)->text.c_str());
}

// Opens the first resource set of the current language as the start-up does; it becomes the main set.
bool open_main_resource_set()
{
    // The short circuit keeps the order: the main set is opened only after the setup was read
    // successfully.
    return resource_setup_read() && main_resource_open();
}

// One row of the command's table. Both loaders return 0 on success and another number on failure,
// and print reads what either of them loaded.
struct DumpKind {
    const char* name;
    int (*load)();
    int (*load_bytes)(std::span<const std::uint8_t>);
    void (*print)();
};

// These two kinds load into objects rather than through free functions. The objects sit at
// namespace scope because the lambdas in the table must capture nothing to convert to plain
// function pointers.
EntityDefinitions dump_entities;
AssetList dump_assets;

// Both the lookup and the usage text run over this table, so a new row is enough to add a kind.
// The names must stay distinct, as the lookup compares them exactly.
const DumpKind kinds[] = {
    {"entity", [] { return dump_entities.Load("entity.ini"); },
     [](std::span<const std::uint8_t> b) { return dump_entities.LoadBytes(b); }, [] { print_entities(dump_entities); }},
    {"assets", [] { return dump_assets.Load("assets.ini"); },
     [](std::span<const std::uint8_t> b) { return dump_assets.LoadBytes(b); }, [] { print_assets(dump_assets); }},
    {"systems", systems_load, systems_load_bytes, print_systems},
    {"items", items_load, items_load_bytes, print_items},
    {"loadouts", loadouts_load, loadouts_load_bytes, print_loadouts},
    {"itemmgr", itemmgr_load, itemmgr_load_bytes, print_weapons},
    {"fpgear", fpgear_load, fpgear_load_bytes, print_gear},
    {"bases", bases_load, bases_load_bytes, print_bases},
    {"navchart", navchart_load, navchart_load_bytes, print_navchart},
    {"navdata", navdata_load, navdata_load_bytes, print_navdata},
    {"soundfx", soundfx_load, soundfx_load_bytes, print_reports},
};

} // namespace

// Returns 2 for wrong usage, 1 when reading, loading or writing fails, and 0 on success. With one
// argument the loader picks its own file name; with two, the path is used and no resource set is
// opened.
int tool_dump_definitions(const ToolArgs& args)
{
    const DumpKind* kind = nullptr;
    if (!args.empty())
        for (const auto& k : kinds)
            if (args[0] == k.name) kind = &k;
    // No argument and an unknown KIND both leave the pointer null, so one test covers them along
    // with too many arguments.
    if (!kind || args.size() > 2) {
        std::fprintf(stderr, "usage: orvax-tool dump-definitions KIND [FILE]\nKIND:");
        for (const auto& k : kinds) std::fprintf(stderr, " %s", k.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int result;
    if (args.size() == 2) {
        std::string bytes;
        if (!read_file(args[1], bytes)) {
            std::fprintf(stderr, "dump-definitions: cannot read %s\n", args[1].c_str());
            return 1;
        }
        // The span only borrows the string's bytes, which are freed at the end of this block, so
        // the loader has to finish with them during the call. The length is passed explicitly, so
        // NUL bytes do not cut the data short.
        result = kind->load_bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } else {
        if (!open_main_resource_set()) {
            std::fprintf(stderr, "dump-definitions: cannot open the main resource set here\n");
            return 1;
        }
        result = kind->load();
    }
    if (result != 0) {
        std::fprintf(stderr, "dump-definitions: the %s file did not load (%d; see jxpapidebug.log)\n", kind->name,
                     result);
        return 1;
    }
    kind->print();
    // Only the one-argument form opened the resource set, so only that form closes it.
    if (args.size() == 1) resource_close_all();
    // Output is buffered, so a write error such as a full disk may first show up at the flush; it
    // then becomes exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
