// build-content: turns the sources under content/ into a game directory.
//
// content/game/ mirrors the game directory. Files are copied; a folder whose name ends in ".zip" is
// packed into a zip archive of that name (its files become members, with their folder parts). Files
// that carry an authenticity digest line (the definition files and the language files) are stamped
// on the way, whether copied or packed.
#include "tools/common/tool_commands.h"

#include "core/file_digest.h"
#include "platform/file_write.h"
#include "tools/content/build_definitions.h"
#include "tools/content/build_group_files.h"
#include "tools/content/build_missions.h"
#include "tools/content/build_models.h"
#include "tools/content/build_sounds.h"
#include "tools/content/build_gas_files.h"
#include "tools/content/build_planet_files.h"
#include "tools/content/build_sky_files.h"
#include "tools/content/build_terrain.h"
#include "tools/content/build_textures.h"
#include "tools/content/build_tree.h"
#include "tools/content/build_videos.h"
#include "tools/content/build_music.h"
#include "tools/content/zip_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Files whose first line is the digest line.
bool carries_digest(const fs::path& file)
{
    static const char* const names[] = {"entity.ini",  "assets.ini",   "itemmgr.ini", "fpgear.ini",
                                        "systems.ini", "items.ini",    "lbases.ini",  "navchart.ini",
                                        "navdata.ini", "loadouts.ini", "soundfx.ini"};
    std::string name = lower(file.filename().string());
    if (ends_with(name, ".lng")) return true;
    return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) !=
           std::end(names);
}

// Formats that are compressed already go in stored; the rest is deflated when that saves space.
bool already_compressed(const fs::path& file)
{
    std::string ext = lower(file.extension().string());
    for (const char* e : {".png", ".jpg", ".jpeg", ".zip", ".ogg", ".mp3", ".gz"})
        if (ext == e) return true;
    return false;
}

bool read_bytes(const fs::path& p, std::string& out)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    // The stream's buffer copied whole: character by character, reading was a quarter of the build.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = std::move(bytes).str();
    return !in.bad();
}

// The content of a source file as it goes into the game directory (stamped when it carries a digest).
bool file_content(const fs::path& p, std::string& out)
{
    if (!read_bytes(p, out)) {
        std::fprintf(stderr, "build-content: cannot read %s\n", p.c_str());
        return false;
    }
    if (carries_digest(p)) {
        md5_digest_of_body(out.data(), out.size());
        out.insert(0, std::string(md5_digest_text, 32) + "\n");
    }
    return true;
}

bool write_output(const fs::path& p, std::string_view bytes)
{
    std::error_code ec;
    // A game directory built from an older layout may hold a folder where a file goes now.
    if (fs::is_directory(p, ec)) fs::remove_all(p, ec);
    fs::create_directories(p.parent_path(), ec);
    if (ec || !write_file_atomic(p.string(), bytes)) {
        std::fprintf(stderr, "build-content: cannot write %s\n", p.c_str());
        return false;
    }
    return true;
}

std::vector<fs::path> sorted_children(const fs::path& dir)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

void add_folder_to_zip(ZipWriter& zip, const fs::path& folder, const std::string& prefix, bool& ok)
{
    for (const fs::path& p : sorted_children(folder)) {
        std::string member = prefix + p.filename().string();
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            add_folder_to_zip(zip, p, member + "/", ok);
            continue;
        }
        std::string bytes;
        if (!file_content(p, bytes)) {
            ok = false;
            continue;
        }
        struct stat st;
        std::uint16_t dos_date = 0, dos_time = 0;
        dos_date_time_from_unix(::stat(p.c_str(), &st) == 0 ? st.st_mtime : 0, dos_date, dos_time);
        zip.Add(member, bytes, already_compressed(p) ? ZipWriter::Method::Store : ZipWriter::Method::Smallest, dos_date,
                dos_time);
    }
}

} // namespace

bool build_content_tree(const fs::path& from, const fs::path& to)
{
    bool ok = true;
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const fs::path& p : sorted_children(from)) {
        fs::path target = to / p.filename();
        if (fs::is_directory(p, ec)) {
            if (ends_with(lower(p.filename().string()), ".zip")) {
                ZipWriter zip;
                add_folder_to_zip(zip, p, "", ok);
                const auto& image = zip.Finish();
                ok =
                    write_output(target, std::string_view(reinterpret_cast<const char*>(image.data()), image.size())) &&
                    ok;
            } else {
                if (fs::exists(target, ec) && !fs::is_directory(target, ec)) fs::remove(target, ec);
                ok = build_content_tree(p, target) && ok;
            }
            continue;
        }
        std::string bytes;
        ok = file_content(p, bytes) && write_output(target, bytes) && ok;
    }
    return ok;
}

std::string tool_content_dir()
{
    const char* env = std::getenv("ORVAX_CONTENT_DIR");
    return env && *env ? env : ORVAX_CONTENT_DIR;
}

int tool_build_content(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool build-content OUTDIR\n");
        return 2;
    }
    fs::path out = args[0];
    fs::path content = tool_content_dir();
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        std::fprintf(stderr, "build-content: no content folder at %s\n", content.c_str());
        return 1;
    }
    for (const char* dir : {"", "save", "SHOTS"}) {
        fs::create_directories(out / dir, ec);
        if (ec) {
            std::fprintf(stderr, "build-content: cannot create %s: %s\n", (out / dir).c_str(), ec.message().c_str());
            return 1;
        }
    }
    // The content tree with the built definition files added, packed like the rest.
    DefinitionStage stage(content);
    if (!stage.ok()) return 1;
    // The regions' group files go into an archive of the model set.
    if (!build_group_files(content, stage.tree() / "data" / "models" / "groups.zip")) return 1;
    // The mission files go into the main resource set.
    if (!build_missions(content, stage.tree() / "data" / "reslib1.zip")) return 1;
    // The demo textures go into the folders their recipes name.
    if (!build_textures(content, stage.tree())) return 1;
    // The demo models go into the model set's archive.
    if (!build_models(content, stage.tree())) return 1;
    // The demo sounds go into the main resource set.
    if (!build_sounds(content, stage.tree())) return 1;
    // The terrain engine's coast height table joins its definition files in RESLIB3.RES.
    if (!build_terrain_files(stage.tree() / "data" / "reslib3.zip")) return 1;
    // The demo planets' height maps, ground textures and crater patch join them.
    if (!build_planet_files(stage.tree() / "data" / "reslib3.zip")) return 1;
    // The sky's fog table, stars, far-terrain and cloud maps join them; the water and cloud pictures are
    // plain files of pte3/ptetex/.
    if (!build_sky_files(stage.tree() / "data" / "reslib3.zip", stage.tree())) return 1;
    // The gas giant's map and band textures and the planet pictures seen from space join them.
    if (!build_gas_files(stage.tree() / "data" / "reslib3.zip")) return 1;
    // The demo videos are plain files of gfx/avi/.
    if (!build_videos(stage.tree())) return 1;
    // The demo music is plain MP3 files of soundfx/music/.
    if (!build_music(stage.tree())) return 1;
    return build_content_tree(stage.tree(), out) ? 0 : 1;
}
