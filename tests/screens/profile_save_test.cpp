// The profile save at a game's end and the player's location kept in the commander record.
#include "crew/crew_fixture.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "crew/commander_save.h"
#include "data/connect.h"
#include "platform/paths.h"
#include "screens/frontend_dispatch.h"
#include "screens/options_screen.h"
#include "screens/profiles.h"
#include "world/fleet_records.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads in binary so that line endings stay as stored. A file that cannot be opened gives an empty
// string, in which every find returns npos.
std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs save_profile and player_store_location against a started commander. Both work on globals,
// so SetUp keeps the region table and screen numbers and TearDown puts them back; the tests aim
// those globals at table_, which dies with the fixture.
class ProfileSave : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        start("TESTER.3D", 2);
        game_config.Build();
        // With no old configuration in place, finding the file later proves that save_profile
        // wrote it.
        fs::remove("qxconfig.ini");
        fs::create_directories("save");
        gamer->write_log_day_header();
        saved_regions_ = regions;
        saved_region_count_ = region_count;
        saved_active_ = active_screen;
        saved_return_ = return_screen;
    }
    void TearDown() override
    {
        player_object = nullptr;
        // This pointer leads into table_, so it has to be cleared before the fixture is destroyed.
        fleet_records[FLEET_CAPITAL_SHIP].region = nullptr;
        regions = saved_regions_;
        region_count = saved_region_count_;
        active_screen = saved_active_;
        return_screen = saved_return_;
        current_save_slot = -1;
        game_config.SetSettings(nullptr, 0);
        game_config.SetKeyBindings(nullptr, 0);
        game_config.opened = false;
        game_config.path.clear();
        CrewRecordTest::TearDown();
    }
    // The commander's region: index 1 of a two-region table.
    void place_player(const char* name, int planet_surface)
    {
        // The index has to agree with the region's place in the table and stay below region_count;
        // the last test breaks this on purpose with 5.
        table_[1].index = 1;
        table_[1].name = name;
        table_[1].planet_surface = std::uint8_t(planet_surface);
        regions = table_;
        region_count = 2;
        // The region is set on the same record that player_object then points to, so the player
        // stands in table_[1].
        fleet_records[FLEET_CAPITAL_SHIP].region = &table_[1];
        player_object = &fleet_records[FLEET_CAPITAL_SHIP];
    }

    Region table_[2];
    Region* saved_regions_ = nullptr;
    int saved_region_count_ = 0;
    std::int16_t saved_active_ = 0, saved_return_ = 0;
};

TEST_F(ProfileSave, SavesTheSlotWithALogEntryAndWritesTheConfiguration)
{
    game_config.SetInt("PlayerProfile", 2);
    // The number only has to be recognisable: save_profile copies the active screen to
    // return_screen.
    active_screen = 17;
    EXPECT_EQ(save_profile(0), 0);
    EXPECT_TRUE(path_exists(commander_save_path(2)));
    EXPECT_TRUE(fs::exists("qxconfig.ini"));
    EXPECT_EQ(return_screen, 17);
    const std::string log = read_bytes(path_resolve(captains_log_path()));
    const std::size_t entry = log.find("Save Game Profile 2");
    ASSERT_NE(entry, std::string::npos) << log;
    // With a start position rfind searches backwards, so the tag has to begin before the entry's
    // text; one that only follows it does not count.
    EXPECT_NE(log.rfind("System: ", entry), std::string::npos);
}

TEST_F(ProfileSave, AProfileWithoutASlotStillWritesTheConfiguration)
{
    // None of these numbers has a save slot, so the log entry and the commander file are left out
    // while the configuration is still written.
    for (const int profile : {99, -1, 10}) {
        game_config.SetInt("PlayerProfile", profile);
        save_profile(0);
        EXPECT_TRUE(fs::exists("qxconfig.ini")) << profile;
        EXPECT_EQ(read_bytes(path_resolve(captains_log_path())).find("Save Game Profile"), std::string::npos) << profile;
        EXPECT_FALSE(path_exists(commander_save_path(profile))) << profile;
        // Without this the next round would find the file of the round before and pass even if
        // nothing was written.
        fs::remove("qxconfig.ini");
    }
}

TEST_F(ProfileSave, InstantActionSavesNothingAtAll)
{
    game_config.SetInt("PlayerProfile", 2);
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    save_profile(1);
    // Either mark is enough to stop the save. Here the mode is back to roam, so only the nonzero
    // kind still marks instant action. The checks come after both calls, as a file written by
    // either one would still be there.
    gamer->assignment = GAME_MODE_ROAM;
    gamer->instant_action_kind = 1;
    save_profile(1);
    EXPECT_FALSE(fs::exists("qxconfig.ini"));
    EXPECT_FALSE(path_exists(commander_save_path(2)));
}

TEST_F(ProfileSave, TheRunFlagRunsTheStrategicStepFirstAndTheLocationIsStored)
{
    game_config.SetInt("PlayerProfile", 2);
    place_player("EARTHZ", 0);
    current_save_slot = 4; // the location is stored only for a game with a save slot
    // The flag 1 passed below runs the strategic step, which brings these 30 minutes to 0; the
    // other saves in these tests that write files pass 0.
    gamer->pending_minutes = 30;
    save_profile(1);
    EXPECT_EQ(gamer->pending_minutes, 0) << "the minutes were spent before the save";
    EXPECT_STREQ(gamer->location_text, "EARTH");
    EXPECT_TRUE(path_exists(commander_save_path(2)));
}

TEST_F(ProfileSave, TheStoredLocationDropsASpaceRegionsLastLetter)
{
    // region name, kind byte, stored text
    const std::vector<std::tuple<const char*, int, const char*>> cases = {
        {"EARTHZ", 0, "EARTH"},
        {"TARSISZ", 0, "TARSIS"},
        {"EARTHZ", 1, "EARTHZ"}, // a planet surface keeps its whole name
        {"Z", 0, ""},
        {"Ortiz", 0, "Orti"}, // the last letter goes, whatever it is
        {"", 0, ""},
        {"A region with a long name", 1, "A region wi"}, // the record keeps 11 characters
    };
    for (const auto& [name, kind, stored] : cases) {
        // Starting each case from a known text shows that an empty result was really stored and is
        // not left over. "EARTHZ" is stored as "EARTH" with kind 0 and whole with kind 1.
        gamer->set_location_text("before");
        place_player(name, kind);
        player_store_location();
        EXPECT_STREQ(gamer->location_text, stored) << name << " " << kind;
    }
    gamer->set_location_text("before");
    // Index 5 in a table of two regions is refused, and the text stored earlier stays instead of
    // being cleared.
    table_[1].index = 5; // outside the table
    player_store_location();
    EXPECT_STREQ(gamer->location_text, "before");
}

} // namespace
