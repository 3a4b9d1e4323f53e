// The demo models made from content/models.txt: each one reads, with the parts the game looks for.
#include "model_fixture.h"

#include "models/mesh.h"
#include "tools/content/build_models.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Builds the demo models once for the whole suite from the content folder of the source tree and
// keeps their bytes in a static map keyed by file name, so each test parses its own node trees
// from the same bytes. The tests load a model through the fixture, then walk its tree or look up
// nodes by mesh name and check meshes, tags and texture names. The two free functions recurse
// through a tree and add to a container the caller passes in. The map exists only between suite
// set-up and tear-down, and the tests only read it.
class DemoModels : public ModelFileTest {
  protected:
    static void SetUpTestSuite()
    {
        // Allocated before the build is asserted: a failed ASSERT returns from this function at
        // once, and the map is then empty but still valid to read and delete.
        models = new std::map<std::string, std::vector<std::uint8_t>>;
        std::vector<BuiltModel> built;
        ASSERT_TRUE(make_demo_models(std::string(ORVAX_SOURCE_DIR) + "/content", built));
        // The bytes are moved because the local list dies with this function. If two built models
        // shared a file name, the later one would win.
        for (BuiltModel& m : built) (*models)[m.file_name] = std::move(m.bytes);
    }
    static void TearDownTestSuite()
    {
        delete models;
        // Cleared so that nothing keeps the address of the deleted map; set-up allocates a new one
        // if the suite runs again.
        models = nullptr;
    }
    // The lookup is by exact case, and at() throws for a name the builder did not make, so a
    // missing model cannot pass for one that failed to parse. The caller owns the returned tree.
    std::unique_ptr<ModelNode> load(const std::string& name) { return read_model(models->at(name), name.c_str()); }

    static std::map<std::string, std::vector<std::uint8_t>>* models;
};
std::map<std::string, std::vector<std::uint8_t>>* DemoModels::models = nullptr;

// Adds to out without clearing it, so a container used for a second model must be emptied first.
// It is a multiset because repeats matter: two turret tags count as 2.
void kinds_of(const ModelNode* node, std::multiset<int>& out)
{
    for (const ModelNodeTag* t = node->tags; t; t = t->next) out.insert(t->kind);
    for (int i = 0; i < node->ChildCount(); ++i) kinds_of(node->GetChild(i), out);
}

// Slot 0 of each texture set is the base map. Empty slots are left out so that they are not later
// looked up as picture names, and a node without a mesh still has its children visited.
void base_textures_of(const ModelNode* node, std::set<std::string>& out)
{
    if (const Mesh* mesh = node->GetMesh())
        for (const auto& slots : mesh->texture_names)
            if (!slots[0].empty()) out.insert(slots[0]);
    for (int i = 0; i < node->ChildCount(); ++i) base_textures_of(node->GetChild(i), out);
}

} // namespace

// Every surface a player meets wears a picture of its own kind: no model's base map is the checker
// stand-in or another picture the builder makes as squares.
TEST_F(DemoModels, NoModelWearsACheckerboard)
{
    std::map<std::string, std::string> recipes; // picture name -> recipe
    std::ifstream in(std::string(ORVAX_SOURCE_DIR) + "/content/textures.txt");
    ASSERT_TRUE(in);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string folder, file, recipe;
        // Lines with fewer than three words fail the extraction and are skipped, as are lines
        // whose first word starts with '#'. A repeated file name keeps its last recipe.
        if (words >> folder >> file >> recipe && folder[0] != '#') recipes[file] = recipe;
    }
    // Shows that the table was read and that the recipe is still spelled this way; otherwise the
    // inequality below could hold for the wrong reason.
    ASSERT_EQ(recipes["checker.tga"], "checker");
    for (const auto& [name, bytes] : *models) {
        SCOPED_TRACE(name);
        std::set<std::string> textures;
        base_textures_of(load(name).get(), textures);
        for (const std::string& texture : textures) {
            // Must come before the subscript below, which would insert an empty recipe for an
            // unknown picture, and an empty recipe would pass as not being a checker.
            ASSERT_TRUE(recipes.count(texture)) << texture << " is not made by the builder";
            EXPECT_NE(recipes[texture], "checker") << texture;
        }
    }
}

