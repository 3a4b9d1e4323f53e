// Running a trigger's statements: conditions and their blocks, skips, "return", the end of a run;
// object lookups by script id, selectors, the script flags and the conditions.
#include "mission_fixture.h"

#include "crew/gamer.h"
#include "world/fleet_records.h"
#include "world/script_code.h"

namespace {

class ScriptRuns : public MissionTest {
  protected:
    // The actions a run performed, by name, as the debug log shows them.
    std::vector<std::string> run(DynamicObject* o, const std::uint8_t* trigger)
    {
        if (!debug_log_is_open()) open_log();
        const std::size_t before = log_lines("Script action for ").size();
        run_script(o, trigger);
        std::vector<std::string> names;
        const auto lines = log_lines("Script action for ");
        for (std::size_t i = before; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            names.push_back(line.substr(line.find(':') + 1, line.size() - line.find(':') - 2));
        }
        return names;
    }

    // The n-th trigger (0-based) of the object's first section.
    static const std::uint8_t* trigger(const DynamicObject* o, int n)
    {
        const std::uint8_t* s = o->script;
        while (*s != SCRIPT_SECTION) s = script_next_record(o, s);
        const std::uint8_t* t = s + 5;
        for (int i = 0; i < n; ++i) t += script_i16(t, 1) + 1;
        return t;
    }
};

TEST_F(ScriptRuns, ConditionsSkipsAndReturn)
{
    load(R"(regions 4
region 0
object 2049
  script
    section 0
      on_begin
        if always 0 0          # true: entered
          flag1 1 2049
        end
        unless always 0 0      # skipped
          flag2 1 2049
        end
        if 35 0 0              # codes above 34 are false
          flag3 1 2049
        end
        unless 35 0 0
          flag4 1 2049
        end
        if 35 0 0              # a false condition over no bytes skips nothing
        end
        unless always 0 0
        end
        flag5 1 2049
        skip
          flag6 1 2049
        end
        flag7 1 2049
        if always 0 0
          if 35 0 0            # nested: skipped inside the entered block
            flag8 1 2049
            return
          end
          flag9 1 2049
          return               # ends the run mid-block
          nop
        end
        nop
      on_user 1
        nop
        escort 2049 0
        if 35 0 0
        end
      on_user 2
        nop
    end_section
  end_script
)");
    DynamicObject* o = find(0, 2049);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(run(o, trigger(o, 0)),
              (std::vector<std::string>{"flag1", "flag4", "flag5", "skip", "flag7", "flag9", "return"}));
    // Without a return the run ends at the next trigger's code.
    EXPECT_EQ(run(o, trigger(o, 1)), (std::vector<std::string>{"nop", "escort"}));
    // Only the flag actions that ran set their flags (1, 4, 5, 7 and 9).
    EXPECT_EQ(script_id_flags_get(0xffffffffu, 2049), 0x40u | 0x200u | 0x400u | 0x1000u | 0x4000u);
}

TEST_F(ScriptRuns, DamagedStepsEndTheRun)
{
    DynamicObject* o = add_object(0, 2049);
    // A condition whose block would leave the script, a negative block, a skip going backwards, a
    // record cut by the end of the script: each run ends there.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> statements;
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        {"block beyond the end", {127, 158, 23, 0, 0, 0, 0, 0, 40, 0, 127}, {"nop"}},
        {"negative block", {127, 158, 23, 0, 0, 0, 0, 0, 0xf0, 0xff, 127}, {"nop"}},
        {"skip backwards", {127, 163, 0xf8, 0xff, 127}, {"nop"}},
        {"record cut short", {127, 127, 12, 1}, {"nop", "nop"}},
        {"condition cut short", {127, 157, 23, 0, 0}, {"nop"}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = {37, 0, 0};
        bytes.insert(bytes.end(), c.statements.begin(), c.statements.end());
        delete[] o->script;
        o->script = new std::uint8_t[bytes.size() + 1];
        std::copy(bytes.begin(), bytes.end(), o->script);
        o->script[bytes.size()] = 0xDD;
        o->script_length = static_cast<std::int16_t>(bytes.size());
        EXPECT_EQ(run(o, o->script), c.actions) << c.what;
    }
    // A trigger that is not in the object's script runs nothing.
    const std::uint8_t foreign[] = {37, 0, 0, 127, 0xDD};
    EXPECT_TRUE(run(o, foreign).empty());
}

TEST_F(ScriptRuns, LookupsByScriptId)
{
    // The runner is in Beta; objects of id 3000 in Alpha (earlier in the active list) and in Beta.
    DynamicObject* alpha = add_object(0, 3000);
    DynamicObject* runner = add_object(1, 2049);
    DynamicObject* beta = add_object(1, 3000);
    DynamicObject* crew = add_object(2, 0, 4200);
    MovingObject station;
    contents_[2].object = &station;
    if (!debug_log_is_open()) open_log();

    EXPECT_EQ(script_find_object(runner, 3000), beta);
    EXPECT_EQ(script_find_object(alpha, 3000), alpha);
    EXPECT_EQ(script_find_object(runner, 4200), crew);  // script_id2 from 4099 on
    EXPECT_EQ(script_find_object(runner, 3), &station); // Alpha's content id 3
    EXPECT_EQ(script_find_dynamic(runner, 3), nullptr);
    EXPECT_EQ(script_find_object(runner, 4096), runner);
    EXPECT_EQ(script_find_object(runner, 4097), runner); // the first object of its own region
    runner->home = alpha;
    runner->leader = beta;
    EXPECT_EQ(script_find_object(runner, 4118), alpha);
    EXPECT_EQ(script_find_object(runner, 4119), beta);
    crew->disabled = 1;
    EXPECT_EQ(script_find_object(runner, 4122), crew);
    EXPECT_EQ(script_find_object(runner, 4123), nullptr);
    beta->disabled_flags = 1;
    EXPECT_EQ(script_find_object(runner, 4123), beta);
    EXPECT_EQ(log_lines("SCRIPT ERROR").size(), 1u); // only the distress lookup failed

    // Id 0 and the sensor contact outside a sensor run: nothing, and no debug line.
    EXPECT_EQ(script_find_object(runner, 0), nullptr);
    EXPECT_EQ(script_find_object(runner, 4121), nullptr);
    EXPECT_EQ(script_find_object(runner, 2999), nullptr);
    const auto errors = log_lines("SCRIPT ERROR");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("failed to locate id 2999\n"), std::string::npos) << errors[1];
    script_other_object = crew;
    EXPECT_EQ(script_find_object(runner, 4121), crew);

