/*
 * Drives two linked lists of timed events, minute_events in game minutes and ms_events in
 * milliseconds, both sorted by due time. The tests queue entries with add_event or
 * set_sound_event, pass a time to fire_events, then read the result from the due times left in the
 * list and from the log lines that start with "Firing ". Tests that read those lines call open_log
 * first. Repeating events also depend on the clocks, so game_clock_minutes or event_clock_ms is
 * set by hand before such a list is fired. The later tests send the lists through save_events and
 * load_events, with intact and with damaged data.
 */
#include "world_fixture.h"

#include "platform/byte_reader.h"
#include "core/game_calendar.h"
#include "world/ag_entry.h"

#include <cstring>

namespace {

class Events : public WorldTest {
  protected:
    // Gives the due times head first, so that one comparison checks the order and the number of
    // events together.
    static std::vector<int> dues(const Event* list)
    {
        std::vector<int> out;
        for (; list; list = list->next) out.push_back(list->due);
        return out;
    }
    static int length(const Event* list)
    {
        int n = 0;
        for (; list; list = list->next) ++n;
        return n;
    }
};

} // namespace

TEST_F(Events, InsertionKeepsSignedOrderAndLatestFirstAmongEqualTimes)
{
    open_log();
    // Both events due at 5 go in one after the other, and the later one, Reach, must end up in
    // front. The list then reads -3, Reach 5, Region Update 5, 7.
    add_event(EVENT_REGION_UPDATE, nullptr, 5, minute_events, 0, 0, 0);
    add_event(EVENT_REACH, nullptr, 5, minute_events, 0, 0, 0);
    add_event(EVENT_ONE_OFF, nullptr, -3, minute_events, 0, 1, 0);
    add_event(EVENT_ONE_OFF, nullptr, 7, minute_events, 0, 2, 0);
    EXPECT_EQ(dues(minute_events), (std::vector<int>{-3, 5, 5, 7}));
    EXPECT_EQ(minute_events->next->kind, EVENT_REACH);

    // A negative due time is simply in the past: it fires and does not block what follows.
    fire_events(minute_events, 4);
    EXPECT_EQ(dues(minute_events), (std::vector<int>{5, 5, 7}));
    fire_events(minute_events, 5);
    const auto fired = log_lines("Firing ");
    // The three lines come from both calls: the one-off at -3 from the first, then the two events
    // due at 5, in list order.
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NE(fired[1].find("Reach"), std::string::npos);
    EXPECT_NE(fired[2].find("Region Update"), std::string::npos);
    EXPECT_EQ(dues(minute_events), (std::vector<int>{7}));
}

TEST_F(Events, DueAtNowFiresAndOneLaterWaits)
{
    add_event(EVENT_ONE_OFF, nullptr, 10, minute_events, 0, 1, 0);
    add_event(EVENT_ONE_OFF, nullptr, 11, minute_events, 0, 2, 0);
    // The comparison includes the present minute: with now at 10 the event due at 10 leaves the
    // list and the one due at 11 stays.
    fire_events(minute_events, 10);
    EXPECT_EQ(dues(minute_events), (std::vector<int>{11}));
}

TEST_F(Events, EachPassingMinuteFiresOnceWithItsMinute)
{
    open_log();
    // The 1 is the period, kept in value, and the 4 is the event's number. Both must survive each
    // requeueing.
    add_event(EVENT_CYCLIC, nullptr, 10, minute_events, 1, 4, 0);
    std::vector<std::string> expected;
    // Four minutes pass in one frame: the loop fires the list once per minute.
    for (int minute = 10; minute <= 13; ++minute) {
        game_clock_minutes = minute;
        fire_events(minute_events, minute);
        expected.push_back(std::string("Firing Cyclic event at ") + minutes_to_date_time_text(minute) + "\n");
    }
    EXPECT_EQ(log_lines("Firing "), expected);
    ASSERT_EQ(length(minute_events), 1);
    // Firings at 10, 11, 12 and 13 each queue the next one a minute on, so a single event due at
    // 14 remains.
    EXPECT_EQ(minute_events->due, 14);
    EXPECT_EQ(minute_events->value, 1);
    EXPECT_EQ(minute_events->number, 4);
}

