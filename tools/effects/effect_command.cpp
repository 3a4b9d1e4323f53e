// effect and effect-defs: a particle effect run frame by frame, and the effect definitions of a file.
#include "tools/common/tool_commands.h"

#include "effects/effect_definitions.h"
#include "tools/effects/effect_runner.h"
#include "tools/models/render_model.h"
#include "tools/common/tool_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Turns the words of two tool commands into calls on the effect code and prints what comes back.
// One command collects its options into a run record, passes it to effect_run, prints the result's
// lines and may save the last picture as a PNG. The other loads a definitions file into the global
// definition store, then lists all of it or looks up named keys of a single section. Both return 2
// for bad usage, 1 when the file or the run fails and 0 otherwise.
const char kEffectUsage[] =
    "usage: orvax-tool effect plain|sparks|smoke|laser|spiral|shockwave|shockwave3d|electricity|light|shield|\n"
    "         weather|lightning|sparkring|blood|decal|rising\n"
    "         [--count N] [--at X,Y,Z] [--end X,Y,Z] [--move DX,DY,DZ] [--texture NAME] [--blend B] [--copies N]\n"
    "         [--field NAME=VALUE]... [--set KEY=VALUE]... [--frames N] [--frame-ms M] [--eye X,Y,Z]\n"
    "         [--particles] [--draws] [--lose-at F] [--hit X,Y,Z:SPREAD:MODE[@F]]... [--remove-at F]\n"
    "         [--suspend-at F] [--resume-at F]\n"
    "         [--write OWNER.INSTANCE] [--png FILE]\n";
const char kDefsUsage[] = "usage: orvax-tool effect-defs FILE [OWNER KIND INSTANCE KEY...]\n";

// Takes exactly three numbers and writes out only after all of them have parsed, so a refused text
// leaves the old point as it was.
bool parse_point(const std::string& text, Vector& out)
{
    float v[3];
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = text.find(',', at);
        // The first two passes must find a comma and the last must not. "1,2" therefore fails on
        // the second pass and "1,2,3,4" on the third.
        if ((i < 2) != (end != std::string::npos)) return false;
        const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        char* stop = nullptr;
        v[i] = std::strtof(part.c_str(), &stop);
        // strtof stops at the terminator for an empty part as well, so the stop test alone would
        // accept "1,,3" with a zero in the middle.
        if (part.empty() || *stop != '\0') return false;
        at = end + 1;
    }
    out = Vector(v[0], v[1], v[2]);
    return true;
}

// X,Y,Z:SPREAD:MODE with an optional @FRAME (1 when missing).
bool parse_hit(const std::string& text, EffectRunOptions::Hit& hit)
{
    // For "0,0,20:0.5:2@4" the marks are c1 = 6, c2 = 10 and at = 12, which gives the point
    // "0,0,20", the spread "0.5", the mode "2" and the frame "4". A failure part way can leave hit
    // half filled, so callers must drop it.
    const std::size_t c1 = text.find(':');
    const std::size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string::npos || !parse_point(text.substr(0, c1), hit.point)) return false;
    const std::size_t at = text.find('@', c2 + 1);
    const std::string spread = text.substr(c1 + 1, c2 - c1 - 1);
    const std::string mode = text.substr(c2 + 1, at == std::string::npos ? std::string::npos : at - c2 - 1);
    char* stop = nullptr;
    hit.spread = std::strtof(spread.c_str(), &stop);
    if (spread.empty() || *stop != '\0') return false;
    std::int64_t n = 0;
    if (!tool_parse_int64(mode, "hit mode", -1000, 1000, n)) return false;
    hit.mode = int(n);
    if (at != std::string::npos) {
        if (!tool_parse_int64(text.substr(at + 1), "hit frame", 1, 1000000, n)) return false;
        hit.frame = int(n);
    }
    return true;
}

bool split_pair(const std::string& text, std::vector<std::pair<std::string, std::string>>& out)
{
    // The first equals sign splits the text, so a value may hold more of them: "A=b=c" gives "A"
    // and "b=c". An empty value is accepted, an empty name is not.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    return true;
}

void print_key(EffectSection* section, const std::string& key)
{
    const char* text = EffectDefinitionStore::GetString(section, key.c_str());
    if (!text) {
        std::printf("%s missing\n", key.c_str());
        return;
    }
    // These starting values are what gets printed for a typed read that writes nothing, so -1 in
    // the output can mean either a stored -1 or no such value.
    float f = -1.0f;
    int i = -1;
    bool b = false, b_set = false;
    Vector v(-1.0f, -1.0f, -1.0f);
    EffectDefinitionStore::GetFloat(section, key.c_str(), f);
    EffectDefinitionStore::GetInt(section, key.c_str(), i);
    if (EffectDefinitionStore::GetString(section, key.c_str())) {
        EffectDefinitionStore::GetBool(section, key.c_str(), b);
        b_set = true;
    }
    EffectDefinitionStore::GetVector(section, key.c_str(), v);
    std::printf("%s string \"%s\" float %g int %d bool %s vector %g %g %g\n", key.c_str(), text, double(f), i,
                b_set ? (b ? "yes" : "no") : "unset", double(v.x), double(v.y), double(v.z));
}

} // namespace

