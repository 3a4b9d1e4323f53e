// The save slots of a profile: writing, listing and restoring them, and the career screen's money and
// profile deletion.
#include "crew/crew_fixture.h"

#include "core/file_digest.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/working_dir.h"
#include "crew/commander_save.h"
#include "platform/paths.h"
#include "screens/career_screen.h"
#include "screens/career_state.h"
#include "screens/frontend_dispatch.h"
#include "screens/save_slots.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so tests that care whether it exists ask path_exists
// instead.
std::string read_bytes(const std::string& path)
{
    std::ifstream in(path_resolve(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream closes on return, so the bytes are on file before the next
// call reads them.
void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path_resolve(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The world's saved game of a test: a length that is not a multiple of the copy's blocks.
std::string world_bytes(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    // Each byte is 7 more than the last, wrapping at 256: seed 3 gives 3, 10, 17. Any 256 bytes in
    // a row hold every value, zero included, so text handling or a shifted block would show.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(seed + char(i * 7));
    return bytes;
}

// A file stamped again after its body was changed.
std::string restamped(const std::string&, const std::string& new_body)
{
    // A slot file is the digest of its body, a newline and the body. With a matching digest the
    // file passes that check, and only the later ones can refuse it.
    std::string out = md5_digest_of_body(new_body.data(), new_body.size());
    out += '\n';
    return out + new_body;
}

std::string body_of(const std::string& file)
{
    // The digest line ends at the first newline. Without one, npos + 1 wraps to 0 and the whole
    // text comes back.
    return file.substr(file.find('\n') + 1);
}

// Starts a commander on profile 2 with a captain's log of one entry, which a slot stores together
// with his record and the world file. The slot functions share their results through globals, so
// TearDown resets the slot number and the changed flag for the next test.
class SaveSlots : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        start("TESTER.3D", 2);
        game_config.Build();
        fs::remove("qxconfig.ini");
        fs::create_directories("save");
        game_config.SetInt("PlayerProfile", 2);
        gamer->write_log_day_header();
        gamer->write_captains_log("Helm", "first entry");
    }
    void TearDown() override
    {
        current_save_slot = -1;
        profile_changed = 0;
        game_config.SetSettings(nullptr, 0);
        game_config.SetKeyBindings(nullptr, 0);
        game_config.opened = false;
        game_config.path.clear();
        CrewRecordTest::TearDown();
    }
    // Slot names as the restore screen lists them, and whether each is a button.
    std::vector<std::pair<std::string, int>> listed(int profile)
    {
        // Fills the global name and button arrays, which the next call overwrites; the rows are
        // copied out so that a test can keep them. The 0 asks for the restore screen's list.
        save_slot_names_read(0, profile);
        std::vector<std::pair<std::string, int>> rows;
        for (int slot = 0; slot < kSlotCount; ++slot) rows.emplace_back(slot_names[slot], slot_selectable[slot]);
        return rows;
    }
    // Every file of the save folder with its bytes.
    std::vector<std::pair<std::string, std::string>> save_folder()
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(path_resolve(save_path(""))))
            files.emplace_back(entry.path().filename().string(), read_bytes(save_path(entry.path().filename().string().c_str())));
        // A folder is listed in no fixed order; sorting makes two snapshots comparable.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(SaveSlots, ARestoredSlotGivesBackTheWorldTheLogAndTheRecord)
{
    const std::string world = world_bytes(2500, 3);
    write_bytes(save_path("player.sav"), world);
    return_screen = 17;
    ASSERT_TRUE(save_slot(4, "  Before the jump   "));
    EXPECT_EQ(current_save_slot, 4);
    // Read after the save, as save_slot adds its own entry. The restored log has to match this
    // text, with that entry in it.
    const std::string log = read_bytes(captains_log_path());
    EXPECT_NE(log.find("Full Save Profile... 2"), std::string::npos);
    EXPECT_NE(log.find("first entry"), std::string::npos);
    const std::vector<std::uint8_t> image = gamer->write_image();

    const auto rows = listed(2);
    // Only trailing spaces are trimmed; the two leading ones stay.
    EXPECT_EQ(rows[4], std::make_pair(std::string("  Before the jump"), 1));
    EXPECT_EQ(rows[3], std::make_pair(std::string("AVAILABLE"), 0));

    // The career goes on: another world, more log, other money.
    write_bytes(save_path("player.sav"), world_bytes(100, 9));
    gamer->write_captains_log("Helm", "later entry");
    gamer->finances += 12345;
    gamer->clock += 600;
    // Cleared so that the 4 checked at the end can come only from the restore.
    current_save_slot = -1;

    std::string reason;
    ASSERT_TRUE(restore_slot(4, reason)) << reason;
    EXPECT_EQ(read_bytes(save_path("player.sav")), world);
    EXPECT_EQ(read_bytes(captains_log_path()), log);
    EXPECT_EQ(gamer->write_image(), image);
    EXPECT_EQ(profile_changed, 1);
    EXPECT_EQ(current_save_slot, 4);
}

TEST_F(SaveSlots, NamesAreTrimmedCutAndTheBlankOneIsNoButton)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"trailing   ", "trailing"},
        {"A NAME OF THIRTY-ONE LETTERS..", "A NAME OF THIRTY-ONE LETT"}, // the dialog's 25
        {"", ""},
        {"<BLANK>", "<BLANK>"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Case i goes to slot i, so the rows checked below carry the same numbers.
        ASSERT_TRUE(save_slot(int(i), cases[i].first.c_str()));
        EXPECT_EQ(slot_name_trimmed(cases[i].first.c_str()), cases[i].second);
    }
    const auto rows = listed(2);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rows[i].first, cases[i].second) << i;
    EXPECT_EQ(rows[0].second, 1);
    EXPECT_EQ(rows[3].second, 0) << "<BLANK> is shown but is not restored";
    // The save screen makes every row a button.
    save_slot_names_read(1, 2);
    EXPECT_EQ(slot_selectable[3], 1);
    // Slot 9 was never written, yet it can be chosen when saving, where a free slot is as good as
    // a used one.
    EXPECT_EQ(slot_selectable[9], 1);
}

