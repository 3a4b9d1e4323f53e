/*
 * Decides which races, castes and object kinds treat each other as enemies or friends, and draws
 * or tests races and castes by selector. alliance_init must fill the tables before the queries
 * mean anything. The object queries look first at the state of the two objects, such as wrecks,
 * grudges and distress, and only then at the table rule, where the caste code decides and code 1
 * hands the decision to the race relations. Grudges sit in a linked list per object, which
 * relation_memory_add extends on both sides. Race selectors read the same randomised race table,
 * so their groups can change with each rebuild.
 */
#include "data/alliance.h"

#include <cstdio>
#include <initializer_list>
#include <new>

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "crew/object_info.h"
#include "dynamics/dynamic_object.h"
#include "platform/file_write.h"

// The tables start as zeros. Caste code 0 means neither hostile nor friendly, so before
// alliance_init the table rule finds no enemies apart from insurgents and the Terran military.
std::uint8_t race_relations[RACE_COUNT][RACE_COUNT];
std::uint8_t caste_relations[CASTE_COUNT][CASTE_COUNT];
std::int8_t caste_levels[CASTE_COUNT];
std::uint8_t kind_engagement[KIND_COUNT][KIND_COUNT];

// Caste 19 is in neither of these two groups, so it comes up only through CASTE_SELECT_ANY or when
// it is named directly.
const std::uint8_t caste_group_harmless[11] = {1, 2, 3, 9, 11, 12, 13, 15, 16, 17, 18};
const std::uint8_t caste_group_aggressive[8] = {0, 4, 5, 6, 7, 8, 10, 14};

