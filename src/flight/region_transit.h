#pragma once

struct RegionContent;
struct ShipRecord;

// Objects between regions and planets.

// The region content of the planet of a fleet record's region, or null.
RegionContent* planet_data_of_object(ShipRecord* record);
