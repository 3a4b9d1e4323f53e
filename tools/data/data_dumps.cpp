// dump-defs, dump-regions, dump-classes and lng: the binary definition data and the language texts of a
// game directory, as the game loads them.
#include "tools/common/tool_commands.h"

#include "core/resource_set.h"
#include "core/start_switches.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "data/resource_access.h"
#include "data/routes.h"
#include "dynamics/orders.h"
#include "tools/common/tool_numbers.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Prints the game's definition tables, class tree, language texts and routes as plain text. Each
// dump refuses arguments, opens the main resource set through open_main_set, loads one data file
// into the game's global tables and prints a line per entry. tool_route uses the same region
// globals, but can fill them from a separate file instead. The tools return 2 for wrong usage and
// 1 when data cannot be opened, and tool_route also returns 1 when no route is found.
bool open_main_set()
{
    if (resource_setup_read() && main_resource_open()) return true;
    std::fprintf(stderr, "orvax-tool: cannot open the main resource set (run in a game directory)\n");
    return false;
}

// Null for a type without a name lets the caller print the number instead, so an unknown type
// stays visible in the dump.
const char* content_type_name(int type)
{
    switch (type) {
    case 1:
        return "planet";
    case 2:
        return "moon";
    case 3:
        return "body";
    case 4:
        return "gate";
    case 5:
        return "flux";
    case 6:
        return "wormhole";
    case 7:
        return "hazard";
    default:
        return nullptr;
    }
}

} // namespace

int tool_dump_defs(const ToolArgs& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: orvax-tool dump-defs\n");
        return 2;
    }
    if (!open_main_set()) return 1;
    objdefs_load("objdefs.dat");
    for (int i = 0; i < object_definitions.count; ++i) {
        // names and table are read with the same index, so entry i of one describes entry i of the
        // other.
        const auto& n = object_definitions.names[i];
        std::printf("%d kind=%d model=%s name=\"%s\"\n", i, object_definitions.table[i].kind, n.model_file.c_str(),
                    n.display_name.c_str());
    }
    return 0;
}

