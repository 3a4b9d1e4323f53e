#pragma once
#include <cstdint>
#include <memory>
#include <string>

// The names of the navigation place codes, as NAVDATA.INI gives them: an unbalanced binary search tree
// keyed by code, filled in file order. Smaller codes go left, equal or larger ones right, so of two
// places with one code the first inserted is the one found.
struct NavNameNode {
    NavNameNode() = default;
    NavNameNode(const NavNameNode&) = delete;
    NavNameNode& operator=(const NavNameNode&) = delete;
    // Frees the subtrees without recursion: a file sorted by code makes the tree a chain.
    ~NavNameNode();

    std::string text; // empty in a node that holds no place yet
    std::int16_t code = 0;
    std::unique_ptr<NavNameNode> left;
    std::unique_ptr<NavNameNode> right;
};

// The root, one per process; null until NAVDATA.INI has been read.
extern NavNameNode* nav_name_tree;

// A node with empty text, code 0 and no children.
NavNameNode* nav_name_node_init();
// Inserts a place below (or into) the node.
void nav_name_insert(NavNameNode* node, const std::string& text, int code);
// The name of a code searched from the node; "SPACE" when the code is not in the tree. The text lives
// as long as the tree.
const char* nav_name_by_code(NavNameNode* node, int code);
// Destroys the node and both its subtrees.
void nav_name_tree_free(NavNameNode* node);