TEST_F(Events, RepetitionsNeverKeepOneCallBusy)
{
    open_log();
    // A period of 0 from a file repeats every minute instead of at once.
    add_event(EVENT_CYCLIC, nullptr, 5, minute_events, 0, 1, 0);
    game_clock_minutes = 5;
    fire_events(minute_events, 5);
    // Requeued at 5 + 0 the event would be due again at once, and fire_events would never run out
    // of due events. The shortest step is therefore one minute, from 5 to 6.
    EXPECT_EQ(dues(minute_events), (std::vector<int>{6}));
    game_clock_minutes = 6;
    fire_events(minute_events, 6);
    EXPECT_EQ(log_lines("Firing ").size(), 2u);
    EXPECT_EQ(dues(minute_events), (std::vector<int>{7}));

    // The same for a sound with interval 0 and no repeat limit.
    event_clock_ms = 100;
    // The arguments after the list are the repeat count (0 for endless), the interval, the number
    // and the key of an entry to update (0 for none). With interval 0 the next play is due at 101,
    // not at 100.
    set_sound_event("HUM.WAV", 100, ms_events, 0, 0, 3, 0);
    fire_events(ms_events, 100);
    EXPECT_EQ(dues(ms_events), (std::vector<int>{101}));
}

TEST_F(Events, WhatADispatchQueuesAlreadyDueFiresInTheSameCall)
{
    open_log();
    // The list is fired 100 ms after its clock: each repetition of the counted sound is due again at
    // once and plays in this call, and the older event behind those repetitions does not wait.
    event_clock_ms = 100;
    // Three plays 10 ms apart, the first at 100, all fall due before 200. HORN.WAV at 150 has a
    // single play and is also due, so the one call must empty the list.
    set_sound_event("BEEP.WAV", 100, ms_events, 3, 10, 5, 0);
    set_sound_event("HORN.WAV", 150, ms_events, 1, 50, 6, 0);
    fire_events(ms_events, 200);
    const auto fired = log_lines("Firing Set Sound");
    EXPECT_EQ(fired.size(), 4u) << "three plays of the counted sound and the one of the other";
    EXPECT_EQ(ms_events, nullptr);
}

TEST_F(Events, SetSoundRepeatsCountedEndlessAndCancelled)
{
    open_log();
    // The field left tells whether an event must remain in the list once the given number of plays
    // is over.
    struct Case {
        int repeats;
        int plays_before_check;
        bool left;
    };
    // 3: three plays in all; 0: goes on until cancelled.
    for (const Case c : {Case{3, 3, false}, Case{0, 10, true}}) {
        // Each case starts from an empty list, but the log keeps growing, which is why the plays
        // are counted as a difference from the number before the loop.
        free_events(ms_events);
        event_clock_ms = 0;
        set_sound_event("ALARM.WAV", 100, ms_events, c.repeats, 50, 7, 0);
        const size_t before = log_lines("Firing Set Sound").size();
        for (int i = 0; i < c.plays_before_check; ++i) {
            // The clock moves on by exactly the interval, 100, 150, 200 and so on, so each call
            // finds one play due.
            event_clock_ms = 100 + 50 * i;
            fire_events(ms_events, event_clock_ms);
        }
        EXPECT_EQ(log_lines("Firing Set Sound").size() - before, static_cast<size_t>(c.plays_before_check));
        EXPECT_EQ(ms_events != nullptr, c.left) << c.repeats;
        // One interval further nothing changes: the counted sound is still gone, and the endless
        // one has queued itself again.
        event_clock_ms += 50;
        fire_events(ms_events, event_clock_ms);
        EXPECT_EQ(ms_events != nullptr, c.left);
    }
    // Cancelled: dropped unplayed when next due.
    events_mark_sounds(ms_events);
    ASSERT_NE(ms_events, nullptr);
    // Marking does not unlink anything. It sets the repeat count to -1, and the entry stays in the
    // list until fire_events reaches its due time.
    EXPECT_EQ(ms_events->repeats, -1);
    event_clock_ms = ms_events->due;
    fire_events(ms_events, event_clock_ms);
    EXPECT_EQ(ms_events, nullptr);
}

