// geom: the geometric tests of the collision code on a one-node box model, and an interceptor's lead.
#include "tools/common/tool_commands.h"

#include "tools/common/box_model.h"

#include "dynamics/model_geometry.h"
#include "models/model_node.h"
#include "world/group.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Runs two geometric tests from command-line numbers: a segment against a box model, and the
// intercept point for a moving target. tool_geom picks the test by the first word and passes the
// arguments on whole, so the numbers start at index 1. The segment test reports its contact
// through the globals contact_face and contact_normal, which are reset before the test and read
// only after a hit.
bool parse_number(const std::string& text, const char* what, double& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not accept a leading plus sign, so one is stepped over here.
    if (first != last && *first == '+') ++first;
    const auto [p, ec] = std::from_chars(first, last, out);
    if (ec != std::errc() || p != last || first == last) {
        std::fprintf(stderr, "orvax-tool geom: %s is not a number: '%s'\n", what, text.c_str());
        return false;
    }
    return true;
}

// The caller must already have checked that args holds count numbers beginning at from. The names
// table serves the error message and limits count to 12.
bool parse_numbers(const ToolArgs& args, std::size_t from, int count, double* out)
{
    static const char* const names[] = {"MINX", "MINY", "MINZ", "MAXX", "MAXY", "MAXZ", "SX", "SY", "SZ", "EX", "EY",
                                        "EZ"};
    for (int i = 0; i < count; ++i)
        if (!parse_number(args[from + i], names[i], out[i])) return false;
    return true;
}

// The stream also decides the exit code: help asked for on stdout gives 0, a usage error on stderr
// gives 2.
int usage(std::FILE* out = stderr)
{
    std::fprintf(out, "usage: orvax-tool geom segment MINX MINY MINZ MAXX MAXY MAXZ SX SY SZ EX EY EZ [box] "
                         "[coarse] [margin M]\n"
                         "       orvax-tool geom intercept TX TY TZ VX VY VZ SX SY SZ SPEED\n");
    return out == stderr ? 2 : 0;
}

int segment(const ToolArgs& args)
{
    // The word "segment" plus twelve numbers make 13 arguments, so options begin at index 13.
    if (args.size() < 13) return usage();
    double v[12];
    if (!parse_numbers(args, 1, 12, v)) return 2;
    bool collide_as_box = false;
    bool coarse = false;
    double margin = 0.0;
    for (std::size_t i = 13; i < args.size(); ++i) {
        if (args[i] == "box") {
            collide_as_box = true;
        } else if (args[i] == "coarse") {
            coarse = true;
        } else if (args[i] == "margin" && i + 1 < args.size()) {
            if (!parse_number(args[++i], "M", margin)) return 2;
        } else {
            return usage();
        }
    }

    // In v, 0 to 2 are the minimum corner, 3 to 5 the maximum, 6 to 8 the start and 9 to 11 the
    // end. The unique_ptr owns the model and the group holds a bare pointer to it, so the model
    // has to outlive the group.
    std::unique_ptr<ModelNode> model(box_model(v, v + 3, collide_as_box));
    Group* group = new Group;
    group->model = model.get();
    load_group_children(group, model.get());
    contact_state_reset();
    float t = 0.0f;
    const Vector start(static_cast<float>(v[6]), static_cast<float>(v[7]), static_cast<float>(v[8]));
    const Vector end(static_cast<float>(v[9]), static_cast<float>(v[10]), static_cast<float>(v[11]));
    const bool hit = segment_hits_model(group, t, start, end, coarse, static_cast<float>(margin));
    if (hit)
        std::printf("hit t %g face %d normal %g %g %g\n", t, contact_face, contact_normal.x, contact_normal.y,
                    contact_normal.z);
    else
        std::printf("miss\n");
    group_free(group);
    return 0;
}

int intercept(const ToolArgs& args)
{
    if (args.size() != 11) return usage();
    double v[10];
    static const char* const names[] = {"TX", "TY", "TZ", "VX", "VY", "VZ", "SX", "SY", "SZ", "SPEED"};
    for (int i = 0; i < 10; ++i)
        if (!parse_number(args[i + 1], names[i], v[i])) return 2;
    Vector3d point;
    float time = 0.0f;
    // Finding no intercept is a valid answer, so it prints "none" and still returns 0.
    if (!intercept_point(&point, time, Vector3d(v[0], v[1], v[2]), Vector3d(v[3], v[4], v[5]),
                         Vector3d(v[6], v[7], v[8]), static_cast<float>(v[9]))) {
        std::printf("none\n");
        return 0;
    }
    std::printf("time %g point %g %g %g\n", time, point.x, point.y, point.z);
    return 0;
}

} // namespace

int tool_geom(const ToolArgs& args)
{
    if (args.empty()) return usage();
    if (args[0] == "--help") return usage(stdout);
    if (args[0] == "segment") return segment(args);
    if (args[0] == "intercept") return intercept(args);
    return usage();
}
