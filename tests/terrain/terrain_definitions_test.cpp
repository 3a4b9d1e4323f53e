// The terrain engine's definition files: the line reader's rules, every table and the lookups.
#include "terrain/terrain_fixture.h"

#include "terrain/definition_reader.h"
#include "terrain/terrain_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One row of the table: the files it replaces and what must hold after Init. Files it does not
// name stay as the minimal set has them.
struct ReadCase {
    const char* what;
    std::vector<std::pair<std::string, Lines>> files; // replacing the minimal set's
    std::function<void(TerrainEngine&)> check;
};

class TerrainDefinitions : public ::testing::TestWithParam<ReadCase> {};

// Each case has its own files and engine. Serve has to come before Init, which reads the files,
// and the check runs before Shutdown while the lists still exist.
TEST_P(TerrainDefinitions, ReadAsTheFilesSay)
{
    const ReadCase& c = GetParam();
    TerrainFiles files;
    files.Minimal();
    for (const auto& [name, lines] : c.files) files.Set(name, lines);
    files.Serve();
    TerrainEngine engine;
    engine.Init();
    // A failed ASSERT inside the check only returns from that function, so Shutdown still runs.
    c.check(engine);
    engine.Shutdown();
}

// The EXPECT reports a missing planet, and at() then throws, so the case ends there and does not
// read past the list.
PlanetDef& planet(TerrainEngine& e, std::size_t i)
{
    EXPECT_LT(i, e.planet_defs.size());
    return e.planet_defs.at(i);
}

