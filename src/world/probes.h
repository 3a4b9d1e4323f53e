#pragma once

struct DynamicObject;
struct ProbeSlot;
struct Region;

// The capital ship's ten probe slots (ShipRecord::probe_slots of fleet slot 0), fed by the ten probe pods
// of the commander record.

// Launches the probe of pod i: the probe object, or null when the ship is in hyperspace, the power is
// refused, the pod holds no probe or the probe cannot be made.
DynamicObject* launch_probe(int i);
// The capital ship's probe slots take up the probes of the world that was built: earlier probes are
// killed unless their pod is deployed, and every other slot is ready or empty by its pod.
void probes_sync();

// The line a report prepares before it asks the probes to show it.
constexpr int PROBE_REPORT_TEXT_SIZE = 256;
extern char probe_report_text[PROBE_REPORT_TEXT_SIZE];
// Shows the prepared line as a crew message when one of the capital ship's probes watches the region.
// The code names the report (0 launch, 1 destruction, 2 attack, 3 distress, 4 left, 5 entered, 6 capture).
void probe_report_in_region(int code, Region* region);
// The sensor cover the probes give the region (100 per long-range, 75 per medium, 50 per short-range
// probe reporting there); kept in the region until an object enters or leaves it.
int probe_coverage(Region* region);
// 8, 6, 4 by the slot's probe kind, else 0.
int probe_kind_rating(const ProbeSlot* slot);
