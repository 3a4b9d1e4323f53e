// Triggers and the signals that run them, sensor triggers and their re-arming, placement at region load,
// the order list and the start of a scenario's scripted objects.
#include "support/test_planet.h"
#include "script_fixture.h"

#include "core/angles.h"
#include "core/game_random.h"
#include "data/alliance.h"
#include "world/object_removed.h"
#include "world/waypoints.h"

#include <cmath>

namespace {

// Gives the tests their suite name and adds nothing to ScriptTest. Many of the scripts put a
// different flag action in each trigger, so the object's flag word tells afterwards which triggers
// ran: flag1 is 0x40, flag2 is 0x80, and so on, doubling up to flag9 at 0x4000.
class Triggers : public ScriptTest {};

// A section with record id 0 runs whatever the chain's state, while the section of id 5 needs
// acm_current to point at a record of id 5. The test goes through no current record, a record of
// another id and the fitting one.
TEST_F(Triggers, SectionsRunOnlyWhileTheirChainRecordIsCurrent)
{
    load(R"(regions 4
region 0
object 2049
  script
    section 0
      on_user 1
        flag1 1 4096
    end_section
    section 5
      on_user 1
        flag2 1 4096
      on_user 2
        flag3 1 4096
    end_section
    section 0
      on_user 1
        flag4 1 4096
    end_section
  end_script
)");
    start_region(0);
    script_signal_user_event(1);
    script_signal_user_event(2);
    EXPECT_EQ(flags_of(2049), 0x40u | 0x200u); // flags 1 and 4: the section of chain record 5 is stepped over
    // Sized before any pointer is taken, because growing the vector later could move its records
    // and leave acm_current dangling.
    acm_records.resize(2);
    acm_records[0].id = 4;
    acm_records[1].id = 5;
    acm_current = &acm_records[0];
    // Event 2 has a trigger only in section 5, so with record 4 current the flags stay as they
    // were.
    script_signal_user_event(2);
    EXPECT_EQ(flags_of(2049), 0x40u | 0x200u);
    acm_current = &acm_records[1];
    script_signal_user_event(1);
    script_signal_user_event(2);
    EXPECT_EQ(flags_of(2049), 0x40u | 0x80u | 0x100u | 0x200u);
}

// Damaged lengths must end a scan, never make it loop or read beyond the script. The next trigger
// lies at the current one plus its block length plus 1, so a length of -1 leads back to the same
// trigger and -2 to the byte before it.
TEST_F(Triggers, ScansThatWouldNotMoveOnEnd)
{
    DynamicObject* o = add_object(0, 2049);
    // Each script's first section holds one user-event trigger; what follows it is damaged.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int triggers; // found by the scan before it ends
    };
    const Case cases[] = {
        {"block length -1", {19, 0, 0, 20, 0, 21, 0xff, 0xff, 1, 0, 90, 1, 0, 16, 45}, 1},
        {"block length -2", {19, 0, 0, 20, 0, 21, 0xfe, 0xff, 1, 0, 45}, 1},
        {"block past the end", {19, 0, 0, 20, 0, 21, 0x40, 0x00, 1, 0, 45}, 1},
        {"skipped section of length 1", {19, 9, 0, 1, 0, 21, 4, 0, 1, 0, 45}, 0},
        {"skipped section of length 0", {19, 9, 0, 0, 0, 21, 4, 0, 1, 0, 45}, 0},
        {"skipped section past the end", {19, 9, 0, 0x70, 0, 21, 4, 0, 1, 0, 45}, 0},
        {"header cut by the end", {21, 4, 0, 1, 0, 45, 19, 0}, 0},
        {"trigger cut by the end", {19, 0, 0, 6, 0, 21}, 1}, // found, but never run
    };
    for (const Case& c : cases) {
        // The one case that doesn't begin with a section code has its sections start at offset 6,
        // which leaves two bytes of a section header that needs five.
        set_script(o, c.bytes, c.bytes[0] == 19 ? 0 : 6);
        int n = 0;
        // The limit of 10 turns an endless scan into a failed count instead of a test that hangs.
        for (const std::uint8_t* t = script_first_trigger(o); t && n < 10; t = script_next_trigger(o, t)) ++n;
        EXPECT_EQ(n, c.triggers) << c.what;
        // The same damage is met through the callers of the scan: a user event and a sensor search
        // must both come back, also for the trigger whose code is the script's last byte.
        script_signal_user_event(1); // returns
        script_sensor_search(o);
    }
    EXPECT_EQ(script_first_trigger(nullptr), nullptr);
    // The bytes form a section of their own but lie outside the object's script, so the scan
    // refuses the pointer instead of walking on from it.
    const std::uint8_t foreign[] = {19, 0, 0, 5, 0, 45, SCRIPT_END};
    EXPECT_EQ(script_next_trigger(o, foreign), nullptr);
}