TEST_F(Events, SoundKeyUpdatesInPlaceAndKeyZeroAdds)
{
    EXPECT_EQ(set_sound_event("A.WAV", 500, ms_events, 2, 100, 9, 0), 0);
    // The last argument names the key to look for. Key 9 exists, so the entry is changed and the
    // result is 1 instead of 0.
    EXPECT_EQ(set_sound_event("B.WAV", 900, ms_events, 0, 30, 9, 9), 1);
    ASSERT_EQ(length(ms_events), 1);
    EXPECT_STREQ(ms_events->sound_name, "B.WAV");
    // An update takes over the name, interval and repeat count but not the time: the entry stays
    // at 500 although 900 was passed, and so keeps its place in the order.
    EXPECT_EQ(ms_events->due, 500);
    EXPECT_EQ(ms_events->value, 30);
    EXPECT_EQ(ms_events->repeats, 0);
    // With 0 as the last argument no entry is looked up, so a second event with the number 9 is
    // added beside the first.
    EXPECT_EQ(set_sound_event("C.WAV", 700, ms_events, 0, 30, 9, 0), 0);
    EXPECT_EQ(length(ms_events), 2);
    EXPECT_EQ(event_key_exists(ms_events, 9), 1);
    EXPECT_EQ(event_key_exists(ms_events, 8), 0);
}

TEST_F(Events, ForgettingAnObjectDropsOnlyItsEvents)
{
    DynamicObject a, b;
    add_event(EVENT_RESUPPLY, &a, 3, minute_events, 0, 0, RESUPPLY_REARM);
    add_event(EVENT_RST_DETECT, &a, 4, minute_events, 12, 0, 0);
    add_event(EVENT_RST_DETECT, &b, 5, minute_events, 12, 0, 0);
    add_event(EVENT_ONE_OFF, nullptr, 6, minute_events, 0, 1, 0);
    // For a resupply event the last argument of add_event ends up in value, the field that holds
    // the period of a cyclic event.
    EXPECT_EQ(minute_events->value, RESUPPLY_REARM);
    events_forget_object(minute_events, &a);
    // Both events of a go, whatever their kind. The event of b and the one without an object stay.
    EXPECT_EQ(dues(minute_events), (std::vector<int>{5, 6}));
}

TEST_F(Events, SaveAndLoadKeepOrderAndRelativeMilliseconds)
{
    AgEntry entries[3];
    // An entry event points into its region's table, so the table must be attached to the region
    // while the list is saved and while it is loaded.
    region(1).ag_entries = entries;
    region(1).ag_count = 3;
    // Events name their object by region and script id: the first word of most objects, the second of
    // a kind whose definition says so (a crew member, whose first word is 0 like its neighbours').
    DynamicObject* escort = new_object();
    escort->script_id = 2049;
    DynamicObject* carrier = new_object();
    carrier->script_id = 2050;
    const int crew_kind = add_definition(5, 0, DEFINITION_SECOND_ID_WORD);
    DynamicObject* pilot = new_object(crew_kind);
    pilot->script_id2 = 4101;
    DynamicObject* medic = new_object(crew_kind);
    medic->script_id2 = 4102;
    // An event's object is found again through its region, so each object has to be in one before
    // the save.
    for (DynamicObject* o : {escort, carrier, pilot, medic}) region_add_object(&region(0), o, nullptr);

    add_event(EVENT_ONE_OFF, nullptr, 40, minute_events, 0, 17, 0);
    add_ag_event(&entries[2], 30, minute_events);
    add_event(EVENT_CYCLIC, nullptr, 50, minute_events, 15, 3, 0);
    add_event(EVENT_RESUPPLY, carrier, 45, minute_events, 0, 0, RESUPPLY_REPAIR);
    add_event(EVENT_RST_DETECT, nullptr, 35, minute_events, 99, 0, 0); // its object is gone
    add_event(EVENT_RST_DETECT, medic, 55, minute_events, 120, 0, 0);
    // Sound times are saved relative to this clock: 3500 becomes 2500 and 1200 becomes 200. Loaded
    // with the clock at 0, they are due at 200 and 2500.
    event_clock_ms = 1000;
    set_sound_event("WIND.WAV", 3500, ms_events, 4, 250, 6, 0);
    set_sound_event("RAIN.WAV", 1200, ms_events, 0, 100, 2, 0);

    ByteWriter out;
    save_events(out, minute_events);
    save_events(out, ms_events);
    free_events(minute_events);
    free_events(ms_events);
    event_clock_ms = 0; // a restore happens inside the scenario start

    ByteReader in(out.buffer());
    // Both lists share one buffer without a separator, so they must be read in the order they were
    // written. The at_end check shows that neither read too little.
    ASSERT_TRUE(load_events(in, minute_events));
    ASSERT_TRUE(load_events(in, ms_events));
    EXPECT_TRUE(in.at_end());

    // The detection event at 35 is missing, because it had no object to name. The others come back
    // in order of time.
    EXPECT_EQ(dues(minute_events), (std::vector<int>{30, 40, 45, 50, 55}));
    const Event* e = minute_events;
    EXPECT_EQ(e->kind, EVENT_AG);
    EXPECT_EQ(e->ag_entry, &entries[2]);
    e = e->next;
    EXPECT_EQ(e->kind, EVENT_ONE_OFF);
    EXPECT_EQ(e->number, 17);
    e = e->next;
    EXPECT_EQ(e->kind, EVENT_RESUPPLY);
    EXPECT_EQ(e->object, carrier);
    EXPECT_EQ(e->value, RESUPPLY_REPAIR);
    e = e->next;
    EXPECT_EQ(e->kind, EVENT_CYCLIC);
    EXPECT_EQ(e->value, 15);
    EXPECT_EQ(e->number, 3);
    e = e->next;
    EXPECT_EQ(e->kind, EVENT_RST_DETECT);
    // The pilot and the medic share the first id word 0, so finding the medic proves that the
    // second word, 4102, was used.
    EXPECT_EQ(e->object, medic);
    EXPECT_EQ(e->value, 120);

    EXPECT_EQ(dues(ms_events), (std::vector<int>{200, 2500}));
    EXPECT_STREQ(ms_events->sound_name, "RAIN.WAV");
    EXPECT_STREQ(ms_events->next->sound_name, "WIND.WAV");
    EXPECT_EQ(ms_events->next->value, 250);
    EXPECT_EQ(ms_events->next->number, 6);
    // The table is a local array, so the region must let go of it before the test returns.
    region(1).ag_entries = nullptr;
    region(1).ag_count = 0;
}