const ReadCase read_cases[] = {
    {"a section word inside a comment still opens the section",
     {{"ptedefs.ini", {"; [planet] old", "name alpha", "[planet]", "name beta", "[endplanet]"}}},
     [](TerrainEngine& e) {
         // The comment's section reads on through the real header's keys; the second stays as made.
         ASSERT_EQ(e.planet_defs.size(), 2u);
         // Two lines hold the section word, so two planets are made. The first block reads to
         // [endplanet] and takes both names, alpha and then beta, which leaves nothing for the
         // second.
         EXPECT_STREQ(planet(e, 0).name, "beta");
         EXPECT_STREQ(planet(e, 1).name, "");
     }},
    {"blank and comment lines add no entry",
     {{"ptetypes.ini",
       {"[weathersystem]", "clear 0 1 2", "", "; a note", "storm 255 3 4", "[endweathersystem]", "[planettype]",
        "type T", "[textures]", "grass 1 2 detail", "", "; none", "rock 3 4 detail2", "[endtextures]",
        "[endplanettype]"}}},
     [](TerrainEngine& e) {
         // Only the clear and storm lines count. An empty line taken as an entry would add a
         // keyframe and move storm from index 1.
         ASSERT_EQ(e.weather_keyframes.size(), 2u);
         EXPECT_EQ(e.weather_keyframes[1].level, 255);
         EXPECT_EQ(e.weather_keyframes[1].sky_a, 3);
         EXPECT_EQ(e.planet_types[0].texture_count, 2);
         EXPECT_STREQ(e.planet_types[0].texture_name[1], "rock");
         EXPECT_STREQ(e.planet_types[0].texture_detail[1], "detail2");
         EXPECT_EQ(e.planet_types[0].texture_value_b[1], 4);
     }},
    {"planet fields: size rounding, negation, colour, defaults",
     {{"ptedefs.ini",
       {"[planet]", "name a", "size 30", "heightmap -moon1", "gheightmap moon2", "fogcolor 10 20 30", "[endplanet]",
        "[planet]", "name b", "size -3", "heightmap moon1", "[endplanet]"}}},
     [](TerrainEngine& e) {
         PlanetDef& a = planet(e, 0);
         // The size goes down to a multiple of four, also below zero: 30 gives 28 and -3 gives -4,
         // where a division that cuts toward zero would give 0.
         EXPECT_EQ(a.size, 28);
         EXPECT_STREQ(a.height_map, "moon1");
         // The leading minus is taken off the name and kept as a flag, so the name can still be
         // used to find the map.
         EXPECT_EQ(a.height_map_negated, 1);
         EXPECT_EQ(a.has_global_height_map, 1);
         EXPECT_STREQ(a.global_height_map, "moon2");
         EXPECT_EQ(a.global_height_map_negated, 0);
         // The three decimal numbers are packed with red highest: 10, 20 and 30 are 0x0A, 0x14 and
         // 0x1E.
         EXPECT_EQ(a.fog_color, 0x0A141Eu);
         PlanetDef& b = planet(e, 1);
         EXPECT_EQ(b.size, -4);
         EXPECT_EQ(b.height_map_negated, 0);
         EXPECT_EQ(b.index, 1);
         // Without the keys: a day of 1440 minutes, clouds on, the sky plane, no global height map.
         EXPECT_EQ(b.planet_day, 1440);
         EXPECT_EQ(b.clouds, 1);
         EXPECT_STREQ(b.sky_name, "Skyplane");
         EXPECT_EQ(b.has_global_height_map, 0);
         // Init selects no planet. Code that needs one must set it itself, as the sky tests do in
         // their SetUp.
         EXPECT_EQ(e.current_planet, nullptr);
     }},
    {"a day of no minutes keeps 1440",
     {{"ptedefs.ini", {"[planet]", "name a", "planetday 0", "[endplanet]", "[planet]", "name b", "planetday -5",
                       "[endplanet]", "[planet]", "name c", "planetday 700", "[endplanet]"}}},
     [](TerrainEngine& e) {
         // Neither zero nor a negative length replaces the default; 700 does.
         EXPECT_EQ(planet(e, 0).planet_day, 1440);
         EXPECT_EQ(planet(e, 1).planet_day, 1440);
         EXPECT_EQ(planet(e, 2).planet_day, 700);
     }},
    {"regions, zones and placements in zone-relative positions",
     {{"ptedefs.ini",
       {"[planet]", "name p", "[scene] S 1 1", "[region] 2 5 3 9 Terran Military Extra", "[mzone] first 2 3",
        "[scene] S 100.5 200 Terran Military", "[scene] Unknown 1 1", "[scene] S 0 0", "[mzone] second 4 4",
        "[endplanet]"}}},
     [](TerrainEngine& e) {
         PlanetDef& p = planet(e, 0);
         ASSERT_NE(p.first_region, nullptr);
         EXPECT_STREQ(p.first_region->name_a, "Terran");
         EXPECT_STREQ(p.first_region->name_c, "Extra");
         EXPECT_EQ(p.first_region->row_last, 9);
         Mzone* z = PlanetDef::MzoneAt(p.first_mzone, 0);
         ASSERT_NE(z, nullptr);
         // A zone belongs to the region line that stands before it in the file, so the order of
         // these lines matters.
         EXPECT_EQ(z->region, p.first_region);
         // A placement before any zone and one of an unknown scene are left out.
         ASSERT_EQ(z->SceneCount(), 2);
         MzoneScene* s = z->SceneAt(0);
         // Positions in the file count from the zone's corner, and a zone is 204800 units wide.
         // Zone 2 therefore gives 409600 + 100.5 = 409700.5.
         EXPECT_DOUBLE_EQ(s->x, 2 * 204800.0 + 100.5);
         EXPECT_DOUBLE_EQ(s->z, 3 * 204800.0 + 200.0);
         EXPECT_STREQ(s->label_b, "Military");
         // The unknown scene stands between the two that are kept and uses up no index, so the
         // indices stay without gaps.
         EXPECT_EQ(z->SceneAt(1)->index, 1);
         EXPECT_EQ(z->SceneAt(2), nullptr);
         // Only the placements kept in a zone are counted, not the one before the first zone.
         EXPECT_EQ(s->scene->use_count, 2);
         EXPECT_EQ(PlanetDef::MzoneAt(p.first_mzone, 1)->zone_x, 4);
         EXPECT_EQ(PlanetDef::MzoneAt(p.first_mzone, 2), nullptr);
         // Both an index past the end and an empty list give null, so a caller can walk the zones
         // until null comes back.
         EXPECT_EQ(PlanetDef::MzoneAt(nullptr, 0), nullptr);
     }},
    {"sections in any order, several of a kind",
     {{"ptetypes.ini",
       {"[planettype]", "type a", "[endplanettype]", "[decalsystem]", "scorch", "[enddecalsystem]", "[sitetextures]",
        "128 pad", "129 base", "300 far", "[endsitetextures]", "[decalsystem]", "burn", "[enddecalsystem]",
        "[cratersystem]", "crater1", "[endcratersystem]"}},
      // The crater system's patch: one line of 32768 bytes with its line end.
      {"crater1.pcr", {std::string(32766, 'A')}}},
     [](TerrainEngine& e) {
         // A second block of the same kind adds to the list and doesn't replace it, and the
         // entries keep the order of the file.
         ASSERT_EQ(e.decal_systems.size(), 2u);
         EXPECT_STREQ(e.decal_systems[1].name, "burn");
         ASSERT_EQ(e.crater_systems.size(), 1u);
         // A slot outside the table is left out.
         EXPECT_EQ(e.site_texture_count, 2);
         // The number on the line is the slot itself, not a running count: 129 is the second line
         // but fills slot 129.
         EXPECT_STREQ(e.texture_slots[129].name, "base");
         EXPECT_STREQ(e.planet_types[0].name, "A");
     }},
    {"a one-value type line takes no GASEOUS from an earlier line",
     {{"ptetypes.ini", {"[planettype]", "type Temperate", "[endplanettype]", "[planettype]", "type gaseous",
                        "[endplanettype]"}},
      {"ptedefs.ini", {"[planet]", "name a", "type GAS GASEOUS", "[endplanet]", "[planet]", "name b",
                       "type temperate", "[endplanet]", "[planet]", "name c", "type Destroyed", "[endplanet]"}}},
     [](TerrainEngine& e) {
         EXPECT_EQ(e.planet_types[1].gaseous, 1);
         // Type names are stored in capitals, whatever the file has.
         EXPECT_STREQ(e.planet_types[1].name, "GASEOUS");
         EXPECT_EQ(planet(e, 0).gaseous, 1);
         // The tokens live in one array shared by all lines. The planet before had GASEOUS as its
         // second value, and this shorter line must not see it left over.
         EXPECT_EQ(planet(e, 1).gaseous, 0);
         // The file says temperate and the type is stored as TEMPERATE, so this lookup ignores
         // case.
         EXPECT_EQ(planet(e, 1).type, &e.planet_types[0]);
         EXPECT_EQ(planet(e, 2).destroyed, 1);
         EXPECT_EQ(planet(e, 0).destroyed, 0);
     }},
    {"climates with their tree and flock sets",
     {{"ptetypes.ini",
       {"[treelist]", "bigpine m1 0 1.5 0", "pine m2 1 1 0", "oak m3 2 1 0", "[endtreelist]", "[flocklist]",
        "deer d 0 20 40 1 6 5 8 3000 0", "bigdeer d 0 20 40 1 0 5 0 3000 0", "[endflocklist]", "[planettype]",
        "type T", "[climate]", "name polar", "range 0 63", "tint 1 2 3", "texhgt 0 40 80", "[treeset]", "texture 0 1",
        "trees pine oak nothing", "density 20", "[endtreeset]", "[flockset]", "flocks bigdeer", "[endflockset]",
        "[endclimate]", "[climate]", "name warm", "range 64 255", "[endclimate]", "[endplanettype]"}}},
     [](TerrainEngine& e) {
         const PlanetType& t = e.planet_types[0];
         ASSERT_EQ(t.climate_count, 2);
         const Climate& c = t.climates[0];
         EXPECT_EQ(c.range_high, 63);
         EXPECT_EQ(c.tint[2], 3);
         // The count is the number of values on the line, here 0, 40 and 80.
         EXPECT_EQ(c.texture_height_count, 3);
         ASSERT_NE(c.tree_sets, nullptr);
         EXPECT_EQ(c.tree_sets->texture_code_count, 2);
         // pine is found inside bigpine first; a name no kind holds falls back to the first kind.
         ASSERT_EQ(c.tree_sets->tree_kind_count, 3);
         // The first kind in file order whose name contains the word wins, so a general name
         // placed after a longer one that contains it is not reached.
         EXPECT_STREQ(c.tree_sets->tree_kinds[0]->name, "bigpine");
         EXPECT_STREQ(c.tree_sets->tree_kinds[1]->name, "oak");
         EXPECT_STREQ(c.tree_sets->tree_kinds[2]->name, "bigpine");
         EXPECT_EQ(c.tree_sets->density, 20);
         // A flock kind is found when its name occurs in the text: deer is in bigdeer.
         ASSERT_NE(c.flock_sets, nullptr);
         // The match runs the other way from the trees: here the kind's name is looked for inside
         // the word given, and again the first hit wins.
         EXPECT_STREQ(c.flock_sets->flock_kinds[0]->name, "deer");
         EXPECT_EQ(e.flock_kinds.first->members, 5);
         EXPECT_EQ(e.flock_kinds.first->range, 3000);
         EXPECT_EQ(e.flock_kinds.first->next->index, 1);
         EXPECT_EQ(e.tree_kinds.Find("oak")->index, 2);
         // A climate without a [treeset] block has a null list, which has to be checked before it
         // is followed.
         EXPECT_EQ(t.climates[1].tree_sets, nullptr);
     }},
    {"type and planet lookups by substring",
     {{"ptetypes.ini", {"[planettype]", "type Desert", "[endplanettype]", "[planettype]", "type Desert2",
                        "[endplanettype]"}},
      {"ptedefs.ini", {"[planet]", "name tarsis", "[endplanet]", "[planet]", "name Velan", "[endplanet]"}}},
     [](TerrainEngine& e) {
         EXPECT_STREQ(e.planet_types[0].name, "DESERT");
         // DESERT occurs in DESERT2 and comes first, so the lookup answers with the shorter name
         // even though an exact match exists.
         EXPECT_EQ(e.FindPlanetType("Desert2"), &e.planet_types[0]);
         // A name that matches nothing gives the first type and not null, so the result can't be
         // used to tell whether a type exists.
         EXPECT_EQ(e.FindPlanetType("ice"), &e.planet_types[0]);
         // The planet's name is looked for inside the text asked for, so extra words around it do
         // no harm.
         EXPECT_EQ(e.FindPlanetDef("old tarsis"), &e.planet_defs[0]);
         EXPECT_EQ(e.FindPlanetDef("the Velan moon"), &e.planet_defs[1]);
         // Case counts: velan is not Velan, and the first planet answers.
         EXPECT_EQ(e.FindPlanetDef("velan"), &e.planet_defs[0]);
     }},
    {"object kinds and scenes",
     {{"pteObjects.ini", {"id 7", "[object]", "name PAD", "[endobject]", "[object]", "class 4", "name DJP", "id 9",
                          "class 3", "extents -1 -2 3 4", "[endobject]"}},
      {"pteScene.ini",
       {"[scene]", "name base_alpha", "dname Desert Outpost", "object DJP 1 2 3 4 5 6", "object DJP 1 2 3 4 5 6 1",
        "object PAD 0 0 0 0 0 0 1 128", "object Nothing 0 0 0 0 0 0", "[endscene]", "[scene]", "name Site01",
        "id 40", "flags 1", "extents -10 -20 30 40", "[endscene]"}}},
     [](TerrainEngine& e) {
         const PteObjectDef* pad = e.FindObjectDef("PAD");
         ASSERT_NE(pad, nullptr);
         // The key before the first name fills nothing; a key before a later block's name neither.
         EXPECT_EQ(pad->id, 1);
         // This block gives no extents, so the value is the default.
         EXPECT_FLOAT_EQ(pad->extents[0], -40.0f);
         const PteObjectDef* djp = e.FindObjectDef("DJP");
         EXPECT_EQ(djp->id, 9);
         // The block has two class lines. The 4 stands before the name and is lost; the 3 after it
         // is kept.
         EXPECT_EQ(djp->klass, 3);
         // An object's last extent stays last. The extents of a scene are put into another order,
         // as Site01 shows below.
         EXPECT_FLOAT_EQ(djp->extents[3], 4.0f);
         // Case counts, and a miss gives the first object kind.
         EXPECT_EQ(e.FindObjectDef("djp"), pad);
         SceneDef* base = e.FindSceneDef("base_alpha");
         ASSERT_NE(base, nullptr);
         // A scene that isn't found gives null, unlike an object kind, so callers of the two
         // lookups must handle a miss differently.
         EXPECT_EQ(e.FindSceneDef("Base_alpha"), nullptr);
         EXPECT_EQ(base->not_base, 0);
         EXPECT_STREQ(base->display_name, " Desert Outpost");
         // The name is the rest of the line with its spaces: one leading blank, 6 letters, a blank
         // and 7 letters make 15.
         EXPECT_EQ(std::strlen(base->display_name), 15u);
         EXPECT_EQ(base->id, 0);
         EXPECT_DOUBLE_EQ(base->extents[0], -400.0);
         // All four object lines make a start point, the one with an unknown kind included.
         ASSERT_EQ(base->StartPointCount(), 4);
         const SceneObjectPlacement* seven = base->StartPointAt(0);
         // The line stops after six numbers, so both optional fields must be zero.
         EXPECT_EQ(seven->flatten, 0);
         EXPECT_EQ(seven->texture, 0);
         // The angles follow the position, with the one for y first and the one for x last: of 4 5
         // 6, y takes 4 and x takes 6.
         EXPECT_FLOAT_EQ(seven->angle_y, 4.0f);
         EXPECT_FLOAT_EQ(seven->angle_x, 6.0f);
         EXPECT_EQ(base->StartPointAt(1)->flatten, 1);
         EXPECT_EQ(base->StartPointAt(2)->texture, 128);
         // An unknown kind takes the first one.
         EXPECT_EQ(base->StartPointAt(3)->definition, pad);
         EXPECT_EQ(base->StartPointAt(3)->index, 3);
         SceneDef* site = e.FindSceneDef("Site01");
         EXPECT_EQ(site->not_base, 1);
         EXPECT_EQ(site->id, 40);
         EXPECT_EQ(site->flags, 1);
         // extents X0 Z0 X1 Z1 are kept as z min, x min, z max, x max.
         EXPECT_DOUBLE_EQ(site->extents[0], -20.0);
         EXPECT_DOUBLE_EQ(site->extents[1], -10.0);
         EXPECT_DOUBLE_EQ(site->extents[2], 40.0);
         EXPECT_DOUBLE_EQ(site->extents[3], 30.0);
         EXPECT_EQ(e.scene_def_count, 2);
     }},
    {"limits: patches, names, tokens",
     {{"pteScene.ini",
       [] {
           // The lambda is called on the spot, since a loop can't stand inside an initializer
           // list. Every count here goes past the limit checked below.
           Lines l = {"[scene]", "name " + std::string(40, 'n')};
           for (int i = 0; i < 34; ++i) l.push_back("texture " + std::to_string(i) + " -1 128 1");
           l.push_back("[endscene]");
           return l;
       }()},
      {"ptetypes.ini",
       [] {
           Lines l = {"[planettype]", "type " + std::string(20, 'x'), "[textures]"};
           for (int i = 0; i < 18; ++i) l.push_back("t" + std::to_string(i) + " 0 0 d");
           l.push_back("[endtextures]");
           std::string many = "texhgt";
           for (int i = 0; i < 80; ++i) many += " " + std::to_string(i);
           l.insert(l.end(), {"[climate]", many, "[endclimate]", "[endplanettype]"});
           return l;
       }()}},
     [](TerrainEngine& e) {
         const SceneDef* s = e.scene_defs;
         ASSERT_NE(s, nullptr);
         // The 40 letters are cut to 31, and the scene is still made.
         EXPECT_EQ(std::strlen(s->name), 31u);
         EXPECT_EQ(s->patch_count, 32);
         // The last patch kept is number 31, so the two beyond the limit are dropped and do not
         // overwrite earlier ones.
         EXPECT_EQ(s->patches[31].dx, 31);
         EXPECT_EQ(s->patches[0].dz, -1);
         EXPECT_EQ(s->patches[0].flatten, 1);
         EXPECT_EQ(std::strlen(e.planet_types[0].name), 15u);
         EXPECT_EQ(e.planet_types[0].texture_count, 16);
         // The line has 80 values, far more than are stored; the surplus must neither spoil the
         // climate nor stop the reading.
         EXPECT_EQ(e.planet_types[0].climates[0].texture_height_count, 16);
     }},
};

