// The line files: systems, items, loadouts, bases, navigation chart and data, crew reports.
#include "data/base_defs.h"
#include "data/crew_reports.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "data/nav_chart.h"
#include "data/nav_data.h"
#include "data/system_defs.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Returns an empty string when the file cannot be opened, so a search for a log line then fails
// the test instead of stopping it.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts `text` at column `col` of `line`, padding with blanks.
std::string& put(std::string& line, size_t col, std::string_view text)
{
    // Only ever lengthens the line, so the columns to the right of `col` stay where they are. A
    // text that reaches into the next column is overwritten by the next put, which is why callers
    // fill columns from left to right.
    if (line.size() < col + text.size()) line.resize(col + text.size(), ' ');
    line.replace(col, text.size(), text);
    return line;
}

// Builds one fixed-column item line. The name has 20 columns, from 3 to 22, before the price at
// 23; a longer one would lose its tail to the price. The index is a single character directly
// before the category at 61.
std::string item_line(const std::string& name, int price, int bay, const char* type, const char* comp, int disp,
                      char index, const char* category, int def, int max)
{
    std::string l = "   ";
    put(l, 3, name);
    put(l, 23, std::to_string(price));
    put(l, 30, std::to_string(bay));
    put(l, 36, type);
    put(l, 42, comp);
    put(l, 55, std::to_string(disp));
    put(l, 60, std::string(1, index));
    put(l, 61, category);
    put(l, 75, std::to_string(def));
    put(l, 81, std::to_string(max));
    return l + "\n";
}

} // namespace

TEST(SystemDefinitions, ReadsTwentyTwoFieldsPerLineInTableOrder)
{
    std::string body = "; systems\n";
    // The code takes four columns, and 22 fields of four columns each follow. Field k holds k,
    // except the second, which holds 990, so a field read from the wrong place gives a wrong
    // number.
    std::string first = "BV  ";
    for (int k = 1; k <= 22; ++k) {
        char f[8];
        std::snprintf(f, sizeof f, "%4d", k == 2 ? 990 : k);
        first += f;
    }
    body += first + "\r\n";
    // Cut into fours after the code, this line gives "  3 ", "-12 " and " 7", hence 3, -12 and 7.
    // The fields after its end read as 0. The comment line before it takes no table entry, so this
    // is entry 1.
    body += ";skipped\n  B   3 -12  7\n";
    systems_parse(body);
    ASSERT_TRUE(systems_loaded());
    const SystemDefinition* s0 = system_definition_at(0);
    ASSERT_NE(s0, nullptr);
    // The name comes from the position in the table, not from the code "BV" on the line.
    EXPECT_EQ(s0->name, "BRIDGEVIEWER");
    EXPECT_EQ(s0->component_count(), 1);
    EXPECT_EQ(s0->component(0), 990);
    // The first field is the count, the next 20 are the components and the last is the repair
    // hours, so component 19 is field 21.
    EXPECT_EQ(s0->component(19), 21);
    EXPECT_EQ(s0->repair_hours(), 22);
    const SystemDefinition* s1 = system_definition_at(1);
    EXPECT_EQ(s1->name, "BRIDGE");
    EXPECT_EQ(s1->fields[0], 3);
    EXPECT_EQ(s1->fields[1], -12);
    EXPECT_EQ(s1->fields[2], 7);
    EXPECT_EQ(s1->fields[3], 0);
    // The file ran out: the rest of the table is there, empty, with its names.
    EXPECT_EQ(system_definition_at(106)->name, "HULL/ARMOR");
    EXPECT_EQ(system_definition_at(106)->component_count(), 0);
    // The table has 107 entries, 0 to 106, however few lines the file has.
    EXPECT_EQ(system_definition_at(107), nullptr);
    // 64 and 65, and 92 and 93, lie on either side of a change of name, so an edge that is off by
    // one shows here.
    EXPECT_EQ(system_display_name(64), "SHIELD");
    EXPECT_EQ(system_display_name(65), "HEADS UP DISPLAY");
    EXPECT_EQ(system_display_name(80), "HULL/ARMOR");
    EXPECT_EQ(system_display_name(92), "HULL/ARMOR");
    EXPECT_EQ(system_display_name(93), "HEADS UP DISPLAY");
    // A count beyond the list is held to its 20 slots.
    systems_parse("    999\n");
    // Four blanks stand in place of the code, so 999 lands in the first field, the count.
    EXPECT_EQ(system_definition_at(0)->components_used(), 20);
    systems_free();
    EXPECT_EQ(system_definition_at(0), nullptr);
}

