/*
 * Checks the path of a crew message from the call that raises it to the captain's log and the
 * history. The speaker, and for pilots the seat, picks the queue: 0 for general talk, 1 to 8 for
 * the bridge officers, 9 and up for the fighters. draw_crew_messages then moves the queued
 * messages on, one step a call, and the tests read the queue heads, the log file and the recorded
 * voices between steps. Queues, display settings, fleet records and the pending question are
 * globals, so the fixture prepares them before a test and clears up after it. The closing tests
 * cover the look-ups of speakers, portraits and fighter crews.
 */
#include "commander_fixture.h"

#include "audio/sound.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "flight/view_sequences.h"
#include "support/call_log.h"
#include "platform/file_write.h"
#include "world/fleet_records.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One call of the message sound player. The strings are copies, so they can be compared after the
// message that owned the names has left its queue.
struct Voice {
    std::string wav, follow_up;
    float volume;
};
std::vector<Voice> voices_played;

// Takes the place of sound_play through message_sound_player. A missing follow-up is stored as an
// empty string, because a std::string can't be built from null; wav must therefore be a real name.
int record_voice(const char* wav, const char* follow_up, WorldObject*, float, float volume, float)
{
    voices_played.push_back({wav, follow_up ? follow_up : "", volume});
    return 0;
}

// A commander record with the test carrier (three fighters), an empty message store, the voice
// recorder, 100 ms frames, the flight screen and a captain's log that exists (empty).
class CrewMessages : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        build_ship("TESTER.3D");
        load_station_names(); // their keys, without language texts
        init_message_queue();
        voices_played.clear();
        message_sound_player = record_voice;
        commlink_delay = 5;
        commlink_lines = 8;
        commlink_icons = 8;
        saved_frame_ms_ = frame_ms;
        // One draw call takes 100 ms off a display time, which is what the step counts in the
        // tests rest on.
        frame_ms = 100;
        active_screen = SCREEN_FLIGHT;
        player_object = &fleet_records[FLEET_CAPITAL_SHIP];
        std::filesystem::create_directory("save");
        ASSERT_TRUE(write_file_atomic("save/player.log", std::string_view()));
        // Pilot slot n speaks as number 9 + n, and officer n as n, so speaker 10 is the pilot in
        // slot 1.
        for (int n = 0; n < 8; ++n) gamer->pilots[n] = std::make_unique<TestPerson>(9 + n, 100);
        gamer->officers[0] = std::make_unique<TestPerson>(0, 100);
        for (int n = 1; n <= 8; ++n) gamer->officers[n] = std::make_unique<TestPerson>(n, 100);
    }
    void TearDown() override
    {
        // Queues, player and speaker name outlive the fixture. Without this a later test would
        // find old messages or still call the recorder.
        init_message_queue();
        message_sound_player = &sound_play;
        external_speaker_name = nullptr;
        commlink_delay = 5;
        frame_ms = saved_frame_ms_;
        active_screen = 0;
        view_sequence_phase = 0;
        player_object = nullptr;
        fleet_records[FLEET_CAPITAL_SHIP].reactor_running = 0;
        fleet_records[3] = ShipRecord();
        fleet_records[50] = ShipRecord();
        CommanderTest::TearDown();
    }

    // The person of pilot slot n takes fighter k's pilot (or copilot) code and sits in its cockpit.
    void seat_pilot(int n, int k, bool copilot = false)
    {
        // Code and room must agree for the pilot to count as seated. seat_pilot(1, 2, true) gives
        // code 761 + 2 = 763 and room 59 + 2 = 61; a pilot with the code but outside that room
        // speaks in queue 0.
        CrewMember* person = crew_pilot(n);
        person->location_code = static_cast<std::int16_t>((copilot ? 761 : 745) + k);
        person->room = room(59 + k);
    }

    static std::vector<std::string> queue_texts(int q)
    {
        std::vector<std::string> out;
        for (const CrewMessage* m = commlink_queues[q].head; m; m = m->next) out.push_back(m->text);
        return out;
    }
    // Null while the queue is empty, so a test asserts on it before reading a message that may not
    // have been queued.
    static CrewMessage* head(int q) { return commlink_queues[q].head; }
    static void steps(int n)
    {
        for (int i = 0; i < n; ++i) draw_crew_messages(0, 0, 0, 0);
    }
    // The whole log as raw bytes. Entries contain zero bytes, so they have to be compared as
    // std::string and not as C strings.
    static std::string log_bytes()
    {
        std::string bytes;
        read_file("save/player.log", bytes);
        return bytes;
    }

    int saved_frame_ms_ = 0;
};