// GoogleTest runs the parameterized test once for each row; without this line the table would not
// be used.
INSTANTIATE_TEST_SUITE_P(Cases, TerrainDefinitions, ::testing::ValuesIn(read_cases));

TEST(TerrainDefinitionLines, TokensSplitAtTheSeparatorsWithEitherLineEnd)
{
    DefinitionStream s{"key=a,b:c\td ;gone\r\n; comment [x]\n\ntype=ROCKY\nsize 8\r\nlast"};
    // Equals sign, comma, colon, tab and blank all separate, and the semicolon ends the line's
    // content. The tab and blank around d make no empty tokens.
    ASSERT_EQ(ReadDefinitionLine(s), 5);
    EXPECT_STREQ(definition_tokens[0], "key");
    EXPECT_STREQ(definition_tokens[4], "d");
    // A comment or blank line gives 0, which is not the end: a reading loop must stop on the
    // negative result only.
    EXPECT_EQ(ReadDefinitionLine(s), 0);
    EXPECT_EQ(ReadDefinitionLine(s), 0);
    // A line ended by LF alone keeps its last character; a CR before the LF is dropped.
    ASSERT_EQ(ReadDefinitionLine(s), 2);
    EXPECT_STREQ(definition_tokens[1], "ROCKY");
    ASSERT_EQ(ReadDefinitionLine(s), 2);
    EXPECT_STREQ(definition_tokens[1], "8");
    // So does the file's last line without any line end.
    ASSERT_EQ(ReadDefinitionLine(s), 1);
    EXPECT_STREQ(definition_tokens[0], "last");
    // The line before had 8 in this place. Tokens past the end of a line are emptied, so a missing
    // value reads as an empty string.
    EXPECT_STREQ(definition_tokens[1], "");
    EXPECT_EQ(ReadDefinitionLine(s), -1);
    s.Rewind();
    // The search goes forward from the current position, so the stream has to be rewound first.
    // The word is found even though it stands in a comment.
    EXPECT_EQ(SeekDefinitionSection("[x]", s), 1);
    EXPECT_EQ(SeekDefinitionSection("[planet]", s), -1);
}

