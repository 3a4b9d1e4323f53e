#pragma once
// Transit operations of areas that are not built yet. Placeholders in src/pending/transit.cpp.

// The tow that arrived for the disabled capital ship takes it to the station (the yes of its question).
void tow_transit();