// The object remembers the last reach id in reach_id, and a signal with that same id is dropped
// before its key matters. An id becomes usable again once another one has come between.
TEST_F(Triggers, ReachSignalsOncePerReachId)
{
    DynamicObject* o = add_object(0, 2049);
    // on_reach takes the key first and then the id, while script_signal_reach takes the id first.
    // Each trigger has a different action, so the log tells them apart.
    set_script(o, assemble_script("section 0\non_reach 3 10\nnop\non_reach 4 10\nflag1 1 4096\non_reach 3 11\n"
                                  "return\nend_section"));
    script_signal_reach(o, 10, 3);
    script_signal_reach(o, 10, 3);
    script_signal_reach(o, 10, 4); // the same id again, with the other key: nothing
    EXPECT_EQ(actions(), std::vector<std::string>{"nop"});
    script_signal_reach(o, 11, 3);
    // Id 11 has replaced 10 as the last one, so 10 counts as new and the trigger with key 4 runs
    // now.
    script_signal_reach(o, 10, 4);
    // An id of -1 runs nothing and isn't remembered either: reach_id still holds 10 afterwards.
    script_signal_reach(o, -1, 3);
    EXPECT_EQ(actions(), (std::vector<std::string>{"return", "flag1"}));
    EXPECT_EQ(o->reach_id, 10);
}

// The destroyed signal runs every fitting trigger of a watcher, in whatever region it is, unlike
// removal and hit, which run one per watcher and stay in the victim's region.
TEST_F(Triggers, DestroyedRunsTheVictimAndItsWatchersEverywhere)
{
    load(R"(regions 4
region 0
object 2049               # the victim
  script
    section 0
      on_destroyed 4096 4097
        flag1 1 4096
      on_destroyed 4096 3000
        flag2 1 4096
    end_section
  end_script
region 1
object 2050               # a watcher in another region: both of its triggers fit
  script
    section 0
      on_destroyed 2049 4097
        flag1 1 4096
      on_destroyed 2049 2051
        flag2 1 4096
      on_destroyed 2050 4097
        flag3 1 4096
    end_section
  end_script
object 2051               # the killer
)");
    start_region(0);
    start_region(1);
    DynamicObject* victim = find(0, 2049);
    DynamicObject* watcher = find(1, 2050);
    DynamicObject* killer = find(1, 2051);
    watcher->goal = victim;
    killer->goal = watcher;
    // The killer has id 2051, so the victim's trigger for 3000 stays quiet, as does the watcher's
    // trigger for its own destruction. Besides running triggers, the signal sets the victim's
    // destroyed flag and drops it as the goal of others; a goal on another object is kept.
    script_signal_destroyed(victim, killer);
    EXPECT_EQ(flags_of(2049), SCRIPT_FLAG_DESTROYED | 0x40u);
    EXPECT_EQ(flags_of(2050), 0x40u | 0x80u);
    EXPECT_EQ(watcher->goal, nullptr);
    EXPECT_EQ(killer->goal, watcher);

    // Without a killer only the selectors 4097 take it; a capture sets its own flag.
    std::memset(script_id_flags, 0, sizeof script_id_flags);
    // script_selector_matches answers false for a null candidate and 4097, yet a destroyed trigger
    // with 4097 does run here. The missing killer is thus a case of its own for this signal.
    script_signal_destroyed(victim, nullptr);
    EXPECT_EQ(flags_of(2050), 0x40u);
    script_signal_captured(victim, killer);
    EXPECT_EQ(flags_of(2049) & SCRIPT_FLAG_CAPTURED, SCRIPT_FLAG_CAPTURED);
}

// A trigger at 50 runs when the level crosses it downwards: the old level must be above 50 and the
// new one at or below it. So 51 to 50 runs it, while 50 to 40 does not, having been at the
// threshold already.
TEST_F(Triggers, DamageLevelRunsTheFirstTriggerItFalls)
{
    DynamicObject* victim = add_object(0, 2049);
    DynamicObject* first = add_object(0, 2050);
    DynamicObject* second = add_object(0, 2051);
    DynamicObject* elsewhere = add_object(1, 2052);
    // All three watch the same victim at the same threshold, so any difference in the result comes
    // from their place in the list and their region.
    for (DynamicObject* w : {first, second, elsewhere})
        set_script(w, assemble_script("section 0\non_damage 2049 50\nflag1 1 4096\nend_section"));
    struct Case {
        int from, to;
        bool runs;
    };
    for (const Case& c : {Case{60, 50, true}, Case{50, 40, false}, Case{51, 50, true}, Case{100, 0, true},
                          Case{50, 50, false}, Case{49, 10, false}}) {
        std::memset(script_id_flags, 0, sizeof script_id_flags);
        script_signal_damage_level(victim, c.from, c.to);
        EXPECT_EQ(flags_of(2050), c.runs ? 0x40u : 0u) << c.from << " -> " << c.to;
        EXPECT_EQ(flags_of(2051), 0u); // the search stops at the first
        EXPECT_EQ(flags_of(2052), 0u); // only the victim's region
    }
}

