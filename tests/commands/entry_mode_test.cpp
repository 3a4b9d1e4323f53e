#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "commands/menus.h"

#include "core/frame_state.h"
#include "core/input_queues.h"
#include "audio/music/music_stream.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/start_switches.h"
#include "crew/crew_messages.h"
#include "crew/fleet_fixture.h"
#include "crew/object_info.h"
#include "data/base_defs.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "dynamics/dynamic_object.h"
#include "hud/view_state.h"
#include "platform/audio/audio_device.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The capital ship is the player's craft in a space region; a fighter of the fleet (commandable) and
// a stranger (not) stand by as targets. Questions are real crew messages stepped until they show.
class EntryModeTest : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        keyboard_open();
        key_queue.clear();
        init_message_queue();
        region.planet_surface = 0;
        capital->region = &region;
        capital->is_command_craft = 1;
        capital->fleet_slot = FLEET_CAPITAL_SHIP;
        capital->flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        fighter = &fleet_records[1];
        fighter->state = SLOT_IN_USE;
        fighter->fleet_slot = 1;
        fighter->region = &region;
        fighter->flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        stranger.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        stranger.region = &region;
        reset_globals();
    }
    void TearDown() override
    {
        menu_close_all();
        init_message_queue();
        keyboard_open();
        key_queue.clear();
        reset_globals();
        clear_window_close_request();
        frame_scope_open = nullptr;
        frame_scope_close = nullptr;
        frame_flip = nullptr;
        FleetTest::TearDown();
    }
    static void reset_globals()
    {
        entry_mode = 0;
        question_kind = 0;
        pause_passes = 0;
        digit_hold = 0;
        session_result = 0;
        cheat_mode = 0;
        view_mode = 0;
        active_screen = 0;
    }

    // The key commands' road: the code goes to the orders menu or the question.
    static void key(int code) { ASSERT_TRUE(key_intercept(code)); }

    // Queues a question and steps the message display until it shows it.
    static void ask(int kind, const char* text = "QUESTION")
    {
        crew_message(0, text, nullptr, 0, 271, kind);
        for (int i = 0; i < 10 && question_kind != kind; ++i) step_message_queue(0, 0, 0, 0, 0);
        ASSERT_EQ(question_kind, kind);
    }
    static CrewMessage* shown() { return commlink_queues[0].current; }

    static const MenuItem* item(int number)
    {
        for (int i = 0; root_menu && i < root_menu->used_count; ++i)
            if (root_menu->items[std::size_t(i)].kind == MENU_ITEM && root_menu->items[std::size_t(i)].number == number)
                return &root_menu->items[std::size_t(i)];
        return nullptr;
    }
    static int item_count()
    {
        int n = 0;
        for (int i = 0; root_menu && i < root_menu->used_count; ++i) n += root_menu->items[std::size_t(i)].kind == MENU_ITEM;
        return n;
    }
    static std::string title() { return root_menu && root_menu->used_count ? root_menu->items[0].text : ""; }
    static std::string upper(std::string s)
    {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    Region region;
    ShipRecord* fighter = nullptr;
    DynamicObject stranger;
};

TEST_F(EntryModeTest, EscOpensTheOrdersMenuOfACommandableTargetAndItsKeysOrder)
{
    // No target: the mode ends and nothing shows.
    entry_mode = 11;
    key(0);
    EXPECT_EQ(entry_mode, 0);
    EXPECT_EQ(root_menu, nullptr);

    // A fleet craft: "Orders to" with its fourteen items, centred on the screen.
    capital->hud_target = fighter;
    capital->designated_target = &stranger; // not a fleet craft: F10 is not available
    entry_mode = 11;
    key(0);
    EXPECT_EQ(entry_mode, 12);
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(title(), upper(std::string("Orders to ") + (*object_name(fighter) ? object_name(fighter) : "N/A")));
    EXPECT_EQ(item_count(), 14);
    ASSERT_NE(item(11), nullptr);
    ASSERT_EQ(item(11)->column_count, 2);
    EXPECT_EQ(upper(item(11)->columns[1]), "DOCK WITH N/A");
    EXPECT_EQ(item(11)->colour, 64);
    EXPECT_NE(item(10)->colour, 64);

    // F10 while it is not available: the menu closes, no order is given.
    fighter->mission = 0;
    key(68);
    EXPECT_EQ(entry_mode, 0);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(fighter->dock_target, nullptr);
    EXPECT_EQ(digit_hold, 1);

    // F9: closes without an order.
    digit_hold = 0;
    entry_mode = 11;
    key(0);
    fighter->escorted = &stranger;
    key(67);
    EXPECT_EQ(entry_mode, 0);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(fighter->escorted, &stranger);
    EXPECT_EQ(digit_hold, 1);

    // F1: the escort slot is cleared and the craft escorts the player's craft.
    entry_mode = 11;
    key(0);
    key(59);
    EXPECT_EQ(fighter->escorted, capital);
    EXPECT_EQ(fighter->mission, MISSION_ESCORT);
    EXPECT_EQ(fighter->target, capital);
    EXPECT_EQ(entry_mode, 0);

    // Any other key closes the menu without an order; ',' closes it and rebuilds it on the next call.
    entry_mode = 11;
    key(0);
    key(51);
    EXPECT_EQ(entry_mode, 11);
    EXPECT_EQ(root_menu, nullptr);
    capital->hud_target = fighter; // the contact that ',' chose
    key(0);
    EXPECT_EQ(entry_mode, 12);
    digit_hold = 0;
    key(30);
    EXPECT_EQ(entry_mode, 0);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(digit_hold, 0);
}