TEST_F(CrewMessages, DisplayTimeGrowsWithTheDelaySetting)
{
    struct Case {
        int delay, time, expected;
    };
    // The expected values follow (time + 125) * (delay + 1): 500 at delay 5 gives 625 * 6 = 3750,
    // and at delay 0 it gives 625. A time of 0 stays 0 and doesn't get the 125 added, since a
    // question uses 0 to mean that it has no time limit.
    for (const Case c : {Case{5, 500, 3750}, Case{5, 1000, 6750}, Case{0, 500, 625}, Case{9, 500, 6250},
                         Case{5, 0, 0}}) {
        commlink_delay = c.delay;
        crew_message(0, "x", nullptr, c.time, 15, 3);
        ASSERT_NE(head(0), nullptr);
        EXPECT_EQ(head(0)->display_ms, c.expected) << c.delay << " " << c.time;
        EXPECT_EQ(head(0)->phase, 4);
        // Empties the queue so that head(0) is the next case's message and not this one.
        init_message_queue();
    }
}

TEST_F(CrewMessages, TextsLoseControlAndHighBytesAndVoicesEndInWav)
{
    // One name has its ending and one lacks it. In the text the line feed, 0xe9 and 0x80 go, while
    // 0x7f, the highest 7-bit value, stays.
    const char* const voices[2] = {"JXV82KNO.WAV", "BEEP"};
    crew_message(0, "Line\none\xe9\x7f\x80!", voices, 500, 15, 0);
    ASSERT_NE(head(0), nullptr);
    EXPECT_STREQ(head(0)->text, "Lineone\x7f!");
    EXPECT_STREQ(head(0)->voice1, "JXV82KNO.WAV");
    EXPECT_STREQ(head(0)->voice2, "BEEP.WAV");
    EXPECT_STREQ(head(0)->name, gamer->name);

    // The two sides of the length limit: 40 characters are refused, 39 are taken and still get the
    // four of ".WAV". A refused first voice does not take the second one with it.
    const std::string long_name(40, 'A');
    const std::string longest(39, 'B');
    const char* const more[2] = {long_name.c_str(), "OLD.MP3"};
    crew_message(0, "y", more, 500, 15, 0);
    EXPECT_EQ(head(0)->next->voice1, nullptr); // 40 characters: dropped, the message stays
    EXPECT_STREQ(head(0)->next->voice2, "OLD.WAV");
    const char* const last[2] = {longest.c_str(), nullptr};
    crew_message(0, "z", last, 500, 15, 0);
    EXPECT_EQ(std::string(head(0)->next->next->voice1), longest + ".WAV");
}

// A question is marked by a last argument other than 0, not by the 271, as the engineer's has 15.
// Those of speaker 0 pass the messages of speaker 0 that follow the head, and the second also
// passes the first, so questions keep their order. The engineer's, from speaker 20, meets another
// speaker's message right behind the head and is put in there.
TEST_F(CrewMessages, QuestionsGoBehindTheHeadAndItsSpeakersRun)
{
    crew_message(0, "head", nullptr, 500, 15, 0);
    crew_message(0, "same speaker", nullptr, 500, 15, 0);
    crew_message(20, "engineer", nullptr, 500, 15, 0);
    crew_message(0, "later", nullptr, 500, 15, 0);
    crew_message(0, "first question", nullptr, 0, 271, 8);
    crew_message(0, "second question", nullptr, 0, 271, 16);
    crew_message(20, "engineer's question", nullptr, 0, 15, 3);
    EXPECT_EQ(queue_texts(0), (std::vector<std::string>{"head", "engineer's question", "same speaker", "first question",
                                                        "second question", "engineer", "later"}));
    // Putting questions in must not move the current message: the head stays the one on show.
    EXPECT_EQ(commlink_queues[0].current, head(0));
}