// A sensor trigger that ran is marked in the script itself: its code byte changes to
// TRIGGER_SENSOR_FIRED, which later searches pass over. The action "reenable" queues a minute
// event that changes the byte back.
TEST_F(Triggers, SensorTriggerFiresOnceUntilReenabled)
{
    DynamicObject* s = add_object(0, 2049);
    DynamicObject* stranger = add_object(0, 2060);
    DynamicObject* contact = add_object(0, 2050);
    // The announced trigger comes first so that the sensor trigger isn't the first one, which
    // shows that the search goes on past triggers of other kinds.
    set_script(s, assemble_script("section 0\non_announced 3000\nnop\non_sensor 2050\nflag1 1 4121\nreenable 5\n"
                                  "end_section"));
    // An empty slot and an object that doesn't fit stand before the contact, so the search has to
    // pass over both.
    s->tracked = new WorldObject*[3]{nullptr, stranger, contact};
    s->max_tracked = 3;
    game_clock_minutes = 10;

    script_sensor_search(s);
    EXPECT_EQ(flags_of(2050), 0x40u); // the contact is the other object (4121) of the run
    // The two globals hold only for the length of a run. Left set, they would let selector 4121
    // find a contact outside a sensor run.
    EXPECT_EQ(script_other_object, nullptr);
    EXPECT_EQ(script_trigger_object, nullptr);
    const std::uint8_t* trigger = script_next_trigger(s, script_first_trigger(s));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(*trigger, TRIGGER_SENSOR_FIRED);
    ASSERT_NE(minute_events, nullptr);
    EXPECT_EQ(minute_events->kind, EVENT_RST_DETECT);
    // The clock stands at 10 and the script asks for 5 minutes, so the event is due at 15.
    EXPECT_EQ(minute_events->due, 15);
    EXPECT_EQ(minute_events->object, s);
    // The event keeps the trigger's offset from the start of the script, not its address.
    EXPECT_EQ(minute_events->value, trigger - s->script);

    std::memset(script_id_flags, 0, sizeof script_id_flags);
    script_sensor_search(s);
    // One minute early nothing may happen: the event stays queued and the trigger stays marked as
    // fired.
    fire_events(minute_events, 14);
    script_sensor_search(s);
    EXPECT_EQ(flags_of(2050), 0u);
    fire_events(minute_events, 15); // five game minutes later the trigger is armed again
    EXPECT_EQ(*trigger, TRIGGER_SENSOR);
    script_sensor_search(s);
    EXPECT_EQ(flags_of(2050), 0x40u);

    // Re-arming reads only inside the script; the end byte is returned as it is.
    EXPECT_EQ(script_rst_detect(s, -1), 0);
    EXPECT_EQ(script_rst_detect(s, s->script_length + 1), 0);
    EXPECT_EQ(script_rst_detect(s, 1000000), 0);
    // script_length doesn't count the end byte, so this offset is the last one that may be read,
    // and one more already gives 0.
    EXPECT_EQ(script_rst_detect(s, s->script_length), SCRIPT_END);
    // The search before has fired the trigger again. The value returned is the byte as it was
    // found, before it is re-armed.
    EXPECT_EQ(script_rst_detect(s, static_cast<int>(trigger - s->script)), TRIGGER_SENSOR_FIRED);

    // A removed contact or searcher is no longer the sensor run's object.
    script_trigger_object = s;
    script_other_object = contact;
    object_removed(contact, 1);
    EXPECT_EQ(script_other_object, nullptr);
    EXPECT_EQ(script_trigger_object, s);
    object_removed(s, 0);
    EXPECT_EQ(script_trigger_object, nullptr);
}