TEST_F(SaveSlots, DamagedOrForeignSlotsAreAvailableAndRestoreNothing)
{
    write_bytes(save_path("player.sav"), world_bytes(1500, 1));
    ASSERT_TRUE(save_slot(0, "good"));
    const std::string good = read_bytes(save_slot_path(2, 0));
    std::string body = body_of(good);

    std::string flipped = good;
    flipped[3] = flipped[3] == '0' ? '1' : '0'; // a digest digit (the check ignores case)
    std::string foreign = body;
    foreign[0] = char(foreign[0] ^ 0x5a); // the tag
    // The world stands last in the file and has 1500 bytes, so the 700 cut off all come from it.
    // The digest no longer fits the rest.
    const std::string cut = good.substr(0, good.size() - 700);
    // A body cut at the log: stamped again, so only the missing end marker gives it away.
    const std::string no_log_end = restamped(good, body.substr(0, body.find("first entry")));
    std::string long_name = body;
    // The name fills bytes 4 to 35, behind the tag. The letters run A to Z and start again at A;
    // the 31 that are kept end with E.
    for (int i = 0; i < 32; ++i) long_name[4 + i] = char('A' + i % 26); // no NUL in the 32 bytes

    write_bytes(save_slot_path(2, 1), flipped);
    write_bytes(save_slot_path(2, 2), restamped(good, foreign));
    write_bytes(save_slot_path(2, 3), cut);
    write_bytes(save_slot_path(2, 4), no_log_end);
    write_bytes(save_slot_path(2, 5), restamped(good, long_name));

    const auto rows = listed(2);
    for (int slot : {1, 2, 3}) EXPECT_EQ(rows[slot], std::make_pair(std::string("AVAILABLE"), 0)) << slot;
    // The listing takes the name without looking for the end of the log, so this slot is offered;
    // only restoring it finds the damage.
    EXPECT_EQ(rows[4].first, "good");
    EXPECT_EQ(rows[5].first, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE") << "the 32nd byte ends the name";

    // Money and world are changed from what the slots hold, so that even a partly applied restore
    // would show.
    gamer->finances = 777;
    write_bytes(save_path("player.sav"), "the running world");
    const std::vector<std::uint8_t> image = gamer->write_image();
    const auto before = save_folder();
    // Slot 7 was never written. A refused restore has to give a reason and leave the folder, the
    // record and the changed flag alone, so the slot must be checked in full before anything is
    // replaced.
    for (int slot : {1, 2, 3, 4, 7}) {
        std::string reason;
        EXPECT_FALSE(restore_slot(slot, reason)) << slot;
        EXPECT_FALSE(reason.empty()) << slot;
        EXPECT_EQ(save_folder(), before) << slot;
        EXPECT_EQ(gamer->write_image(), image) << slot;
        EXPECT_EQ(profile_changed, 0) << slot;
    }
}

TEST_F(SaveSlots, AnEmptyLogAndATinyWorldAreDeletedOnRestore)
{
    // A slot written without a log and with a one-byte world (the profile save's writer, the same format).
    fs::remove(path_resolve(captains_log_path()));
    write_bytes(save_path("player.sav"), "x");
    std::string cause;
    // Calling the writer directly keeps the log empty; save_slot would have added an entry of its
    // own.
    ASSERT_TRUE(commander_file_write(*gamer, save_slot_path(2, 6), "tiny", cause)) << cause;
    const std::string body = body_of(read_bytes(save_slot_path(2, 6)));
    // The tail is the 12 characters of the end marker, a NUL and the one world byte, 14 in all.
    // The length is passed because the NUL would otherwise end the text.
    EXPECT_EQ(body.substr(body.size() - 14), std::string("<END OF LOG>\0x", 14));

    // Creates a log again, so that its absence after the restore proves it was deleted.
    gamer->write_captains_log("Helm", "later entry");
    std::string reason;
    ASSERT_TRUE(restore_slot(6, reason)) << reason;
    EXPECT_FALSE(path_exists(captains_log_path()));
    EXPECT_FALSE(path_exists(save_path("player.sav"))) << "fewer than 2 world bytes";
}

TEST_F(SaveSlots, ASlotThatCannotBeWrittenLeavesTheLogAsItWas)
{
    // A folder in the slot file's place: the finished file cannot take its name.
    fs::create_directories(path_resolve(save_slot_path(2, 1)) / "inside");
    const std::string log = read_bytes(captains_log_path());
    EXPECT_FALSE(save_slot(1, "second"));
    EXPECT_EQ(read_bytes(captains_log_path()), log) << "no log entry for a slot not written";
    EXPECT_TRUE(fs::is_directory(path_resolve(save_slot_path(2, 1)) / "inside"));
    // A failed save must not become the current slot.
    EXPECT_EQ(current_save_slot, -1);
}

TEST_F(SaveSlots, NoSlotWithoutAProfile)
{
    for (int profile : {99, -1, 10}) {
        game_config.SetInt("PlayerProfile", profile);
        // Each unusable number is turned into 99, the value for no profile, and save_slot then
        // refuses.
        EXPECT_EQ(current_profile(), 99);
        EXPECT_FALSE(save_slot(0, "none")) << profile;
    }
    EXPECT_FALSE(fs::exists(path_resolve(save_slot_path(99, 0))));
}

TEST_F(SaveSlots, DeletingAProfileRemovesItsSaveAndSlotsOnly)
{
    // The names that must survive come close to a match: the same profile with another ending,
    // another profile, and 33, which begins with the same digit.
    for (const char* name : {"player3.sgd", "player3.sg0", "player3.sg9", "player3.bak", "player0.bak", "player4.sg1",
                             "player33.sg1"})
        write_bytes(save_path(name), "x");
    EXPECT_EQ(delete_profile_files(3), -1);
    for (const char* name : {"player3.sgd", "player3.sg0", "player3.sg9"}) EXPECT_FALSE(path_exists(save_path(name))) << name;
    for (const char* name : {"player3.bak", "player0.bak", "player4.sg1", "player33.sg1"})
        EXPECT_TRUE(path_exists(save_path(name))) << name;
}

TEST(CareerMoney, ByCaste)
{
    const std::vector<std::pair<int, std::int64_t>> cases = {
        {3, 75000},  {11, 75000}, {15, 75000}, {5, 150000}, {7, 25000},  {8, 50000},
        {10, 50000}, {9, 100000}, {13, 100000}, {0, 4321},   {2, 4321},   {6, 4321},
    };
    // The second argument is the amount to fall back on: castes 0, 2 and 6 get 4321 back
    // unchanged, while the others listed have a fixed sum that ignores it.
    for (const auto& [caste, money] : cases) EXPECT_EQ(career_starting_money(caste, 4321), money) << caste;
}

} // namespace