    EXPECT_EQ(object_content_index(&region(0), &station), 3);
    EXPECT_EQ(object_content_index(&region(0), beta), 3000);
    EXPECT_EQ(object_content_index(&region(1), &station), -1);
    EXPECT_EQ(object_content_index(&region(0), nullptr), -1);
    contents_[2].object = nullptr;
}

TEST_F(ScriptRuns, SelectorsForAWatcher)
{
    DynamicObject* watcher = add_object(0, 2049);
    DynamicObject* other = add_object(0, 2050, 4105);
    ShipRecord& player = fleet(1);
    player_object = &player;
    watcher->target = other;
    MovingObject shot;
    struct Case {
        const WorldObject* candidate;
        int selector;
        bool matches;
    };
    const Case cases[] = {
        {watcher, 4096, true}, {other, 4096, false},   {other, 4097, true},    {&player, 4098, true},
        {other, 4098, false},  {other, 4120, true},    {watcher, 4120, false}, {other, 4121, false},
        {other, 2050, true},   {other, 2049, false},   {other, 4105, true},    {other, 4099, false},
        {&shot, 4097, false},  {nullptr, 4097, false}, {other, 4122, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script_selector_matches(watcher, c.candidate, c.selector), c.matches) << c.selector;
}

TEST_F(ScriptRuns, FlagWords)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* crew = add_object(0, 0, 4105); // object_id outside 2048..4095: no word
    for (int id : {2047, 4096, 0, -1}) script_id_flags_set(0x40, id);
    for (std::uint32_t word : script_id_flags) ASSERT_EQ(word, 0u);

    script_id_flags_set(0x40 | 0x8, 4095);
    EXPECT_EQ(script_id_flags_get(0x40, 4095), 0x40u);
    script_id_flags_clear(0x8, 4095);
    EXPECT_EQ(script_id_flags_get(0xff, 4095), 0x40u);
    EXPECT_EQ(script_id_flags_get(0xff, 4096), 0u);

    // Through the running object: 4096 stands for its own word.
    script_flags_set_for(0x2, o, 4096);
    EXPECT_EQ(script_id_flags_get(0x2, 2049), 0x2u);
    EXPECT_EQ(script_flags_test_for(0x2, crew, 2049), 0x2u);
    script_flags_set_for(0x2, o, 4105);
    EXPECT_EQ(script_flags_test_for(0x2, o, 4105), 0u);
    script_flags_clear_for(0x2, crew, 2049);
    EXPECT_EQ(script_id_flags[1], 0u);
}