// The scan of one planet's scenes: planet 1 has zones 0..5, and zone 5 (at zone 0, 0) places scene
// "Row" three times; placement 2 stands at (100000, 100000).
class TerrainScan : public ::testing::Test {
  protected:
    void SetUp() override
    {
        files_.Minimal();
        files_.Set("pteScene.ini", {"[scene]", "name Row", "start 0 0 0 10 20 30", "object PAD -19200 5 0 1 2 3",
                                    "object PAD 19200 6 0", "object PAD 0 7 -19200", "object PAD 0 8 19200",
                                    "[endscene]", "[scene]", "name Empty", "[endscene]"});
        Lines defs = {"[planet]", "name first", "[endplanet]", "[planet]", "name second"};
        // Five zones far from the scan come first, so that the zone's index in the ids is 5 and
        // not 0.
        for (int z = 0; z < 5; ++z) defs.push_back("[mzone] z" + std::to_string(z) + " 3 3");
        // The first two placements lie out of reach, which makes the one that is found number 2.
        defs.insert(defs.end(), {"[region] 0 0 1 1 Terran Military", "[mzone] five 0 0", "[scene] Row 500000 500000",
                                 "[scene] Row 500000 600000", "[scene] Row 100000 100000", "[endplanet]"});
        files_.Set("ptedefs.ini", defs);
        files_.Serve();
        engine_.Init();
    }
    void TearDown() override { engine_.Shutdown(); }
    TerrainFiles files_;
    TerrainEngine engine_;
};

