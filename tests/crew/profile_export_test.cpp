// The commander's profile as the front end reads it back from the configuration file.
#include "crew_fixture.h"

#include "core/game_config.h"
#include "crew/profile_export.h"
#include "platform/profile_ini.h"

#include <filesystem>

namespace {

class ProfileExport : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        game_config.Build();
    }
    std::string get(const char* key) const
    {
        return profile_get_string("player", key, "<none>", (dir_ / "qxconfig.ini").string());
    }
};

TEST_F(ProfileExport, ANewCareer)
{
    start("TESTER.3D");
    set_text(gamer->name, "JANE DOE");
    export_profile();
    EXPECT_EQ(get("Name"), "JANE DOE");
    EXPECT_EQ(get("Sex"), "MALE");
    // 4 April 3030 21:00 is 15,914,700 minutes: 30 whole years after the age count's start.
    ASSERT_EQ(gamer->clock, 15914700);
    // The count starts at 25, and the 30 whole years make 55.
    EXPECT_EQ(get("Age"), "55");
    EXPECT_EQ(get("Race"), "TERRAN");
    EXPECT_EQ(get("Rank"), "COMMANDER");
    EXPECT_EQ(get("Status"), "ACTIVE");
    EXPECT_EQ(get("Caste"), "MILITARY");
    EXPECT_EQ(get("Career"), "COMMANDER");
    EXPECT_EQ(get("AssetModel"), "TESTER.3D");
    EXPECT_EQ(get("Assignment"), "ROAM");
    EXPECT_EQ(get("Finances"), "0");
    EXPECT_EQ(get("Salary"), std::to_string(gamer->salary));
}

TEST_F(ProfileExport, ValuesAsTheSettingsHoldThem)
{
    start("TESTER.3D");
    gamer->sex = 1;
    gamer->race = 4;
    // Only the low 32 bits are exported: 5000000000 - 4294967296 = 705032704.
    gamer->finances = 5000000000LL;
    // As 16 unsigned bits, -2 reads 65536 - 2 = 65534.
    gamer->warrants = -2; // stored unsigned
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    gamer->instant_action_kind = 1;
    export_profile();
    EXPECT_EQ(get("Sex"), "FEMALE");
    EXPECT_EQ(get("Race"), "CREDIAN");
    EXPECT_EQ(get("Finances"), "705032704");
    EXPECT_EQ(get("Warrants"), "65534");
    EXPECT_EQ(get("Assignment"), "INSTANT ACTION");

    // Another instant-action kind leaves the game mode as it was and refreshes the rest.
    gamer->instant_action_kind = 5;
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    gamer->experience = 1234;
    // A value the export would not write for this kind, so its survival proves the key was left
    // alone; the new experience proves the export still ran.
    game_config.SetString("Assignment", "CAMPAIGN");
    export_profile();
    EXPECT_EQ(get("Assignment"), "CAMPAIGN");
    EXPECT_EQ(get("Experience"), "1234");

    const char* const status[] = {"ACTIVE", "CMA", "KIA", "RET", "MIA", "INC"};
    // The status number indexes the texts directly, so their order is part of the format.
    for (int s = 0; s < 6; ++s) {
        gamer->status = static_cast<std::int16_t>(s);
        export_profile();
        EXPECT_EQ(get("Status"), status[s]) << s;
    }
}

TEST_F(ProfileExport, NoCommanderWritesNothing)
{
    // Removed first, so that a file found afterwards could only come from this export.
    std::filesystem::remove(dir_ / "qxconfig.ini");
    Gamer* kept = gamer;
    gamer = nullptr;
    export_profile();
    // Put back before the check, as the fixture still needs the commander.
    gamer = kept;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "qxconfig.ini"));
}

} // namespace
