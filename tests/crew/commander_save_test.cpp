// The commander save file: a career written and read back, the damaged files refused without touching
// the running career or its files, and the writes that fail keeping the last good file.
#include "crew/crew_fixture.h"

#include "core/file_digest.h"
#include "core/frame_state.h"
#include "crew/commander_save.h"
#include "crew/crew_life.h"
#include "crew/launch_control.h"
#include "crew/report_queue.h"
#include "platform/file_write.h"
#include "screens/save_slot_tag.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

// Saves a career to slot 3, then damages, swaps or blocks the files on disk and checks what a load
// does to the career in memory and to the files beside it. The fixture first runs a day of crew
// life, so the lists have something in them to lose. The fixed record is compared through
// write_image(), and what hangs on it through rooms(), people() and report_codes(). Disk failures
// are made with two global hooks of the file writer, which TearDown clears again.
std::string read_bytes(const fs::path& path)
{
    // Binary mode keeps zero bytes and line ends as they stand. An absent file gives an empty
    // string, so an error log that was not written reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& path, const std::string& bytes)
{
    // Some tests write here before their first save, when the save folder may not exist yet.
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the bytes are written
    // out before the next call reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The digest line made again over a changed body, as a forger would.
std::string restamp(const std::string& file)
{
    const std::string body = file.substr(md5_line_size);
    // The digest text and its newline have to fill md5_line_size bytes exactly, or the body would
    // shift and with it everything counted from RECORD_AT.
    return std::string(md5_digest_of_body(body.data(), body.size())) + "\n" + body;
}

// Overwrites two bytes in place, low byte first: 500 is 0x01f4 and goes in as f4 01. The caller
// has to keep at + 1 inside the string.
void put_i16(std::string& bytes, std::size_t at, int value)
{
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

// Where each part of the file begins: the record right after the digest line, tag and label.
constexpr std::size_t RECORD_AT = md5_line_size + 4 + 32;


class CommanderSave : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        saved_phase_ = minute_step_phase;
        // At phase 0 a save has no rest of a cycle to run, so it writes the record as the test
        // left it. The old value is kept because the phase is a global that outlives the test.
        minute_step_phase = 0;
        start("TESTER.3D", 3);
        // A day aboard: the crew's needs, walks and reports.
        for (int minute = 0; minute < 24 * 60; minute += 10) {
            crew_update_all(*gamer);
            crew_walk_step(*gamer);
        }
        // The second arguments are the codes report_codes() reads back. The first ones are out of
        // order (3, 5, 1), so a load that sorted by them would be noticed.
        gamer->queue_crew_report(3, 12);
        gamer->queue_crew_report(5, 40);
        gamer->queue_crew_report(1, 77);
    }
    void TearDown() override
    {
        // Both hooks are globals: one left set would make the writes of the next test fail.
        write_file_atomic_fault = nullptr;
        write_file_atomic_before_rename = nullptr;
        minute_step_phase = saved_phase_;
        CrewRecordTest::TearDown();
    }

    fs::path save_file() const { return dir_.path() / "save" / "player3.sgd"; }
    std::string error_log() const { return read_bytes(dir_.path() / "jxpapidebug.log"); }

    std::vector<int> report_codes() const
    {
        std::vector<int> codes;
        for (const CrewReport* r : *gamer->crew_reports) codes.push_back(r->code);
        return codes;
    }
    // Each room as a line: id, name, links in order, the systems by number (a loaded room takes them in
    // that order) and the roster's people in it (the ten extra engineer posts come back out of every room).
    std::vector<std::string> rooms() const
    {
        std::vector<std::string> shapes;
        for (const ShipLocation* r : *gamer->locations) {
            std::string s = std::to_string(r->id) + " " + r->name + " links";
            for (const ShipLocation* n : r->neighbours) s += " " + std::to_string(n->id);
            std::set<int> systems;
            // The set puts the system numbers in order, so only membership is compared. The links
            // above are taken as they come, because their order has to survive.
            for (const ShipSystem* y : r->systems) systems.insert(y->system_index);
            s += " systems";
            for (int y : systems) s += " " + std::to_string(y);
            std::set<int> people;
            // Comparing pointers drops anyone whose roster index leads back to a different person,
            // which is how the extra engineers fall out.
            for (const CrewMember* p : r->people)
                if (gamer->crew_member(p->roster_index()) == p) people.insert(p->roster_index());
            s += " people";
            for (int p : people) s += " " + std::to_string(p);
            shapes.push_back(std::move(s));
        }
        return shapes;
    }
    // Each person is written by save() into a writer of their own, so a difference in any saved
    // byte shows. The sizes also serve to find the people inside the file.
    std::vector<std::vector<std::uint8_t>> people() const
    {
        std::vector<std::vector<std::uint8_t>> records;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            ByteWriter out;
            gamer->crew_member(i)->save(out);
            records.push_back(out.buffer());
        }
        return records;
    }

  private:
    std::int16_t saved_phase_ = 0;
};

