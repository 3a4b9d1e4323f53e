#pragma once
#include "terrain/terrain_engine.h"

#include <map>
#include <string>
#include <vector>

// The engine's files for a test, served from memory: each text is given as lines and stored with CR LF
// ends, as the engine's files are written.
struct TerrainFiles {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked; // the names the engine asked for, in order

    void Set(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        files[name] = text;
    }
    // The smallest set that reads: one object kind, one scene, one type and one planet.
    void Minimal()
    {
        Set("pteObjects.ini", {"[object]", "name PAD", "[endobject]"});
        Set("pteScene.ini", {"[scene]", "name S", "object PAD 0 0 0 0 0 0", "[endscene]"});
        Set("ptetypes.ini", {"[planettype]", "type TEMPERATE", "[endplanettype]"});
        Set("ptedefs.ini", {"[planet]", "name p", "type TEMPERATE", "[endplanet]"});
        files["coastheight.ref"] = std::string(65536, '\0');
        files["gasmap.ref"] = std::string(131072, '\0');
    }
    // Serves the files to every engine until the object goes.
    void Serve()
    {
        terrain_file_reader = [this](const char* name, std::string& bytes) {
            asked.push_back(name);
            auto it = files.find(name);
            if (it == files.end()) return false;
            bytes = it->second;
            return true;
        };
    }
    ~TerrainFiles() { terrain_file_reader = nullptr; }
};
