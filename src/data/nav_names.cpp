/*
 * Keeps place names in a binary tree searched by code. Insertion descends to an empty node and
 * fills it, creating children on the way; lookup follows the same ordering. Parents own their
 * children, while the root is a raw pointer freed through nav_name_tree_free.
 */
#include "data/nav_names.h"

#include "core/fatal_error.h"
#include <new>
#include <vector>

NavNameNode* nav_name_tree = nullptr;

NavNameNode::~NavNameNode()
{
    std::vector<std::unique_ptr<NavNameNode>> pending;
    if (left) pending.push_back(std::move(left));
    if (right) pending.push_back(std::move(right));
    while (!pending.empty()) {
        // The node's children move to the list before it is destroyed, so its own destructor finds
        // none and the call depth stays constant.
        std::unique_ptr<NavNameNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->left) pending.push_back(std::move(node->left));
        if (node->right) pending.push_back(std::move(node->right));
        // node goes here with no children left
    }
}

NavNameNode* nav_name_node_init()
{
    return ORVAX_CHECK_ALLOC(new (std::nothrow) NavNameNode());
}

void nav_name_insert(NavNameNode* node, const std::string& text, int code)
{
    const auto key = static_cast<std::int16_t>(code);
    while (node) {
        if (node->text.empty()) {
            node->text = text;
            node->code = key;
            return;
        }
        // A reference to the owning slot, so the reset links the new node into the tree; the next
        // pass finds its text empty and fills it.
        std::unique_ptr<NavNameNode>& child = key < node->code ? node->left : node->right;
        if (!child) child.reset(nav_name_node_init());
        node = child.get();
    }
}

const char* nav_name_by_code(NavNameNode* node, int code)
{
    while (node) {
        if (code == node->code) return node->text.c_str();
        node = code > node->code ? node->right.get() : node->left.get();
    }
    return "SPACE";
}

void nav_name_tree_free(NavNameNode* node)
{
    delete node;
}
