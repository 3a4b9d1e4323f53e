// orvax-tool write-mpeg: a layer I or II test stream of a signal, for the decoder's reference runs and
// its fuzz seeds (no Debian encoder writes layer I).
#include "audio/mpeg/layer12_tables.h"
#include "platform/file_write.h"
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"
#include "tools/content/write_mpeg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The modes are listed in the order of their numbers, so a mode added here also needs its place in
// the array that --mode is looked up in.
const char* const usage_text =
    "usage: orvax-tool write-mpeg OUT --layer 1|2 --rate HZ --mode stereo|joint|dual|mono --bitrate KBPS\n"
    "                             --seconds S [--signal tone:HZ|chord|noise|sweep]\n";

} // namespace

// Parses the words, generates the whole stream in memory and then writes it out in one go. The
// exit status is 2 when the arguments or the requested signal are refused, 1 when the output file
// cannot be written, and 0 on success.
int tool_write_mpeg(const ToolArgs& args)
{
    // The help text goes to stdout with status 0 when asked for, but to stderr with status 2 when
    // there are no arguments. --help is recognised as the first word only; later on it is an
    // option like the others and ends as unknown or lacking a value.
    if (args.empty() || args[0] == "--help") {
        std::fputs(usage_text, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    MpegSignalOptions o;
    std::string path;
    // These flags record which required options were seen, so that a missing one is caught instead
    // of quietly running on whatever MpegSignalOptions holds by default. --signal has no flag
    // because it may be left out.
    bool have_layer = false, have_rate = false, have_mode = false, have_bitrate = false, have_seconds = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            if (!path.empty()) {
                std::fprintf(stderr, "orvax-tool write-mpeg: unexpected '%s'\n%s", a.c_str(), usage_text);
                return 2;
            }
            path = a;
            continue;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "orvax-tool write-mpeg: %s needs a value\n", a.c_str());
            return 2;
        }
        // The increment consumes the value, so the loop does not see it again as an option or a
        // second path.
        const std::string& value = args[++i];
        std::int64_t v = 0;
        if (a == "--layer") {
            if (!tool_parse_int64(value, "layer", 1, 2, v)) return 2;
            o.layer = int(v);
            have_layer = true;
        } else if (a == "--rate") {
            if (!tool_parse_int64(value, "HZ", 1, 1000000, v)) return 2;
            o.rate = int(v);
            have_rate = true;
        } else if (a == "--bitrate") {
            if (!tool_parse_int64(value, "KBPS", 1, 10000, v)) return 2;
            o.bitrate_kbps = int(v);
            have_bitrate = true;
        } else if (a == "--mode") {
            const char* const modes[4] = {"stereo", "joint", "dual", "mono"};
            // The mode is the position of the word in the list, so "dual" gives 2 and "mono" 3.
            // Minus one survives the search only when no word matched.
            o.mode = -1;
            for (int m = 0; m < 4; ++m)
                if (value == modes[m]) o.mode = m;
            if (o.mode < 0) {
                std::fprintf(stderr, "orvax-tool write-mpeg: unknown mode '%s'\n", value.c_str());
                return 2;
            }
            have_mode = true;
        } else if (a == "--seconds") {
            char* end = nullptr;
            o.seconds = std::strtod(value.c_str(), &end);
            // strtod leaves end at the first character it could not use, so "2.5s" stops at the s
            // and is refused. An empty value needs its own test, because end then points at the
            // terminator and looks like a complete parse.
            if (value.empty() || *end) {
                std::fprintf(stderr, "orvax-tool write-mpeg: '%s' is not a length in seconds\n", value.c_str());
                return 2;
            }
            have_seconds = true;
        } else if (a == "--signal") {
            o.signal = value;
        } else {
            std::fprintf(stderr, "orvax-tool write-mpeg: unknown option '%s'\n%s", a.c_str(), usage_text);
            return 2;
        }
    }
    if (path.empty() || !have_layer || !have_rate || !have_mode || !have_bitrate || !have_seconds) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    BuildLayer12Tables();
    std::vector<std::uint8_t> bytes;
    std::string error;
    // A combination that passes the range checks above can still be refused here; it counts as a
    // usage error, hence status 2.
    if (!write_mpeg_signal(o, bytes, error)) {
        std::fprintf(stderr, "orvax-tool write-mpeg: %s\n", error.c_str());
        return 2;
    }
    if (!write_file_atomic(path, bytes)) {
        std::fprintf(stderr, "orvax-tool write-mpeg: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%zu bytes\n", bytes.size());
    return 0;
}
