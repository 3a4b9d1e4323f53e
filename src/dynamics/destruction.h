#pragma once
#include <cstdint>

// Leaving play. kill_object is the one entry for a death with a cause: it credits the killer, reports
// the loss and runs destroy_object (explosion, break-up, links, points, scripts, pods and cargo, the
// player's fleet). vanish_object removes an object silently. Either way the record stays in its region
// list, dead, dying or a wreck, until the region's sweep.

struct WorldObject;
struct DynamicObject;

// Only an active object is killed, and an object whose destruction is already under way is not killed
// again (a rider that carries its own carrier). With pods set a destroyed object may eject pods and
// drop its cargo.
void kill_object(WorldObject* object, WorldObject* culprit, int pods, const char* reason);
void destroy_object(DynamicObject* object, WorldObject* culprit, int pods, const char* reason);
// action HALT, life state 126, lifetime -1; a craft of the player's in flight is lost.
void vanish_object(WorldObject* object);

// Told of each object that leaves play, as it starts to: killed (with its culprit, pods and reason) or
// vanished (culprit null, pods 0, reason null). Null by default; the simulation harness prints them.
enum class ObjectEnd { killed, vanished };
using ObjectEndObserver = void (*)(ObjectEnd how, WorldObject* object, WorldObject* culprit, int pods,
                                   const char* reason);
extern ObjectEndObserver object_end_observer;

// Throws tumbling fragments out of an exploding object; the number made.
int create_blast(DynamicObject* object);
// The fragment definitions are looked up by class name on first use; this forgets them (tests, or
// after the classes were replaced).
void blast_fragments_forget();

// Fills a cargo pod's packed hold with `items` random commodities of `count` each, within a random
// space budget.
void random_pod_cargo(DynamicObject* pod, int items, int count);

// Effects of the player's death and of wrecks.
void start_grenade_smoke(DynamicObject* object);
// The end of a thrown grenade's dying: its smoke and its explosion.
void grenade_end(DynamicObject* object);
void start_wreck_fire(DynamicObject* object);
