// The 32 channels over a loopback device: hand-out, follow-ups, voices, chatter, loops and placement.
#include "audio/sound_rig.h"

#include "core/display_state.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "hud/contact_markers.h"
#include "hud/scene_draw.h"
#include "hud/screen_projection.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using SoundChannels = SoundRig;

// A source with a box model at a place in the camera's frame: `ahead`, `right` and `up` units.
struct Source {
    DynamicObject object;
    Source(SoundRig& rig, double ahead, double right, double up, double half = 10.0)
    {
        object.position = Vector3d(ahead, right, up);
        object.model = rig.Box(half);
    }
    ~Source() { object.model = nullptr; }
};

TEST_F(SoundChannels, TheTwentySixthSoundIsDroppedAndAnEndedChannelIsTakenAgain)
{
    for (int i = 0; i < 24; ++i) ASSERT_EQ(sound_play("LONG.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 1);
    ASSERT_EQ(sound_play("SHORT.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 1);
    EXPECT_EQ(channel_events().back(), (ChannelEvent{31, SoundEvent::start, "SHORT.WAV"}));
    EXPECT_EQ(sound_play("LONG.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(channel_events().back(), (ChannelEvent{-1, SoundEvent::dropped, "LONG.WAV"}));
    // Channel 31's sound ends: it plays the next sound without being stopped.
    Render(200);
    channel_events().clear();
    EXPECT_EQ(sound_play("NEXT.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 1);
    EXPECT_EQ(channel_events(), (std::vector<ChannelEvent>{{31, SoundEvent::end, "SHORT.WAV"},
                                                           {31, SoundEvent::start, "NEXT.WAV"}}));
    // The same sound on many channels plays through duplicates of the cached one.
    EXPECT_EQ(sound_channel_manager->loaded_sounds.size(), 3u);
}

TEST_F(SoundChannels, AFollowUpTakesTheChannelWithItsVolumePanAndSource)
{
    Source s(*this, 500, 0, 0);
    ASSERT_EQ(sound_play("SHORT.WAV", "NEXT.WAV", &s.object, 0.0f, 0.5f, 0.0f), 1);
    SoundChannel& c = Channel(7);
    Render(200);
    Frame();
    EXPECT_STREQ(Playing(7), "NEXT.WAV");
    EXPECT_EQ(c.source, &s.object);
    EXPECT_FLOAT_EQ(c.volume, 0.5f);
    EXPECT_EQ(c.buffer->volume_hundredths, -5000);
    EXPECT_EQ(c.follow_up[0], 0);
    // The follow-up is loaded flat however it was asked for.
    EXPECT_FALSE(c.buffer->Has3D());
    Render(200);
    Frame();
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(c.state, 0);
}

TEST_F(SoundChannels, PlacedSoundsCarryByTheirLoudnessAndTheCacheMatchesByNameOnly)
{
    Source s(*this, 5, 0, 0);
    struct Case {
        float db, minimum, maximum;
    } cases[] = {{0.0f, 1000.0f, 100000.0f}, {70.0f, 1.0f, 10.0f}, {60.0f, 1.0f, 1.0f}, {100.0f, 1.0f, 10000.0f}};
    for (const Case& c : cases) {
        ASSERT_EQ(sound_play("LONG.WAV", nullptr, &s.object, 0.0f, 1.0f, c.db), 1) << c.db;
        const SoundBuffer* b = Channel(7).buffer;
        EXPECT_TRUE(b->Has3D());
        EXPECT_NEAR(b->GetMinDistance(), c.minimum, c.minimum * 1e-5f) << c.db;
        EXPECT_NEAR(b->GetMaxDistance(), c.maximum, c.maximum * 1e-5f) << c.db;
        Channel(7).Stop();
    }
    // A sound first loaded flat plays flat with a source; one first loaded placed plays at the listener.
    ASSERT_EQ(sound_play("SHORT.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 1);
    ASSERT_EQ(sound_play("short.wav", nullptr, &s.object, 0.0f, 1.0f, 0.0f), 1);
    EXPECT_FALSE(Channel(8).buffer->Has3D());
    ASSERT_EQ(sound_play("LONG.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 1);
    EXPECT_TRUE(Channel(9).buffer->Has3D());
    float at[3];
    Channel(9).buffer->buffer->position(at);
    EXPECT_EQ(at[0] * at[0] + at[1] * at[1] + at[2] * at[2], 0.0f);
}

TEST_F(SoundChannels, VoicesPlayOneAtATimeAndALateOneIsDroppedUnheard)
{
    static const char voice1[] = "VOICE1.WAV";
    static const char voice2[] = "VOICE2.WAV";
    static const char voice2_again[] = "VOICE2.WAV";
    sound_queue_delayed(voice1, 5);
    sound_queue_delayed(voice2, 1);
    sound_queue_delayed(voice2_again, 1); // equal text from another caller: a second voice
    Frame();
    EXPECT_STREQ(Playing(0), "VOICE1.WAV");
    EXPECT_FLOAT_EQ(Channel(0).volume, 0.955f);
    // While the first plays the game clock passes the others' minute: both are dropped unheard...
    game_clock_minutes = 102;
    // ...unless re-timed: the same text pointer moves its due minute.
    sound_queue_delayed(voice2_again, 10);
    Render(200);
    Frame();
    EXPECT_STREQ(Playing(0), "VOICE2.WAV");
    Render(200);
    Frame();
    EXPECT_FALSE(Channel(0).IsPlaying());
    EXPECT_FALSE(delayed_queue);
    int starts = 0;
    for (const ChannelEvent& e : channel_events()) starts += e.event == SoundEvent::start;
    EXPECT_EQ(starts, 2);
}

TEST_F(SoundChannels, AQueuedVoiceKeepsItsTextWhenTheCallersBufferChanges)
{
    char built[16] = "VOICE1.WAV";
    sound_queue_delayed(built, 5);
    std::strcpy(built, "GONE.WAV");
    Frame();
    EXPECT_STREQ(Playing(0), "VOICE1.WAV");
}

TEST_F(SoundChannels, BridgeChatterChainsOnTheCapitalShipAndEndsSilently)
{
    ShipRecord& ship = fleet_records[0];
    ship.is_capital_ship = 1;
    player_object = &ship;
    Frame();
    ASSERT_TRUE(Channel(1).IsPlaying());
    EXPECT_FLOAT_EQ(Channel(1).volume, 0.855f);
    EXPECT_EQ(std::string(Channel(1).buffer->name).rfind("SHIP_CHATTER", 0), 0u);
    EXPECT_EQ(std::string(Channel(1).follow_up).rfind("SHIP_CHATTER", 0), 0u);
    // The clip ends and its follow-up runs on, with a new one queued behind it.
    Render(150);
    Frame();
    EXPECT_TRUE(Channel(1).IsPlaying());
    EXPECT_NE(Channel(1).follow_up[0], 0);
    // The chase view silences the current clip and nothing follows it.
    view_mode = 31;
    Frame();
    EXPECT_TRUE(Channel(1).IsPlaying());
    EXPECT_EQ(Channel(1).buffer->volume_hundredths, -10000);
    EXPECT_EQ(Channel(1).follow_up[0], 0);
    Render(150);
    Frame();
    EXPECT_FALSE(Channel(1).IsPlaying());
    // Switched off in the configuration, it does not start.
    view_mode = 0;
    game_config.SetBool("BridgeCommsChatter", false);
    Frame();
    EXPECT_FALSE(Channel(1).IsPlaying());
}

TEST_F(SoundChannels, EngineLoopsFollowTheControlledCraft)
{
    ShipRecord& fighter = fleet_records[1];
    fighter.model = Box(5.0);
    fighter.engines_running = 1;
    fighter.thrust_flags = 0; // the record table outlives the test
    ShipRecord& capital = fleet_records[0];
    capital.model = Box(200.0);
    capital.is_capital_ship = 1;
    capital.engines_running = 1;
    Region surface;
    surface.planet_surface = 1;

    player_object = &fighter;
    sound_update_engine(&fighter);
    EXPECT_STREQ(Playing(2), "FIGHTER_ENGINE_ON_SPACE1.WAV");
    EXPECT_STREQ(Playing(3), "");
    // Thrust starts its loop at once.
    fighter.thrust_flags = 1;
    sound_update_engine(&fighter);
    EXPECT_STREQ(Playing(3), "CC_ENGINE_ON1.WAV");
    EXPECT_EQ(Channel(3).loop, 1);
    // A change of thrust kind stops the old loop in one call and starts the new one in the next.
    GunPoint gun;
    gun.fire_ms = 50;
    fighter.gun_points = &gun;
    sound_update_engine(&fighter);
    EXPECT_STREQ(Playing(3), "");
    sound_update_engine(&fighter);
    EXPECT_STREQ(Playing(3), "GUN4.WAV");
    // A move to a planet surface: the engine loop stops, then the planet loop starts.
    fighter.region = &surface;
    sound_update_engine(&fighter);
    EXPECT_STREQ(Playing(2), "");
    sound_update_engine(&fighter);
    EXPECT_STREQ(Playing(2), "FIGHTER_ENGINE_ON_PLANET1.WAV");
    // Another craft: both loops restart in the same call.
    player_object = &capital;
    sound_update_engine(&capital);
    EXPECT_STREQ(Playing(2), "CC_ENGINE_ON1.WAV");
    EXPECT_FLOAT_EQ(Channel(2).volume, 0.9f);
    EXPECT_STREQ(Playing(3), "");
    // Engine off: stopped, and nothing new.
    capital.engines_running = 0;
    sound_update_engine(&capital);
    sound_update_engine(&capital);
    EXPECT_STREQ(Playing(2), "");
    // Muting leaves every loop playing silently and forgets the memory, so they start again.
    capital.engines_running = 1;
    sound_update_engine(&capital);
    sound_mute_channels();
    EXPECT_TRUE(Channel(2).IsPlaying());
    EXPECT_EQ(Channel(2).buffer->volume_hundredths, -10000);
    EXPECT_EQ(last_engine_on, -1);
}

TEST_F(SoundChannels, PersonsBreatheAndFlyTheirJetpack)
{
    ShipRecord& person = fleet_records[66];
    person.model = Box(1.0);
    person.on_foot = 1;
    person.jetpack_thrust = 1;
    player_object = &person;
    // A person breathes while the top bit of its status byte says it draws on its air supply; the
    // engine byte, a craft's, is not a person's.
    person.engines_running = 1;
    sound_update_engine(&person);
    EXPECT_STREQ(Playing(2), "");
    EXPECT_STREQ(Playing(3), "JETPACK_ON.WAV");
    person.engines_running = 0;
    person.status_byte = 0x80;
    sound_update_engine(&person);
    EXPECT_STREQ(Playing(2), "PLAYER_O2_REBREATHER.WAV");
    EXPECT_FLOAT_EQ(Channel(2).volume, 0.9f);
    // Back on his own air the loop stops (and the change is taken in the next frame); under water
    // (navigation mode 12) it is the other breath.
    person.status_byte = 0;
    sound_update_engine(&person);
    sound_update_engine(&person);
    EXPECT_STREQ(Playing(2), "");
    person.status_byte = 0x80;
    person.nav_mode = 12;
    sound_update_engine(&person);
    EXPECT_STREQ(Playing(2), "PLAYER_O2_REBREATHER2.WAV");
    person.status_byte = 0;
    person.nav_mode = 0;
    ShipRecord& vehicle = fleet_records[33];
    vehicle.model = Box(3.0);
    vehicle.is_other_craft = 1;
    vehicle.engines_running = 1;
    vehicle.thrust_flags = 1; // a ground vehicle has no thrust loop
    sound_update_engine(&vehicle);
    EXPECT_STREQ(Playing(2), "VEHICLE_ENGINE_ON2.WAV");
    EXPECT_FLOAT_EQ(Channel(2).volume, 1.0f);
    EXPECT_STREQ(Playing(3), "");
}

TEST_F(SoundChannels, WindStopsAtZeroAndStartsAgainFromTheStart)
{
    sound_set_wind(0.5f);
    EXPECT_STREQ(Playing(4), "WIND_HEAVY.WAV");
    EXPECT_EQ(Channel(4).loop, 1);
    sound_set_wind(0.25f);
    EXPECT_FLOAT_EQ(Channel(4).volume, 0.25f);
    sound_set_rain(0.5f);
    EXPECT_STREQ(Playing(5), "RAIN.WAV");
    Render(500);
    sound_set_wind(0.0f);
    EXPECT_STREQ(Playing(4), "");
    channel_events().clear();
    sound_set_wind(0.5f);
    EXPECT_STREQ(Playing(4), "WIND_HEAVY.WAV");
    EXPECT_EQ(channel_events(), (std::vector<ChannelEvent>{{4, SoundEvent::start, "WIND_HEAVY.WAV"}}));
    Render(1600);
    EXPECT_TRUE(Channel(4).IsPlaying()) << "2 s of wind after 1.6 s: it started from the start";
}

// The sound's choices draw from a generator of their own: the chatter clips, whenever a clip ends, the
// gun sounds and the playlist leave the game's generator where it was, and the same sound seed makes
// the same choices.
TEST_F(SoundChannels, SoundChoicesLeaveTheGamesGeneratorAlone)
{
    ShipRecord& ship = fleet_records[0];
    ship.is_capital_ship = 1;
    player_object = &ship;
    std::vector<std::string> heard[2];
    for (std::vector<std::string>& names : heard) {
        game_srand(1234);
        sound_srand(99);
        channel_events().clear();
        for (int i = 0; i < 40; ++i) {
            Frame(30);
            if (i % 5 == 0) sound_play_gun();
        }
        sound_init(); // builds the playlist again (of no tracks here) and seeds the sound's generator
        EXPECT_EQ(game_rand_state(), 1234u);
        for (const ChannelEvent& e : channel_events())
            if (e.event == SoundEvent::start) names.push_back(e.name);
        sound_stop_all_channels();
    }
    EXPECT_GE(std::count_if(heard[0].begin(), heard[0].end(),
                            [](const std::string& n) { return n.rfind("SHIP_CHATTER", 0) == 0; }),
              5);
    EXPECT_EQ(heard[0], heard[1]);
    // Seeded from the game's state at sound_init, and only read from it.
    game_srand(77);
    sound_init();
    EXPECT_EQ(sound_rand_state(), 77u);
    EXPECT_EQ(game_rand_state(), 77u);
}

TEST_F(SoundChannels, GunShotsOverlapThroughDuplicates)
{
    sound_play_gun();
    ASSERT_TRUE(Channel(6).IsPlaying());
    EXPECT_TRUE(Channel(6).buffer->Has3D());
    EXPECT_FLOAT_EQ(Channel(6).volume, 0.8f);
    for (int i = 0; i < 6; ++i) sound_play_gun();
    EXPECT_TRUE(Channel(6).IsPlaying());
    EXPECT_LE(sound_channel_manager->loaded_sounds.size(), 3u);
    // The earlier shots play on by themselves and are let go once they have ended.
    EXPECT_FALSE(sound_channel_manager->orphans.empty());
    Render(200);
    Frame();
    EXPECT_TRUE(sound_channel_manager->orphans.empty());
    EXPECT_FALSE(Channel(6).IsPlaying());
}

TEST_F(SoundChannels, OwnLoopsSitAroundTheListenerByTheViewMode)
{
    ShipRecord& fighter = fleet_records[1];
    const double lo[3] = {-1, -1, -4}, hi[3] = {1, 1, 4}; // depth 8: half 4
    models.push_back(box_model(lo, hi, false));
    fighter.model = models.back();
    fighter.engines_running = 1;
    fighter.position = Vector3d(900, 900, 900);
    player_object = &fighter;
    sound_update_engine(&fighter);
    struct Case {
        int view;
        bool chase;
        float x, z;
    } cases[] = {{0, false, 0, -4}, {20, false, 0, -4}, {40, false, 0, -4}, {2, false, -4, 0}, {30, false, -4, 0},
                 {3, false, 4, 0},  {27, false, 4, 0},  {1, false, 0, 0},   {4, false, 0, 0},   {29, false, 0, 0}};
    for (const Case& c : cases) {
        view_mode = c.view;
        external_view = c.chase;
        Frame(1);
        float at[3];
        Channel(2).buffer->buffer->position(at);
        EXPECT_FLOAT_EQ(at[0], c.x) << "view " << c.view;
        EXPECT_FLOAT_EQ(at[1], 0.0f) << "view " << c.view;
        EXPECT_FLOAT_EQ(at[2], c.z) << "view " << c.view;
    }
    // The capital ship halves the distance behind; the chase view places the loop at the craft itself.
    fighter.is_capital_ship = 1;
    view_mode = 0;
    Frame(1);
    float at[3];
    Channel(2).buffer->buffer->position(at);
    EXPECT_FLOAT_EQ(at[2], -2.0f);
    fighter.is_capital_ship = 0;
    external_view = 1;
    Frame(1);
    Channel(2).buffer->buffer->position(at);
    EXPECT_FLOAT_EQ(at[0], 900.0f); // world +y is the view's right
    EXPECT_FLOAT_EQ(at[1], 900.0f);
    EXPECT_FLOAT_EQ(at[2], 900.0f);
}

TEST_F(SoundChannels, ASourceOnTheRightIsHeardAndDrawnOnTheRight)
{
    Source s(*this, 1000, 1000, 0);
    ASSERT_EQ(sound_play("LONG.WAV", nullptr, &s.object, 0.0f, 1.0f, 0.0f), 1);
    Frame(1);
    const auto [left, right] = Render(200);
    EXPECT_GT(right, left * 1.5) << left << " " << right;
    // The scene's projection puts the same object right of the centre.
    projection_matrix.SetIdentity();
    screen_centre_x = 320;
    screen_centre_y = 240;
    screen_half_width = 320;
    screen_half_height = 240;
    int sx = 0, sy = 0;
    ASSERT_TRUE(project_to_screen(view_point(camera_transform, s.object.position), sx, sy));
    EXPECT_GT(sx, screen_centre_x);
    screen_centre_x = screen_centre_y = screen_half_width = screen_half_height = 0;
}

TEST_F(SoundChannels, PlacedSoundsFallOffWithDistanceAndFallSilentBeyondTheMaximum)
{
    auto level = [&](double ahead) {
        Source s(*this, ahead, 0, 0);
        EXPECT_EQ(sound_play("LONG.WAV", nullptr, &s.object, 0.0f, 1.0f, 0.0f), 1);
        Frame(1);
        const auto [l, r] = Render(300);
        sound_stop_all_channels();
        sound_forget_object(&s.object);
        Render(50); // the stopped voice fades out
        return l + r;
    };
    const double near = level(1000), twice = level(2000), beyond = level(100001);
    ASSERT_GT(near, 0.01);
    EXPECT_NEAR(20.0 * std::log10(twice / near), -6.02, 0.5);
    EXPECT_LT(beyond, 1e-4) << "only the device's dither of a bit or so is left";
}

TEST_F(SoundChannels, AFlatSoundPannedHalfwayLeavesTheFarSideFarDown)
{
    ASSERT_EQ(sound_play("LONG.WAV", nullptr, nullptr, 0.5f, 1.0f, 0.0f), 1);
    Frame(1);
    auto [left, right] = Render(200);
    EXPECT_LT(20.0 * std::log10(left / right), -20.0) << left << " " << right;
    sound_stop_all_channels();
    ASSERT_EQ(sound_play("LONG.WAV", nullptr, nullptr, -0.5f, 1.0f, 0.0f), 1);
    Frame(1);
    std::tie(left, right) = Render(200);
    EXPECT_LT(20.0 * std::log10(right / left), -20.0) << left << " " << right;
}

TEST_F(SoundChannels, ForgottenSourcesKeepTheirPlaceAndShutdownWithEffectsOffKeepsTheManager)
{
    Source s(*this, 1000, 0, 0);
    ASSERT_EQ(sound_play("LONG.WAV", nullptr, &s.object, 0.0f, 1.0f, 0.0f), 1);
    sound_forget_object(&s.object);
    EXPECT_EQ(Channel(7).source, nullptr);
    sound_stop_all_channels();
    EXPECT_FALSE(Channel(7).IsPlaying());

    SoundChannelManager* manager = sound_channel_manager;
    const std::size_t loaded = manager->loaded_sounds.size();
    effects_on = 0;
    sound_shutdown();
    EXPECT_EQ(sound_channel_manager, manager);
    game_config.SetBool("Effects", false);
    EXPECT_EQ(sound_init(), 0);
    EXPECT_EQ(effects_on, 0);
    EXPECT_EQ(sound_play("SHORT.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 0);
    game_config.SetBool("Effects", true);
    EXPECT_EQ(sound_init(), 1);
    EXPECT_EQ(sound_channel_manager, manager);
    EXPECT_EQ(manager->loaded_sounds.size(), loaded);
}

} // namespace
