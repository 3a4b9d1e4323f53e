#include "data/language_texts.h"

#include "core/fatal_error.h"
#include "core/file_digest.h"
#include "data/load_failure.h"
#include "platform/file_write.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

MessageNode* tree_root = nullptr;
int current_language = -1;
int node_count = 0;

// Byte-wise order of keys.
bool key_less(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0;
}

char* copy_text(std::string_view s)
{
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (!p) return nullptr;
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
    return p;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// In-order walk into a sorted list of nodes (iterative: a tree built elsewhere need not be shallow).
void flatten(MessageNode* root, std::vector<MessageNode*>& out)
{
    std::vector<MessageNode*> stack;
    MessageNode* n = root;
    while (n || !stack.empty()) {
        while (n) {
            stack.push_back(n);
            n = n->left;
        }
        n = stack.back();
        stack.pop_back();
        out.push_back(n);
        n = n->right;
    }
}

// Builds the tree from the sorted nodes first..last-1: one node alone; two as root and right child;
// three with the middle one at the root; from four on, the root at (k - 2) / 2.
MessageNode* build(std::vector<MessageNode*>& list, size_t first, size_t end)
{
    size_t k = end - first;
    if (k == 0) return nullptr;
    size_t at;
    if (k == 1 || k == 2)
        at = first;
    else if (k == 3)
        at = first + 1;
    else
        at = first + (k - 2) / 2;
    MessageNode* root = list[at];
    root->left = build(list, first, at);
    root->right = build(list, at + 1, end);
    return root;
}

[[noreturn]] void out_of_memory_msgtree()
{
    out_of_memory("Msgtree", __LINE__);
}

// Line reading over a body: a line ends at a line feed, a carriage return or a zero byte; a backslash
// before a line end drops both; '{' starts a (nesting) comment to its '}' or the line end; at most 1023
// characters are kept. A last line without a line end is not used.
class LineReader {
  public:
    explicit LineReader(std::string_view body) : s_(body) {}

    bool next(std::string& line)
    {
        line.clear();
        int depth = 0;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '\n' || c == '\r' || c == 0) return true;
            if (c == '\\' && pos_ < s_.size() && (s_[pos_] == '\r' || s_[pos_] == '\n')) {
                ++pos_;
                continue;
            }
            if (c == '{') {
                ++depth;
                continue;
            }
            if (depth > 0) {
                if (c == '}') --depth;
                continue;
            }
            if (line.size() < max_line) line.push_back(c);
        }
        return false;
    }

  private:
    static constexpr size_t max_line = 1023;
    std::string_view s_;
    size_t pos_ = 0;
};

bool is_delimiter(char c, bool menu_key)
{
    return c == '"' || c == '\'' || c == '/' || c == '\\' || c == '`' || (c == '|' && !menu_key);
}

// Splits a body line into key and text; false for lines that hold no entry.
bool parse_line(std::string_view line, std::string_view& key, std::string_view& text)
{
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '#') return false;
    size_t blank = line.find(' ');
    // A key without a blank after it is outside the format: the line is skipped.
    if (blank == std::string_view::npos) return false;
    key = line.substr(0, blank);
    std::string_view rest = line.substr(blank + 1);
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        text = {};
        return true;
    }
    rest.remove_prefix(start);
    bool menu_key = key.substr(0, 5) == "MENU_";
    if (is_delimiter(rest[0], menu_key)) {
        size_t close = rest.find(rest[0], 1);
        // Without a closing delimiter the text runs to the end of the line.
        text = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        return true;
    }
    size_t end = rest.find_last_not_of(" \t");
    text = rest.substr(0, end + 1);
    return true;
}

} // namespace

void message_body_merge(std::string_view body)
{
    std::vector<MessageNode*> list;
    flatten(tree_root, list);
    // Keys are matched without regard to case while loading; a map stands for the walk over the list.
    std::unordered_map<std::string, MessageNode*> by_key;
    for (MessageNode* n : list) by_key.emplace(lower(n->key), n);

    std::vector<MessageNode*> added;
    LineReader reader(body);
    std::string line;
    while (reader.next(line)) {
        std::string_view key, text;
        if (!parse_line(line, key, text)) continue;
        MessageNode*& node = by_key[lower(key)];
        if (!node) {
            node = new (std::nothrow) MessageNode;
            if (!node) out_of_memory_msgtree();
            node->key = copy_text(key);
            if (!node->key) out_of_memory_msgtree();
            added.push_back(node);
        }
        char* copy = copy_text(text);
        if (!copy) out_of_memory_msgtree();
        std::free(node->text);
        node->text = copy;
    }

    if (!added.empty()) {
        std::sort(added.begin(), added.end(), [](MessageNode* a, MessageNode* b) { return key_less(a->key, b->key); });
        std::vector<MessageNode*> merged;
        merged.reserve(list.size() + added.size());
        std::merge(list.begin(), list.end(), added.begin(), added.end(), std::back_inserter(merged),
                   [](MessageNode* a, MessageNode* b) { return key_less(a->key, b->key); });
        list.swap(merged);
    }
    node_count = static_cast<int>(list.size());
    tree_root = build(list, 0, list.size());
}

int message_file_load(const char* file_name)
{
    std::string bytes;
    if (!file_name || !read_file(file_name, bytes)) return 1;
    long offset = md5_verify_buffer(bytes.data(), bytes.size());
    if (offset < 0) return 1;
    message_body_merge(std::string_view(bytes).substr(static_cast<size_t>(offset)));
    return 0;
}

const char* message_text(const char* key)
{
    if (!key) return key;
    const MessageNode* n = tree_root;
    while (n) {
        int c = std::strcmp(key, n->key);
        if (c == 0) return n->text;
        n = c < 0 ? n->left : n->right;
    }
    return key;
}

const char* language_file_name(int n)
{
    static const char* const files[] = {"ENGLISH.LNG", "GERMAN.LNG", "FRENCH.LNG", "SPANISH.LNG", "ITALIAN.LNG",
                                        "LANG5.LNG",   "LANG6.LNG",  "LANG7.LNG",  "LANG8.LNG",   "LANG9.LNG"};
    return n >= 0 && n <= 9 ? files[n] : files[0];
}

void language_set(int n)
{
    if (n == current_language) return;
    const char* file = language_file_name(n);
    if (message_file_load(file) != 0) data_load_fatal(std::string("Cannot load ") + file, -1);
    current_language = n;
}

int language_current()
{
    return current_language;
}

void message_tree_reset()
{
    tree_root = nullptr;
    node_count = 0;
    current_language = -1;
}

void message_tree_free()
{
    std::vector<MessageNode*> list;
    flatten(tree_root, list);
    for (MessageNode* n : list) {
        std::free(n->key);
        std::free(n->text);
        delete n;
    }
    message_tree_reset();
}

const MessageNode* message_tree_root()
{
    return tree_root;
}

int message_tree_size()
{
    return node_count;
}
