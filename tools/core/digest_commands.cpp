// stamp and verify: the authenticity digest line of definition, language and save files.
#include "tools/common/tool_commands.h"

#include "core/file_digest.h"
#include "platform/paths.h"

#include <cstdio>

// The digest is printed from the global md5_digest_text, so it is read only after stamping has
// succeeded; a failure prints nothing on stdout.
int tool_stamp(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool stamp FILE\n");
        return 2;
    }
    if (!md5_stamp_file(args[0].c_str())) {
        std::fprintf(stderr, "stamp: cannot stamp %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%s\n", md5_digest_text);
    return 0;
}

// Prints the offset found, with status 0 for any offset from 0 up. A file that cannot be opened
// still prints -1 on stdout, besides the message on stderr, and gives status 1.
int tool_verify(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool verify FILE\n");
        return 2;
    }
    int offset = -1;
    if (std::FILE* f = path_fopen(args[0], "rb")) {
        offset = md5_verify_stream(f);
        std::fclose(f);
    } else {
        std::fprintf(stderr, "verify: cannot open %s\n", args[0].c_str());
    }
    std::printf("%d\n", offset);
    return offset >= 0 ? 0 : 1;
}