// Races and castes are given as bit masks: the contact's race 3 is bit 8 and its caste 1 is bit 2.
// Selectors, class ids and the other values follow as lists whose lengths come from the counts S,
// K, C and G, so a bad count must make the filter fail and not read on past the record.
TEST_F(Triggers, SensorFilters)
{
    DynamicObject* s = add_object(0, 2049);
    DynamicObject* contact = add_object(0, 2050);
    contact->race = 3;
    contact->caste = 1;
    ClassEntry entry;
    entry.class_id = 77;
    contact->class_entry = &entry;
    s->tracked = new WorldObject*[1]{contact};
    s->max_tracked = 1;
    // on_sensor_filter RACE_MASK CASTE_MASK S K C G VALUES...
    struct Case {
        const char* filter;
        bool fits;
    };
    const Case cases[] = {
        {"0 0 1 0 0 0 2050", true},           // a selector
        {"0 0 1 0 0 0 2051", false},          //
        {"8 0 0 0 0 0", true},                // race 3
        {"4 0 0 0 0 0", false},               //
        {"8 2 0 0 0 0", true},                // and caste 1
        {"8 1 0 0 0 0", false},               //
        {"0 2 0 0 1 0 77", true},             // caste and a class id
        {"0 2 0 0 1 0 78", false},            //
        {"0 2 0 1 0 0 77", false},            // further values without class ids: no class fits
        {"0 0 0 0 0 0", false},               // nothing asked
        {"0x40000000 0 0 0 0 0", false},      // another race
        {"0 0 2 0 0 0 2050", false},          // two selectors counted, one given: never fits
        {"0 0 -1 0 0 0 2050", false},         // a negative count
        {"0 0 1 0 -1 0 2050", false},         //
        {"0 0 1 0 0 0x7fff 2050", false},     //
    };
    for (const Case& c : cases) {
        // The script is built anew for each case, because a trigger that fired has changed its own
        // code byte and would not run again.
        set_script(s, assemble_script(std::string("section 0\non_sensor_filter ") + c.filter +
                                      "\nflag1 1 4121\nend_section"));
        std::memset(script_id_flags, 0, sizeof script_id_flags);
        script_sensor_search(s);
        EXPECT_EQ(flags_of(2050) != 0, c.fits) << c.filter;
        // The code byte must agree with the outcome: a filter that doesn't fit stays armed.
        EXPECT_EQ(*script_first_trigger(s), c.fits ? TRIGGER_SENSOR_FILTER_FIRED : TRIGGER_SENSOR_FILTER) << c.filter;
    }
    // The entry is a local of this test, so the contact must let go of it before it goes out of
    // scope.
    contact->class_entry = nullptr;
}

// Both of the watcher's removal triggers fit, but the log shows "nop" without "return": a
// watcher's search ends with its first match.
TEST_F(Triggers, RemovalAndHitRunEachWatcherOfTheRegionOnce)
{
    DynamicObject* victim = add_object(0, 2049);
    DynamicObject* watcher = add_object(0, 2050);
    DynamicObject* far = add_object(1, 2051);
    set_script(victim, assemble_script("section 0\non_removed 4096\nflag1 1 4096\non_hit 4096\nflag2 1 4096\n"
                                       "end_section"));
    for (DynamicObject* w : {watcher, far})
        set_script(w, assemble_script("section 0\non_removed 2049\nnop\non_removed 2049\nreturn\non_hit 2049\n"
                                      "flag3 1 4096\nend_section"));
    script_id_flags_set(SCRIPT_FLAG_ANNOUNCED, 2049);
    watcher->goal = victim;
    far->goal = victim;
    // The victim's own trigger runs before those of its watchers. The signal clears the announced
    // flag and drops the victim as the goal of objects in its region, while the one in the other
    // region keeps it.
    script_signal_removed(victim);
    EXPECT_EQ(actions(), (std::vector<std::string>{"flag1", "nop"}));
    EXPECT_EQ(flags_of(2049), 0x40u); // no longer announced
    EXPECT_EQ(watcher->goal, nullptr);
    EXPECT_EQ(far->goal, victim);

    script_signal_hit(victim);
    EXPECT_EQ(actions(), (std::vector<std::string>{"flag2", "flag3"}));
    EXPECT_EQ(flags_of(2049), 0x40u | 0x80u | SCRIPT_FLAG_HIT);
    EXPECT_EQ(flags_of(2051), 0u);
}

// Signals differ in how many triggers they run: a start runs both of its triggers, a begin only
// the first, so flag9 never shows. Docking and landing also set a flag of their own, even when no
// trigger fits.
TEST_F(Triggers, SignalsOfOneObject)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* other = add_object(0, 2050);
    set_script(o, assemble_script(R"(section 0
on_start
  flag1 1 4096
on_start
  flag2 1 4096
on_begin
  flag3 1 4096
on_begin
  flag9 1 4096
on_transit 1
  flag4 1 4096
on_docked 3
  flag5 1 4096
on_landed 7
  flag6 1 4096
on_landed -1
  flag7 1 4096
on_attacked 2050
  flag8 1 4096
on_announced 2050
  flag1 1 4096
end_section)"));
    struct Case {
        const char* signal;
        std::uint32_t flags; // of 2049, after clearing
    };
    // The first signals go to the object itself. The last two name the other object, and it is the
    // triggers of o, as its watcher, that run.
    const auto signal = [&](const std::string& s) {
        if (s == "start") script_signal_start(o);
        if (s == "begin") script_signal_begin(o);
        if (s == "transit 1") script_signal_transit(o, 1);
        if (s == "transit 2") script_signal_transit(o, 2);
        if (s == "docked 3") script_signal_docked(o, 3);
        if (s == "docked -1") script_signal_docked(o, -1);
        if (s == "landed 7") script_signal_landed(o, 7);
        if (s == "landed 8") script_signal_landed(o, 8);
        if (s == "attacked") script_signal_attacked(other);
        if (s == "announced") script_signal_watchers(other);
    };
    const Case cases[] = {
        {"start", 0x40 | 0x80},
        {"begin", 0x100},
        {"transit 1", 0x200},
        {"transit 2", 0},
        {"docked 3", 0x400 | SCRIPT_FLAG_DOCKED},
        {"docked -1", SCRIPT_FLAG_DOCKED},
        {"landed 7", 0x800 | 0x1000 | SCRIPT_FLAG_LANDED},
        {"landed 8", 0x1000 | SCRIPT_FLAG_LANDED},
        {"attacked", 0x2000},
        {"announced", 0}, // the watcher's trigger runs for the announced object
    };
    for (const Case& c : cases) {
        std::memset(script_id_flags, 0, sizeof script_id_flags);
        signal(c.signal);
        EXPECT_EQ(flags_of(2049), c.flags) << c.signal;
    }
    // Each case clears the whole flag table first, so these flags come from the announcement alone
    // and that case has to stay last. In its trigger 4096 means the announced object, so flag1
    // lands on 2050.
    EXPECT_EQ(flags_of(2050), SCRIPT_FLAG_ANNOUNCED | 0x40u);
    EXPECT_TRUE(script_id_flag_test(other));
    EXPECT_FALSE(script_id_flag_test(o));
    // Its id 2050 is the second script id. The flag word of 2050 is set, yet the test doesn't
    // reach it by that way.
    DynamicObject* unnamed = add_object(0, 0, 2050); // carries no script id of its own
    EXPECT_FALSE(script_id_flag_test(unnamed));
}