TEST(ItemDefinitions, CommentLinesDoNotShiftTheNumbering)
{
    std::string body;
    // Item i gets values worked out from i: item 9 has price 900, bay 9 % 4 = 1, display 19,
    // default stock 9 and maximum 59. With the two comment lines it is the twelfth line, yet it
    // must still be number 9.
    for (int i = 0; i < 10; ++i) {
        if (i == 3) body += "; a comment\n";
        if (i == 7) body += ";another\n";
        body +=
            item_line("ITEM " + std::to_string(i), 100 * i, i % 4, "AW", "JX_ENGINE", 10 + i, '3', "WEAPON", i, 50 + i);
    }
    // A line starting with $ ends the reading, so the item after it must not appear as number 10.
    body += "$ end\n";
    body += item_line("NOT READ", 1, 1, "XX", "", 1, '1', "", 1, 1);
    items_parse(body);
    const ItemDefinition* item = item_at(9);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->item_name, "ITEM 9");
    EXPECT_EQ(item->price, 900);
    EXPECT_EQ(item_price(item), 900);
    EXPECT_EQ(item->cargo_bay, 1);
    EXPECT_EQ(item->item_type, "AW");
    EXPECT_EQ(item->sys_component, "JX_ENGINE");
    EXPECT_EQ(item_component_disp(item), 19);
    EXPECT_EQ(item->index_number, 2) << "the digit 3 is sale class 2";
    EXPECT_EQ(item->category, "WEAPON");
    EXPECT_EQ(item->default_invent, 9);
    EXPECT_EQ(item->maximum_invent, 59);
    EXPECT_EQ(item_at(3)->item_name, "ITEM 3");
    // Numbers inside the table but not in the file give an empty item; 462 is the first number
    // past the table and gives null.
    EXPECT_EQ(item_at(10)->item_name, "");
    EXPECT_EQ(item_at(462), nullptr);
    EXPECT_EQ(item_initial_stock(4), 4);
    EXPECT_EQ(item_cargo_bay(2), 2);
    EXPECT_EQ(item_type_code(2), "AW");
    EXPECT_EQ(item_price(-1), 0);

    // A short line and a blank sale class give empty fields, not stray bytes.
    items_parse("   SHORT\n" + item_line("BLANK", 5, 0, "", "", 0, ' ', "", 0, 0));
    EXPECT_EQ(item_at(0)->item_name, "SHORT");
    EXPECT_EQ(item_at(0)->price, 0);
    // A blank sale class gives 0, the same as the digit 1 would by the digit-minus-one rule.
    EXPECT_EQ(item_at(1)->index_number, 0);
    items_free();
}

TEST(ItemDefinitions, ItemNumbersByName)
{
    // Names match without regard to case, and the text "-1" gives -1. Unknown and empty names give
    // 0, which is also the number of the first item, so a caller cannot tell the two apart by the
    // result.
    EXPECT_EQ(item_id_by_name("itm_medpak"), 25);
    EXPECT_EQ(item_id_by_name("ITM_FPI_ARMOR_KEV"), 290);
    EXPECT_EQ(item_id_by_name("ITM_FPW_XN32_RIFLE"), 344);
    EXPECT_EQ(item_id_by_name("ITM_FPW_SABRE_RIFLE"), 334);
    EXPECT_EQ(item_id_by_name("-1"), -1);
    EXPECT_EQ(item_id_by_name("ITM_UNKNOWN"), 0);
    EXPECT_EQ(item_id_by_name(""), 0);
}

