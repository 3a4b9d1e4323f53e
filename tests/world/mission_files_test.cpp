// The mission files: scripted objects, wing entries, debris fields, user events, the chain and the
// texts, read from images that the assembler makes of text sources.
#include "mission_fixture.h"

#include "../data/main_set.h"
#include "platform/byte_reader.h"
#include "dynamics/motion_helpers.h"
#include "crew/gamer.h"
#include "platform/file_write.h"
#include "core/error_log.h"

#include <fstream>

namespace {

using MissionFiles = MissionTest;

TEST_F(MissionFiles, ObjectRecordsBecomeObjectsOfTheirRegion)
{
    load(R"(regions 4
region 0
object 2049
  class 0
  craft ""
  pilot "Kel Varro"
  name "Patrol"
  shield 150
  armour 250
  ratings 1 2 3 4
  cloak 1
  class_id 1
  race 3
  caste 7
  script
    end_orders
  end_script
object 2049          # the same id again: read and discarded
  pilot "Other"
  class_id 1
object 2050
  class 3            # the person's class (table entry 2) for a fighter
  class_id 1
object 2051
  class 99           # beyond the class table: the definition's class stays
  class_id 1
object 2052
  class_id 2         # a person
region 1
object 3000
  class_id 1
)");
    ASSERT_EQ(with_id(0, 2049).size(), 1u);
    DynamicObject* o = find(0, 2049);
    EXPECT_EQ(o->craft_text, nullptr); // a string of length 0 gives no text
    EXPECT_STREQ(o->pilot_name, "Kel Varro");
    EXPECT_STREQ(o->display_name, "Patrol");
    EXPECT_EQ(o->extra_text_a, nullptr);
    EXPECT_EQ(o->shield, 300); // percentages are not clamped
    EXPECT_EQ(o->armor, 200);
    EXPECT_EQ(o->engine_rating, 1);
    EXPECT_EQ(o->weapons_rating, 2);
    EXPECT_EQ(o->structure_rating, 3);
    EXPECT_EQ(o->systems_rating, 4);
    EXPECT_EQ(o->ai_flags, 1);
    EXPECT_EQ(o->cloak_state, CLOAK_CLOAKED);
    EXPECT_EQ(o->race, 3);
    EXPECT_EQ(o->caste, 7);
    EXPECT_EQ(o->script_id2, 0);
    EXPECT_EQ(o->region, &region(0));
    // The script's buffer: the record and the end byte.
    ASSERT_EQ(o->script_length, 1);
    EXPECT_EQ(o->script[0], 6);
    EXPECT_EQ(o->script[1], 0xDD);

    // No script at all still has its end byte.
    DynamicObject* guard = find(0, 2050);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->script_length, 0);
    ASSERT_NE(guard->script, nullptr);
    EXPECT_EQ(guard->script[0], 0xDD);
    EXPECT_EQ(guard->class_entry, class_table.classes[static_cast<std::size_t>(person_)].get());
    EXPECT_EQ(guard->shield, 200);
    EXPECT_EQ(find(0, 2051)->class_entry, class_table.classes[static_cast<std::size_t>(fighter_)].get());
    EXPECT_EQ(find(0, 2052)->definition_index, person_);
    EXPECT_NE(find(1, 3000), nullptr);
    EXPECT_EQ(region(0).object_count, 4);

    // Loading the region again makes nothing new: every id is there.
    const MissionImages again = assemble_mission("regions 4\nregion 0\nobject 2049\n  class_id 1\n");
    EXPECT_TRUE(mission_objects_apply(&region(0), again.mis));
    EXPECT_EQ(region(0).object_count, 4);
}

