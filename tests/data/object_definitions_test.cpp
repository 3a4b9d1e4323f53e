/*
 * Tests reading the object definition image: a four-byte count, one 213-byte record per
 * definition, then two counted names and flags for each, and a closing 16-bit index. Images are
 * built with objdefs_write and read back with objdefs_parse, either into a local result or into
 * the global object_definitions. The class figures also need the global class_table, because a
 * definition without a stored figure takes it from its class. The last test loads the file through
 * a resource set, where a missing or damaged file ends the program.
 */
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "main_set.h"
#include "support/temp_dir.h"
#include "tools/content/write_objclass.h"
#include "tools/content/write_objdefs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sets non-zero values, so that a field read from the wrong offset is likely to show. One reserved
// byte is set as well, to check that those bytes are carried through.
ObjectDefinition every_field_set()
{
    ObjectDefinition d;
    d.damage = -7;
    d.damage_high = 3;
    d.cockpit_position.Set(1.5, -2.25, 40);
    d.lifetime_ms = 20000;
    d.shield_max = 800;
    d.armor_max = 1200;
    d.kind = 22;
    d.flags = 0x80200028;
    d.reserved_46[1] = 9;
    d.wreck_minutes = 5;
    d.ground_clearance = 12.0f;
    d.engage_floor = 10;
    d.engage_ceiling = 3000;
    d.arrival_distance = 150;
    d.acceleration = 0.8f;
    d.thrust = 2400;
    d.top_speed = 1400;
    d.launch_speed = 300;
    d.jump_time = 6000;
    d.jump_pause_ms = 4000;
    d.spin_rates[0] = 1;
    d.spin_rates[1] = -2;
    d.spin_rates[2] = 3;
    d.yaw_rate = 60;
    d.roll_rate = 180;
    d.pitch_rate = 90;
    d.bounce = 0.3f;
    d.rearm_time = 60000;
    d.weapon_range = 3000;
    d.gun_reload_ms = 150;
    d.tube_reload_ms = 2000;
    d.lock_time = 3;
    d.engage_range_low = 2500;
    d.engage_range_high = 3000;
    d.subtype = 9;
    d.turret_count = -1;
    d.gun_count = 2;
    d.tube_count = -1;
    d.bay_count = 4;
    d.pod_count = 1;
    d.model_value = 77;
    d.class_value_30 = 5;
    d.class_value_31 = 0.5f;
    d.class_value_32 = -1.0f;
    return d;
}

std::vector<std::uint8_t> image_of(const std::vector<ObjectDefinition>& defs, std::vector<ObjectDefinitionName> names,
                                   std::uint16_t last = 0)
{
    return objdefs_write(defs, names, last);
}

class ObjectDefinitionsTest : public ::testing::Test {
  protected:
    // Clears both global tables, so that a test which fills them leaves nothing for the next.
    // Tests that parse into a local result do not depend on it.
    void TearDown() override
    {
        objdefs_free();
        class_free_all();
    }
};