TEST(LoadoutDefinitions, TenNumbersPerLine)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Starts from an empty table, so the count below rests on this body alone.
    loadouts_free();
    loadouts_parse("; loadouts\n1,2,3,4,5,6,7,8,9,10\n\n   \n12, 13,-1\n11,12,13,14,15,16,17,18,19,20,21\nnone\n");
    ASSERT_EQ(loadout_count(), 3);
    EXPECT_EQ(*loadout_table_entry(0), (LoadoutRecord{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Fields a line does not give are cleared, never left from the line before.
    EXPECT_EQ(*loadout_table_entry(1), (LoadoutRecord{12, 13, -1, 0, 0, 0, 0, 0, 0, 0}));
    // The line holds eleven numbers; the tenth is kept and the eleventh, 21, is ignored.
    EXPECT_EQ((*loadout_table_entry(2))[9], 20);
    EXPECT_EQ(loadout_table_entry(3), nullptr);
    EXPECT_EQ(loadout_table_entry(-1), nullptr);
    // The line without numbers is skipped with an error-log line.
    EXPECT_NE(read_text(dir / "jxpapidebug.log").find("LOADOUTS.INI line 7"), std::string::npos);
    loadouts_free();
}

TEST(BaseDefinitions, ContinuationLinesReplaceOrCopyTheBase)
{
    // The log is written to the current directory, so the test moves to a temporary one and reads
    // it back there.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // The three texts start 32 columns apart, at 54, 86 and 118. The blanks after "third" are
    // there to be trimmed.
    auto base_line = [](const char* loc, const char* name, const char* race, const char* aff, const char* t1) {
        std::string l;
        put(l, 0, loc);
        put(l, 16, name);
        put(l, 32, race);
        put(l, 42, aff);
        put(l, 54, t1);
        put(l, 86, "second");
        put(l, 118, "third  ");
        return l + "\r\n";
    };
    // A blank in column 0 marks a continuation. It carries only the three texts, again 32 columns
    // apart.
    auto continuation = [](const char* a, const char* b, const char* c) {
        std::string l = " ";
        put(l, 1, a);
        put(l, 33, b);
        put(l, 65, c);
        return l + "\n";
    };
    std::string body = "; bases\n\n";
    body += base_line("KORRIN", "Korrin Station", "TERRAN", "EARTHCOM", "first");
    body += continuation("a1", "a2", "a3");
    body += base_line("VESTAZ", "Vesta Base", "MIXED", "INSURGENT", "zone");
    body += continuation("b1", "b2", "b3");
    body += continuation("c1", "c2", "c3");
    body += continuation("d1", "d2", "d3");
    body += base_line("TALOS", "Talos Yard", "TERRAN", "MILITARY", "t");
    bases_parse(body);
    // The first continuation replaces the texts of its base and each further one adds a copy.
    // KORRIN with one gives 1 entry, VESTAZ with three gives 3 and TALOS with none gives 1, so 5
    // in all.
    ASSERT_EQ(launch_base_count(), 5);
    const LaunchBase* b = launch_base_at(0);
    EXPECT_EQ(b->location, "KORRIN");
    EXPECT_EQ(b->name, "Korrin Station");
    EXPECT_EQ(b->race, "TERRAN");
    EXPECT_EQ(b->affiliation, "EARTHCOM");
    EXPECT_EQ(b->text1, "a1");
    EXPECT_EQ(b->text2, "a2");
    EXPECT_EQ(b->text3, "a3");
    // The copies take the name and location from the base line, as a continuation has neither.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(launch_base_at(i)->name, "Vesta Base");
        EXPECT_EQ(launch_base_at(i)->location, "VESTAZ");
    }
    EXPECT_EQ(launch_base_at(1)->text1, "b1");
    EXPECT_EQ(launch_base_at(2)->text2, "c2");
    EXPECT_EQ(launch_base_at(3)->text3, "d3");
    EXPECT_EQ(launch_base_at(4)->text2, "second");
    EXPECT_EQ(launch_base_at(4)->text3, "third");
    EXPECT_EQ(launch_base_at(5), nullptr);

    // A continuation with nothing to continue is dropped.
    bases_parse(continuation("x", "y", "z"));
    // TALOS from the parse before must not be continued: a new parse starts with no base.
    EXPECT_EQ(launch_base_count(), 0);
    EXPECT_NE(read_text(dir / "jxpapidebug.log").find("LBASES.INI line 1"), std::string::npos);
    bases_free();
}

TEST(NavChart, SectorsRegionsAndLocations)
{
    // The first character tells the kind of line: a colon for a sector with comma-separated
    // fields, a dot for a region in fixed columns, a comma for a location in fixed columns. A
    // dollar sign ends the chart and other lines are skipped.
    std::string region = ".";
    put(region, 1, "VESTA");
    put(region, 12, "G");
    put(region, 14, "1  2  3  4");
    put(region, 26, "3.5");
    put(region, 31, "W  C");
    put(region, 36, "2  0  9");
    put(region, 45, "vestamap");
    put(region, 55, "120  340");
    auto location = [](const char* name, char flag, const char* rest) {
        std::string l = ",";
        put(l, 1, name);
        put(l, 16, std::string(1, flag));
        put(l, 19, rest);
        return l + "\n";
    };
    std::string body = "; chart\n"
                       ":Orion Reach,Terran,EARTHCOM,Core,3,1,2,orion,100,200\r\n" +
                       region + "\n" + location("Vesta Dock", 's', "2 TR  5  1") +
                       location("Vesta Town", ' ', "1 MI  0  0") + "garbage line\n" + ":Far Rim,Mixed\n" +
                       location("Lonely Port", 'S', "3 ZZ") + "$\n" + location("After", 's', "1");
    navchart_parse(body);
    ASSERT_EQ(nav_sector_count(), 2);
    const NavSector* s = nav_sector_at(0);
    EXPECT_EQ(s->name, "Orion Reach");
    EXPECT_EQ(s->species, "Terran");
    EXPECT_EQ(s->alliance, "EARTHCOM");
    EXPECT_EQ(s->location, "Core");
    EXPECT_EQ(s->planets, 3);
    EXPECT_EQ(s->starstations, 1);
    EXPECT_EQ(s->starbases, 2);
    EXPECT_EQ(s->image_filename, "orion");
    EXPECT_EQ(s->x, 100);
    EXPECT_EQ(s->y, 200);
    EXPECT_EQ(nav_sector_at(1)->species, "Mixed");
    // The second sector line stops after two fields; the numbers it lacks read as 0.
    EXPECT_EQ(nav_sector_at(1)->y, 0);

    ASSERT_EQ(nav_region_count(), 1);
    const NavRegion* r = nav_region_at(0);
    EXPECT_EQ(r->name, "VESTA");
    EXPECT_EQ(r->sector_name, "Orion Reach");
    EXPECT_EQ(r->type_code, 'G');
    EXPECT_EQ(r->numbers[0], 1);
    EXPECT_EQ(r->numbers[3], 4);
    // The decimal 3.5 is kept as a whole number of tenths, 35.
    EXPECT_EQ(r->tenths, 35);
    EXPECT_EQ(r->weather_code, 'W');
    EXPECT_EQ(r->temperature_code, 'C');
    EXPECT_EQ(r->satellites, 2);
    EXPECT_EQ(r->minerals, 9);
    EXPECT_EQ(r->map_name, "vestamap");
    EXPECT_EQ(r->chart_x, 120);
    EXPECT_EQ(r->chart_y, 340);

    // Locations go to the station or the other list of the region above; one after a new sector
    // still belongs to the last region.
    ASSERT_EQ(nav_location_count(), 3);
    // The flag in column 16 picks the list: s or S puts a location in the first, a blank in the
    // second.
    ASSERT_EQ(region_location_count_a(r), 2);
    ASSERT_EQ(region_location_count_b(r), 1);
    EXPECT_EQ(region_location_a(r, 0)->name, "Vesta Dock");
    EXPECT_EQ(region_location_a(r, 0)->price_level, 2);
    EXPECT_EQ(region_location_a(r, 0)->kind, "TR");
    EXPECT_EQ(region_location_a(r, 0)->stock_multiplier, 5);
    EXPECT_EQ(region_location_a(r, 0)->base_security_level, 1);
    EXPECT_EQ(region_location_a(r, 1)->name, "Lonely Port");
    EXPECT_EQ(region_location_b(r, 0)->name, "Vesta Town");
    EXPECT_EQ(region_location_b(r, 1), nullptr);
    // The overall list keeps file order, so index 1 is Vesta Town, the one without the flag.
    EXPECT_EQ(location_vector_at(1)->station, 0);
    EXPECT_EQ(location_vector_at(3), nullptr);

    // A location before any region is listed but belongs to none.
    navchart_parse(location("Stray", 's', "1 TR"));
    EXPECT_EQ(nav_location_count(), 1);
    EXPECT_EQ(nav_region_count(), 0);
    navchart_free();
}

TEST(NavData, NamesAndNumbers)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Only lines with at least three fields count. The header, the broken line and the one with
    // two fields give no record, and reading stops at the dollar sign. Blanks around a name are
    // trimmed and a fourth field is ignored.
    navdata_parse(":header,line,1\n0,VESTA DOCK,17\n1, Korrin ,-4,extra\nbroken line\n2,ONLY TWO\n$\n3,AFTER,9\n");
    ASSERT_EQ(nav_data_count(), 2);
    EXPECT_EQ(nav_data_at(0)->name, "VESTA DOCK");
    EXPECT_EQ(nav_data_at(0)->code, 17);
    EXPECT_EQ(nav_data_code("korrin"), -4);
    // An unknown name gives -1. Negative codes such as -4 are accepted too, so -1 alone does not
    // prove that a name is missing.
    EXPECT_EQ(nav_data_code("AFTER"), -1);
    EXPECT_EQ(nav_data_at(2), nullptr);
    navdata_free();
}