// A file made for a galaxy of two regions, read in one of four: the regions past its table have no
// mission objects (the bytes after the table are an object list, no offsets), and the error log says so.
TEST_F(MissionFiles, RegionsPastTheFilesTableHaveNoMissionObjects)
{
    const MissionImages images = assemble_mission(R"(regions 2
region 0
object 2049
  pilot "Kel"
  class_id 1
region 1
object 3000
  class_id 1
event 1
  at 5 0
)");
    EXPECT_EQ(mis_region_slot_count(images.mis), 2);
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(mission_objects_apply(&region(r), images.mis)) << r;
    EXPECT_NE(find(0, 2049), nullptr);
    EXPECT_NE(find(1, 3000), nullptr);
    EXPECT_EQ(region(2).object_count + region(3).object_count, 0);
    std::ifstream log_file(ERROR_LOG_FILE);
    const std::string log((std::istreambuf_iterator<char>(log_file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("has no slot for region 3 (nulspace)"), std::string::npos) << log;
    // A file cut inside its table is damaged, not short of slots.
    EXPECT_EQ(mis_region_slot_count(std::span(images.mis.data(), 14)), -1);
    EXPECT_FALSE(mission_objects_apply(&region(0), std::span(images.mis.data(), 14)));
}

TEST_F(MissionFiles, WingEntriesDebrisAndUserEvents)
{
    region(0).ag_entries = new AgEntry[2];
    region(0).ag_count = 2;
    load(R"(regions 4
wings 0
  wing 30 77 16384 17 21 1 5 6 7 3 8192
  wing 60 0 1 2 3 4 0 0 0 0 0
wings 1
wings 9                 # outside the galaxy: passed over
  wing 1 1 1 1 1 1 1 1 1 1 1
debris 2 0
  item 1 2 3 4 100000
  item -1 -2 -3 -4 -5
debris 7 0              # no such content: passed over
  item 1 1 1 1 1
debris 1 9
event 7
  at 10 0
  at 20 5
event -3
  at 1 0
)");
    ASSERT_EQ(region(0).ag_count, 2);
    const AgEntry& e = region(0).ag_entries[0];
    EXPECT_EQ(e.interval, 30);
    EXPECT_EQ(e.value, 77);
    EXPECT_EQ(e.probability, 16384);
    EXPECT_EQ(e.region_index, 0); // the region entry's index, not in the file
    EXPECT_EQ(e.race_selector, 17);
    EXPECT_EQ(e.caste_selector, 21);
    EXPECT_EQ(e.class_id, 1);
    EXPECT_EQ(e.carried[0], 5);
    EXPECT_EQ(e.carried[2], 7);
    EXPECT_EQ(e.boarder_mask, 3);
    EXPECT_EQ(e.boarder_probability, 8192);
    EXPECT_EQ(region(1).ag_count, 0);
    EXPECT_EQ(region(1).ag_entries, nullptr);

    const RegionContent& gate = contents_[1];
    ASSERT_EQ(gate.debris_count, 2);
    EXPECT_EQ(gate.debris[0].a, 1);
    EXPECT_EQ(gate.debris[0].d, 4);
    EXPECT_EQ(gate.debris[0].e, 100000);
    EXPECT_EQ(gate.debris[1].b, -2);
    EXPECT_EQ(contents_[0].debris_count, 0);

    // Period 0: a one-off event; else a cyclic one carrying its period; both keyed by the number.
    std::vector<std::tuple<int, int, int, int>> events;
    for (const Event* ev = minute_events; ev; ev = ev->next)
        events.emplace_back(ev->kind, ev->due, ev->value, ev->number);
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::tuple<int, int, int, int>>{
                          {EVENT_ONE_OFF, 1, 0, -3}, {EVENT_ONE_OFF, 10, 0, 7}, {EVENT_CYCLIC, 20, 5, 7}}));
}

TEST_F(MissionFiles, DebrisListStartingNegativeStillLetsTheEventsLoad)
{
    // The assembler's list is only its end mark here; the events are read from their own offset.
    load("regions 4\nevent 4\n  at 3 0\n");
    ASSERT_NE(minute_events, nullptr);
    EXPECT_EQ(minute_events->number, 4);
    EXPECT_EQ(contents_[0].debris_count, 0);
}

TEST_F(MissionFiles, ChainRecordsAndTexts)
{
    career_loadout_index = 3;
    load(R"(regions 4
chain 1 2 11 12 13 14 10 20 30 1 3
chain 2 0 0 0 0 0 0 0 0
text 1 "Patrol"
text 3 "Report \"now\""
)");
    ASSERT_EQ(acm_count, 2);
    const AcmRecord& r = acm_records[0];
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.region, 2);
    EXPECT_EQ(r.start_event, 11);
    EXPECT_EQ(r.reminder_event, 14);
    EXPECT_EQ(r.phase3_minutes, 30);
    EXPECT_EQ(r.text_count, 2);
    EXPECT_EQ(r.texts, (std::vector<std::int16_t>{1, 3}));
    EXPECT_TRUE(acm_records[1].texts.empty());
    EXPECT_EQ(acm_current, nullptr);

    EXPECT_STREQ(mission_text(1), "Patrol");
    EXPECT_STREQ(mission_text(3), "Report \"now\"");
    for (int n : {-1, 0, 2, 4, 32767}) EXPECT_STREQ(mission_text(static_cast<std::int16_t>(n)), "") << n;

    mission_acm_free();
    EXPECT_EQ(acm_count, 0);
    EXPECT_TRUE(acm_records.empty());
}