TEST_F(Events, DamagedListsAreRefusedWithoutHarm)
{
    // One event with a name and one without, so that the cuts below fall into both record layouts.
    set_sound_event("WIND.WAV", 3500, ms_events, 4, 250, 6, 0);
    add_event(EVENT_CYCLIC, nullptr, 50, ms_events, 15, 3, 0);
    ByteWriter out;
    save_events(out, ms_events);
    const std::vector<std::uint8_t> good = out.buffer();

    // Every truncation fails cleanly.
    for (size_t n = 0; n < good.size(); ++n) {
        ByteReader in(good.data(), n);
        Event* list = nullptr;
        EXPECT_FALSE(load_events(in, list)) << n;
        // A failed load may have built part of the list already, and the caller has to free it.
        free_events(list);
    }
    // A count far beyond the data, and a name length beyond it.
    std::vector<std::uint8_t> bad = good;
    // The event count is the first 32-bit field of the data, and this changes its fourth byte. The
    // load must fail before it has built any event.
    bad[3] = 0x7f;
    ByteReader huge(bad);
    Event* list = nullptr;
    EXPECT_FALSE(load_events(huge, list));
    EXPECT_EQ(list, nullptr);
    ByteWriter name_too_long;
    name_too_long.i32(1);
    name_too_long.i32(EVENT_SET_SOUND);
    name_too_long.i32(0);
    // The fields are the count, kind, due time, name length and name. The length claims 1000 bytes
    // where only two follow.
    name_too_long.i32(1000);
    name_too_long.bytes("AB", 2);
    ByteReader in(name_too_long.buffer());
    EXPECT_FALSE(load_events(in, list));
    free_events(list);
    // A name without its terminator ends within its length.
    ByteWriter unterminated;
    unterminated.i32(1);
    unterminated.i32(EVENT_SET_SOUND);
    unterminated.i32(0);
    unterminated.i32(3);
    unterminated.bytes("ABC", 3);
    unterminated.i32(10);
    unterminated.i16(2);
    ByteReader in2(unterminated.buffer());
    ASSERT_TRUE(load_events(in2, list));
    // The length of 3 includes the terminator, so the last byte gives way to it and "ABC" is read
    // as "AB".
    EXPECT_STREQ(list->sound_name, "AB");
    free_events(list);
}

TEST_F(Events, AgEntryOutsideTheGalaxyIsFatal)
{
    ByteWriter out;
    out.i32(1);
    out.i32(EVENT_AG);
    out.i32(10);
    out.i16(9); // no such region
    out.i32(0);
    TempDir dir;
    // The load runs in a child process, as it must end the process with exit code 0. If
    // load_events returned instead, the test would fail.
    EXPECT_EXIT(
        {
            ScopedCwd cwd(dir.path());
            ByteReader in(out.buffer());
            Event* list = nullptr;
            load_events(in, list);
        },
        ::testing::ExitedWithCode(0), "");
}