TEST_F(ObjectDefinitionsTest, ReadsEveryFieldAtItsOffset)
{
    ObjectDefinition d = every_field_set();
    auto image = image_of({d}, {{"RAPTOR.3D", "Raptor fighter", 0x1400}}, 42);
    // Each name is a two-byte length, its characters and a zero byte: "RAPTOR.3D" takes 2 + 10 and
    // "Raptor fighter" 2 + 15. Four bytes of flags and the two-byte closing index follow.
    ASSERT_EQ(image.size(), 4u + 213u + (2 + 10) + (2 + 15) + 4 + 2);

    // The record lies at offset 4; check a few fields by their file offsets.
    auto at = [&](size_t off) { return image.data() + 4 + off; };
    // Copied out with memcpy because the records are packed: the field at 82 starts at byte 86 of
    // the image, which is no multiple of four.
    std::int16_t kind;
    std::memcpy(&kind, at(40), 2);
    EXPECT_EQ(kind, 22);
    std::int32_t top;
    std::memcpy(&top, at(82), 4);
    EXPECT_EQ(top, 1400);
    EXPECT_EQ(*at(158), 9);

    // Pointer slots hold junk in the file: ignored.
    for (size_t off : {161, 167, 173, 179, 185, 189}) std::memset(at(off), 0xAB, 4);

    ObjectDefinitions out;
    ASSERT_TRUE(objdefs_parse(image, out));
    ASSERT_EQ(out.count, 1);
    const ObjectDefinition& r = out.table[0];
    // The low half is -7 as 16 bits, 0xFFF9, and the high half is 3, giving 0x3FFF9. If the sign
    // of the low half spread upwards, it would wipe out the 3.
    EXPECT_EQ(r.BeamDamageRate(), (3 << 16) | 0xFFF9);
    EXPECT_EQ(r.cockpit_position.y, -2.25);
    EXPECT_EQ(r.flags, 0x80200028u);
    EXPECT_EQ(r.reserved_46[1], 9);
    EXPECT_EQ(r.ground_clearance, -1.0f) << "the cache starts uncomputed whatever the file holds";
    // Set above as engage_ceiling and read here as ceiling. The same goes for thrust and
    // max_speed, top_speed and approach_speed, jump_time and jump_recharge_ms, and rearm_time and
    // recovery_time: both names of a pair must give one value.
    EXPECT_EQ(r.ceiling, 3000.0f);
    EXPECT_EQ(r.max_speed, 2400);
    EXPECT_EQ(r.approach_speed, 1400);
    EXPECT_EQ(r.jump_recharge_ms, 6000);
    EXPECT_EQ(r.spin_rates[1], -2);
    EXPECT_EQ(r.bounce, 0.3f);
    EXPECT_EQ(r.recovery_time, 60000);
    EXPECT_EQ(r.lock_time, 3);
    EXPECT_EQ(r.engage_range_high, 3000.0f);
    EXPECT_EQ(r.turret_count, -1);
    EXPECT_EQ(r.bay_count, 4);
    EXPECT_EQ(r.pod_count, 1);
    // The junk written over the pointer slots must not be taken for addresses, so the list is
    // empty and the pointer null.
    EXPECT_TRUE(r.gun_points.empty());
    EXPECT_EQ(r.model_data, nullptr);
    EXPECT_EQ(r.model_value, 77);
    EXPECT_EQ(r.class_value_30, 5);
    EXPECT_EQ(r.class_value_31, 0.5f);
    EXPECT_EQ(out.names[0].display_name, "Raptor fighter");
    EXPECT_EQ(out.names[0].name_flags, 0x1400);
    EXPECT_EQ(out.depleted_definition_index, 42);
}

TEST_F(ObjectDefinitionsTest, EmptyCountedStringsStillConsumeTheirZeroByte)
{
    // The flags follow the names directly. Were the zero byte of an empty name left unread, the
    // flags would be read one byte early, 7 would come out as 0x700, and whatever follows would
    // shift too.
    auto image = image_of({ObjectDefinition{}, ObjectDefinition{}}, {{"", "", 7}, {"B.3D", "", 8}});
    ObjectDefinitions out;
    ASSERT_TRUE(objdefs_parse(image, out));
    EXPECT_EQ(out.names[0].model_file, "");
    EXPECT_EQ(out.names[0].name_flags, 7);
    EXPECT_EQ(out.names[1].model_file, "B.3D");
    EXPECT_EQ(out.names[1].display_name, "");
    EXPECT_EQ(out.names[1].name_flags, 8);
}

TEST_F(ObjectDefinitionsTest, RemembersTheLastDjpAndSupplyPlatformDefinitions)
{
    std::vector<ObjectDefinition> defs(5);
    auto image = image_of(
        defs, {{"DJP.3D", "", 0}, {"supply_platform.3d", "", 0}, {"X.3D", "", 0}, {"djp.3D", "", 0}, {"", "", 0}});
    ObjectDefinitions out;
    ASSERT_TRUE(objdefs_parse(image, out));
    // Names match without regard to case and the last match wins: entries 0 and 3 both fit, so 3
    // is kept.
    EXPECT_EQ(out.djp_definition, 3);
    EXPECT_EQ(out.supply_platform_definition, 1);

    image = image_of({ObjectDefinition{}}, {{"A.3D", "", 0}});
    ASSERT_TRUE(objdefs_parse(image, out));
    // The same result object is used again, so the index found in the first image must be cleared.
    EXPECT_EQ(out.djp_definition, -1);
}

TEST_F(ObjectDefinitionsTest, RefusesDamagedImagesWithoutReadingPastThem)
{
    auto good = image_of({every_field_set(), ObjectDefinition{}}, {{"A.3D", "Alpha", 1}, {"B.3D", "Beta", 2}});
    ObjectDefinitions out;
    ASSERT_TRUE(objdefs_parse(good, out));
    // Every truncation fails cleanly.
    for (size_t n = 0; n < good.size(); ++n) {
        // The result still holds a good table before the first cut, so the zero count below also
        // shows that a failed parse leaves no old entries behind.
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_FALSE(objdefs_parse(cut, out)) << n;
        EXPECT_EQ(out.count, 0);
    }
    // A count larger than the file holds.
    auto big = good;
    // Low byte first, these two bytes make the count 32767, which would need nearly seven million
    // bytes of records.
    big[0] = 0xFF;
    big[1] = 0x7F;
    EXPECT_FALSE(objdefs_parse(big, out));
    // A negative or overlong name length.
    size_t names = 4 + 2 * 213;
    // As a signed 16-bit number 0xFFFF is -1. Only 39 bytes follow the records, so even 0x0100, or
    // 256, runs past the end.
    for (std::uint16_t len : {0xFFFF, 0x7FFF, 0x0100}) {
        auto bad = good;
        bad[names] = static_cast<std::uint8_t>(len);
        bad[names + 1] = static_cast<std::uint8_t>(len >> 8);
        EXPECT_FALSE(objdefs_parse(bad, out)) << len;
    }
}

