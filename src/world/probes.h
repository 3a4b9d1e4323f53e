#pragma once

struct Region;

// The capital ship's probe slots take up the probes of the world that was built.
void probes_sync();

// The line a report prepares before it asks the probes to show it.
constexpr int PROBE_REPORT_TEXT_SIZE = 256;
extern char probe_report_text[PROBE_REPORT_TEXT_SIZE];
struct ProbeSlot;
// The jumps a probe of the slot's kind can make: 196 long range 8, 197 medium 6, 198 short 4, else 0.
int probe_kind_rating(const ProbeSlot* slot);

// Shows the prepared line as a crew message when one of the capital ship's probes watches the region.
// The code names the report (0 launch, 1 destruction, 2 attack, 3 distress, 4 left, 5 entered).
void probe_report_in_region(int code, Region* region);
