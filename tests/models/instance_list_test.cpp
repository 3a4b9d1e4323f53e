// Instance lists read from the main model set, and the models preloaded at start-up.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "core/frame_state.h"
#include "core/resource_set.h"
#include "core/working_dir.h"
#include "gfx/gfx_device_base.h"
#include "models/instance_list.h"
#include "models/mesh.h"
#include "models/model_preload.h"

#include <sstream>

namespace {

// Covers the text blocks that place model instances, the list files made of them, the listing of
// files by extension, and the preloading of models. The block tests parse strings in memory; the
// others write files into a test directory and, where models are needed, open the sets before
// calling the loaders. The fixture keeps the loaded nodes, and its tear-down frees them and both
// preload lists before it checks that the shared mesh cache is empty. The frame hooks are global
// pointers, so the fixture saves them on construction and puts them back afterwards.
std::vector<std::string> loading_frames;
// Each call adds one entry, so the size of the vector is the number of frames opened. It is a
// plain function because the hook is a bare function pointer, which cannot carry captured state.
void count_frame_open()
{
    loading_frames.push_back("frame");
}
// Does nothing, so that a frame opened and closed counts once.
void count_frame_close() {}

class InstanceLists : public TextureFilesTest {
  protected:
    // Nodes and preload lists hold meshes, so they must go before the cache is checked, and the
    // base tear-down runs last.
    void TearDown() override
    {
        // Entries may be null, as for a listed model that was not found; deleting a null pointer
        // does nothing.
        for (ModelNode* n : nodes) delete n;
        nodes.clear();
        free_preloaded_models();
        free_crew_models();
        frame_scope_open = saved_open;
        frame_scope_close = saved_close;
        free_working_dir();
        EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes";
        TextureFilesTest::TearDown();
    }
    std::vector<ModelNode*> nodes;
    // Member initialisers run before the test body, so these hold the hooks as they were before a
    // test replaced them.
    void (*saved_open)() = frame_scope_open;
    void (*saved_close)() = frame_scope_close;
};

InstanceRecord block(const std::string& text)
{
    std::istringstream in(text);
    InstanceRecord r;
    ReadInstanceBlock(in, r);
    return r;
}

} // namespace

TEST(InstanceBlocks, ABlockGivesNameSubNameAnglesAndPosition)
{
    InstanceRecord r = block("{ cargo_pod:Left 0 90 0 100 0 -250 }");
    EXPECT_EQ(r.name, "cargo_pod");
    EXPECT_EQ(r.sub_name, "Left");
    EXPECT_EQ(r.angles.y, 90.0f);
    EXPECT_EQ(r.position.x, 100.0f);
    EXPECT_EQ(r.position.z, -250.0f);

    r = block("junk before { pod:a:b 1 2 3 4 5 6 trailing words } after");
    EXPECT_EQ(r.name, "pod");
    EXPECT_EQ(r.sub_name, "a:b") << "everything after the first colon";
    EXPECT_EQ(r.position.z, 6.0f);

    // Two blocks in a row: the text inside the first after its numbers is skipped up to its brace.
    std::istringstream two("{ a 1 2 3 4 5 6 x y } ; { b 0 0 0 7 8 9 }");
    InstanceRecord first, second;
    ReadInstanceBlock(two, first);
    ReadInstanceBlock(two, second);
    EXPECT_EQ(second.name, "b");
    EXPECT_EQ(second.sub_name, "");
    EXPECT_EQ(second.position.y, 8.0f);

    // A malformed number counts as 0 and the block still ends at its brace; a long name is cut.
    std::istringstream bad("{ c 1 oops 3 4 5 6 } { d 1 1 1 1 1 1 }");
    ReadInstanceBlock(bad, first);
    ReadInstanceBlock(bad, second);
    EXPECT_EQ(first.angles.y, 0.0f);
    EXPECT_EQ(second.name, "d");
    // A name of 300 letters comes back with 255.
    EXPECT_EQ(block("{ " + std::string(300, 'n') + " 0 0 0 0 0 0 }").name.size(), 255u);
    EXPECT_EQ(block("").name, "");
}