TEST_F(CommanderSave, ACareerComesBackWithItsQueueAndChecklistInOrder)
{
    write_bytes(dir_.path() / "save" / "player.sav", "world bytes");
    // The numbers are unsorted on purpose. The expected order is read from the list itself, so the
    // test does not depend on where checklist_add() puts a new entry.
    for (int a : {407, 180, 233}) gamer->checklist_add(a, 3, 0);
    std::vector<int> notes;
    for (const ChecklistEntry* e : *gamer->checklist) notes.push_back(e->a);
    ASSERT_EQ(gamer->save_game_file(3), 0);
    const std::vector<std::uint8_t> image = gamer->write_image();
    const std::vector<int> queue = report_codes();
    const auto shapes = rooms();
    const auto records = people();
    ASSERT_EQ(queue, (std::vector<int>{12, 40, 77}));

    // The career moves on, then the file brings it back.
    gamer->clock += 5000;
    // Each change touches something the file has to bring back: a person, the queue and a global
    // outside the record.
    gamer->crew_member(3)->kill();
    gamer->crew_reports->clear();
    computer_resume_screen = 7;
    ASSERT_EQ(gamer->load_game_file(3), 0);
    EXPECT_EQ(gamer->write_image(), image);
    EXPECT_EQ(computer_resume_screen, gamer->frontend_state);
    EXPECT_EQ(report_codes(), queue);
    std::vector<int> loaded_notes;
    for (const ChecklistEntry* e : *gamer->checklist) loaded_notes.push_back(e->a);
    EXPECT_EQ(loaded_notes, notes);
    const auto loaded = rooms();
    ASSERT_EQ(loaded.size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(loaded[i], shapes[i]);
    EXPECT_EQ(people(), records);
    // A pointer cannot come back from a file as it was: the load has to aim it again at the power
    // slot inside this gamer.
    EXPECT_EQ(gamer->systems[14].power_link, &gamer->power[gamer->ship_consumer_slot(1)]);
    EXPECT_EQ(read_bytes(dir_.path() / "save" / "player.sav"), "world bytes");

    // Saved and read once more, still in order.
    ASSERT_EQ(gamer->save_game_file(3), 0);
    // This time the queue is not cleared before loading. A load that added to it instead of
    // replacing it would leave six reports, not three.
    ASSERT_EQ(gamer->load_game_file(3), 0);
    EXPECT_EQ(report_codes(), queue);
    EXPECT_EQ(gamer->write_image(), image);
}

TEST_F(CommanderSave, TheFileBeginsWithTagAndLabelAndEndsWithLogAndWorld)
{
    // With this world the tail checked below is 19 bytes: the 0, the 12 characters of the end
    // mark, its zero byte and the 5 of the world.
    write_bytes(dir_.path() / "save" / "player.sav", "WORLD");
    ASSERT_EQ(gamer->save_game_file(3), 0);
    const std::string file = read_bytes(save_file());
    ASSERT_GE(md5_verify_buffer(file.data(), file.size()), 0);
    const std::uint32_t tag = save_slot_tag();
    EXPECT_EQ(file.substr(md5_line_size, 4), std::string(reinterpret_cast<const char*>(&tag), 4));
    // The label field is 32 bytes wide: 8 letters, the rest zeros.
    EXPECT_EQ(file.substr(md5_line_size + 4, 32), std::string("AUTOSAVE") + std::string(24, '\0'));
    // Without a captain's log the end mark follows the markets' end mark at once.
    EXPECT_EQ(file.substr(file.size() - 19), std::string("0<END OF LOG>\0WORLD", 19));
    EXPECT_EQ(save_slot_tag(), tag); // the same value every time it is computed
}

TEST_F(CommanderSave, TheLogAndTheWorldFileFollowTheLoadedCareer)
{
    const fs::path log = dir_.path() / "save" / "player.log";
    const fs::path world = dir_.path() / "save" / "player.sav";
    const std::string long_line(255, 'x');
    // The zero bytes are added as strings of their own because one inside a plain literal would
    // end it. Two pieces are closed by a zero and the last is not.
    write_bytes(log, "[04/04/3030]" + std::string(1, '\0') + long_line + std::string(1, '\0') + "cut off");
    write_bytes(world, "W");
    ASSERT_EQ(gamer->save_game_file(3), 0);
    // Both files are changed after the save, so finding the old log again shows that the load
    // wrote it from the commander file.
    write_bytes(log, "a later log");
    write_bytes(world, "a later world");
    ASSERT_EQ(gamer->load_game_file(3), 0);
    // Whole lines, the longest too; the line the writer had not finished is not kept.
    EXPECT_EQ(read_bytes(log), "[04/04/3030]" + std::string(1, '\0') + long_line + std::string(1, '\0'));
    // A world of one byte is no world: the next start builds a new scenario.
    EXPECT_FALSE(fs::exists(world));

    // Saved without a log, the file's empty log deletes the one present at loading.
    fs::remove(log);
    ASSERT_EQ(gamer->save_game_file(3), 0);
    write_bytes(log, "stale");
    ASSERT_EQ(gamer->load_game_file(3), 0);
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(CommanderSave, ProfileNinetyNineWritesNothing)
{
    // Here as in the other tests, 0 means done and 1 refused.
    EXPECT_EQ(gamer->save_game_file(99), 1);
    EXPECT_FALSE(fs::exists(dir_.path() / "save" / "player99.sgd"));
    EXPECT_EQ(gamer->save_current_slot(), 1);
}

TEST_F(CommanderSave, SavingMidCycleRunsTheRestOfTheCycleFirst)
{
    minute_step_phase = 3;
    ASSERT_EQ(gamer->save_game_file(3), 0);
    EXPECT_EQ(minute_step_phase, 0);
    // Taken after the save, because the phases it ran may have changed the record. An image from
    // before the call need not match the file.
    const std::vector<std::uint8_t> after_steps = gamer->write_image();
    const std::string file = read_bytes(save_file());
    // The record written is the one the remaining phases left.
    EXPECT_TRUE(std::equal(after_steps.begin(), after_steps.end(),
                           reinterpret_cast<const std::uint8_t*>(file.data()) + RECORD_AT));
}

TEST_F(CommanderSave, AFlippedByteFailsTheDigest)
{
    ASSERT_EQ(gamer->save_game_file(3), 0);
    std::string file = read_bytes(save_file());
    // One bit changes and the digest line is left alone, so the two no longer agree.
    file[RECORD_AT + 100] ^= 0x01;
    write_bytes(save_file(), file);
    // Moves the running career away from the saved one. Otherwise a load that wrongly went through
    // could leave the same image and pass.
    gamer->clock += 77;
    const std::vector<std::uint8_t> image = gamer->write_image();
    EXPECT_EQ(gamer->load_game_file(3), 1);
    EXPECT_EQ(gamer->write_image(), image);
    EXPECT_NE(error_log().find("Savegame authenticity verification failed"), std::string::npos);
}

TEST_F(CommanderSave, DamageBehindAGoodDigestIsRefusedWithItsReason)
{
    const fs::path log = dir_.path() / "save" / "player.log";
    const fs::path world = dir_.path() / "save" / "player.sav";
    write_bytes(world, "the saved world");
    ASSERT_EQ(gamer->save_game_file(3), 0);
    const std::string good = read_bytes(save_file());
    // Where the rooms and the people begin, from the record's own lists.
    ByteWriter lists;
    gamer->save_lists(lists);
    std::size_t people_size = 0;
    for (const auto& r : people()) people_size += r.size();
    // The ten extra engineers are saved along with the roster, so their sizes belong to the
    // people's part too.
    for (int l = 20; l < 30; ++l) {
        ByteWriter out;
        gamer->system_engineers[l]->save(out);
        people_size += out.size();
    }
    // Counts back from the end of the lists, which holds only while the people are written last in
    // save_lists().
    const std::size_t people_at = RECORD_AT + GAMER_IMAGE_SIZE + lists.size() - people_size;
    // The 16 bytes are the room id 0 in two bytes, 13 letters and the closing zero. The length is
    // given because the text starts with zeros, and the search starts behind the record so that a
    // match inside it is not taken.
    const std::size_t room0_at = good.find(std::string("\0\0KAVRENSTRIDER\0", 16), RECORD_AT + GAMER_IMAGE_SIZE);
    // Three 16-bit values, low byte first: 9998, 2 and 3. The link case overwrites the last one,
    // four bytes in.
    const std::size_t link_at = good.find(std::string("\x0e\x27\x02\x00\x03\x00", 6), room0_at);
    ASSERT_NE(room0_at, std::string::npos);
    ASSERT_NE(link_at, std::string::npos);

    struct Case {
        const char* reason;
        std::string file;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh copy of the good file and carries one damage. The new digest
    // lets it past the first check, so the refusal must come from the check named in the reason.
    auto damaged = [&](const char* reason, auto change) {
        std::string f = good;
        change(f);
        cases.push_back({reason, restamp(f)});
    };
    damaged("wrong check tag", [](std::string& f) { f[md5_line_size] ^= 0x40; });
    damaged("file ends inside the people", [&](std::string& f) { f.resize(people_at + people_size / 2); });
    damaged("room id 140", [&](std::string& f) { put_i16(f, room0_at, 140); });
    damaged("link to 200", [&](std::string& f) { put_i16(f, link_at + 4, 200); });
    // The offsets in this and the next two cases are counted from the start of the record. A
    // change to the record's layout before them would move the damage to another field.
    damaged("item 500", [](std::string& f) { put_i16(f, RECORD_AT + 1014, 500); });
    damaged("bay_fighter 20", [](std::string& f) { f[RECORD_AT + 75573] = 20; });
    damaged("carried drone 42", [](std::string& f) { f[RECORD_AT + 22841 + 1561 - 4] = 42; });

    write_bytes(log, "the running log");
    for (const Case& c : cases) {
        write_bytes(save_file(), c.file);
        write_bytes(world, "the running world");
        // Removing the log lets the comparison below demand exactly one line, with nothing left
        // from the case before.
        fs::remove(dir_.path() / "jxpapidebug.log");
        const std::vector<std::uint8_t> image = gamer->write_image();
        const auto shapes = rooms();
        EXPECT_EQ(gamer->load_game_file(3), 1) << c.reason;
        EXPECT_EQ(error_log(), "Savegame " + commander_save_path(3) + " refused: " + c.reason + "\n") << c.reason;
        EXPECT_EQ(commander_load_refusal(), c.reason);
        EXPECT_EQ(gamer->write_image(), image) << c.reason;
        EXPECT_EQ(rooms(), shapes) << c.reason;
        EXPECT_EQ(read_bytes(log), "the running log") << c.reason;
        EXPECT_EQ(read_bytes(world), "the running world") << c.reason;
    }
}

TEST_F(CommanderSave, AStrayByteInTheQueueIsLoggedAndPassedOver)
{
    ASSERT_EQ(gamer->save_game_file(3), 0);
    std::string file = read_bytes(save_file());
    // The queue starts right after the record with its first report's '~'.
    ASSERT_EQ(file[RECORD_AT + GAMER_IMAGE_SIZE], '~');
    // A run of stray bytes, as a damaged file gives, is one line of the log, not a line a byte.
    file.insert(RECORD_AT + GAMER_IMAGE_SIZE, std::string(5000, '?'));
    write_bytes(save_file(), restamp(file));
    fs::remove(dir_.path() / "jxpapidebug.log");
    ASSERT_EQ(gamer->load_game_file(3), 0);
    const std::string log = error_log();
    EXPECT_EQ(log.rfind("error loading COMLST\n", 0), 0u);
    // The message is 21 bytes long, so the limit leaves room for four of them, while one for each
    // stray byte would be 105000.
    EXPECT_LT(log.size(), 100u) << "a line each reading of the file, not one a byte";
    EXPECT_EQ(gamer->crew_reports->count(), 3);
}

TEST_F(CommanderSave, AFailedWriteKeepsTheLastGoodFile)
{
    ASSERT_EQ(gamer->save_game_file(3), 0);
    const std::string good = read_bytes(save_file());
    // With the clock moved, a save that got through would write different bytes, so an unchanged
    // file means that nothing replaced it.
    gamer->clock += 60;
    // The two hooks answer in opposite ways: fault returns true to make a stage fail,
    // before_rename returns false to stop the rename.
    const struct {
        const char* name;
        bool (*fault)(WriteFileStage);
        bool (*before_rename)(const char*);
        const char* cause;
    } failures[] = {
        {"temporary file", [](WriteFileStage s) { return s == WRITE_STAGE_CREATE; }, nullptr, "cannot create"},
        {"short write", [](WriteFileStage s) { return s == WRITE_STAGE_WRITE; }, nullptr, "short write"},
        {"rename", nullptr, [](const char*) { return false; }, "cannot rename"},
    };
    for (const auto& f : failures) {
        // Both hooks are set every round, so a null in the table also removes the one from the
        // round before.
        write_file_atomic_fault = f.fault;
        write_file_atomic_before_rename = f.before_rename;
        fs::remove(dir_.path() / "jxpapidebug.log");
        EXPECT_EQ(gamer->save_game_file(3), 1) << f.name;
        EXPECT_EQ(read_bytes(save_file()), good) << f.name;
        EXPECT_NE(error_log().find("Error saving commander file " + commander_save_path(3) + ": " + f.cause),
                  std::string::npos)
            << f.name << ": " << error_log();
        // This test makes no log or world, so the save folder should hold player3.sgd alone. A
        // leftover temporary file would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "save"), fs::directory_iterator{}), 1)
            << f.name << ": a temporary file was left";
    }
}

TEST_F(CommanderSave, AWorldFileThatCannotBeWrittenRefusesTheLoad)
{
    const fs::path log = dir_.path() / "save" / "player.log";
    write_bytes(dir_.path() / "save" / "player.sav", "the saved world");
    // The length 11 takes in the closing zero. Without it the line would count as unfinished and
    // be dropped.
    write_bytes(log, std::string("saved line\0", 11));
    ASSERT_EQ(gamer->save_game_file(3), 0);
    write_bytes(log, "the running log");
    gamer->clock += 30;
    const std::vector<std::uint8_t> image = gamer->write_image();
    // Only the world file's rename is stopped. A write of the log would go through, so the log
    // check at the end shows that a refused load leaves no half of its work behind.
    write_file_atomic_before_rename = [](const char* tmp) { return std::string(tmp).find("player.sav") == std::string::npos; };
    EXPECT_EQ(gamer->load_game_file(3), 1);
    EXPECT_EQ(commander_load_refusal().rfind("cannot write ", 0), 0u) << commander_load_refusal();
    EXPECT_EQ(gamer->write_image(), image);
    EXPECT_EQ(read_bytes(log), "the running log");
}

TEST_F(CommanderSave, AMissingFileIsRefused)
{
    EXPECT_EQ(gamer->load_game_file(4), 1);
    EXPECT_EQ(commander_load_refusal(), "cannot read the file");
    // This test has saved nothing, so there is no last game to fall back on either.
    EXPECT_EQ(gamer->load_last_game(), 1);
}

} // namespace