// A region is clear, with script_region_condition giving 1, when nothing that counts in it is
// hostile. The watcher is in region 0 and asks about region 1, so it need not be there itself.
TEST_F(Triggers, RegionClearTriggers)
{
    const int scenery = add_definition(22, 0, 0x4000);
    DynamicObject* w = add_object(0, 2049);
    DynamicObject* stranger = add_object(1, 2050);
    set_script(w, assemble_script("section 0\non_region_clear 1\nflag1 1 4096\non_region_clear 9\nflag2 1 4096\n"
                                  "end_section"));
    w->hostility_override = stranger->hostility_override = 1; // neither finds the other hostile by race
    script_signal_region();
    EXPECT_EQ(flags_of(2049), 0x40u); // region 9 lies outside the table
    std::memset(script_id_flags, 0, sizeof script_id_flags);
    // The grudge is on the side of the object in region 1, and that is enough to keep the region
    // from being clear.
    relation_memory_add(stranger, w, true); // it holds a grudge against the watcher
    script_signal_region();
    EXPECT_EQ(flags_of(2049), 0u);
    EXPECT_EQ(script_region_condition(&region(1), w), 0);
    // An object of definition flag 0x4000 counts only when its kind is 10.
    stranger->definition = &object_definitions.table[scenery];
    EXPECT_EQ(script_region_condition(&region(1), w), 1);
    object_definitions.table[scenery].kind = 10;
    stranger->definition = &object_definitions.table[scenery];
    EXPECT_EQ(script_region_condition(&region(1), w), 0);
    // The memory added above is given back here by the test.
    relation_memory_free(stranger);
}

// Tests of a script's first order, which puts the object in its place. The first number of "place"
// is the time it stays hidden and the second the kind of placement; the operands after them depend
// on the kind.
class Placement : public ScriptTest {
  protected:
    // Builds an object in region 0 with the given orders and starts it as region loading would.
    // The radius of 10 enters the distances expected below. Each call needs a new id, as the
    // objects of earlier calls remain in the region.
    DynamicObject* placed(const std::string& lines, int id = 2049)
    {
        DynamicObject* o = add_object(0, id);
        o->radius = 10;
        set_script(o, assemble_script(lines + "\nend_orders"));
        script_start_object(&region(0), o);
        return o;
    }
    // The object's first axis: column 0 of its rotation.
    static Vector3d axis(const DynamicObject* o) { return matrix_column(o->orientation.rotation, 0); }
};