TEST_F(CrewMessages, OfficersSpeakFromTheBridgeOnly)
{
    crew_message(4, "plotted", nullptr, 1000, 15, 0);
    ASSERT_NE(head(4), nullptr);
    EXPECT_EQ(head(4)->flags, MESSAGE_FROM_BRIDGE);
    EXPECT_STREQ(head(4)->name, "INFO_NO"); // the station name (its key while no texts are loaded)

    // Off the bridge, or the commander in another career: nothing at all, not even in the log.
    gamer->crew_member(5)->location_code = 0x7fff;
    crew_message(5, "off duty", nullptr, 1000, 15, 0);
    gamer->crew_member(6)->state = 0;
    crew_message(6, "not aboard", nullptr, 1000, 15, 0);
    gamer->career = 1;
    crew_message(7, "wrong career", nullptr, 1000, 15, 0);
    gamer->career = 0;
    for (int q : {5, 6, 7}) EXPECT_EQ(head(q), nullptr);
    EXPECT_EQ(log_bytes(), "");

    // The player in a fighter: the officer's message goes only to the log.
    player_object = &fleet_records[2];
    // The clock counts minutes, so 61 is logged as 01:01.
    gamer->clock = 61;
    crew_message(8, "contact", nullptr, 1000, 15, 0);
    EXPECT_EQ(head(8), nullptr);
    // An entry is three pieces, each ended by a zero byte: time and name, the text, and a single
    // space. The zeros are added as characters because a literal containing them would be cut at
    // the first one.
    EXPECT_EQ(log_bytes(), std::string("    01:01 - INFO_TO") + '\0' + "    contact" + '\0' + " " + '\0');
    EXPECT_TRUE(voices_played.empty());
}

TEST_F(CrewMessages, PilotsSpeakInTheQueueOfTheFighterTheySitIn)
{
    // The queue goes by the fighter, not by the pilot: speaker 10 is pilot slot 1, but sitting in
    // fighter 2 puts the message in queue 9 + 2 = 11.
    seat_pilot(1, 2, true); // the copilot of fighter 2
    crew_message(10, "copilot", nullptr, 500, 15, 0);
    ASSERT_NE(head(9 + 2), nullptr);
    EXPECT_EQ(head(9 + 2)->flags, MESSAGE_FROM_FIGHTER);
    EXPECT_STREQ(head(9 + 2)->name, "Nightwing");
    // Coded but not in the cockpit, or in a fighter the class does not carry: queue 0.
    crew_pilot(1)->room = nullptr;
    // The test carrier has three fighters, 0 to 2, so a seat in fighter 5 has no queue of its own
    // although code and room agree.
    seat_pilot(2, 5);
    crew_message(10, "walking", nullptr, 500, 15, 0);
    crew_message(11, "fighter 5", nullptr, 500, 15, 0);
    EXPECT_EQ(queue_texts(0), (std::vector<std::string>{"walking", "fighter 5"}));
    EXPECT_EQ(head(0)->flags, 0);
}

TEST_F(CrewMessages, AMessageLivesThroughItsPhasesThenGoesToTheLogAndHistory)
{
    commlink_delay = 0; // 625 ms
    gamer->clock = 0;
    const char* const voices[2] = {"JXV01", "JXV02.WAV"};
    crew_message(0, "Hello", voices, 500, 15, 0);
    // This pointer is used while the message is still queued; after the step that removes it the
    // checks go through the queue and the history.
    CrewMessage* m = head(0);
    steps(1);
    ASSERT_EQ(voices_played.size(), 1u);
    EXPECT_EQ(voices_played[0].wav, "JXV01.WAV");
    EXPECT_EQ(voices_played[0].follow_up, "JXV02.WAV");
    EXPECT_FLOAT_EQ(voices_played[0].volume, 0.935f);
    EXPECT_EQ(m->phase, 3);
    // The first step played the voices and took phase 4 to 3. Three more reach phase 0, where the
    // display time starts to run: six steps leave 625 - 600 = 25 ms, and the seventh goes below
    // zero without changing the phase.
    steps(3);
    EXPECT_EQ(m->phase, 0);
    steps(6);
    EXPECT_EQ(m->display_ms, 25);
    steps(1);
    EXPECT_EQ(m->display_ms, -75);
    EXPECT_EQ(m->phase, 0);
    // With the time used up the phase falls by one a step to -6. The step after that takes the
    // message out, and only then are the log and the history written.
    steps(6);
    EXPECT_EQ(m->phase, -6);
    EXPECT_EQ(log_bytes(), "");
    steps(1);
    EXPECT_EQ(head(0), nullptr);
    EXPECT_EQ(commlink_queues[0].current, nullptr);
    ASSERT_NE(message_history[0], nullptr);
    EXPECT_STREQ(message_history[0], "Hello");
    EXPECT_EQ(log_bytes(), std::string("    00:00 - ") + gamer->name + '\0' + "    Hello" + '\0' + " " + '\0');
    EXPECT_EQ(voices_played.size(), 1u); // played once

    // Exactly 0 left after a step counts as over: the display ends one step later.
    crew_message(0, "exact", nullptr, 75, 15, 0); // 200 ms
    steps(4 + 2);
    // A remainder of exactly 0 is kept as -1, so it reads as used up like any overrun.
    EXPECT_EQ(head(0)->display_ms, -1);
    steps(1);
    EXPECT_EQ(head(0)->phase, -1);
}

