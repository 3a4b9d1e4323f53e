#pragma once
#include "data/object_definitions.h"
#include "tools/content/write_connect.h"
#include "tools/content/write_objclass.h"

#include <string>
#include <vector>

// The readable sources of the definition data in content/definitions/: sections of "key = value"
// lines, one section per object definition, region, region content or class. Each reader fills the
// writer's source form and names its first error in `error` ("file:line: what").

struct ObjdefsSource {
    std::vector<ObjectDefinition> defs;
    std::vector<ObjectDefinitionName> names;
    std::uint16_t depleted_definition_index = 0;
};

bool read_objdefs_source(const std::string& path, ObjdefsSource& out, std::string& error);
bool read_regions_source(const std::string& path, std::vector<ConnectRegionSource>& out, std::string& error);
// Classes name their definitions by model file name, hence the definitions.
bool read_classes_source(const std::string& path, const ObjdefsSource& defs, std::vector<ClassSource>& out,
                         std::string& error);
// The same from a text in memory; `name` stands for the file in the errors.
bool read_objdefs_text(const std::string& name, const std::string& text, ObjdefsSource& out, std::string& error);
bool read_classes_text(const std::string& name, const std::string& text, const ObjdefsSource& defs,
                       std::vector<ClassSource>& out, std::string& error);