TEST_F(TerrainScan, ListsTheObjectsOfTheSquareWithTheirIds)
{
    const int n = engine_.ScanScenes(1, 100000.0, 100000.0, 19200.0f, 0);
    // The objects at x - 19200 and z - 19200 lie on the square's open sides; those at + 19200 are in.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(engine_.scene_list_count, 2);
    const SceneListEntry& a = engine_.scene_list[0];
    // The id is built from planet 1, zone 5, placement 2 and object 1, with seven bits for each
    // step down: 2097152 + 81920 + 256 + 1 = 2179329.
    EXPECT_EQ(a.id, 1 * (1 << 21) + 5 * (1 << 14) + 2 * (1 << 7) + 1);
    EXPECT_DOUBLE_EQ(a.x, 119200.0);
    EXPECT_DOUBLE_EQ(a.z, 100000.0);
    EXPECT_DOUBLE_EQ(a.height, 6.0);
    // This object's line gives no angles, so the 10 and 30 are those of the scene's start line.
    EXPECT_FLOAT_EQ(a.angle_y, 10.0f);
    EXPECT_FLOAT_EQ(a.angle_x, 30.0f);
    EXPECT_NE(a.region, nullptr);
    const SceneListEntry& b = engine_.scene_list[1];
    EXPECT_EQ(b.id, 1 * (1 << 21) + 5 * (1 << 14) + 2 * (1 << 7) + 3);
    EXPECT_DOUBLE_EQ(b.z, 119200.0);
    // The start point remembers which entry of the list it went to, here the second.
    EXPECT_EQ(engine_.FindSceneDef("Row")->StartPointAt(3)->list_slot, 1);
}

