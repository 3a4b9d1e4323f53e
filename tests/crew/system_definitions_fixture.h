#pragma once
// A SYSTEMS.INI table for the tests: every system with the parts and repair hours a test gives it, the
// rest empty. The definitions are a process-wide table; the holder frees it when it goes.
#include "data/system_defs.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

struct SystemDefinitionSpec {
    int index;
    std::vector<int> parts; // item kinds, part 0 first
    int hours;
};

class SystemDefinitions {
  public:
    explicit SystemDefinitions(std::initializer_list<SystemDefinitionSpec> specs)
    {
        std::vector<std::string> lines(system_definition_count);
        for (int i = 0; i < system_definition_count; ++i) lines[i] = line(i, {}, 0);
        for (const SystemDefinitionSpec& s : specs) lines[s.index] = line(s.index, s.parts, s.hours);
        std::string body;
        for (const std::string& l : lines) body += l + "\r\n";
        systems_free();
        systems_parse(body);
    }
    ~SystemDefinitions() { systems_free(); }
    SystemDefinitions(const SystemDefinitions&) = delete;
    SystemDefinitions& operator=(const SystemDefinitions&) = delete;

  private:
    // A 4-column label, then the part count, 20 item kinds and the hours, 4 columns each.
    static std::string line(int index, const std::vector<int>& parts, int hours)
    {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%03d ", index);
        std::string s = cell;
        std::snprintf(cell, sizeof cell, "%4d", static_cast<int>(parts.size()));
        s += cell;
        for (int j = 0; j < 20; ++j) {
            std::snprintf(cell, sizeof cell, "%4d", j < static_cast<int>(parts.size()) ? parts[j] : 0);
            s += cell;
        }
        std::snprintf(cell, sizeof cell, "%4d", hours);
        return s + cell;
    }
};
