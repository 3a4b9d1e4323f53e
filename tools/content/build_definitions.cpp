/*
 * Turns the readable definition texts into three binary files, stopping at the first source or
 * write that fails. The staging class copies the game tree into a fresh temporary folder, runs the
 * same build inside that copy and deletes the folder on destruction. Its constructor reports
 * failure only through ok(), so callers check that before using tree().
 */
#include "tools/content/build_definitions.h"

#include "platform/file_write.h"
#include "tools/content/definition_sources.h"
#include "tools/content/write_connect.h"
#include "tools/content/write_objclass.h"
#include "tools/content/write_objdefs.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool write_out(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    if (write_file_atomic(path.string(), bytes)) return true;
    std::fprintf(stderr, "build-content: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

bool build_definition_data(const fs::path& content, const fs::path& data_dir)
{
    std::error_code ec;
    fs::path sources = content / "definitions";
    // Content without a definitions folder counts as success, and nothing is written.
    if (!fs::is_directory(sources, ec)) return true;
    fs::create_directories(data_dir, ec);
    ObjdefsSource defs;
    std::vector<ConnectRegionSource> regions;
    std::vector<ClassSource> classes;
    std::string error;
    // The order matters: the classes reader takes the `defs` filled by the first call. The ||
    // chain stops at the first failure, so `error` describes that one.
    if (!read_objdefs_source((sources / "objdefs.txt").string(), defs, error) ||
        !read_regions_source((sources / "regions.txt").string(), regions, error) ||
        !read_classes_source((sources / "classes.txt").string(), defs, classes, error)) {
        std::fprintf(stderr, "build-content: %s\n", error.c_str());
        return false;
    }
    return write_out(data_dir / "objdefs.dat", objdefs_write(defs.defs, defs.names, defs.depleted_definition_index)) &&
           write_out(data_dir / "connect.dat", connect_write(regions)) &&
           write_out(data_dir / "objclass.dat", objclass_write(classes));
}

DefinitionStage::DefinitionStage(const fs::path& content)
{
    std::string tmpl = (fs::temp_directory_path() / "orvax-stage-XXXXXX").string();
    // mkdtemp replaces the X's inside `tmpl` itself. If it fails, root_ stays empty, which tells
    // the destructor to remove nothing.
    if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "build-content: cannot create a staging folder\n");
        return;
    }
    root_ = tmpl;
    tree_ = root_ / "game";
    std::error_code ec;
    fs::copy(content / "game", tree_, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "build-content: cannot stage %s: %s\n", (content / "game").c_str(), ec.message().c_str());
        return;
    }
    ok_ = build_definition_data(content, tree_ / "data" / "reslib1.zip");
}

DefinitionStage::~DefinitionStage()
{
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
}
