#pragma once

// Hits. Every hit ends here: the shield takes what it can, the rest is split between armour and the
// object's systems, the four ratings (computer objects) or the commander record's ship systems and
// crew (the player's fleet craft) take it; grudges, retreat, disabling and attack reports follow, and
// an object that cannot take more is killed with "Excessive Damage".

struct WorldObject;
struct DynamicObject;

// Any world object; static objects lose hit points. A culprit that is not active counts as none.
void damage_world_object(WorldObject* object, int amount, WorldObject* culprit, const char* weapon, int bypass_shield,
                         int person_hit);
void damage_object(DynamicObject* object, int amount, WorldObject* culprit, const char* weapon, int bypass_shield,
                   int person_hit);

// Takes the amount off one rating drawn at random (rand % 4: weapons, systems, engine, structure),
// leaving what that rating could not take in `amount`; false when all four are already 0.
bool damage_rating(DynamicObject* object, int& amount);

// The fleet craft rows; each answers whether the craft is destroyed.
bool damage_capital_ship(DynamicObject* ship, int amount, int bypass_shield);
bool damage_fighter(DynamicObject* fighter, int amount, int bypass_shield);
bool damage_shuttle(DynamicObject* shuttle, int amount, int bypass_shield);
bool damage_oc_vehicle(DynamicObject* vehicle, int amount, int bypass_shield);
bool damage_crew_person(DynamicObject* person, int amount, int bypass_shield);

// The voices of the player's own craft after a hit, and the shield display value of every craft.
void damage_voice_report(DynamicObject* craft, int armour_system_before, int condition_before, int shield_before,
                         int armour_system_after);