TEST_F(DemoModels, EveryModelTheDemoDataNamesReads)
{
    for (const char* name : {"KSTRIDER.3D", "RAPTOR.3D", "LANCE.3D", "SHUTTLE.3D", "STATION.3D", "MISSILE.3D",
                             "MARINE.3D", "JUMPGATE.3D", "ASTEROID.3D", "tree_demo.3D", "m310.3d", "zs10.3d",
                             "grenade.3d"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(models->count(name));
        auto root = load(name);
        ASSERT_NE(root->GetMesh(), nullptr);
        EXPECT_GT(root->GetMesh()->triangle_count, 0);
        EXPECT_GT(root->box_diagonal, 0.0f);
    }
}

TEST_F(DemoModels, TheCapitalShipCarriesItsTagsAndMaps)
{
    auto ship = load("KSTRIDER.3D");
    std::multiset<int> kinds;
    kinds_of(ship.get(), kinds);
    for (int kind : {TAG_TURRET, TAG_COCKPIT, TAG_GUN, TAG_POD, TAG_SHIP, TAG_ANIMATE, TAG_STROBE, TAG_FLARE,
                     TAG_SPOTLIGHT})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    EXPECT_EQ(kinds.count(TAG_TURRET), 2u);
    EXPECT_EQ(kinds.count(TAG_IG), 0u) << "no light's texture name turned into an IG tag";
    ASSERT_NE(ship->FindNodeByMeshName("bridge"), nullptr);
    EXPECT_EQ(ship->FindNodeByMeshName("bridge")->GetTag(0)->kind, TAG_COCKPIT);
    const std::array<std::string, 6>& hull = ship->GetMesh()->texture_names[0];
    EXPECT_EQ(hull[0], "ks_hull.tga");
    EXPECT_EQ(hull[2], "ks_hull_s.tga");
    EXPECT_EQ(hull[4], "ks_windows.tga");
    EXPECT_EQ(ship->FindNodeByMeshName("engine")->GetMesh()->texture_names[0][4], "ks_engine_g.tga");
    const Mesh* antenna = ship->FindNodeByMeshName("antenna")->GetMesh();
    EXPECT_EQ(antenna->materials[0].flags & MATERIAL_TWO_SIDED, MATERIAL_TWO_SIDED);
}

TEST_F(DemoModels, FormsAndSpecialNodes)
{
    auto rock = load("ASTEROID.3D");
    // Comparing with the whole mask demands both flags; a plain nonzero test would accept either
    // one alone.
    EXPECT_EQ(rock->GetMesh()->flags & (MESH_PACKED | MESH_INDEXED_NORMALS), MESH_PACKED | MESH_INDEXED_NORMALS);

    auto marine = load("MARINE.3D");
    EXPECT_EQ(marine->skinned, 1);
    EXPECT_GE(marine->GetMesh()->bone_count, 10);
    EXPECT_NE(marine->FindNodeByMeshName("~rweapon"), nullptr);

    auto station = load("STATION.3D");
    std::multiset<int> kinds;
    kinds_of(station.get(), kinds);
    EXPECT_TRUE(kinds.count(TAG_WP) && kinds.count(TAG_TEAM) && kinds.count(TAG_IG));
    EXPECT_NE(station->FindNodeByMeshName("~dock"), nullptr);

    auto raptor = load("RAPTOR.3D");
    // The station's tags are still in the set, and without clearing they could satisfy the
    // raptor's checks.
    kinds.clear();
    kinds_of(raptor.get(), kinds);
    EXPECT_TRUE(kinds.count(TAG_COCKPIT) && kinds.count(TAG_GUN) && kinds.count(TAG_CONTRAIL));

    auto tree = load("tree_demo.3D");
    EXPECT_EQ(tree->GetMesh()->tree, 1);
    EXPECT_EQ(tree->GetMesh()->material_count, 3) << "without a device there is no atlas to merge into";
}

// A person's rounds leave from the muzzle tag of the weapon model in hand (on its root node, which is
// all the launch searches) and fly toward the tag's direction point; without it a trigger pull launches
// nothing.
TEST_F(DemoModels, HandWeaponsCarryAMuzzleAheadOfTheGrip)
{
    for (const char* name : {"m310.3d", "zs10.3d", "gear_pistol.3d", "wristlaser.3d", "gear_rifle.3d", "gear_heavy.3d"}) {
        SCOPED_TRACE(name);
        auto weapon = load(name);
        const ModelNodeTag* muzzle = nullptr;
        // There is no early exit, so if the root carries several gun tags, the last one in the
        // list is checked.
        for (const ModelNodeTag* t = weapon->tags; t; t = t->next)
            if (t->kind == TAG_GUN) muzzle = t;
        ASSERT_NE(muzzle, nullptr);
        // The lines below read vectors 0 and 1, so fewer than two must stop the test here.
        ASSERT_GE(muzzle->vector_count, 2u);
        EXPECT_GT(muzzle->vectors[0].z, 0.0f) << "the muzzle lies at the front of the weapon";
        EXPECT_GT(muzzle->vectors[1].z, muzzle->vectors[0].z) << "and points forward";
    }
}

// The person round is a stretched sprite: the view draws it by the picture its SINGLEFRAME tag names,
// and a round without one flies unseen, with no tracer from the player's weapon.
TEST_F(DemoModels, ThePersonRoundNamesItsTracerPicture)
{
    auto round = load("SHOTs1r.3D");
    const ModelNodeTag* picture = nullptr;
    for (const ModelNodeTag* t = round->tags; t; t = t->next)
        if (t->kind == TAG_SINGLEFRAME) picture = t;
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->anim_name, "TRACER");
}
