#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The source form of "objclass.dat". Class references and parents are 1-based table positions, as in
// the file.
struct ClassValueSource {
    int tag = 1;
    int number = 0;                      // tags 1 (short), 5 (int), 7 (class position)
    std::string text;                    // tag 6; empty writes the absent text
    std::vector<ClassValueSource> items; // tags 2 and 4
    std::vector<int> enum_items;         // tag 3
};

struct ClassVariableSource {
    int id = 0;
    ClassValueSource value;
};

struct ClassSource {
    std::string name; // empty writes the absent name
    int class_id = 0;
    int definition_index = 0;
    std::vector<int> parents;
    std::vector<ClassVariableSource> variables;
};

std::vector<std::uint8_t> objclass_write(const std::vector<ClassSource>& classes);
// One value, as it follows a variable id (tests build damaged files from it).
void objclass_write_value(std::vector<std::uint8_t>& out, const ClassValueSource& value);
