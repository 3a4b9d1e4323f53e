// Fuzz target: reading and writing profile files (the configuration file "qxconfig.ini").
#include "platform/profile_ini.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ProfileIni ini;
    ini.Parse(text);
    // Reading keeps every byte of the file.
    if (ini.Text() != text) __builtin_trap();
    for (const char* key : {"Resolution", "quit", "Name", ""}) {
        std::string v = ini.Get("config", key, "default");
        if (v.size() > 255) __builtin_trap();
        ini.Get("frontend", key, "", 1);
    }
    // A written value reads back as written, wherever the section and key were.
    if (ini.Set("CONFIG", "resolution", "1024x768") && ini.Get("config", "Resolution", "") != "1024x768")
        __builtin_trap();
    if (ini.Set("brand new", "key", "v") && ini.Get("Brand New", "KEY", "") != "v") __builtin_trap();
    ProfileIni again;
    again.Parse(ini.Text());
    if (again.Text() != ini.Text() || again.Get("config", "Resolution", "") != "1024x768") __builtin_trap();
    return 0;
}
