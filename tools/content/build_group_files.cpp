/*
 * Reads the regions and a small text of box shapes, then writes one group file per region whose
 * `kind` is zero and a single shared file for the surfaces of the others. Each content slot
 * becomes a static that refers by index to an inline child built from the shape chosen for its
 * type. Source errors, including a type without a shape, end the build at once, while a failed
 * write is remembered and the remaining files are still attempted.
 */
#include "tools/content/build_group_files.h"

#include "platform/file_write.h"
#include "tools/content/definition_sources.h"
#include "tools/content/write_group_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A [shape] of groups.txt: a box of half-extent `size`, used by the contents of the listed types.
struct Shape {
    std::string name;
    // May stay empty, as for a shape reached only through the name "default".
    std::vector<int> types;
    // Half the edge length; 0 marks a shape whose size line has not been read, which read_shapes
    // rejects at the end.
    double size = 0;
};

// Strips a trailing carriage return as well, so sources with Windows line ends read the same.
// Blank text gives an empty string.
std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool read_shapes(const fs::path& path, std::vector<Shape>& shapes, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path.string() + ": cannot open";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        const std::string where = path.string() + ":" + std::to_string(number) + ": ";
        if (t == "[shape]") {
            shapes.emplace_back();
            continue;
        }
        const size_t eq = t.find('=');
        // The check for an empty list also protects shapes.back() below: a key before the first
        // [shape] is an error.
        if (eq == std::string::npos || shapes.empty()) {
            error = where + "expected [shape] or key = value";
            return false;
        }
        const std::string key = trim(t.substr(0, eq));
        const std::string value = trim(t.substr(eq + 1));
        Shape& shape = shapes.back();
        if (key == "name") {
            shape.name = value;
        } else if (key == "types") {
            std::istringstream words(value);
            std::string w;
            while (words >> w) {
                int type = 0;
                auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), type);
                // The whole word has to be consumed, so "12x" is refused instead of being read as
                // 12.
                if (ec != std::errc() || p != w.data() + w.size()) {
                    error = where + "types: not a number: " + w;
                    return false;
                }
                shape.types.push_back(type);
            }
        } else if (key == "size") {
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), shape.size);
            // Written as !(size > 0) so that a NaN, which from_chars can parse, is refused along
            // with zero and negative values.
            if (ec != std::errc() || p != value.data() + value.size() || !(shape.size > 0)) {
                error = where + "size: not a positive number";
                return false;
            }
        } else {
            error = where + "unknown key " + key;
            return false;
        }
    }
    // Checked only after the last line, because the keys of a shape may come in any order.
    for (const Shape& shape : shapes) {
        if (shape.name.empty() || shape.name.find(".3D") != std::string::npos || shape.size <= 0) {
            error = path.string() + ": every [shape] needs a name (without \".3D\") and a size";
            return false;
        }
    }
    return true;
}

// Makes the eight corners of a cube around the origin. Bits 1, 2 and 4 of the corner number pick
// the + side of x, y and z, so corner 5 is (+, -, +). The radius reaches the corners: size 2 gives
// about 3.46.
GroupFileGroup shape_group(const Shape& shape)
{
    GroupFileGroup g;
    g.name = shape.name;
    for (int c = 0; c < 8; ++c)
        g.points.push_back(
            {c & 1 ? shape.size : -shape.size, c & 2 ? shape.size : -shape.size, c & 4 ? shape.size : -shape.size});
    g.radius = static_cast<float>(shape.size * std::sqrt(3.0));
    return g;
}

// The shape index of a content type: the shape that lists it, else the one named "default".
int shape_of(const std::vector<Shape>& shapes, int type)
{
    int fallback = -1;
    for (size_t i = 0; i < shapes.size(); ++i) {
        // A shape that lists the type wins at once, even when "default" stands earlier in the
        // file. If two shapes list it, the first one is taken.
        for (int t : shapes[i].types)
            if (t == type) return static_cast<int>(i);
        if (shapes[i].name == "default") fallback = static_cast<int>(i);
    }
    return fallback;
}