TEST_F(InstanceLists, ModelsComeFromTheMainSetOnly)
{
    dir.write("four/ASTEROID.3D", model_bytes(box_model("rock")));
    dir.write("two/BEACON.3D", model_bytes(box_model("beacon")));
    // The leading 3 announces the number of blocks. The text between the first two has no braces
    // and is passed over, and the lower-case name must still find ASTEROID.3D.
    dir.write("four/field.3dg", "3\n{ asteroid.3d:Big 0 90 0 100 0 -250 }\n"
                                "-- the beacon only the fallback set holds --\n"
                                "{ beacon.3d 0 0 0 1 2 3 }\n{ ASTEROID.3D 1 2 3 4 5 6 }\n");
    dir.write("four/scaled.3dg", "1 { asteroid.3d 0.001 0 0 0.1 0 0 }");
    dir.write("four/none.3dg", "0");
    // In this file and the next two the block itself is well formed, so an empty result can only
    // come from the count.
    dir.write("four/negative.3dg", "-1 { asteroid.3d 0 0 0 0 0 0 }");
    dir.write("four/huge.3dg", "999999999 { asteroid.3d 0 0 0 0 0 0 }");
    dir.write("four/words.3dg", "many { asteroid.3d 0 0 0 0 0 0 }");
    open();

    nodes = LoadInstanceList("field.3dg");
    ASSERT_EQ(nodes.size(), 3u);
    ASSERT_NE(nodes[0], nullptr);
    EXPECT_STREQ(nodes[0]->GetMeshName(), "rock");
    Vector at;
    nodes[0]->GetTranslation(at);
    EXPECT_EQ(at.x, 100.0f);
    EXPECT_EQ(nodes[0]->offset_angles.y, 90.0f);
    EXPECT_EQ(nodes[1], nullptr) << "a model only in the fallback set is missing";
    ASSERT_NE(nodes[2], nullptr);
    // Names come back in the case they were written in, and the beacon is listed although its
    // model does not load.
    EXPECT_EQ(ReadInstanceNames("field.3dg"), (std::vector<std::string>{"asteroid.3d", "beacon.3d", "ASTEROID.3D"}));
    // The sub name is shown where there is one, as "Big" is; otherwise the model name takes its
    // place.
    EXPECT_EQ(ReadInstanceDisplayNames("field.3dg"), (std::vector<std::string>{"Big", "beacon.3d", "ASTEROID.3D"}));
    int count = -1;
    EXPECT_EQ(ReadInstanceNames("field.3dg", &count).size(), 3u);
    EXPECT_EQ(count, 3);

    std::vector<ModelNode*> scaled = LoadInstanceListScaled("scaled.3dg");
    ASSERT_EQ(scaled.size(), 1u);
    scaled[0]->GetTranslation(at);
    // The file says 0.1 and the node stands at 100, a factor of 1000; the angle 0.001 becomes 1 in
    // the same way.
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(scaled[0]->offset_angles.x, 1.0f) << "the angles are multiplied too";
    // Handed to the fixture so that tear-down frees it before the mesh cache is checked.
    nodes.push_back(scaled[0]);

    // Nothing to read: empty, count 0.
    for (const char* name : {"none.3dg", "missing.3dg", "negative.3dg", "huge.3dg", "words.3dg"}) {
        EXPECT_TRUE(LoadInstanceList(name).empty()) << name;
        // Set to -1 again before each call, so that a 0 afterwards proves the reader wrote it.
        count = -1;
        EXPECT_TRUE(ReadInstanceNames(name, &count).empty()) << name;
        EXPECT_EQ(count, 0) << name;
    }
}

TEST_F(InstanceLists, ListFilesWithExtensionMatchesWithoutRegardToCase)
{
    dir.write("a.3dg", "0");
    dir.write("B.3DG", "0");
    dir.write("c.txt", "0");
    // Plain byte order would put the capital B first; the expected list has a.3dg in front.
    EXPECT_EQ(ListFilesWithExtension("3dg"), (std::vector<std::string>{"a.3dg", "B.3DG"}));
    EXPECT_TRUE(ListFilesWithExtension("zip").empty());
}

TEST_F(InstanceLists, PreloadingLoadsTheModelsFolderWithALoadingFramePerFile)
{
    for (const char* name : {"Models/ALPHA.3D", "Models/beta.3d", "Models/Gamma.3D", "Models/notes.txt"})
        dir.write(name, "on disk only the name counts");
    dir.write("four/alpha.3d", model_bytes(box_model("alpha")));
    dir.write("four/beta.3d", model_bytes(box_model("beta")));
    open();
    save_working_dir();
    // The vector is global, so entries from an earlier test would add to this count.
    loading_frames.clear();
    frame_scope_open = count_frame_open;
    frame_scope_close = count_frame_close;

    preload_all_models();
    ASSERT_EQ(preloaded_models.size(), 3u);
    EXPECT_STREQ(preloaded_models[0]->GetMeshName(), "alpha");
    EXPECT_STREQ(preloaded_models[1]->GetMeshName(), "beta");
    EXPECT_EQ(preloaded_models[2]->GetMesh(), nullptr) << "not in the sets: an empty root, kept";
    // One frame for each of the three .3D files, the one without a model included; notes.txt gets
    // none.
    EXPECT_EQ(loading_frames.size(), 3u);
    EXPECT_EQ(device->loading, 0);
    // Tear-down frees the list again, so freeing an empty list has to work too.
    free_preloaded_models();
    EXPECT_TRUE(preloaded_models.empty());
}

TEST_F(InstanceLists, PreloadedCrewModelsShareTheirMeshesWithLaterLoads)
{
    // The figure has a child node so that mesh sharing is checked below the root as well.
    ModelSource person = box_model("torso");
    person.root.children.push_back(ModelSourceNode{});
    person.root.children[0].mesh = box_mesh("head", 0.3f);
    dir.write("four/marine_rforce.3d", model_bytes(person));
    open();
    preload_crew_models();
    ASSERT_EQ(crew_models.size(), 18u);
    EXPECT_STREQ(crew_models[1]->GetMeshName(), "torso");
    // A crew name without a file still takes its slot, so the list has 18 entries although only
    // one model was written, and that model stays at index 1.
    EXPECT_EQ(crew_models[0]->GetMesh(), nullptr);
    const Mesh* torso = crew_models[1]->GetMesh();
    const Mesh* head = crew_models[1]->GetChild(0)->GetMesh();
    std::unique_ptr<ModelNode> later(ModelNode::CreateFromFile("marine_rforce.3d", nullptr, false));
    // Compares addresses, not contents: the later load must use the very mesh that the preloaded
    // tree holds.
    EXPECT_EQ(later->GetMesh(), torso);
    EXPECT_EQ(later->GetChild(0)->GetMesh(), head);
    // Dropped first, so that the crew list holds this test's last nodes on the shared meshes when
    // it is freed.
    later.reset();
    free_crew_models();
    EXPECT_TRUE(crew_models.empty());
}