TEST_F(Placement, BesideAnObject)
{
    DynamicObject* near = add_object(0, 2050);
    near->position = Vector3d(1000, 0, 0);
    near->radius = 50;
    DynamicObject* face = add_object(0, 2051);
    face->position = Vector3d(0, 5000, 0);

    game_srand(7);
    // The count of draws is checked as well as the position, because one draw more or less would
    // shift all later random values.
    const auto draws = game_rand_draws();
    DynamicObject* o = placed("place 0 8 2050 2 0");
    EXPECT_EQ(game_rand_draws() - draws, 3u);
    const Vector3d offset = o->position.Minus(near->position);
    // The least distance is 500 + 10 + 50 + 2000 = 2560, the operand 2 counting thousands. With
    // the largest draw, 499, it is 3059.
    EXPECT_GE(offset.x, 2560.0); // 500 + both radii + 2000, and a draw below 500
    EXPECT_LE(offset.x, 3059.0);
    EXPECT_GE(offset.y, 0.0);
    EXPECT_LT(offset.y, offset.x / 2);
    EXPECT_GE(offset.z, 0.0);
    EXPECT_LT(offset.z, offset.x / 2);
    const Vector3d away = offset.Normalized();
    EXPECT_NEAR(axis(o).x, away.x, 1e-6);
    EXPECT_NEAR(axis(o).y, away.y, 1e-6);
    // With 0 as the object to face, it looks away from the near object and follows its way; with
    // an object to face it pursues instead.
    EXPECT_EQ(o->action, ACTION_WAYFOLLOW);
    EXPECT_EQ(o->nav_mode, NAV_FOLLOW);
    EXPECT_TRUE(o->flags & OBJECT_SCRIPT_VISIBLE);
    EXPECT_TRUE(o->state_flags & STATE_FOLLOWS_ORDERS);
    // The order pointer still stands on the "place" record; the next waypoint_navigate moves on
    // from there.
    EXPECT_EQ(o->script_order, o->script);
    EXPECT_EQ(o->life_state, LIFE_ACTIVE);

    // A negative distance: both draws made, the sideways offsets 0, no division by zero.
    game_srand(7);
    const auto before = game_rand_draws();
    // The distance is now 560 - 10000 plus a draw below 500, so x lies between -8440 and -7941, on
    // the other side of the near object.
    o = placed("place 0 8 2050 -10 2051", 2052);
    EXPECT_EQ(game_rand_draws() - before, 3u);
    EXPECT_LT(o->position.x, 1000.0);
    EXPECT_EQ(o->position.y, 0.0);
    EXPECT_EQ(o->position.z, 0.0);
    EXPECT_EQ(o->action, ACTION_PURSUE);

    // Without the near object: at the origin, facing the object to face, visible at once.
    o = placed("place 0 8 999 1 2051", 2053);
    EXPECT_EQ(o->position.x, 0.0);
    EXPECT_EQ(o->position.y, 0.0);
    EXPECT_EQ(o->position.z, 0.0);
    EXPECT_NEAR(axis(o).y, 1.0, 1e-6);
    EXPECT_EQ(o->action, ACTION_PURSUE);
    EXPECT_TRUE(o->flags & OBJECT_SCRIPT_VISIBLE);

    // A hidden time keeps it hidden; an unknown kind places nothing and leaves its state.
    o = placed("place 5000 8 999 1 0", 2054);
    EXPECT_EQ(o->wreck_ms, 5000);
    EXPECT_EQ(o->life_state, LIFE_WRECK);
    EXPECT_FALSE(o->flags & OBJECT_SCRIPT_VISIBLE);
    DynamicObject* odd = add_object(0, 2055);
    odd->flags |= OBJECT_SCRIPT_VISIBLE;
    odd->position = Vector3d(1, 2, 3);
    // The hidden time 0x1388, low byte first, is taken although the kind is unknown. The object
    // turns invisible, but keeps its position and its active state.
    set_script(odd, {5, 0x88, 0x13, 0, 0, 7, 6});
    script_start_object(&region(0), odd);
    EXPECT_EQ(odd->wreck_ms, 5000);
    EXPECT_EQ(odd->script_order, odd->script);
    EXPECT_EQ(odd->life_state, LIFE_ACTIVE);
    EXPECT_FALSE(odd->flags & OBJECT_SCRIPT_VISIBLE);
    EXPECT_EQ(odd->position.x, 1.0);
}