namespace {

// A pair holds in one direction only; the opposite view needs an entry of its own.
struct RacePair {
    std::uint8_t judge;
    std::uint8_t judged;
};

// The list is not symmetric: race 4 regards 5 as friendly, but {5, 4} is absent, so race 5 stays
// neutral towards 4.
const RacePair races_friendly[] = {{1, 2},  {1, 3},  {2, 1},   {2, 11}, {2, 12}, {3, 1}, {3, 7},
                                   {4, 5},  {5, 6},  {6, 5},   {7, 3},  {8, 10}, {9, 5}, {9, 6},
                                   {10, 8}, {11, 2}, {11, 12}, {12, 2}, {12, 11}};
const RacePair races_hostile[] = {{1, 4},  {1, 8},  {2, 3},  {2, 10},  {3, 2},   {3, 4},  {4, 1},   {4, 7},  {5, 8},
                                  {5, 10}, {6, 8},  {6, 10}, {7, 4},   {8, 1},   {8, 5},  {8, 6},   {9, 8},  {9, 10},
                                  {10, 5}, {10, 6}, {10, 9}, {10, 11}, {10, 12}, {11, 8}, {11, 10}, {12, 8}, {12, 10}};
const RacePair races_implacable[] = {{1, 10}, {10, 1}};

const std::int8_t caste_level_values[CASTE_COUNT] = {4, 1, 1, 1, 5, 3, 4, 4, 5, 1, 4, 1, 2, 1, 2, 3, 1, 1, 1, 1};

// Rows 0 and 5..10 and 14 of the caste codes; the others follow a pattern (see build_caste_relations).
const std::uint8_t caste_row_0[CASTE_COUNT] = {1, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0};
// The position in a row is the judged caste. Here caste 5 gives caste 0 code 0 (neither), caste 1
// code 4 (friendly) and caste 6 code 5 (hostile).
const std::uint8_t caste_row_5[CASTE_COUNT] = {0, 4, 4, 4, 0, 2, 5, 5, 0, 4, 0, 4, 4, 4, 10, 4, 4, 4, 4, 0};
const std::uint8_t caste_row_6[CASTE_COUNT] = {7, 6, 6, 6, 7, 9, 2, 0, 2, 7, 1, 6, 6, 6, 2, 7, 7, 6, 6, 0};
const std::uint8_t caste_row_7[CASTE_COUNT] = {1, 1, 1, 1, 7, 9, 0, 2, 1, 10, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0};
const std::uint8_t caste_row_8[CASTE_COUNT] = {0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0};
const std::uint8_t caste_row_9[CASTE_COUNT] = {0, 0, 0, 0, 0, 0, 0, 9, 0, 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::uint8_t caste_row_10[CASTE_COUNT] = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0};
const std::uint8_t caste_row_14[CASTE_COUNT] = {8, 6, 6, 6, 8, 8, 2, 0, 2, 0, 1, 6, 6, 6, 2, 0, 0, 6, 6, 0};

// One row permits every combination of its kinds with its targets. A kind that appears in no row's
// kinds engages nothing.
struct KindRow {
    std::initializer_list<int> kinds;   // the engaging kinds sharing this row
    std::initializer_list<int> targets; // the kinds they may engage
};

// Engagement is directed as well: kind 7 may engage kind 10, yet 10 has no row and so may engage
// nobody.
const KindRow kind_rows[] = {
    {{1}, {1, 10, 12, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 32, 33}},
    {{3}, {3, 5, 7, 8, 9, 18, 28, 34, 35, 36, 37}},
    {{5}, {5, 7, 8, 9, 34, 35, 36, 37}},
    {{7}, {5, 7, 10}},
    {{8, 9, 35, 36, 37}, {5, 7, 8, 9, 14, 18, 27, 28, 34, 35, 36, 37}},
    {{11}, {3, 5, 7, 8, 9, 11, 18, 19, 20, 21, 22, 23, 24, 28, 34, 35, 36, 37}},
    {{14}, {14, 19, 20, 21, 22, 23, 24}},
    {{15}, {12, 15, 20, 21, 22, 23, 24}},
    {{17, 32}, {17, 32}},
    {{18}, {3, 11, 13, 14, 18, 25, 27, 28}},
    {{19}, {3, 5, 7, 8, 9, 11, 13, 14, 17, 18, 19, 25, 27, 28, 33, 34, 35, 36, 37}},
    {{22}, {3, 10, 11, 12, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 33}},
    {{23}, {3, 10, 12, 13, 14, 15, 18, 21, 22, 23, 24, 25, 26, 27, 28}},
    {{24}, {3, 13, 14, 21, 23, 24, 25, 26, 27, 28}},
    {{25}, {3, 5, 7, 8, 9, 18, 19, 20, 21, 22, 23, 24, 25, 28, 34, 35, 36, 37}},
    {{26}, {10, 12, 21, 22, 23, 24, 26}},
    {{28}, {18, 25, 28}},
    {{33}, {17, 33}},
    {{34}, {5, 7, 8, 9, 14, 18, 19, 27, 28, 34, 35, 36, 37}},
};

// Races and castes come from objects that scripts and saved games set: out-of-range codes read as
// neutral (100) and as code 0 instead of reading outside the tables.
int race_relation(int judge, int judged)
{
    if (judge < 0 || judge >= RACE_COUNT || judged < 0 || judged >= RACE_COUNT) return 100;
    return race_relations[judge][judged];
}

int caste_code(int judge, int judged)
{
    if (judge < 0 || judge >= CASTE_COUNT || judged < 0 || judged >= CASTE_COUNT) return 0;
    return caste_relations[judge][judged];
}

bool code_is_hostile(int code)
{
    return code >= 5 && code <= 10;
}

// Insurgents and the Terran military are always at war.
bool insurgents_against_military(int ra, int ca, int rb, int cb)
{
    return (ca == CASTE_INSURGENT && cb == CASTE_MILITARY && rb == RACE_TERRAN) ||
           (ca == CASTE_MILITARY && ra == RACE_TERRAN && cb == CASTE_INSURGENT);
}

// Looks at both castes' rows, so one side's hostility is enough: caste 9 has code 0 for caste 6,
// but row 6 holds 7 for caste 9, and the pair is hostile either way round.
bool rule_is_hostile(int ra, int ca, int rb, int cb)
{
    if (insurgents_against_military(ra, ca, rb, cb)) return true;
    for (int code : {caste_code(ca, cb), caste_code(cb, ca)}) {
        // Code 1 ends the search at once, and the other caste's row is not consulted if it has not
        // been read yet. Either race's dislike of the other suffices.
        if (code == 1) return race_relation(ra, rb) < 66 || race_relation(rb, ra) < 66;
        if (code_is_hostile(code)) return true;
    }
    return false;
}

// Friendship is judged from a's side alone, unlike hostility. It is not the opposite of
// rule_is_hostile: a pair with code 0 both ways is neither.
bool rule_is_friendly(int ra, int ca, int rb, int cb)
{
    if (insurgents_against_military(ra, ca, rb, cb)) return false;
    const int code = caste_code(ca, cb);
    if (code == 1) return race_relation(ra, rb) >= 133;
    return code >= 2 && code <= 4;
}

// Only a's own memory counts here; what b remembers about a plays no part.
bool has_grudge(const DynamicObject* a, const WorldObject* b)
{
    for (const RelationNode* n = a->relations; n; n = n->next)
        if (n->object == b && n->grudge) return true;
    return false;
}

bool is_wreck(const DynamicObject* object)
{
    return object->wreck_ms != 0;
}

void build_race_relations()
{
    // The base values must come first, since the three lists then overwrite single cells.
    for (int i = 0; i < RACE_COUNT; ++i)
        for (int j = 0; j < RACE_COUNT; ++j) race_relations[i][j] = i == j ? 200 : 100;
    for (const RacePair& p : races_friendly) race_relations[p.judge][p.judged] = 166;
    for (const RacePair& p : races_hostile) race_relations[p.judge][p.judged] = 33;
    for (const RacePair& p : races_implacable) race_relations[p.judge][p.judged] = 0;

    // Rows and columns 13 and 14 keep their fixed values.
    for (int i = 0; i <= 12; ++i) {
        for (int j = 0; j <= 12; ++j) {
            std::uint8_t& value = race_relations[i][j];
            // The extremes 0 and 200 stay exact. That also keeps the later addition within a byte,
            // as 200 plus 24 is never formed from the 200 cells and the largest result is 166 + 24
            // = 190.
            if (value == 0 || value == 200) continue;
            if (i == 0 || j == 0) {
                value = 100;
                continue;
            }
            // The spread is at most 24 either way, so no value crosses the limits 66 and 133:
            // hostile 33 reaches 57 at most, neutral 100 stays within 76..124 and friendly 166
            // within 142..190. The friendly selector asks for more than 165, however, so a
            // friendly pair drawn down to 150 counts as neutral there.
            const int r = game_rand() % 25;
            if (game_rand() & 1)
                value = static_cast<std::uint8_t>(value + r);
            else
                value = static_cast<std::uint8_t>(value - r);
        }
    }
}

void build_caste_relations()
{
    for (int i = 0; i < CASTE_COUNT; ++i) {
        for (int j = 0; j < CASTE_COUNT; ++j) {
            std::uint8_t code = 0;
            // Castes 11..13 are friendly to everyone but caste 19. The remaining patterned castes
            // know only their own caste as friendly (2) and give 0 to the rest.
            if (i >= 11 && i <= 13)
                code = j == i ? 2 : (j == 19 ? 0 : 3);
            else if (i == j)
                code = 2;
            caste_relations[i][j] = code;
        }
    }
    // These rows replace the pattern completely, so they have to be copied after the loop above.
    const std::pair<int, const std::uint8_t*> rows[] = {{0, caste_row_0},   {5, caste_row_5},  {6, caste_row_6},
                                                        {7, caste_row_7},   {8, caste_row_8},  {9, caste_row_9},
                                                        {10, caste_row_10}, {14, caste_row_14}};
    for (const auto& [row, codes] : rows)
        for (int j = 0; j < CASTE_COUNT; ++j) caste_relations[row][j] = codes[j];
}

void build_kind_engagement()
{
    // Clearing first matters because the table is rebuilt at each scenario start and the rows
    // below only ever set ones.
    for (auto& row : kind_engagement)
        for (std::uint8_t& v : row) v = 0;
    for (const KindRow& row : kind_rows)
        for (int a : row.kinds)
            for (int b : row.targets) kind_engagement[a][b] = 1;
}

void write_alliance_log()
{
    // A failed write is merely noted in the debug log; start-up goes on.
    if (!write_file_atomic("qx_alliance.log", alliance_log_text())) debug_printf("Cannot write qx_alliance.log\n");
}

// The races that fit selector 15, 16 or 17 by their relations with race 1 (both directions).
bool race_fits_selector(int race, int selector)
{
    // Friendly and hostile need only one of the two directions to pass, while neutral needs both.
    // With 170 one way and 150 the other, a race is friendly and not neutral.
    const int to = race_relation(race, RACE_TERRAN);
    const int from = race_relation(RACE_TERRAN, race);
    switch (selector) {
    case RACE_SELECT_FRIENDLY:
        return to > 165 || from > 165;
    case RACE_SELECT_NEUTRAL:
        return to >= 66 && to <= 165 && from >= 66 && from <= 165;
    case RACE_SELECT_HOSTILE:
        return to < 66 || from < 66;
    default:
        return false;
    }
}

} // namespace