int tool_effect(const ToolArgs& args)
{
    EffectRunOptions o;
    std::string png;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but ends the command line matches none of the branches
        // below and falls through to the usage error.
        const bool has_value = i + 1 < args.size();
        std::int64_t n = 0;
        bool ok = true;
        if (a == "--count" && has_value) {
            ok = tool_parse_int64(args[++i], "count", 0, 65536, n);
            o.count = int(n);
        } else if (a == "--at" && has_value) {
            ok = parse_point(args[++i], o.at);
        } else if (a == "--end" && has_value) {
            ok = parse_point(args[++i], o.end);
            // Remembered apart from the point because effect_run_make refuses an end point for
            // kinds that have none, and the point alone cannot tell whether it was given.
            o.end_given = true;
        } else if (a == "--move" && has_value) {
            ok = parse_point(args[++i], o.move);
            o.move_given = true;
        } else if (a == "--eye" && has_value) {
            ok = parse_point(args[++i], o.eye);
        } else if (a == "--texture" && has_value) {
            o.texture = args[++i];
            o.texture_given = true;
        } else if (a == "--blend" && has_value) {
            ok = tool_parse_int64(args[++i], "blend", 0, 1, n);
            o.blend = int(n);
        } else if (a == "--copies" && has_value) {
            ok = tool_parse_int64(args[++i], "copies", 1, 100000, n);
            o.copies = int(n);
        } else if (a == "--field" && has_value) {
            // Pairs are kept in the order given. Their names are checked later, when the effect is
            // made, because the kind may come after them on the command line.
            ok = split_pair(args[++i], o.fields);
        } else if (a == "--set" && has_value) {
            ok = split_pair(args[++i], o.sets);
        } else if (a == "--frames" && has_value) {
            // Zero frames is allowed: the effect is still made and can be written out, but no pass
            // runs.
            ok = tool_parse_int64(args[++i], "frames", 0, 1000000, n);
            o.frames = int(n);
        } else if (a == "--frame-ms" && has_value) {
            ok = tool_parse_int64(args[++i], "frame-ms", 1, 60000, n);
            o.frame_ms = int(n);
        } else if (a == "--lose-at" && has_value) {
            ok = tool_parse_int64(args[++i], "lose-at", 1, 1000000, n);
            o.lose_at = int(n);
        } else if (a == "--hit" && has_value) {
            EffectRunOptions::Hit hit;
            ok = parse_hit(args[++i], hit);
            // The hit is stored even if parsing failed, which does no harm because the check below
            // leaves before the options are used.
            o.hits.push_back(hit);
        } else if (a == "--remove-at" && has_value) {
            ok = tool_parse_int64(args[++i], "remove-at", 1, 1000000, n);
            o.remove_at = int(n);
        } else if (a == "--suspend-at" && has_value) {
            ok = tool_parse_int64(args[++i], "suspend-at", 1, 1000000, n);
            o.suspend_at = int(n);
        } else if (a == "--resume-at" && has_value) {
            ok = tool_parse_int64(args[++i], "resume-at", 1, 1000000, n);
            o.resume_at = int(n);
        } else if (a == "--write" && has_value) {
            o.write = args[++i];
            ok = o.write.find('.') != std::string::npos;
        } else if (a == "--png" && has_value) {
            png = args[++i];
            // A picture needs real pixels, so this option also swaps the recording device for the
            // platform's own.
            o.gl = true;
        } else if (a == "--particles") {
            o.particles = true;
        } else if (a == "--draws") {
            o.draws = true;
        } else if (a.rfind("--", 0) != 0 && o.kind.empty()) {
            // The first word without leading dashes is the kind. A second one finds the kind
            // already set and is refused.
            o.kind = a;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs(kEffectUsage, stderr);
            return 2;
        }
    }
    if (o.kind.empty()) {
        std::fputs(kEffectUsage, stderr);
        return 2;
    }
    EffectRunResult result;
    std::string error;
    const bool ran = effect_run(o, result, error);
    // A failed run has added no lines, because frames and the written section need a device and
    // made effects; the error then stands alone.
    for (const std::string& line : result.lines) std::printf("%s\n", line.c_str());
    if (!ran) {
        std::fprintf(stderr, "orvax-tool effect: %s\n", error.c_str());
        return 1;
    }
    if (!png.empty()) {
        if (result.bgra.empty() || !write_png_file(png, result.bgra, result.width, result.height)) {
            std::fprintf(stderr, "orvax-tool effect: cannot write %s\n", png.c_str());
            return 1;
        }
    }
    return 0;
}

int tool_effect_defs(const ToolArgs& args)
{
    // A lookup needs the file, three section names and at least one key, which makes five words;
    // two to four are neither a listing nor a lookup.
    if (args.empty() || (args.size() > 1 && args.size() < 5)) {
        std::fputs(kDefsUsage, stderr);
        return 2;
    }
    // Binary mode hands the line ends to Load just as the file has them.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orvax-tool effect-defs: cannot read %s\n", args[0].c_str());
        return 1;
    }
    EffectDefinitionStore::Load(in);
    if (args.size() == 1) {
        for (const EffectOwnerEntry& o : effect_definitions)
            for (const EffectKindEntry& k : o.kinds)
                for (const EffectSection& s : k.sections) {
                    std::printf("[%s.%s.%s]\n", o.name.c_str(), k.name.c_str(), s.name.c_str());
                    for (const EffectKeyEntry& key : s.keys)
                        std::printf("  %s=%s\n", key.name.c_str(), key.value.c_str());
                }
        return 0;
    }
    EffectSection* section = EffectDefinitionStore::FindSection(args[1].c_str(), args[2].c_str(), args[3].c_str());
    if (!section) {
        // An absent section is an answer to the question asked, so it goes to standard output with
        // a success code.
        std::printf("no section\n");
        return 0;
    }
    for (std::size_t i = 4; i < args.size(); ++i) print_key(section, args[i]);
    return 0;
}