TEST_F(MissionFiles, TextFileLayout)
{
    const MissionImages images = assemble_mission("text 1 \"A\"\ntext 3 \"BC\"\n");
    ByteReader in(images.dat);
    EXPECT_EQ(in.i32(), 4);
    std::int32_t rows[4][5];
    for (auto& row : rows)
        for (std::int32_t& v : row) v = in.i32();
    EXPECT_EQ(rows[1][0], 84);
    EXPECT_EQ(rows[2][0], 0);
    EXPECT_EQ(rows[3][0], 88);
    for (int i = 0; i < 4; ++i)
        for (int j = i == 0 ? 0 : 1; j < 5; ++j) EXPECT_EQ(rows[i][j], 0) << i << "," << j;
    EXPECT_EQ(std::vector<std::uint8_t>(images.dat.begin() + 84, images.dat.end()),
              (std::vector<std::uint8_t>{1, 0, 'A', 0, 2, 0, 'B', 'C', 0}));
    EXPECT_EQ(assemble_mission("").dat,
              (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Structural damage that the readers refuse, each in a copy of a sound image.
TEST_F(MissionFiles, DamagedImagesChangeNothing)
{
    const MissionImages good = assemble_mission(R"(regions 4
region 0
object 2049
  pilot "Kel"
  class_id 1
  script
    end_orders
  end_script
wings 0
  wing 1 2 3 4 5 1 0 0 0 0 0
debris 2 0
  item 1 2 3 4 5
event 1
  at 5 0
chain 1 0 0 0 0 0 0 0 0 1
text 1 "x"
)");
    auto patched = [](std::vector<std::uint8_t> image, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) image.at(at++) = b;
        return image;
    };
    const std::size_t list = 28;                    // region 0's list, after a header of four regions
    const std::size_t pilot = list + 2 + 2 + 4 + 3; // count, id, class number, the craft string
    // The script length follows the pilot ("Kel"), three empty strings and 12 bytes of fields.
    std::int32_t offsets[3];
    ASSERT_TRUE(mis_section_offsets(good.mis, offsets));
    const auto wings = static_cast<std::size_t>(offsets[0]);
    const auto chain = static_cast<std::size_t>(offsets[2]);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        bool (*apply)(std::span<const std::uint8_t>);
    };
    auto objects = [](std::span<const std::uint8_t> image) { return mission_objects_apply(region_at(0), image); };
    const Case cases[] = {
        {"object count beyond the file", patched(good.mis, list, {0x40, 0}), objects},
        {"negative object count", patched(good.mis, list, {0xff, 0xff}), objects},
        {"region offset beyond the file", patched(good.mis, 12, {0xff, 0xff, 0, 0}), objects},
        {"text without its zero", patched(good.mis, pilot + 2 + 3, {'!'}), objects},
        {"negative text length", patched(good.mis, pilot, {0xfe, 0xff}), objects},
        {"script longer than the file", patched(good.mis, pilot + 27, {0x00, 0x40}), objects},
        {"negative script length", patched(good.mis, pilot + 27, {0xff, 0xff}), objects},
        {"wing count beyond the file", patched(good.mis, wings + 4, {0x00, 0x40}), mission_ag_apply},
        {"debris list without its end", std::vector<std::uint8_t>(good.mis.begin(), good.mis.begin() + wings + 28 + 18),
         mission_ag_apply},
        {"events offset beyond the file", patched(good.mis, 4, {0xff, 0xff, 0xff, 0x7f}), mission_ag_apply},
        {"chain count beyond the file", patched(good.mis, chain, {0, 0, 1, 0}), mission_acm_apply},
        {"negative chain text count", patched(good.mis, chain + 4 + 36, {0xff, 0xff, 0xff, 0xff}), mission_acm_apply},
        {"text count beyond the file", patched(good.dat, 0, {0xff, 0xff, 0, 0}), mission_texts_apply},
        {"text offset beyond the file", patched(good.dat, 24, {0xff, 0, 0, 0}), mission_texts_apply},
        {"text without its zero", patched(good.dat, good.dat.size() - 1, {'y'}), mission_texts_apply},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.apply(c.image)) << c.what;
        EXPECT_EQ(region(0).object_count, 0) << c.what;
        EXPECT_EQ(region(0).ag_count, 0) << c.what;
        EXPECT_EQ(minute_events, nullptr) << c.what;
        EXPECT_EQ(acm_count, 0) << c.what;
    }
    // The sound image itself loads.
    EXPECT_TRUE(mission_objects_apply(&region(0), good.mis));
    EXPECT_TRUE(mission_ag_apply(good.mis));
    EXPECT_TRUE(mission_acm_apply(good.mis));
    EXPECT_TRUE(mission_texts_apply(good.dat));
}