TEST_F(ScriptRuns, Conditions)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* a = add_object(0, 2050);
    DynamicObject* far = add_object(1, 2051);
    o->radius = 10;
    a->radius = 5;
    a->position = Vector3d(40, 0, 0);
    ShipRecord& ship = fleet(0);
    ship.region = &region(0);
    ship.radius = 1;
    ship.position = Vector3d(0, 0, 100);
    auto holds = [&](int code, int a_operand, int b_operand) {
        const std::uint8_t record[8] = {SCRIPT_IF,
                                        static_cast<std::uint8_t>(code),
                                        static_cast<std::uint8_t>(a_operand),
                                        static_cast<std::uint8_t>(a_operand >> 8),
                                        static_cast<std::uint8_t>(b_operand),
                                        static_cast<std::uint8_t>(b_operand >> 8),
                                        0,
                                        0};
        return script_condition(o, record);
    };
    // Near within B: same region, and with B the radii and B reach the distance.
    EXPECT_TRUE(holds(24, 2050, 0));
    EXPECT_TRUE(holds(24, 2050, 25));
    EXPECT_FALSE(holds(24, 2050, 24));
    EXPECT_FALSE(holds(24, 2051, 0));
    EXPECT_TRUE(holds(0, 0, 89));
    EXPECT_FALSE(holds(0, 0, 88));
    EXPECT_FALSE(holds(1, 0, 0)); // no player
    EXPECT_FALSE(holds(2, 0, 0));
    player_object = &ship;
    EXPECT_TRUE(holds(1, 0, 0));
    EXPECT_TRUE(holds(2, 0, 90));
    EXPECT_FALSE(holds(2, 0, 89)); // the strict test keeps the boundary out
    ship.race = 4;
    ship.caste = 2;
    EXPECT_TRUE(holds(32, 4, 0));
    EXPECT_TRUE(holds(33, 2, 0));
    EXPECT_FALSE(holds(33, 4, 0));

    // Flags, regions, towing, condition, attack, cargo.
    EXPECT_FALSE(holds(5, 2050, 0));
    script_id_flags_set(SCRIPT_FLAG_DESTROYED | (SCRIPT_FLAG_MISSION1 << 8) | SCRIPT_FLAG_LANDED, 2050);
    EXPECT_TRUE(holds(5, 2050, 0));
    EXPECT_TRUE(holds(18, 2050, 0));
    EXPECT_FALSE(holds(17, 2050, 0));
    EXPECT_TRUE(holds(34, 2050, 0));
    EXPECT_TRUE(holds(19, 2051, 1));
    EXPECT_FALSE(holds(19, 2051, 0));
    EXPECT_FALSE(holds(20, 2050, 0));
    a->towed_by = far;
    EXPECT_FALSE(holds(20, 2050, 0)); // the tower must tow it back
    far->towed = a;
    EXPECT_TRUE(holds(20, 2050, 0));
    EXPECT_TRUE(holds(21, 2050, 2051));
    EXPECT_FALSE(holds(21, 2050, 2049));
    a->condition = 40;
    EXPECT_TRUE(holds(27, 2050, 40));
    EXPECT_FALSE(holds(27, 2050, 39));
    EXPECT_FALSE(holds(26, 2050, 0));
    a->attack_count = 1;
    EXPECT_TRUE(holds(26, 2050, 0));
    EXPECT_FALSE(holds(22, 2050, 462)); // no such commodity
    EXPECT_FALSE(holds(22, 2050, -1));
    EXPECT_TRUE(holds(23, 9999, 0));

    // The chain's current record and the commander.
    EXPECT_FALSE(holds(3, 1, 0));
    acm_records.resize(1);
    acm_records[0].id = 1;
    acm_current = &acm_records[0];
    EXPECT_TRUE(holds(3, 1, 0));
    EXPECT_FALSE(holds(28, 0, 0));
    Gamer* saved = gamer;
    auto owned = std::make_unique<Gamer>();
    Gamer& commander = *owned;
    gamer = &commander;
    commander.status = 1;
    commander.experience = 500;
    commander.rank = -1;
    EXPECT_TRUE(holds(28, 0, 0));
    EXPECT_TRUE(holds(29, 500, 0));
    EXPECT_FALSE(holds(29, 501, 0));
    EXPECT_FALSE(holds(30, -1, 0)); // a negative rank never matches
    commander.rank = 2;
    EXPECT_TRUE(holds(30, 2, 0));
    gamer = saved;
    EXPECT_FALSE(holds(35, 0, 0));
    ship.region = nullptr;
    player_object = nullptr;
}

} // namespace
