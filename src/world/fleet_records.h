#pragma once

// Prepares the 67 fleet craft records once at start-up: slot kinds, target designation states and slot
// numbers.
void fleet_records_init();
// Frees the target designation states of the fleet craft records.
void fleet_records_free_designations();