// The game's readers find the scenario's files in the main resource set and end the game (status 1)
// with the reader's text and the file name when a file is missing or damaged.
class MissionFileLoad : public MissionTest {
  protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        saved_gamer_ = gamer;
        gamer = new Gamer;
        set_scenario("test_R0000");
    }
    void TearDown() override
    {
        delete gamer;
        gamer = saved_gamer_;
        close_test_main_set();
        MissionTest::TearDown();
    }
    static void set_scenario(const char* name)
    {
        std::snprintf(gamer->scenario_file, sizeof gamer->scenario_file, "%s", name);
    }
    void install(const std::vector<std::uint8_t>& mis, const std::vector<std::uint8_t>& dat)
    {
        std::filesystem::create_directories(dir_.path() / "data");
        ASSERT_TRUE(write_file_atomic((dir_.path() / "data" / "test_R0000.MIS").string(), mis));
        ASSERT_TRUE(write_file_atomic((dir_.path() / "data" / "test_R0000.DAT").string(), dat));
        ASSERT_TRUE(open_test_main_set(dir_));
    }
    TempDir dir_;
    Gamer* saved_gamer_ = nullptr;
};

const char* const small_mission = R"(regions 4
region 0
object 2049
  pilot "Kel"
  class_id 1
  script
    place 0 11
    end_orders
    section 0
      on_begin
        flag1 1 2049
    end_section
  end_script
wings 0
  wing 1 2 3 4 5 1 0 0 0 0 0
debris 2 0
  item 1 2 3 4 5
event 1
  at 5 0
chain 1 0 0 0 0 0 0 0 0 1
text 1 "Patrol"
)";

TEST_F(MissionFileLoad, ReadersUseTheScenariosFiles)
{
    const MissionImages images = assemble_mission(small_mission);
    install(images.mis, images.dat);
    load_mission_objects(&region(0));
    EXPECT_NE(find(0, 2049), nullptr);
    load_mission_ag();
    EXPECT_EQ(region(0).ag_count, 1);
    acm_state = 3;
    load_mission_acm();
    EXPECT_EQ(acm_count, 1);
    EXPECT_EQ(acm_state, 0);
    EXPECT_EQ(career_loadout_index, -1);
    EXPECT_STREQ(mission_text(1), "Patrol");
}

TEST_F(MissionFileLoad, MissingFilesAreFatal)
{
    install({}, {});
    set_scenario("none_R0000");
    EXPECT_EXIT(load_mission_objects(&region(0)), ::testing::ExitedWithCode(1),
                "(SCRIPT_BAD_MISSION|mission file) none_R0000\\.MIS");
    EXPECT_EXIT(load_mission_ag(), ::testing::ExitedWithCode(1), "(SCRIPT_BAD_ACM|mission chain).* none_R0000\\.MIS");
    EXPECT_EXIT(load_mission_acm(), ::testing::ExitedWithCode(1), "(SCRIPT_BAD_ACM|mission chain).* none_R0000\\.MIS");
    EXPECT_EXIT(mission_text(1), ::testing::ExitedWithCode(1), "(SCRIPT_BAD_ACM|mission chain).* none_R0000\\.DAT");
}

// Cut anywhere, both files are refused by their readers: never a crash, never a silent success. Every
// length goes through the readers in this process; a few go through the loaders, which end the game
// with the reader's text (each such check forks, so not every length takes that path).
TEST_F(MissionFileLoad, TruncatedFilesAreFatalAtEveryLength)
{
    const MissionImages images = assemble_mission(small_mission);
    install(images.mis, images.dat);
    for (std::size_t size = 0; size < images.mis.size(); ++size) {
        const std::span<const std::uint8_t> cut(images.mis.data(), size);
        EXPECT_FALSE(mission_objects_apply(&region(0), cut) && mission_ag_apply(cut) && mission_acm_apply(cut))
            << size;
    }
    for (std::size_t size = 0; size < images.dat.size(); ++size)
        EXPECT_FALSE(mission_texts_apply(std::span(images.dat.data(), size))) << size;

    // The set's index learns a file's size at its first lookup, which only the children make.
    const std::string mis = (dir_.path() / "data" / "test_R0000.MIS").string();
    const std::string dat = (dir_.path() / "data" / "test_R0000.DAT").string();
    auto some_lengths = [](std::size_t whole) {
        return std::vector<std::size_t>{0, 1, whole / 3, whole / 2, whole - 1};
    };
    for (const std::size_t size : some_lengths(images.mis.size())) {
        ASSERT_TRUE(write_file_atomic(mis, std::span(images.mis.data(), size)));
        EXPECT_EXIT(
            {
                load_mission_objects(&region(0));
                load_mission_ag();
                load_mission_acm();
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "(SCRIPT_BAD_MISSION|SCRIPT_BAD_ACM|mission).* test_R0000\\.MIS")
            << size;
    }
    ASSERT_TRUE(write_file_atomic(mis, images.mis));
    for (const std::size_t size : some_lengths(images.dat.size())) {
        ASSERT_TRUE(write_file_atomic(dat, std::span(images.dat.data(), size)));
        EXPECT_EXIT(mission_text(1), ::testing::ExitedWithCode(1), "(SCRIPT_BAD_ACM|mission).* test_R0000\\.DAT")
            << size;
    }
}

} // namespace