TEST_F(EntryModeTest, F10DocksOnlyBetweenCraftOfTheSameSide)
{
    capital->hud_target = fighter;
    ShipRecord* other = &fleet_records[2];
    other->state = SLOT_IN_USE;
    other->fleet_slot = 2;
    other->region = &region;
    other->flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    capital->designated_target = other;
    entry_mode = 11;
    key(0);
    ASSERT_NE(item(11), nullptr);
    EXPECT_NE(item(11)->colour, 64);
    key(68);
    EXPECT_EQ(fighter->dock_target, other);
    other->region = nullptr;
}

TEST_F(EntryModeTest, ATargetThatTakesNoOrdersGetsTheNotice)
{
    capital->hud_target = &stranger;
    entry_mode = 11;
    key(0);
    EXPECT_EQ(entry_mode, 13);
    EXPECT_EQ(title().rfind("CANNOT ISSUE ORDERS TO ", 0), 0u) << title();
    EXPECT_EQ(item_count(), 2);
    key(0);
    key(59); // keys other than Esc, ',' and '.' do nothing
    EXPECT_EQ(entry_mode, 13);
    EXPECT_NE(root_menu, nullptr);
    key(52);
    EXPECT_EQ(entry_mode, 11);
    capital->hud_target = &stranger; // the contact that '.' chose
    key(0);
    key(1);
    EXPECT_EQ(entry_mode, 0);
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(EntryModeTest, AnswersOfTheQuestions)
{
    struct Case {
        int kind;
        int code;
        bool over;           // the question is gone after the code
        int session_result;  // what the answer asks of the session
    };
    const Case cases[] = {
        {1, 21, false, 2},  {1, 121, false, 2}, {18, 21, false, 3}, {18, 49, true, 0}, {1, 30, false, 0},
        {4, 30, true, 0},   {8, 49, true, 0},   {9, 49, true, 0},   {13, 30, true, 0}, {17, 53, true, 0},
        {16, 53, true, 0},  {17, 30, false, 0}, {3, 30, false, 0},
        // Kinds without an action end on yes, no or Esc and on nothing else.
        {5, 21, true, 0},   {5, 49, true, 0},   {5, 1, true, 0},   {5, 30, false, 0}, {15, 121, true, 0},
        {15, 1, true, 0},   {15, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " code " + std::to_string(c.code));
        session_result = 0;
        ask(c.kind);
        key(c.code);
        EXPECT_EQ(question_kind == 0, c.over);
        EXPECT_EQ(session_result, c.session_result);
        init_message_queue();
    }
}

TEST_F(EntryModeTest, WhenAnAnswerIsTakenAndWhatItDoes)
{
    // Nothing is taken before the message shows: it is still on its way in.
    crew_message(0, "QUIT?", nullptr, 0, 271, 18);
    question_kind = 18;
    key(21);
    EXPECT_EQ(session_result, 0);
    init_message_queue();

    // An answer ends the question; its message leaves at the next step.
    ask(3);
    gamer->tow_wait = 3;
    key(49);
    EXPECT_EQ(question_kind, 0);
    EXPECT_EQ(gamer->tow_wait, 6);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->display_ms, -1);
    step_message_queue(0, 0, 0, 0, 0);
    EXPECT_EQ(question_kind, 0);
    init_message_queue();
    // The delay of a tow that keeps being refused stops at the field's top.
    ask(3);
    gamer->tow_wait = 30000;
    key(49);
    EXPECT_EQ(gamer->tow_wait, 32767);
    init_message_queue();
    // Yes: the tow delivers the ship to a base that takes the commander, and it docks there.
    message_body_merge("INFO_U_EXP Explorer\n");
    load_affiliation_names();
    bases_free();
    bases_parse("NowhereZ        TowDock         MIXED     EXPLORER    \n");
    gamer->caste = 1;
    ask(3);
    key(21);
    EXPECT_EQ(question_kind, 0);
    EXPECT_EQ(active_screen, 5);
    EXPECT_STREQ(gamer->dock_location, "TowDock");
    EXPECT_STREQ(gamer->start_region, "NowhereZ");
    bases_free();
    message_tree_free();
    load_affiliation_names();
    init_message_queue();

    // A notice goes away on any key, its message stays.
    ask(4);
    key(0);
    EXPECT_EQ(question_kind, 4);
    key(35);
    EXPECT_EQ(question_kind, 0);
    EXPECT_EQ(shown()->display_ms, 0);
    init_message_queue();

    // The cargo question loads the cargo craft and shows the first display page.
    ask(7);
    capital->hud_target = fighter;
    capital->display_page = 4;
    key(21);
    EXPECT_EQ(capital->display_page, 1);
    init_message_queue();

    // The supply station's question: a key other than Y, N and '/' gives the front view back.
    ask(16);
    view_mode = VIEW_EXTERNAL;
    key(30);
    EXPECT_EQ(question_kind, 16);
    EXPECT_NE(view_mode, VIEW_EXTERNAL);
    init_message_queue();

    // Back to space on a planet surface only: elsewhere any key takes the question away.
    ask(13);
    key(0);
    EXPECT_EQ(question_kind, 13);
    region.planet_surface = 1;
    key(30);
    EXPECT_EQ(question_kind, 13);
    key(49);
    EXPECT_EQ(question_kind, 0);
}