int tool_dump_regions(const ToolArgs& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: orvax-tool dump-regions\n");
        return 2;
    }
    if (!open_main_set()) return 1;
    connect_load("connect.dat");
    for (int i = 0; i < region_count; ++i) {
        const Region& r = regions[i];
        std::string line = std::to_string(r.index) + " \"" + r.name + "\" kind=" + std::to_string(r.planet_surface);
        // Only a planet surface with a related region gets "in=", so the field may be missing from
        // a line.
        if (r.planet_surface && r.related) line += " in=" + std::to_string(r.related->index);
        line += " contents=" + std::to_string(r.content_count);
        for (int k = 0; k < r.content_count; ++k) {
            // A content prints as [12 gate "Name" -> 4 7], the numbers after the arrow being the
            // indexes of the linked regions. The id is shown as unsigned 16 bits, so -1 appears as
            // 65535, and a missing name gives empty quotes.
            const RegionContent& c = r.contents[k];
            const char* type = content_type_name(c.type);
            line += " [" + std::to_string(static_cast<std::uint16_t>(c.id)) + " " +
                    (type ? type : "type" + std::to_string(c.type)) + " \"" + (c.name ? c.name : "") + "\"";
            if (c.link_count) {
                line += " ->";
                for (int l = 0; l < c.link_count; ++l) (line += ' ') += std::to_string(c.links[l]->index);
            }
            line += "]";
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

namespace {

// A class value as text: numbers, class names, texts, and lists and structures in parentheses.
std::string class_value_text(const ClassValue* v)
{
    // A missing value prints as "-", the same as a class reference that points nowhere.
    if (!v) return "-";
    // Enum lists are joined by blanks and other lists by commas, so the two can be told apart:
    // "enum(1 2)" against "(1,2)". Every tag without a case of its own is treated as a list and
    // calls this function for each item, so nesting shows as "(1,(2,3))". Quotes inside a text are
    // not escaped.
    switch (v->tag) {
    case class_tag_short: return std::to_string(v->short_value);
    case class_tag_int: return std::to_string(v->int_value);
    case class_tag_string: return '"' + v->text + '"';
    case class_tag_class: return v->class_ref ? v->class_ref->name_text() : "-";
    case class_tag_enum_list: {
        std::string t = "enum(";
        for (std::size_t i = 0; i < v->enum_items.size(); ++i) t += (i ? " " : "") + std::to_string(v->enum_items[i]);
        return t + ")";
    }
    default: {
        std::string t = "(";
        for (std::size_t i = 0; i < v->items.size(); ++i) t += (i ? "," : "") + class_value_text(v->items[i].get());
        return t + ")";
    }
    }
}

} // namespace

int tool_dump_classes(const ToolArgs& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: orvax-tool dump-classes\n");
        return 2;
    }
    if (!open_main_set()) return 1;
    class_load("objclass.dat");
    for (const auto& c : class_table.classes) {
        std::string line = std::to_string(c->class_id) + " " + c->name_text();
        // A definition index of 0 marks an abstract class. Only such a class gets the list of its
        // subclasses further down, so concrete lines have no "subclasses=" field.
        if (c->definition_index == 0)
            line += " abstract";
        else
            line += " concrete def=" + std::to_string(c->definition_index);
        line += " parents=";
        for (size_t p = 0; p < c->parents.size(); ++p) {
            if (p) line += ',';
            line += c->parents[p]->name_text();
        }
        if (c->parents.empty()) line += "-";
        if (c->definition_index == 0) {
            line += " subclasses=";
            for (size_t s = 0; s < c->subclasses.size(); ++s) {
                if (s) line += ',';
                line += c->subclasses[s]->name_text();
            }
            if (c->subclasses.empty()) line += "-";
        }
        // A person's items (25..28) and an item class's item (29), as the class itself holds them.
        for (const ClassVariable& v : c->variables)
            if (v.id >= 25 && v.id <= 29) line += " var" + std::to_string(v.id) + "=" + class_value_text(v.value.get());
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int tool_lng(const ToolArgs& args)
{
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: orvax-tool lng KEY [LANGUAGE]\n");
        return 2;
    }
    int language = 0;
    if (args.size() == 2) {
        char* end = nullptr;
        long v = std::strtol(args[1].c_str(), &end, 10);
        // The test on *end catches "2x" and "abc", where parsing stops before the end. An empty
        // argument also stops at its end, so it needs the test of its own.
        if (!end || *end || args[1].empty()) {
            std::fprintf(stderr, "orvax-tool lng: LANGUAGE is a number\n");
            return 2;
        }
        language = static_cast<int>(v);
    }
    // As the start-up does: English first; the chosen language next (one outside 0..4 falls back to
    // English); English merged over it again, so English texts win for every key English has.
    message_tree_reset();
    language_set(0);
    language_index = language;
    // language_select counts from 1 while the argument counts from 0, so LANGUAGE 2 is selected as
    // 3. English is loaded already and skips this step.
    if (language_index != 0) language_select(language_index + 1);
    const char* names[5];
    resource_set_names(names);
    language_set(0);
    // Printed before the tree is freed, as the text may belong to it.
    std::printf("%s\n", message_text(args[0].c_str()));
    message_tree_free();
    return 0;
}

// route FROM TO [--limit N] [--connect FILE]: the route search between two regions of connect.dat.
namespace {

// Looks for a name first, ignoring case, and only then takes the text as an index, so a region
// named "12" wins over region number 12. With equal names the first region is returned; null means
// that neither way matched.
Region* region_by_text(const std::string& text)
{
    for (int i = 0; i < region_count; ++i)
        if (regions[i].name && strcasecmp(regions[i].name, text.c_str()) == 0) return &regions[i];
    std::int64_t index = 0;
    // Only plain digits reach the number parser, so a mistyped name or a signed number is simply
    // not found. The upper bound keeps the index inside regions.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
        tool_parse_int64(text, "region", 0, region_count - 1, index))
        return &regions[index];
    return nullptr;
}

} // namespace

int tool_route(const ToolArgs& args)
{
    std::vector<std::string> names;
    std::int64_t limit = ROUTE_MAX_STEPS;
    std::string connect_file;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last, without its value, fails this test and falls through to the "--"
        // branch, which treats it like an unknown option.
        if (args[i] == "--limit" && i + 1 < args.size()) {
            if (!tool_parse_int64(args[++i], "--limit", 0, 1000, limit)) return 2;
        } else if (args[i] == "--connect" && i + 1 < args.size()) {
            connect_file = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            // Emptying the names makes the count test below print the usage, even when two regions
            // were already given.
            names.clear();
            break;
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 2) {
        std::fprintf(stderr, "usage: orvax-tool route FROM TO [--limit N] [--connect FILE]\n");
        return 2;
    }
    static RegionTable table; // the galaxy of --connect, kept while the tool runs
    if (!connect_file.empty()) {
        std::ifstream in(connect_file, std::ios::binary);
        // Reading a stream that did not open yields no bytes, so the check for an open file can
        // follow. A file that opens but is empty goes on to connect_parse instead.
        std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.is_open()) {
            std::fprintf(stderr, "orvax-tool route: cannot read %s\n", connect_file.c_str());
            return 1;
        }
        if (connect_parse(image, table) == ConnectResult::bad_file) {
            std::fprintf(stderr, "orvax-tool route: %s is not a region file\n", connect_file.c_str());
            return 1;
        }
        // From here the game's region globals point into the static table, so region_by_text and
        // the search work on it just as on the game's own data.
        regions = table.regions.empty() ? nullptr : table.regions.data();
        region_count = static_cast<int>(table.regions.size());
    } else {
        if (!open_main_set()) return 1;
        connect_load("connect.dat");
    }
    Region* from = region_by_text(names[0]);
    Region* to = region_by_text(names[1]);
    // Tests FROM, then TO, and names the first one not found, so with two unknown regions only
    // FROM is reported.
    for (int k = 0; k < 2; ++k) {
        if ((k == 0 ? from : to)) continue;
        std::fprintf(stderr, "orvax-tool route: no region \"%s\"\n", names[static_cast<size_t>(k)].c_str());
        return 2;
    }
    // Marks left by an earlier search would keep regions out of this one, so they are cleared
    // first.
    route_clear_visited();
    Route* route = route_search(from, to, "route", static_cast<int>(limit));
    // Printed before the result is tested, so the hop count also appears above "no route".
    std::printf("hops %d\n", route_hop_count);
    if (!route) {
        std::printf("no route\n");
        return 1;
    }
    for (int k = 0; k < route->hops; ++k) {
        const RouteStep& s = route->steps[k];
        const Region* r = region_at(s.from_region);
        // Turns the content id into a position within the region where the step starts: with a
        // first id of 40, content 43 is slot 3. A slot outside the region's contents, or a content
        // without a name, prints as empty quotes.
        const int slot = s.content_id - r->first_content_id;
        const char* name = slot >= 0 && slot < r->content_count && r->contents[slot].name ? r->contents[slot].name : "";
        std::printf("%d %d %d %d \"%s\"\n", k, s.content_id, s.from_region, s.to_region, name);
    }
    // The route is given back only after its last step has been printed, and the cache is freed
    // after it.
    route_release(route);
    route_cache_free();
    if (!connect_file.empty()) {
        // The globals only borrowed the table's memory, so they are emptied here and the table
        // frees it when the program ends. Regions loaded from connect.dat are left in place.
        regions = nullptr;
        region_count = 0;
    }
    return 0;
}