// Statics for the given (content id, content) pairs; each shape used becomes one inline child.
bool group_of(const std::vector<std::pair<int, const ConnectContentSource*>>& contents,
              const std::vector<Shape>& shapes, GroupFileGroup& root, const std::string& file, std::string& error)
{
    // Maps a shape's index to its index in root.children, so a shape is stored once per file.
    // Contents using shapes 2, 0, 2 give the children 2, 0 and the child indices 0, 1, 0.
    std::map<int, int> child_of_shape;
    for (const auto& [id, content] : contents) {
        const int shape = shape_of(shapes, content->type);
        if (shape < 0) {
            error = file + ": no shape for content type " + std::to_string(content->type) + " and no default";
            return false;
        }
        auto found = child_of_shape.find(shape);
        if (found == child_of_shape.end()) {
            found = child_of_shape.emplace(shape, static_cast<int>(root.children.size())).first;
            root.children.push_back(shape_group(shapes[static_cast<size_t>(shape)]));
        }
        GroupFileStatic s;
        for (int k = 0; k < 3; ++k) s.position[k] = content->position[k];
        s.radius = root.children[static_cast<size_t>(found->second)].radius;
        s.content_id = static_cast<std::int16_t>(id);
        s.child_index = found->second;
        root.statics.push_back(s);
    }
    return true;
}

bool write_group(const fs::path& folder, const std::string& file, const GroupFileGroup& root)
{
    if (write_file_atomic((folder / file).string(), group_file_write(file, root))) return true;
    std::fprintf(stderr, "build-content: cannot write %s\n", (folder / file).c_str());
    return false;
}

} // namespace

bool build_group_files(const fs::path& content, const fs::path& folder)
{
    const fs::path sources = content / "definitions";
    std::error_code ec;
    // Without groups.txt there is nothing to build, which counts as success.
    if (!fs::exists(sources / "groups.txt", ec)) return true;
    std::vector<ConnectRegionSource> regions;
    std::vector<Shape> shapes;
    std::string error;
    if (!read_regions_source((sources / "regions.txt").string(), regions, error) ||
        !read_shapes(sources / "groups.txt", shapes, error)) {
        std::fprintf(stderr, "build-content: %s\n", error.c_str());
        return false;
    }
    fs::create_directories(folder, ec);

    // NULL.3DC serves every planet surface: a static for each content id any of them uses, where the
    // first surface with that id has it.
    std::map<int, const ConnectContentSource*> surface_contents;
    // Cleared by a failed write but not acted on until the end. The map above holds pointers into
    // `regions`, so that vector must not change from here on.
    bool ok = true;
    for (const ConnectRegionSource& region : regions) {
        std::vector<std::pair<int, const ConnectContentSource*>> contents;
        for (const ConnectContentSource& c : region.contents) contents.emplace_back(c.id, &c);
        if (region.kind) {
            // emplace leaves an existing entry alone, which is what makes the first surface with
            // an id win.
            for (const auto& [id, c] : contents) surface_contents.emplace(id, c);
            continue;
        }
        const std::string file = region.name + ".3DC";
        GroupFileGroup root;
        if (!group_of(contents, shapes, root, file, error)) {
            std::fprintf(stderr, "build-content: %s\n", error.c_str());
            return false;
        }
        // write_group stands before `ok` so that it still runs after an earlier file has failed.
        ok = write_group(folder, file, root) && ok;
    }
    GroupFileGroup null_root;
    // Copied from an ordered map, so the statics of NULL.3DC come out in rising content id.
    const std::vector<std::pair<int, const ConnectContentSource*>> surface(surface_contents.begin(),
                                                                           surface_contents.end());
    if (!group_of(surface, shapes, null_root, "NULL.3DC", error)) {
        std::fprintf(stderr, "build-content: %s\n", error.c_str());
        return false;
    }
    return write_group(folder, "NULL.3DC", null_root) && ok;
}