TEST_F(CrewMessages, AQuestionWaitsForItsAnswer)
{
    crew_message(0, "USE SUPPLY STATION (Y/N)", nullptr, 0, 271, 16);
    steps(4);
    EXPECT_EQ(pending_prompt, 0); // phase 0 reached; the next step shows it
    steps(1);
    EXPECT_EQ(pending_prompt, 16);
    // Two seconds of frames change nothing: a question with display time 0 is held at phase 0
    // until it is answered.
    steps(20);
    EXPECT_EQ(pending_prompt, 16);
    EXPECT_EQ(head(0)->phase, 0);
    // The answer clears the pending question at once and sets the phase far below -6, so the very
    // next step removes the message without the usual run down.
    answer_pending_prompt();
    EXPECT_EQ(pending_prompt, 0);
    EXPECT_EQ(head(0)->phase, -127);
    steps(1);
    EXPECT_EQ(head(0), nullptr);
    EXPECT_EQ(pending_prompt, 0);
    EXPECT_STREQ(message_history[0], "USE SUPPLY STATION (Y/N)");
    // An ordinary message of display time 0 shows for one step and no question is pending.
    crew_message(0, "blip", nullptr, 0, 15, 0);
    steps(5);
    EXPECT_EQ(head(0)->display_ms, -1);
    EXPECT_EQ(pending_prompt, 0);
}

TEST_F(CrewMessages, WhatStepsAndWhatWaits)
{
    // Puts speaker 9 in fighter 1, so the pilot's message below lands in queue 10.
    seat_pilot(0, 1);
    crew_message(0, "computer", nullptr, 500, 15, 0);
    crew_message(2, "bridge", nullptr, 500, 15, 0);
    crew_message(9, "pilot", nullptr, 500, 15, 0);
    // A view sequence between its first and last phase: nothing steps.
    view_sequence_phase = 3;
    steps(2);
    EXPECT_EQ(head(0)->phase, 4);
    EXPECT_TRUE(voices_played.empty());
    // Outside the flight screen queue 0 waits; the bridge and the fighters go on.
    view_sequence_phase = 6;
    active_screen = SCREEN_FRONT_MENU;
    steps(1);
    EXPECT_EQ(head(0)->phase, 4);
    EXPECT_EQ(head(2)->phase, 3);
    EXPECT_EQ(head(9 + 1)->phase, 3);
    ASSERT_EQ(voices_played.size(), 0u); // no voices given
    const char* const voice[2] = {"JXV01A", nullptr};
    crew_message(9, "again", voice, 500, 15, 0);
    init_message_queue();
    // Queued again after the emptying, so that it is the head and the single step below reaches
    // its voice. It plays although the front menu is up, and at 0.925 where the computer's voice
    // has 0.935.
    crew_message(9, "again", voice, 500, 15, 0);
    steps(1);
    ASSERT_EQ(voices_played.size(), 1u);
    EXPECT_FLOAT_EQ(voices_played[0].volume, 0.925f);
}