TEST_F(EntryModeTest, QuestionsAboutTheTargetGoWithIt)
{
    for (const int kind : {6, 7, 10, 14}) {
        SCOPED_TRACE(kind);
        capital->hud_target = nullptr;
        ask(kind);
        key(0);
        EXPECT_EQ(question_kind, 0);
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(shown()->phase, -127);
        step_message_queue(0, 0, 0, 0, 0);
        EXPECT_EQ(shown(), nullptr);
        init_message_queue();

        capital->hud_target = fighter;
        fighter->life_state = LIFE_DEAD;
        ask(kind);
        key(21);
        EXPECT_EQ(question_kind, 0);
        EXPECT_EQ(capital->hud_target, nullptr);
        fighter->life_state = LIFE_ACTIVE;
        init_message_queue();
    }
}

// The pause question: its second pass waits, a presented frame at a time, for a key or the window's close.
TEST_F(EntryModeTest, ThePauseWaitsForAKeyOrTheClose)
{
    static int frames = 0;
    static int key_at = 0;
    // A playing track on a loopback device, heard at half volume: the pause silences it.
    static int volume_while_paused = 1;
    ASSERT_TRUE(audio_open(AudioDeviceKind::loopback, false));
    SoundBuffer track;
    track.queue = AudioStream::Create(2, 44100);
    ASSERT_TRUE(track.queue);
    track.SetVolume(1.0f);
    const int full = track.volume_hundredths;
    track.SetVolume(0.5f);
    music_sound = &track;
    music_on = 1;
    frames = 0;
    // Each pass presents the frame's picture again through the top's flip.
    frame_flip = [] {
        if (frames == 0 && music_sound) volume_while_paused = music_sound->volume_hundredths;
        ++frames;
        if (key_at && frames == key_at) push_key(30);
        if (frames >= 20) request_window_close(); // a hang would otherwise end here
    };

    key_at = 3;
    ask(2);
    push_key(35); // waiting codes are dropped by the wait
    logged_calls().clear();
    key(0);
    EXPECT_EQ(frames, 0) << "the first pass shows the message";
    EXPECT_EQ(question_kind, 2);
    key(0);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(question_kind, 0);
    EXPECT_EQ(pause_passes, 0);
    EXPECT_EQ(key_ring.count, 0);
    EXPECT_EQ(volume_while_paused, -10000);
    EXPECT_EQ(track.volume_hundredths, full);
    music_sound = nullptr;
    music_on = 0;
    track.queue.reset();
    audio_close();
    EXPECT_FALSE(window_close_requested());
    init_message_queue();

    // No key comes: the close request ends the wait, and the game ends on it as on a quit.
    frames = 0;
    key_at = 0;
    ask(2);
    key(0);
    key(0);
    EXPECT_EQ(frames, 20);
    EXPECT_TRUE(window_close_requested());
    EXPECT_EQ(question_kind, 0);
}

} // namespace