TEST(CrewReports, VoiceNamesAndUpperCaseTexts)
{
    // The voice is the first word without its extension and the text is what stands between the
    // quotes. An unclosed text runs to the end of its line, and a line without a quote adds no
    // report, so three of the four lines before the dollar sign count.
    soundfx_parse("! crew reports\n"
                  "JXV001.WAV \"Target %s destroyed, %d left\"\n"
                  "NOQUOTE.WAV no quoted text here\n"
                  "JXV002 \"hull at 50%% and falling\" trailing\n"
                  "JXV003.WAV \"unclosed text\n"
                  "$\n"
                  "JXV004.WAV \"after the end\"\n");
    ASSERT_TRUE(crew_reports_loaded());
    EXPECT_EQ(crew_report_lines(), 3);
    EXPECT_EQ(crew_report_at(0)->voice, "JXV001");
    // The letters after a percent sign stay in lower case: %S and %D would no longer be the same
    // printf conversions.
    EXPECT_EQ(crew_report_at(0)->text, "TARGET %s DESTROYED, %d LEFT");
    EXPECT_EQ(crew_report_at(1)->voice, "JXV002");
    EXPECT_EQ(crew_report_at(1)->text, "HULL AT 50%% AND FALLING");
    EXPECT_EQ(crew_report_at(2)->text, "UNCLOSED TEXT");
    EXPECT_EQ(crew_report_at(3)->text, "");
    // The table has a fixed 483 slots; the unused ones hold empty texts, while an index past the
    // end gives null.
    EXPECT_NE(crew_report_at(482), nullptr);
    EXPECT_EQ(crew_report_at(483), nullptr);
    soundfx_free();
    EXPECT_EQ(crew_report_at(0), nullptr);
}