TEST_F(CrewMessages, TheHistoryKeepsTheLastFifteen)
{
    for (int i = 0; i < 16; ++i) {
        crew_message(0, std::to_string(i).c_str(), nullptr, 0, 15, 0);
        // A message with display time 0 takes twelve steps: four down to phase 0, one to show it,
        // six to phase -6 and one to remove it.
        steps(12);
        ASSERT_EQ(head(0), nullptr) << i;
    }
    // The oldest entry comes first. Sixteen messages push out "0", so entry 0 holds "1".
    for (int i = 0; i < MESSAGE_HISTORY_SIZE; ++i) EXPECT_EQ(std::string(message_history[i]), std::to_string(i + 1));
}

TEST_F(CrewMessages, LinesAndPortraitsAreGivenOnceAndANinthWaitsWithoutOne)
{
    commlink_lines = 8;
    // Two portraits for nine messages, so that they run out well before the lines do.
    commlink_icons = 2;
    fleet_records[FLEET_CAPITAL_SHIP].fleet_slot = FLEET_CAPITAL_SHIP;
    fleet_records[FLEET_CAPITAL_SHIP].reactor_running = 1;
    gamer->power[gamer->ship_consumer_slot(5)] = 2;
    for (int q = 1; q <= 8; ++q) crew_message(q, "officer", nullptr, 1000, 15, 0);
    crew_message(0, "ninth", nullptr, 1000, 15, 0);
    // The computer's message is stepped first and takes line 0; the eight officers take 1..7 and none.
    draw_crew_messages(0, 639, 0, 12);
    draw_crew_messages(0, 639, 0, 12);
    std::vector<int> lines, portraits;
    for (int q = 0; q <= 8; ++q) {
        lines.push_back(head(q)->line_slot);
        portraits.push_back(head(q)->portrait_slot);
    }
    EXPECT_EQ(lines, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(portraits, (std::vector<int>{0, 1, 2, 2, 2, 2, 2, 2, 2}));
    // A freed line is not given to the one that had none.
    init_message_queue();
    crew_message(1, "alone", nullptr, 1000, 15, 0);
    head(1)->line_slot = 8;
    draw_crew_messages(0, 639, 0, 12);
    EXPECT_EQ(head(1)->line_slot, 8);
}

TEST_F(CrewMessages, PilotVoiceMessages)
{
    // Fleet record 3 is fighter 2: the record number is one above the fighter's, and its queue is
    // 9 + 2.
    fleet_records[3].state = SLOT_IN_USE;
    seat_pilot(0, 2);
    seat_pilot(5, 2, true);
    // The result tells whether the slot is a fighter's, not whether anyone spoke. Slots 0 and 17
    // lie just outside and give 0; an idle fighter, a text without a voice code and a code with no
    // variants give 1 and queue nothing.
    EXPECT_EQ(pilot_voice_message(0, "3,2"), 0);
    EXPECT_EQ(pilot_voice_message(17, "3,2"), 0);
    EXPECT_EQ(pilot_voice_message(4, "3,2"), 1); // fleet record not active
    EXPECT_EQ(pilot_voice_message(3, "PILOT_KILL"), 1); // no voice code
    EXPECT_EQ(pilot_voice_message(3, "3,0"), 1);
    EXPECT_EQ(head(0), nullptr);
    EXPECT_EQ(head(9 + 2), nullptr);

    // Both can speak: one of the two is drawn, then the variant.
    game_srand(7);
    // Repeats the two draws the call will make from the same seed, speaker first and variant
    // second. The order matters: swapped draws would predict another speaker and letter.
    const int first = game_rand() % 2, variant = game_rand() % 4;
    game_srand(7);
    EXPECT_EQ(pilot_voice_message(3, "12,4"), 1);
    const int pilot = first == 0 ? 0 : 5;
    const char letter = static_cast<char>('A' + variant);
    ASSERT_NE(head(9 + 2), nullptr);
    EXPECT_EQ(head(9 + 2)->speaker, 9 + pilot);
    EXPECT_EQ(std::string(head(9 + 2)->text), std::string("PILOT_MSG12") + letter);
    // The voice name joins the message number, the variant letter and a mark for the pilot:
    // message 12, variant A from slot 0 gives JXV12ASC.WAV.
    EXPECT_EQ(std::string(head(9 + 2)->voice1), std::string("JXV12") + letter + (pilot == 0 ? "SC" : "RG") + ".WAV");
    EXPECT_EQ(head(9 + 2)->display_ms, 3750);
    init_message_queue();

    // A dead copilot never speaks; the commander as pilot speaks as the ship's voice, without a voice file.
    crew_pilot(5)->life = 0;
    // Code and room are both taken away, so that slot 0 no longer counts as this fighter's pilot
    // and the commander, number 253, is found instead.
    crew_pilot(0)->location_code = 0x7fff;
    crew_pilot(0)->room = nullptr;
    crew_pilot(253)->location_code = 745 + 2;
    crew_pilot(253)->room = room(59 + 2);
    EXPECT_EQ(pilot_voice_message(3, "5,1"), 1);
    EXPECT_EQ(head(9 + 2), nullptr);
    ASSERT_NE(head(0), nullptr);
    EXPECT_EQ(head(0)->speaker, 0);
    EXPECT_STREQ(head(0)->text, "PILOT_MSG05A");
    EXPECT_EQ(head(0)->voice1, nullptr);
    // Nobody able: nothing.
    crew_pilot(253)->life = 0;
    EXPECT_EQ(pilot_voice_message(3, "5,1"), 1);
    // The commander's earlier message is still the head, so an empty next shows that nothing was
    // added.
    EXPECT_EQ(head(0)->next, nullptr);
}

TEST_F(CrewMessages, MarineVoiceMessagesTakeTheSpeakersGroupLetter)
{
    fleet_records[50].state = SLOT_IN_USE;
    struct Case {
        int crew;
        const char* voice;
    };
    // With "5,1" there is one variant, so the letter after the number is always A and no seed is
    // needed. The number has three digits here, against two for pilots. An officer such as 3 gets
    // no group letter.
    for (const Case c : {Case{80, "JXV005AMM.WAV"}, Case{60, "JXV005AMP.WAV"}, Case{40, "JXV005AMF.WAV"},
                         Case{20, "JXV005AMS.WAV"}, Case{200, "JXV005AMI.WAV"}, Case{160, "JXV005AMC.WAV"},
                         Case{120, "JXV005AMG.WAV"}, Case{3, "JXV005AM.WAV"}}) {
        fleet_records[50].crew_index = static_cast<std::int16_t>(c.crew);
        marine_voice_message(50, "5,1");
        // Officers 1 to 8 speak in their own bridge queue, the other groups in queue 0.
        CrewMessage* m = c.crew >= 1 && c.crew <= 8 ? head(c.crew) : head(0);
        ASSERT_NE(m, nullptr) << c.crew;
        EXPECT_STREQ(m->voice1, c.voice);
        EXPECT_STREQ(m->text, "MARINE_MSG005A");
        init_message_queue();
    }
    // Nobody speaks for the craft, or the craft is not in play.
    fleet_records[50].crew_index = -1;
    marine_voice_message(50, "5,1");
    fleet_records[50].crew_index = 80;
    fleet_records[50].state = SLOT_FREE;
    marine_voice_message(50, "5,1");
    marine_voice_message(-1, "5,1");
    marine_voice_message(FLEET_RECORD_COUNT, "5,1");
    EXPECT_EQ(head(0), nullptr);
    // Shuttle 1 (slot 18): its first occupant who is in its cabin, room 76.
    gamer->system_engineers[3] = std::make_unique<TestPerson>(20, 100);
    gamer->system_engineers[4] = std::make_unique<TestPerson>(21, 100);
    gamer->system_engineers[3]->location_code = 843; // both crew of shuttle 2
    gamer->system_engineers[4]->location_code = 843;
    // Both engineers have the shuttle's code but neither is in its cabin. Once the second one is,
    // he is chosen over the first, who is still elsewhere.
    EXPECT_EQ(marine_speaker_for_slot(18), -1);
    gamer->system_engineers[4]->room = room(76);
    EXPECT_EQ(marine_speaker_for_slot(18), 21);
    EXPECT_EQ(marine_speaker_for_slot(17), -1);
}

TEST_F(CrewMessages, SpeakerNamesAndPortraits)
{
    struct Case {
        int speaker;
        const char* name;
        const char* portrait;
    };
    external_speaker_name = "Raider";
    // Speakers without a name of their own take external_speaker_name, even when their group has a
    // portrait. Negative numbers stand for general portraits; -34 is just past the last of them
    // and has none.
    for (const Case c : {Case{3, "INFO_COMMS", "OFFICER_CMO.BMP"}, Case{16, "Starfire", "PILOT_STARFIRE.BMP"},
                         Case{30, "Raider", "SENGINEER.BMP"}, Case{50, "Raider", "FENGINEER.BMP"},
                         Case{70, "Raider", "MEDIC.BMP"}, Case{150, "Raider", nullptr}, Case{-20, "Pilot", "PILOT.BMP"},
                         Case{-33, "Female Cmdr", "OFFICER_F.BMP"}, Case{-34, "Raider", nullptr},
                         Case{500, "Raider", nullptr}}) {
        EXPECT_STREQ(speaker_name(c.speaker), c.name) << c.speaker;
        // EXPECT_STREQ takes two null pointers as equal, so a null in the table demands that no
        // file is given.
        EXPECT_STREQ(speaker_portrait_file(c.speaker), c.portrait) << c.speaker;
    }
    external_speaker_name = nullptr;
    EXPECT_STREQ(speaker_name(500), "INFO_EXTERNAL");
    EXPECT_STREQ(speaker_portrait_file(0), "MOTHER.BMP");
}

TEST_F(CrewMessages, FighterPilotsByTheirCodesAndSeats)
{
    // Any of the three codes names the pilot; the first slot that has it wins.
    static_cast<TestPerson*>(crew_pilot(3))->previous_code_ = 745 + 1;
    // 255 means nobody. fighter_pilot goes by the codes alone, while the assigned form also wants
    // the person in the cockpit.
    EXPECT_EQ(gamer->fighter_pilot(1), 3);
    EXPECT_EQ(gamer->assigned_fighter_pilot(1), 255); // not in the cockpit
    crew_pilot(3)->room = room(59 + 1);
    EXPECT_EQ(gamer->assigned_fighter_pilot(1), 3);
    // Slot 1 now has the code as well and comes before slot 3.
    seat_pilot(1, 1);
    EXPECT_EQ(gamer->fighter_pilot(1), 1);
    // The commander flies when no pilot has the code, and is never a copilot.
    crew_pilot(253)->location_code = 745 + 0;
    EXPECT_EQ(gamer->fighter_pilot(0), 253);
    crew_pilot(253)->location_code = 761 + 0;
    EXPECT_EQ(gamer->fighter_copilot(0), 255);
    seat_pilot(6, 0, true);
    EXPECT_EQ(gamer->fighter_copilot(0), 6);
    EXPECT_EQ(gamer->assigned_fighter_copilot(0), 6);
    // The numbers just outside 0 to 15. The range check matters because the codes adjoin: 745 + 16
    // is 761, the copilot code of fighter 0, which slot 6 holds here, so without it
    // fighter_pilot(16) would name that copilot.
    for (int k : {-1, 16}) {
        EXPECT_EQ(gamer->fighter_pilot(k), 255);
        EXPECT_EQ(gamer->assigned_fighter_copilot(k), 255);
    }
}

// Turns a portrait file name back into a speaker number. 0 is both the answer for the commander's
// pictures and the fallback for an unknown, empty or null name, so a caller can't tell these
// apart.
TEST(PortraitIndex, ByNameWithoutRegardToCase)
{
    struct Case {
        const char* name;
        int speaker;
    };
    for (const Case c : {Case{"MCMDR.BMP", 0}, Case{"fcmdr.bmp", 0}, Case{"PLAYER_IMG7.BMP", 0},
                         Case{"OFFICER_CE.BMP", 1}, Case{"officer_to.bmp", 8}, Case{"PILOT_SCORPION.BMP", 9},
                         Case{"Pilot_Starfire.Bmp", 16}, Case{"PILOT.BMP", -20}, Case{"MARINE_INFANTRY.BMP", -21},
                         Case{"OFFICER_F.BMP", -33}, Case{"UNKNOWN.BMP", 0}, Case{"", 0}}) {
        EXPECT_EQ(portrait_index_by_name(c.name), c.speaker) << c.name;
    }
    EXPECT_EQ(portrait_index_by_name(nullptr), 0);
}

} // namespace