TEST_F(Placement, InOrbitInFormationAndAtRandom)
{
    DynamicObject* body = add_object(0, 2050);
    body->position = Vector3d(0, 0, 100);
    body->radius = 20000;
    DynamicObject* o = placed("place 0 10 2050 5000 300 16 -32");
    EXPECT_EQ(o->position.x, 0.0);
    // The body's radius of 20000 plus the ordered altitude of 5000, measured from its centre along
    // the second axis; z is that of the body.
    EXPECT_EQ(o->position.y, 25000.0);
    EXPECT_EQ(o->position.z, 100.0);
    EXPECT_EQ(o->nav_mode, NAV_FIXED_ORBIT);
    EXPECT_EQ(o->mission, MISSION_STANDARD_ORBIT);
    EXPECT_EQ(o->action, ACTION_ORBIT);
    EXPECT_EQ(o->orbit_body, body);
    EXPECT_EQ(o->orbit_angle_a, 16);
    EXPECT_EQ(o->orbit_angle_b, -32);
    // The orbit's radius and speed are shown flown, before and after a save, in the saved game's tests.
    EXPECT_EQ(o->waypoint_position.y, 25000.0);
    EXPECT_NEAR(axis(o).x, 1.0, 1e-6);
    EXPECT_TRUE(o->flags & OBJECT_SCRIPT_VISIBLE);
    EXPECT_FALSE(o->state_flags & STATE_FOLLOWS_ORDERS);
    // With no such body the placement still returns, leaving the orbit without one.
    EXPECT_EQ(placed("place 0 10 999 5000 300 0 0", 2051)->orbit_body, nullptr);

    // The sine table must be filled before the placement and before the expected slot is worked
    // out, since the angle functions read it.
    fill_sine_table();
    object_definitions.table[fighter_].top_speed = 350;
    DynamicObject* leader = add_object(0, 2052);
    leader->position = Vector3d(100, 200, 300);
    leader->radius = 20;
    o = placed("place 0 12 2052 400 1", 2053);
    std::int32_t c = 0, s = 0;
    sin_cos_binary_angle(c, s, 0x15550000u);
    const Vector3d slot = Vector3d(c, s, 0).Normalized();
    // 400 + 20 + 10 = 430. aim_point holds the slot relative to the leader, and the position is
    // the leader's plus that offset.
    EXPECT_NEAR(o->aim_point.x, slot.x * 430, 1e-3); // 400 + both radii
    EXPECT_NEAR(o->aim_point.y, slot.y * 430, 1e-3);
    EXPECT_NEAR(o->position.x, 100 + slot.x * 430, 1e-3);
    EXPECT_NEAR(o->position.y, 200 + slot.y * 430, 1e-3);
    EXPECT_EQ(o->mission, MISSION_ESCORT);
    EXPECT_EQ(o->action, ACTION_ESCORT);
    EXPECT_EQ(o->nav_mode, NAV_FOLLOW);
    EXPECT_EQ(o->leader, leader);
    EXPECT_EQ(o->escorted, leader);
    EXPECT_EQ(o->target, leader);
    // The escort's speed limit comes from the top speed set in its definition above, so that has
    // to be set before the placement.
    EXPECT_EQ(o->max_speed, 350.0f);
    EXPECT_NEAR(axis(o).x, 1.0, 1e-6); // the leader's first axis

    game_srand(3);
    o = placed("place 0 11", 2054);
    const double distance = o->position.Length();
    EXPECT_GE(distance, 65536.0 - 1);
    EXPECT_LE(distance, 3145727.0);
    EXPECT_EQ(o->nav_mode, NAV_FOLLOW);
    EXPECT_TRUE(o->state_flags & STATE_FOLLOWS_ORDERS);
}

// The zone is found by its name, taken from mission text 4, and upper or lower case makes no
// difference. This placement goes on to the first order at once, without a call of
// waypoint_navigate.
TEST_F(Placement, InAPlanetZoneThenTheFirstOrder)
{
    const MissionImages texts = assemble_mission("text 4 \"North field\"\n");
    ASSERT_TRUE(mission_texts_apply(texts.dat));
    const int walker = add_definition(18, 0);
    DynamicObject* gate = add_object(0, 2050);
    DynamicObject* o = add_object(2, 2049);
    o->definition = &object_definitions.table[walker];
    set_script(o, assemble_script("place 0 9 2 4 1.5 2.5 100 0\njump 2050\nend_orders"));
    TestPlanet planet(region(2).name, 8); // a map 1638400 wide
    // A zone is 1638400 / 8 = 204800 wide. The map has to exist before the object is started, as
    // the placement looks the zone up in it.
    planet.AddZone("NORTH FIELD", 3, 4);
    script_start_object(&region(2), o);
    // The zone's second index and the second offset give x, both counted downwards: 819200 -
    // 819200 - 2.5 = -2.5. The first index and offset give y: 614400 - 819200 + 1.5 = -204798.5.
    EXPECT_EQ(o->position.x, 819200 - 4 * 204800 - 2.5);
    EXPECT_EQ(o->position.y, 3 * 204800 - 819200 + 1.5);
    // The height is given in feet. The product is made in float and only then widened, which the
    // exact comparison depends on.
    EXPECT_EQ(o->position.z, static_cast<double>(100 * 0.3048f));
    // The gate is in region 0 and the object in region 2, so the order's target is found across
    // regions.
    EXPECT_EQ(o->goal, gate);
    EXPECT_EQ(o->target, gate);
    EXPECT_EQ(o->mission, MISSION_SAD); // a kind that searches and destroys
}