void alliance_init()
{
    load_race_names();
    load_affiliation_names();
    load_station_names();
    for (int i = 0; i < CASTE_COUNT; ++i) caste_levels[i] = caste_level_values[i];
    build_race_relations();
    // The log shows the race table, so it can be written only once the relations have been drawn.
    if (debug_log_rules_active()) write_alliance_log();
    build_caste_relations();
    build_kind_engagement();
}

// Lays the table out as a heading line of race codes and then one line per judging race, with the
// name right-aligned to 15 characters and values padded to three digits, so 33 appears as 033.
std::string alliance_log_text()
{
    std::string text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%15s:", "");
    text += buffer;
    for (int i = 0; i < 14; ++i) {
        text += race_code(i);
        text += ' ';
    }
    for (int i = 0; i < 14; ++i) {
        std::snprintf(buffer, sizeof buffer, "\n%15s:", race_name(i));
        text += buffer;
        for (int j = 0; j < 14; ++j) {
            std::snprintf(buffer, sizeof buffer, "%03d ", race_relations[i][j]);
            text += buffer;
        }
    }
    text += '\n';
    return text;
}

// The order of the tests decides the result. A wreck is hostile to nobody; after that a grudge
// wins over everything about b, including its distress, tow or wreck state; then a judge in
// distress holds back. Only when none of these or b's own exemptions apply do race and caste
// count.
bool object_is_hostile(const WorldObject* a, const WorldObject* b, bool include_distressed)
{
    if (!a || !b) return false;
    const DynamicObject* judge = as_dynamic(a);
    if (judge) {
        if (is_wreck(judge)) return false;
        if (has_grudge(judge, b)) return true;
        if (object_sends_distress(judge)) return false;
    }
    if (const DynamicObject* judged = as_dynamic(b)) {
        // Craft in a fleet slot ignore hostility_override, so the override shields an object from
        // all other judges only.
        const bool judge_is_fleet_craft = judge && judge->fleet_slot >= 0;
        if (judged->hostility_override && !judge_is_fleet_craft) return false;
        if (!include_distressed && object_sends_distress(judged)) return false;
        if (judged->towed_by) return false;
        if (is_wreck(judged)) return false;
    }
    return rule_is_hostile(a->race, a->caste, b->race, b->caste);
}

