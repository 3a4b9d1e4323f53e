// Instance lists: reading the blocks of a ".3dg" text and making the models they place.
#include "models/instance_list.h"

#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "gfx/null_message_sink.h"
#include "models/model_node.h"
#include "platform/file_search.h"

#include <cctype>
#include <sstream>

namespace {

// The list's text from the main model set; false when it is not there. The bytes are copied, as loading
// the models reuses the resource layer's buffer.
bool read_list_text(const char* file_name, std::string& text)
{
    if (!file_name || !archive_main) return false;
    // An entry that is not found leaves data null, and the caller gets false like for a failed
    // load.
    ResourceEntry* entry = resource_find(archive_main, file_name);
    const std::uint8_t* data = entry ? resource_load(archive_main, entry) : nullptr;
    if (!data) return false;
    text.assign(reinterpret_cast<const char*>(data), std::size_t(entry->size));
    return true;
}

// The entry count at the head of the text. A negative count, or one larger than the text has
// characters, cannot be a list: false.
bool read_count(std::istream& in, std::size_t text_size, int& count)
{
    long n = 0;
    // The bound by text size also keeps a broken count from making load_list and read_names
    // reserve a huge amount of memory.
    if (!(in >> n) || n < 0 || std::size_t(n) > text_size) return false;
    count = int(n);
    return true;
}

float read_number(std::istream& in)
{
    float v = 0.0f;
    if (!(in >> v)) {
        // A malformed number counts as 0; the block still ends at its "}".
        in.clear();
        // A number too large for a float leaves the largest float in v, so the 0 has to be set
        // again.
        v = 0.0f;
    }
    return v;
}

bool model_in_main_set(const std::string& name)
{
    if (name.empty() || !archive_main) return false;
    ResourceEntry* entry = resource_find(archive_main, name.c_str());
    return entry && resource_load(archive_main, entry);
}

// The result has one slot for each counted entry, in file order. A model that is missing or fails
// to load leaves its slot null, so callers must check each pointer.
std::vector<ModelNode*> load_list(const char* file_name, float factor)
{
    std::string text;
    if (!read_list_text(file_name, text)) return {};
    std::istringstream in(text);
    int count = 0;
    if (!read_count(in, text.size(), count)) return {};
    std::vector<ModelNode*> nodes(std::size_t(count), nullptr);
    for (int i = 0; i < count; ++i) {
        InstanceRecord r;
        // The block is read before the model is looked up, so a skipped entry still moves the
        // stream on to the next one.
        ReadInstanceBlock(in, r);
        if (!model_in_main_set(r.name)) {
            NullMessageSink::LogWithText("Can't load instance", r.name.c_str());
            continue;
        }
        ModelNode* node = ModelNode::CreateFromFile(r.name.c_str(), nullptr, false);
        if (!node) continue;
        // The factor applies to angles and position alike: with 1000, a position of 1.5 becomes
        // 1500.
        r.angles.Scale(factor);
        r.position.Scale(factor);
        node->SetTranslation(r.position);
        node->SetAngles(r.angles);
        // Stored by entry number, not appended, so that indices keep matching the file after a
        // skipped model.
        nodes[std::size_t(i)] = node;
    }
    return nodes;
}

std::vector<std::string> read_names(const char* file_name, bool display, int* count_out)
{
    // Set first, so that a missing file or a bad count leaves the caller with 0.
    if (count_out) *count_out = 0;
    std::string text;
    if (!read_list_text(file_name, text)) return {};
    std::istringstream in(text);
    int count = 0;
    if (!read_count(in, text.size(), count)) return {};
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        InstanceRecord r;
        ReadInstanceBlock(in, r);
        // The display name falls back to the model name when the block has no sub-name.
        names.push_back(display && !r.sub_name.empty() ? r.sub_name : r.name);
    }
    if (count_out) *count_out = count;
    return names;
}

} // namespace

// Reads one block: a "{", a word, three angles, three position values and a "}". Text before the
// "{" and between the last number and the "}" is skipped. At the end of the text the names come
// out empty and the numbers 0.
void ReadInstanceBlock(std::istream& in, InstanceRecord& record)
{
    for (int c = in.get(); c != EOF && c != '{'; c = in.get()) {
    }
    std::string word;
    in >> word;
    // The cut comes before the split, so the 255 characters cover both names and the colon.
    if (word.size() > 255) word.resize(255);
    const std::size_t colon = word.find(':');
    // "hull:Fighter" gives the name "hull" and the sub-name "Fighter". Without a colon the whole
    // word is the name.
    record.name = word.substr(0, colon);
    record.sub_name = colon == std::string::npos ? "" : word.substr(colon + 1);
    // Drops the failure of an empty read but keeps the end-of-text flag; read_number then deals
    // with what follows.
    in.clear(in.rdstate() & ~std::ios::failbit);
    record.angles.x = read_number(in);
    record.angles.y = read_number(in);
    record.angles.z = read_number(in);
    record.position.x = read_number(in);
    record.position.y = read_number(in);
    record.position.z = read_number(in);
    // Consumes the closing brace too, so that the next call starts between blocks.
    for (int c = in.get(); c != EOF && c != '}'; c = in.get()) {
    }
}

std::vector<ModelNode*> LoadInstanceList(const char* file_name)
{
    return load_list(file_name, 1.0f);
}

std::vector<ModelNode*> LoadInstanceListScaled(const char* file_name)
{
    return load_list(file_name, 1000.0f);
}

std::vector<std::string> ReadInstanceNames(const char* file_name)
{
    return read_names(file_name, false, nullptr);
}

std::vector<std::string> ReadInstanceNames(const char* file_name, int* count)
{
    return read_names(file_name, false, count);
}

std::vector<std::string> ReadInstanceDisplayNames(const char* file_name)
{
    return read_names(file_name, true, nullptr);
}

std::vector<std::string> ListFilesWithExtension(const char* extension)
{
    std::vector<std::string> names;
    // A null extension searches for "*.". The names keep the order in which file_search returns
    // them.
    for (const FileSearchResult& f : file_search(std::string("*.") + (extension ? extension : "")))
        names.push_back(f.name);
    return names;
}
