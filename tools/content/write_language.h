#pragma once
#include <string>
#include <string_view>

// A language file: the digest line followed by the body.
std::string language_file_stamped(std::string_view body);