// Uses the same state tests as object_is_hostile, but here each of them, a grudge included, denies
// friendship. Both functions can therefore return false for the same pair, and one must not be
// replaced by the negation of the other.
bool object_is_friendly(const WorldObject* a, const WorldObject* b)
{
    if (!a || !b) return false;
    const DynamicObject* judge = as_dynamic(a);
    if (judge && (is_wreck(judge) || object_sends_distress(judge) || has_grudge(judge, b))) return false;
    if (const DynamicObject* judged = as_dynamic(b)) {
        const bool judge_is_fleet_craft = judge && judge->fleet_slot >= 0;
        if (judged->hostility_override && !judge_is_fleet_craft) return false;
        if (object_sends_distress(judged) || judged->towed_by || is_wreck(judged)) return false;
    }
    return rule_is_friendly(a->race, a->caste, b->race, b->caste);
}

// Reads only the row of caste1 and leaves out the special rule for insurgents. Caste 9 against 6
// gives false (code 0), whereas 6 against 9 gives true (code 7). With code 1 the races are still
// compared both ways.
bool race_caste_hostile(int race1, int caste1, int race2, int caste2)
{
    const int code = caste_code(caste1, caste2);
    if (code == 1) return !(race_relation(race1, race2) > 65 && race_relation(race2, race1) > 65);
    return code_is_hostile(code);
}

std::uint8_t kind_engages_kind(int kind_a, int kind_b)
{
    if (kind_a < 0 || kind_a >= KIND_COUNT || kind_b < 0 || kind_b >= KIND_COUNT) return 0;
    return kind_engagement[kind_a][kind_b];
}

namespace {

// Puts the new node in front of next and returns it, so the caller must store the result as the
// new head of the list.
RelationNode* new_relation(RelationNode* next, WorldObject* object, bool grudge)
{
    auto* node = new (std::nothrow) RelationNode{next, object, grudge ? std::uint8_t(1) : std::uint8_t(0), 0, 0};
    if (!node) out_of_memory("dyn_gen", __LINE__);
    return node;
}

} // namespace