// Each call of waypoint_navigate takes the next order of the list. At its end script_order becomes
// null, and further calls change nothing.
TEST_F(Triggers, OrderListPursueThenDockThenEnd)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* gate = add_object(0, 2050);
    DynamicObject* station = add_object(0, 2051);
    set_script(o, assemble_script("place 0 8 2050 1 0\njump 2050\ndock 2051 5\nend_orders\nsection 0\non_begin\n"
                                  "nop\nend_section"));
    script_start_object(&region(0), o);
    waypoint_navigate(o);
    EXPECT_EQ(o->goal, gate);
    EXPECT_EQ(o->dock_target, nullptr);
    // A step left over from the leg before; taking the dock order must set it back to 0.
    o->waypoint_step = 3;
    waypoint_navigate(o);
    EXPECT_EQ(o->dock_target, station);
    EXPECT_EQ(o->mission, MISSION_DOCK);
    EXPECT_EQ(o->dock_stay_ms, 5 * 60000);
    EXPECT_EQ(o->waypoint_step, 0);
    waypoint_navigate(o); // the end of the list
    EXPECT_EQ(o->script_order, nullptr);
    o->goal = nullptr;
    waypoint_navigate(o);
    EXPECT_EQ(o->goal, nullptr) << "nothing more is pursued";

    // Orbit, fly-to with landing, and leaving only for a region of the table.
    DynamicObject* body = add_object(0, 2052);
    body->radius = 100;
    set_script(o, assemble_script("place 0 11\norbit 2052 50 40 1 2\nnavigate_near 0 2051 1\nhyperjump 4\n"
                                  "hyperjump 1\nhyperjump -1\nhyperjump 1\nend_orders"));
    // set_script has cleared the order pointer. Put on the "place" record by hand, it makes the
    // next call begin with the orbit order.
    o->script_order = o->script;
    waypoint_navigate(o);
    EXPECT_EQ(o->orbit_body, body);
    // The body's radius of 100 plus the ordered 50.
    EXPECT_EQ(o->orbit_altitude, 150);
    EXPECT_EQ(o->waypoint_position.y, 150.0);
    EXPECT_EQ(o->nav_mode, NAV_FIXED_ORBIT);
    station->position = Vector3d(7, 8, 9);
    o->landing_reach_id = 3; // left by an earlier landing at a patrol point
    waypoint_navigate(o);
    EXPECT_EQ(o->goal, station);
    EXPECT_EQ(o->action, ACTION_LAND);
    // The landing steps steer to the station, and its touchdown is not told as that earlier point's.
    EXPECT_EQ(o->landing_point.x, 7.0);
    EXPECT_EQ(o->landing_point.y, 8.0);
    EXPECT_EQ(o->landing_reach_id, -1);
    // Only region 1 of the table is left for (by a gate there): not the region count (4), not -1.
    std::vector<RegionContent> with_gate(region(0).contents, region(0).contents + region(0).content_count);
    RegionContent& exit_gate = with_gate.emplace_back();
    exit_gate.type = content_jump_gate;
    Region* beta = &region(1);
    exit_gate.links = &beta;
    exit_gate.link_count = 1;
    RegionContent* const saved_contents = region(0).contents;
    region(0).contents = with_gate.data();
    ++region(0).content_count;
    for (const int destination : {-1, 1, -1, 1}) {
        // Reset before each order, so that a refused one can't pass on the value of the one
        // before. The orders name 4, 1, -1 and 1.
        o->destination_region = -1;
        waypoint_navigate(o);
        EXPECT_EQ(o->destination_region, destination);
    }
    region(0).contents = saved_contents;
    --region(0).content_count;
}

// Placing and starting are two passes. The first places the objects and runs their begin triggers;
// the second starts and announces the visible ones, while a hidden one waits for
// script_object_activated.
TEST_F(Triggers, ScenarioStartAndActivation)
{
    load(R"(regions 4
region 0
object 2049
  script
    place 0 8 999 1 0
    jump 2050
    end_orders
    section 0
      on_begin
        flag1 1 4096
      on_start
        flag2 1 4096
      on_announced 2050
        flag4 1 4096
    end_section
  end_script
object 2050
  script
    place 1000 11
    end_orders
    section 0
      on_start
        flag2 1 4096
      on_announced 2049
        flag3 1 4096
    end_section
  end_script
)");
    script_place_scenario_objects();
    EXPECT_EQ(flags_of(2049), 0x40u);
    script_start_scenario_objects();
    DynamicObject* visible = find(0, 2049);
    DynamicObject* hidden = find(0, 2050);
    // flag3 comes from the script of 2050, so a hidden object still watches although it hasn't
    // been started itself.
    EXPECT_EQ(flags_of(2049), SCRIPT_FLAG_ANNOUNCED | 0x40u | 0x80u | 0x100u); // 2050 watched it come
    EXPECT_EQ(flags_of(2050), 0u);
    EXPECT_TRUE(visible->state_flags & STATE_STARTED);
    EXPECT_EQ(visible->goal, hidden); // it follows its list from the start
    EXPECT_EQ(hidden->life_state, LIFE_WRECK);

    // The hidden one comes out: started once, announced each time until its flag shows it.
    script_object_activated(hidden);
    EXPECT_EQ(flags_of(2050), SCRIPT_FLAG_ANNOUNCED | 0x80u | 0x200u);
    EXPECT_TRUE(hidden->state_flags & STATE_STARTED);
    // Clears the announced flag but not STATE_STARTED, which is kept in the object. The next
    // activation therefore announces it again without a second start.
    script_id_flags_clear(0xffffffffu, 2050);
    script_object_activated(hidden);
    EXPECT_EQ(flags_of(2050), SCRIPT_FLAG_ANNOUNCED | 0x200u); // the start triggers ran once only
    // Only the trigger's flag is cleared and the announced flag stays, so a new announcement would
    // show as 0x200.
    script_id_flags_clear(0x200u, 2050);
    script_object_activated(hidden); // announced already: nothing runs
    EXPECT_EQ(flags_of(2050), SCRIPT_FLAG_ANNOUNCED);
}

} // namespace
