#include "hud_fixture.h"

#include "core/frame_state.h"
#include "crew/crew_messages.h"
#include "world/fleet_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> strip_texts;

void log_strip_text(const char* text, int x, int y, int flags, int font, std::uint32_t, int palette)
{
    strip_texts.push_back(std::string(text) + " @" + std::to_string(x) + "," + std::to_string(y) + " flags " +
                          std::to_string(flags) + " font " + std::to_string(font) + " colour " + std::to_string(palette));
}

// The message strip of the flight screen, 640 x 480, drawn on the recording device.
class MessageStrip : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        init_message_queue();
        strip_texts.clear();
        text_observer = log_strip_text;
        active_screen = SCREEN_FLIGHT;
        frame_ms = 100;
    }
    void TearDown() override
    {
        text_observer = nullptr;
        init_message_queue();
        active_screen = 0;
        player_object = nullptr;
        HudTest::TearDown();
    }
    // A message placed straight into a queue; a question already shown (phase 0).
    static void place(int q, const char* text, int prompt)
    {
        auto* m = new CrewMessage;
        m->text = strdup(text);
        m->name = strdup("");
        m->display_ms = prompt ? 0 : 3750;
        m->prompt = static_cast<std::int16_t>(prompt);
        if (prompt) m->phase = 0;
        commlink_queues[q].head = commlink_queues[q].current = m;
    }
};

TEST_F(MessageStrip, EachQueueHeadOnItsLineAndAQuestionInItsBox)
{
    place(0, "Launch bay clear", 0);
    place(5, "Recover the craft? (Y/N)", 10);
    draw_crew_messages(0, 639, 0, 12);
    EXPECT_EQ(strip_texts, (std::vector<std::string>{"Launch bay clear @319,6 flags 9 font 0 colour 15",
                                                     "Recover the craft? (Y/N) @319,18 flags 265 font 0 colour 15"}));
    EXPECT_EQ(pending_prompt, 10);
    EXPECT_EQ(clip_window.x1, 639); // the clip window comes back whole
    EXPECT_EQ(clip_window.y1, 479);
}

TEST_F(MessageStrip, NoPowerShowsMalfunctionButTheQueuesGoOn)
{
    // The player's capital ship with its reactor off: the strip has no power.
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    ship.fleet_slot = FLEET_CAPITAL_SHIP;
    ship.reactor_running = 0;
    player_object = &ship;
    place(0, "Launch bay clear", 0);
    draw_crew_messages(0, 639, 0, 12);
    ASSERT_EQ(strip_texts.size(), std::size_t(MESSAGE_QUEUE_COUNT));
    EXPECT_EQ(strip_texts[0], "MALFUNCTION @319,6 flags 9 font 1 colour 4");
    EXPECT_EQ(commlink_queues[0].head->phase, 3);
    // An all-zero rectangle steps without drawing anything.
    strip_texts.clear();
    draw_crew_messages(0, 0, 0, 0);
    EXPECT_TRUE(strip_texts.empty());
    EXPECT_EQ(commlink_queues[0].head->phase, 2);
}

} // namespace