TEST_F(TerrainScan, FindsNothingAsMinusOne)
{
    // A count left over from an earlier scan must be cleared even when nothing is found: the
    // return value is -1, but the list's own count is 0.
    engine_.scene_list_count = 9;
    // Planet 0 has no zones.
    EXPECT_EQ(engine_.ScanScenes(0, 100000.0, 100000.0, 19200.0f, 0), -1);
    EXPECT_EQ(engine_.scene_list_count, 0);
    // The square misses every object, and planet 7 below does not exist; both give the same -1 as
    // a planet without zones.
    EXPECT_EQ(engine_.ScanScenes(1, 150000.0, 150000.0, 100.0f, 0), -1);
    EXPECT_EQ(engine_.ScanScenes(7, 100000.0, 100000.0, 19200.0f, 0), -1);
}

TEST(TerrainScanCapacity, ListsNoMoreThanTheListHolds)
{
    TerrainFiles files;
    files.Minimal();
    Lines scene = {"[scene]", "name Crowd"};
    // The objects stand at x offsets 0 to 299, all well within the 2000 units scanned, so only the
    // list's capacity can hold the number down.
    for (int i = 0; i < 300; ++i) scene.push_back("object PAD " + std::to_string(i) + " 0 0");
    scene.push_back("[endscene]");
    files.Set("pteScene.ini", scene);
    files.Set("ptedefs.ini", {"[planet]", "name p", "[mzone] z 0 0", "[scene] Crowd 1000 1000", "[endplanet]"});
    files.Serve();
    TerrainEngine engine;
    engine.Init();
    EXPECT_EQ(engine.ScanScenes(0, 1000.0, 1000.0, 2000.0f, 0), scene_list_capacity);
    // Entry 255 is filled like the others; its definition is the first object kind, the PAD named
    // on each line.
    EXPECT_EQ(engine.scene_list[255].definition, engine.object_defs);
    engine.Shutdown();
}

} // namespace
