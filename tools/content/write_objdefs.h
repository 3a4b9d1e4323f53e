#pragma once
#include "data/object_definitions.h"

#include <cstdint>
#include <vector>

// Writes "objdefs.dat": the count, the 213-byte records (pointer slots as 0), the names and the final
// value. `names` runs parallel to `defs`.
std::vector<std::uint8_t> objdefs_write(const std::vector<ObjectDefinition>& defs,
                                        const std::vector<ObjectDefinitionName>& names,
                                        std::uint16_t depleted_definition_index);

// One 213-byte record.
void objdefs_write_record(std::vector<std::uint8_t>& out, const ObjectDefinition& def);