TEST_F(ObjectDefinitionsTest, ClassFiguresComeFromTheFileOrTheClassDatabase)
{
    ObjectDefinition cached;
    cached.class_value_30 = 5;
    ObjectDefinition uncached; // the caches start negative
    auto image = image_of({ObjectDefinition{}, cached, uncached, uncached},
                          {{"NULL.3D", "", 0}, {"A.3D", "", 0}, {"B.3D", "", 0}, {"C.3D", "", 0}});
    ASSERT_TRUE(objdefs_parse(image, object_definitions));

    auto number = [](int tag, int n) {
        ClassValueSource v;
        v.tag = tag;
        v.number = n;
        return v;
    };
    // Values 31 and 32 are stored in hundredths, so 80 reads as 0.8 and 150 as 1.5, while value 30
    // is used as it stands. Class C has no values, which brings out the defaults for definition 3.
    ClassSource b{"B", 2, 2, {}, {{30, number(5, 12)}, {31, number(5, 80)}, {32, number(1, 150)}}};
    ClassSource c{"C", 3, 3, {}, {}};
    ClassLoadError error;
    auto db = objclass_write({b, c});
    ASSERT_TRUE(class_parse(db, "objclass.dat", class_table, error)) << error.text;

    // Definition 1 reports its file value; its class would be missing, so the database is not asked.
    EXPECT_EQ(object_definitions.table[1].ClassValue30(), 5);
    EXPECT_EQ(object_definitions.table[2].ClassValue30(), 12);
    EXPECT_FLOAT_EQ(object_definitions.table[2].ClassValue31(), 0.8f);
    EXPECT_FLOAT_EQ(object_definitions.table[2].ClassValue32(), 1.5f);
    // Without the variables: 0 and 1.0.
    EXPECT_EQ(object_definitions.table[3].ClassValue30(), 0);
    EXPECT_EQ(object_definitions.table[3].ClassValue31(), 1.0f);
    EXPECT_EQ(object_definitions.table[3].ClassValue32(), 1.0f);
}

TEST_F(ObjectDefinitionsTest, MainCraftKinds)
{
    ObjectDefinition d;
    // Runs well past both ends of the accepted range, 22 to 24, so a wrong bound on either side
    // shows.
    for (int kind = 0; kind <= 42; ++kind) {
        d.kind = static_cast<std::int16_t>(kind);
        EXPECT_EQ(definition_is_main_craft(&d), kind == 22 || kind == 23 || kind == 24) << kind;
    }
}

TEST(ObjectDefinitionsDeathTest, MissingOrDamagedFileIsFatal)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Gives the set something to index while objdefs.dat is still missing.
    dir.write("data/other.dat", "x");
    ASSERT_TRUE(open_test_main_set(dir));
    EXPECT_EXIT(objdefs_load("objdefs.dat"), ::testing::ExitedWithCode(1), "Error Loading OBJDEFS.DAT");
    // The length is given because the literal holds zero bytes. The count promises five records
    // and none follow.
    dir.write("data/objdefs.dat", std::string("\x05\x00\x00\x00", 4));
    // Opened again after each write, since an open set does not see files added later.
    ASSERT_TRUE(open_test_main_set(dir));
    EXPECT_EXIT(objdefs_load("objdefs.dat"), ::testing::ExitedWithCode(1), "Error Loading OBJDEFS.DAT");
    auto good = objdefs_write({ObjectDefinition{}}, {{"A.3D", "Alpha", 0}}, 0);
    dir.write("data/objdefs.dat", std::string(good.begin(), good.end()));
    ASSERT_TRUE(open_test_main_set(dir));
    objdefs_load("objdefs.dat");
    EXPECT_EQ(object_definitions.count, 1);
    EXPECT_EQ(object_definitions.names[0].display_name, "Alpha");
    // This test does not use the fixture, so it has to free the global table and close the set
    // itself.
    objdefs_free();
    close_test_main_set();
}

} // namespace
