#pragma once
#include <cstdint>
#include <string>

// Races, castes (affiliations) and object kinds: who treats whom as hostile or friendly. The tables
// are built in code at start-up and at every scenario start; the race relations are drawn anew each
// time (a restored game then overwrites them with its saved ones).
//
// Races 0..14: 0 MUL mixed, 1 TER (the player's race in the rules), 2 EMP, 3 VES, 4 CRE, 5 KAN,
// 6 MAN, 7 ZEL, 8 VAL, 9 FAL, 10 GAM, 11 SYR, 12 DRO, 13 GAL, 14 UXP.
// Castes 0..19: 0 MIL, 1 EXP, 2 COL, 3 SCI, 4 EAR, 5 POL, 6 RAI, 7 INS, 8 ASS, 9 DIP, 10 MER,
// 11 PAR, 12 HAC, 13 TRA, 14 CRI, 15 COM, 16 JOU, 17 WOR, 18 TOU, 19 HAZ.
// Caste selectors 20 HARMLESS, 21 AGGRESSIVE and 22 ANYCASTE stand for groups; race selectors 0 and
// 18 any race, 15 friendly, 16 neutral and 17 hostile towards race 1.

struct WorldObject;
struct DynamicObject;
struct RelationNode;

constexpr int RACE_COUNT = 15;
constexpr int CASTE_COUNT = 20;
constexpr int KIND_COUNT = 43;

constexpr int RACE_TERRAN = 1;
constexpr int CASTE_MILITARY = 0;
constexpr int CASTE_EARTHCOM = 4;
constexpr int CASTE_INSURGENT = 7;

constexpr int CASTE_SELECT_HARMLESS = 20;
constexpr int CASTE_SELECT_AGGRESSIVE = 21;
constexpr int CASTE_SELECT_ANY = 22;
constexpr int RACE_SELECT_FRIENDLY = 15;
constexpr int RACE_SELECT_NEUTRAL = 16;
constexpr int RACE_SELECT_HOSTILE = 17;

// Row = the judging race, column = the judged race: 200 self, 166 friendly, 100 neutral, 33 hostile,
// 0 implacable. Hostile below 66; friendly from 133 (friendship test) or above 165 (selectors).
extern std::uint8_t race_relations[RACE_COUNT][RACE_COUNT];
// Row = the judging caste: 1 decide by the races, 2..4 friendly, 5..10 hostile, 0 neither.
extern std::uint8_t caste_relations[CASTE_COUNT][CASTE_COUNT];
// One level per caste (fire control: above 1; cloaked starts: 4 or more).
extern std::int8_t caste_levels[CASTE_COUNT];
// 1 when an object of kind a (row) may engage one of kind b (column).
extern std::uint8_t kind_engagement[KIND_COUNT][KIND_COUNT];

extern const std::uint8_t caste_group_harmless[11];
extern const std::uint8_t caste_group_aggressive[8];

// Builds all tables: the name tables, caste levels, the randomised race relations (drawing from the
// game's generator), caste relations and kind engagement.
void alliance_init();
// The race-relation table as text, the way "qx_alliance.log" shows it.
std::string alliance_log_text();

// Whether a treats b as hostile. Distressed objects count only with include_distressed.
bool object_is_hostile(const WorldObject* a, const WorldObject* b, bool include_distressed);
// Whether a treats b as friendly.
bool object_is_friendly(const WorldObject* a, const WorldObject* b);
// The table rule alone, in one direction.
bool race_caste_hostile(int race1, int caste1, int race2, int caste2);
std::uint8_t kind_engages_kind(int kind_a, int kind_b);

// Makes sure that a remembers b (and b remembers a); sets a's grudge against b when grudge is set.
// Returns a's node about b, or null when b is null or either is not a dynamic object.
RelationNode* relation_memory_add(WorldObject* a, WorldObject* b, bool grudge);
// Frees an object's relation memory.
void relation_memory_free(DynamicObject* object);

int race_pick_for_alliance(int selector);
int caste_pick(int selector);
// Draws a caste and a race by the selectors until the pair is allowed (caste 4 only for race 1).
void object_assign_race_caste(WorldObject* object, int race_selector, int caste_selector);
bool object_race_matches(const WorldObject* object, int selector);
bool object_caste_matches(const WorldObject* object, int selector);
