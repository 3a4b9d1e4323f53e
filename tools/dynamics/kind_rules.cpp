// kind-rules: what the dynamic objects derive from a definition's kind, flags and subtype, and where the
// kind's craft and persons go home to; which fleet slot takes the kind when acquired, and by which careers.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/hit_effects.h"
#include "dynamics/orders.h"

#include <cstdio>
#include <string>

namespace {

constexpr int KIND_COUNT = 43;

void print_kind(int kind, std::uint32_t flags, int subtype)
{
    ObjectDefinition d;
    d.kind = static_cast<std::int16_t>(kind);
    d.flags = flags;
    d.subtype = static_cast<std::uint8_t>(subtype);
    const char* explosion = explosion_file_for_kind(&d);
    std::string steps;
    for (int s : surface_base_steps(kind)) steps += (steps.empty() ? "" : ",") + std::to_string(s);
    const int slot = acquisition_slot(kind);
    std::string careers;
    for (int c = 0; c <= 9; ++c)
        if (career_may_acquire(c, kind)) careers += (careers.empty() ? "" : ",") + std::to_string(c);
    std::printf("kind %d condition_mask=%d shockwave_class=%d shield_hits=%d explosion=%s home_base=%d rtb_steps=%s "
                "acquire_slot=%s acquire_careers=%s\n",
                kind, d.ConditionMask(), d.ShockwaveClass(), d.ShowsShieldHits() ? 1 : 0, explosion ? explosion : "-",
                d.HomeBaseKind(), steps.c_str(), slot < 0 ? "-" : std::to_string(slot).c_str(),
                careers.empty() ? "-" : careers.c_str());
}

} // namespace

int tool_kind_rules(const ToolArgs& args)
{
    if (args.size() > 3) {
        std::fprintf(stderr, "usage: orvax-tool kind-rules [KIND [FLAGS [SUBTYPE]]]\n");
        return 2;
    }
    std::int64_t kind = -1, flags = 0, subtype = 0;
    if (!args.empty() && !tool_parse_int64(args[0], "KIND", 0, KIND_COUNT - 1, kind)) return 2;
    if (args.size() > 1) {
        // The flags are a bit word, written in hexadecimal with or without its 0x.
        std::string text = args[1];
        if (text.rfind("0x", 0) != 0 && text.rfind("0X", 0) != 0) text = "0x" + text;
        if (!tool_parse_int64(text, "FLAGS", 0, UINT32_MAX, flags)) return 2;
    }
    if (args.size() > 2 && !tool_parse_int64(args[2], "SUBTYPE", 0, 255, subtype)) return 2;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (kind < 0 || k == kind) print_kind(k, static_cast<std::uint32_t>(flags), static_cast<int>(subtype));
    return 0;
}
