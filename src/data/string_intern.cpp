#include "data/string_intern.h"

#include <set>
#include <string>

namespace {

// Ordered by byte-wise comparison. Nodes of a std::set never move, so the c_str() of an element is a
// stable shared copy for as long as the element lives.
std::set<std::string, std::less<>>& intern_tree()
{
    static std::set<std::string, std::less<>> tree;
    return tree;
}

} // namespace

const char* string_intern(const char* text)
{
    if (!text) return nullptr;
    auto& tree = intern_tree();
    auto it = tree.find(std::string_view(text));
    if (it == tree.end()) it = tree.emplace(text).first;
    return it->c_str();
}

void intern_tree_free()
{
    intern_tree().clear();
}