// Handles b's memory of a first, then a's of b. A node newly made on b's side takes the same
// grudge flag, while one that already exists there is left as it is.
RelationNode* relation_memory_add(WorldObject* a, WorldObject* b, bool grudge)
{
    DynamicObject* owner = as_dynamic(a);
    DynamicObject* other = as_dynamic(b);
    if (!owner || !other) return nullptr;

    bool known = false;
    for (const RelationNode* n = other->relations; n; n = n->next) known = known || n->object == a;
    if (!known)
        other->relations = new_relation(other->relations, a, grudge);

    for (RelationNode* n = owner->relations; n; n = n->next) {
        if (n->object == b) {
            // A grudge is only ever raised here: a later call without one does not clear it.
            if (grudge) n->grudge = 1;
            return n;
        }
    }
    owner->relations = new_relation(owner->relations, b, grudge);
    return owner->relations;
}

void relation_memory_free(DynamicObject* object)
{
    RelationNode* n = object->relations;
    // The head is cleared before the nodes go, so the object never points at freed memory, and a
    // second call finds an empty list.
    object->relations = nullptr;
    while (n) {
        RelationNode* next = n->next;
        delete n;
        n = next;
    }
}

int race_pick_for_alliance(int selector)
{
    if (selector == 0 || selector == 18) return game_rand() % 12 + 1;
    if (selector < RACE_SELECT_FRIENDLY || selector > RACE_SELECT_HOSTILE) return selector;
    int fits[12];
    int count = 0;
    for (int race = 1; race <= 12; ++race)
        if (race_fits_selector(race, selector)) fits[count++] = race;
    // After the randomisation no race may fit: any race then, with the same single draw.
    if (count == 0) return game_rand() % 12 + 1;
    return fits[game_rand() % count];
}

int caste_pick(int selector)
{
    switch (selector) {
    case CASTE_SELECT_HARMLESS:
        // The divisors 11, 8 and 20 are the sizes of the two groups and of the caste list, and
        // must change along with them.
        return caste_group_harmless[game_rand() % 11];
    case CASTE_SELECT_AGGRESSIVE:
        return caste_group_aggressive[game_rand() % 8];
    case CASTE_SELECT_ANY:
        return game_rand() % 20;
    default:
        return selector;
    }
}

void object_assign_race_caste(WorldObject* object, int race_selector, int caste_selector)
{
    // A fixed EarthCom caste with selectors that never give race 1 would draw forever; after this many
    // rounds (far beyond any pair that can come out) the Terran race is taken.
    constexpr int max_rounds = 1000;
    int caste = 0;
    int race = 0;
    int round = 0;
    // Caste and race are redrawn together: caste 4 with race 7 is thrown away as a pair, not
    // repaired. The round counter sits last in the condition, so only rejected pairs advance it.
    do {
        caste = caste_pick(caste_selector);
        race = race_pick_for_alliance(race_selector);
    } while (caste == CASTE_EARTHCOM && race != RACE_TERRAN && ++round < max_rounds);
    if (caste == CASTE_EARTHCOM) race = RACE_TERRAN;
    object->race = static_cast<std::uint8_t>(race);
    object->caste = static_cast<std::uint8_t>(caste);
}

bool object_race_matches(const WorldObject* object, int selector)
{
    if (selector == 0 || selector == 18) return true;
    // The groups cover races 1..12 only, so races 0, 13 and 14 match solely by their own code or
    // the "any" selectors.
    if (selector >= RACE_SELECT_FRIENDLY && selector <= RACE_SELECT_HOSTILE)
        return object->race >= 1 && object->race <= 12 && race_fits_selector(object->race, selector);
    return object->race == selector;
}

// The counterpart of caste_pick: it accepts the castes that the same selector could have drawn.
bool object_caste_matches(const WorldObject* object, int selector)
{
    switch (selector) {
    case CASTE_SELECT_HARMLESS:
        for (std::uint8_t c : caste_group_harmless)
            if (object->caste == c) return true;
        return false;
    case CASTE_SELECT_AGGRESSIVE:
        for (std::uint8_t c : caste_group_aggressive)
            if (object->caste == c) return true;
        return false;
    case CASTE_SELECT_ANY:
        return true;
    default:
        return object->caste == selector;
    }
}
