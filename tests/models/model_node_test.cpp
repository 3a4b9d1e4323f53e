/*
 * Builds small node trees by hand and checks who owns what, how lookups behave and how bounds are
 * gathered. Nodes delete the children added to them but not borrowed ones, and they share
 * reference-counted meshes, which go with the last node that holds them. World matrices have to be
 * updated before bounds are computed. No model file is read here.
 */
#include <gtest/gtest.h>

#include "models/mesh.h"
#include "models/model_node.h"

#include <memory>

namespace {

// The mesh is handed to the node, which releases it; the caller owns the node until it is added to
// a parent.
ModelNode* node_with_mesh(const char* name)
{
    ModelNode* node = new ModelNode;
    node->SetMesh(new Mesh(name));
    return node;
}

} // namespace

TEST(ModelNode, ChildrenTakeSlotsAndRemovalMovesTheLastOneIn)
{
    auto root = std::make_unique<ModelNode>();
    ModelNode* a = new ModelNode;
    ModelNode* b = new ModelNode;
    ModelNode* c = new ModelNode;
    for (ModelNode* n : {a, b, c}) ASSERT_TRUE(root->AddChild(n));
    EXPECT_EQ(a->parent, root.get());
    // The last child fills the gap: from a, b, c the slots become c, b. An index kept from before
    // a removal may therefore name another child.
    root->RemoveChild(a);
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(root->GetChild(0), c);
    EXPECT_EQ(root->GetChild(1), b);
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(a->parent, nullptr);
    ModelNode stranger;
    root->RemoveChild(&stranger); // not a child: only its parent link is cleared
    EXPECT_EQ(root->ChildCount(), 2);
    // Removal hands ownership back to the caller, so the node has to be deleted here.
    delete a;

    // A borrowed child outlives its parent.
    ModelNode gear;
    // The node is on the stack, so a parent that deleted it would be an error; the check after the
    // reset touches it to show it is still alive.
    root->AddBorrowedChild(&gear);
    root.reset();
    EXPECT_EQ(gear.ChildCount(), 0);

    ModelNode full;
    ModelNode kids[ModelNode::max_children + 1];
    for (int i = 0; i < ModelNode::max_children; ++i) EXPECT_TRUE(full.AddBorrowedChild(&kids[i]));
    EXPECT_FALSE(full.AddBorrowedChild(&kids[ModelNode::max_children]));
}

TEST(ModelNode, TagsKeepTheirOrderAndCopiesAreTheNodes)
{
    ModelNode node;
    ModelNodeTag tag;
    for (int kind : {TAG_GUN, TAG_POD, TAG_CONTRAIL}) {
        tag.kind = kind;
        node.AddTag(tag);
    }
    EXPECT_EQ(node.tag_count, 3);
    EXPECT_EQ(node.GetTag(1)->kind, TAG_POD);
    EXPECT_EQ(node.GetTag(3), nullptr);
    node.RemoveTag(1);
    // An index past the end changes nothing: the count goes from 3 to 2, not to 1.
    node.RemoveTag(7);
    EXPECT_EQ(node.tag_count, 2);
    EXPECT_EQ(node.GetTag(1)->kind, TAG_CONTRAIL);
    EXPECT_NE(node.GetTag(0), &tag);
}

TEST(ModelNode, FindByMeshNameIgnoresCaseAndTheLastMatchWins)
{
    std::unique_ptr<ModelNode> root(node_with_mesh("hull"));
    ModelNode* first = node_with_mesh("~RWeapon");
    root->AddChild(first);
    ModelNode* inner = node_with_mesh("arm");
    first->AddChild(inner);
    ModelNode* second = node_with_mesh("~rweapon");
    inner->AddChild(second);
    // The match lies below the first one, so the search must go on into a node that already
    // matched.
    EXPECT_EQ(root->FindNodeByMeshName("~rweapon"), second);
    EXPECT_EQ(root->FindNodeByMeshName("HULL"), root.get());
    EXPECT_EQ(root->FindNodeByMeshName("none"), nullptr);
}

TEST(ModelNode, CopiesShareMeshesAndMeshesGoWithTheirLastNode)
{
    std::unique_ptr<ModelNode> root(node_with_mesh("hull"));
    root->AddChild(node_with_mesh("turret"));
    ModelNodeTag tag;
    tag.kind = TAG_GUN;
    root->children[0]->AddTag(tag);
    root->name = "ship";

    // The caller owns the copy. Nodes and tags are duplicated while the meshes are shared, which
    // is why the count becomes 2.
    std::unique_ptr<ModelNode> copy(ModelNode::CopyConstruct(*root));
    EXPECT_EQ(copy->name, "ship");
    EXPECT_EQ(copy->GetMesh(), root->GetMesh());
    EXPECT_EQ(root->GetMesh()->RefCount(), 2);
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->children[0]->parent, copy.get());
    EXPECT_EQ(copy->children[0]->tag_count, 1);
    root.reset();
    EXPECT_EQ(copy->GetMesh()->RefCount(), 1);
    EXPECT_STREQ(copy->children[0]->GetMeshName(), "turret");
}

TEST(ModelNode, BoundsCoverTheTreeExceptTildeNodes)
{
    std::unique_ptr<ModelNode> root(node_with_mesh("hull"));
    root->box_min = Vector(-1, -1, -1);
    root->box_max = Vector(1, 1, 1);
    ModelNode* wing = node_with_mesh("wing");
    Matrix out;
    out.SetTranslation(Vector(5, 0, 0));
    wing->SetPivotTM(out);
    wing->box_min = Vector(-1, 0, 0);
    wing->box_max = Vector(1, 0, 0);
    root->AddChild(wing);
    ModelNode* hidden = node_with_mesh("~helper");
    hidden->box_min = Vector(-50, -50, -50);
    hidden->box_max = Vector(50, 50, 50);
    root->AddChild(hidden);

    root->UpdateMatrices(0.0f);
    EXPECT_EQ(wing->world_tm.GetTranslation().x, 5.0f);
    // The limits start inside out, so the first box met replaces them.
    Vector minimum(1e20f, 1e20f, 1e20f), maximum(-1e20f, -1e20f, -1e20f);
    root->ComputeBounds(minimum, maximum);
    // The wing's own maximum of 1 plus its offset of 5.
    EXPECT_EQ(maximum.x, 6.0f);
    EXPECT_EQ(minimum.x, -1.0f);
    EXPECT_EQ(root->box_max.x, 6.0f);
    EXPECT_EQ(hidden->box_max.x, 50.0f); // left as it was
    // The hull's minimum of -1 seen from the wing at x = 5 is -1 - 5 = -6.
    EXPECT_EQ(wing->box_min.x, -6.0f);   // the subtree box so far, in the wing's frame
}
