/*
 * Puts a digest line, taken over the body alone, before the body.
 */
#include "tools/content/write_language.h"

#include "core/file_digest.h"

std::string language_file_stamped(std::string_view body)
{
    std::string out = md5_digest_of_body(body.data(), body.size());
    out += '\n';
    out.append(body);
    return out;
}
