/*
 * Exercises the texture cache of GfxDevice: finding files by name, sharing records, dropping idle
 * textures, and recovering after a reload or a lost device. A record keeps its id, name, size and
 * reference count, while the texture object behind it may go and come back; resident tells which.
 * Tests write pictures into the set folders, open the device, and then check records, pixels read
 * back, or the log of calls made to the recording render device. Idle time is measured against
 * gfx_last_flip_time, so eviction tests set that value or the clock by hand.
 */
#include "texture_files.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

TEST_F(TextureFilesTest, LoadsByBaseNameAndSharesOneRecord)
{
    picture("four/checker.tga", 8, 4);
    // A file that exists but cannot be decoded, to set that failure apart from a missing file.
    // Both give -1.
    dir.write("four/junk.tga", "not a picture");
    GfxDevice& d = open();
    // The folder part of the path is dropped, and the bare file name is what the record keeps and
    // later loads match.
    int id = d.LoadTexture("gfx\\textures\\checker.tga", 0, 0, 0, 0);
    ASSERT_GE(id, 0);
    TextureRecord* t = d.GetTextureRecord(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "checker.tga");
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->height, 4);
    EXPECT_EQ(t->format, kFormatA8R8G8B8) << "file textures are read as A8R8G8B8";
    EXPECT_TRUE(t->from_file);
    EXPECT_TRUE(t->resident);
    EXPECT_EQ(t->refs, 1);
    EXPECT_EQ(pixels(id), numbered_pixels(8, 4));

    EXPECT_EQ(d.LoadTexture("CHECKER.TGA", 0, 0, 0, 0), id) << "the same name, case ignored";
    EXPECT_EQ(d.GetTextureRecord(id)->refs, 2);
    // Two references are held here. The first release only counts down; the second removes the
    // record, and the count of textures falls by one.
    int count = d.GetTextureCount();
    d.ReleaseTexture(id);
    EXPECT_EQ(d.GetTextureCount(), count);
    d.ReleaseTexture(id);
    EXPECT_EQ(d.GetTextureRecord(id), nullptr);
    EXPECT_EQ(d.GetTextureCount(), count - 1);

    EXPECT_EQ(d.LoadTexture("missing.tga", 0, 0, 0, 0), -1);
    EXPECT_EQ(d.LoadTexture("junk.tga", 0, 0, 0, 0), -1);
    EXPECT_EQ(d.LoadTexture("", 0, 0, 0, 0), -1);
    EXPECT_EQ(d.LoadTexture(nullptr, 0, 0, 0, 0), -1);
    // Unregistered and negative ids answer as nothing.
    EXPECT_EQ(d.GetTextureWidth(-1), 0);
    // The answers for an unknown id differ by call: 0 for the width, -1 for the format and null
    // for a lock. Release and unlock simply do nothing.
    EXPECT_EQ(d.GetTextureFormat(99999), -1);
    EXPECT_EQ(d.LockTexture(-1, nullptr, nullptr), nullptr);
    d.ReleaseTexture(-5);
    d.UnlockTexture(99999);
}

TEST_F(TextureFilesTest, TheLoadFlagsChooseTheSetsSearched)
{
    picture("two/fallback.tga", 2, 2);
    // The two copies differ in size, so the width of the loaded texture tells which set it came
    // from: 4 for RESLIB4, 2 for RESLIB2.
    picture("four/both.tga", 4, 4);
    picture("two/both.tga", 2, 2);
    picture("one/mainonly.tga", 2, 2);
    picture("three/thirdonly.tga", 2, 2);
    GfxDevice& d = open();
    EXPECT_GE(d.LoadTexture("fallback.tga", 0, 0, 0, 0), 0) << "missing in RESLIB4, found in RESLIB2";
    EXPECT_EQ(d.GetTextureWidth(d.LoadTexture("both.tga", 0, 0, 0, 0)), 4) << "RESLIB4 first";
    // A load without set flags does not look into this set at all; the same name is found once
    // kTexMainSet is given.
    EXPECT_EQ(d.LoadTexture("mainonly.tga", 0, 0, 0, 0), -1);
    EXPECT_GE(d.LoadTexture("mainonly.tga", 0, kTexMainSet, 0, 0), 0);
    // both.tga is already loaded under flags 0, and the set flag takes no part in matching
    // records. The extra 0x200 bit keeps that record from being returned, so the load really has
    // to search the set.
    EXPECT_EQ(d.LoadTexture("both.tga", 0, kTexMainSet | 0x200, 0, 0), -1) << "flag 8 searches the main set only";
    EXPECT_EQ(d.LoadTexture("thirdonly.tga", 0, kTexMainSet, 0, 0), -1);
    EXPECT_GE(d.LoadTexture("thirdonly.tga", 0, kTexSecondSet, 0, 0), 0);
}

TEST_F(TextureFilesTest, FindTextureMasksTheSearchFlags)
{
    picture("four/a.tga", 4, 2);
    GfxDevice& d = open();
    // The same file under two sets of flags gives two records, each with its own id.
    int plain = d.LoadTexture("a.tga", 0, 0, 0, 0);
    int keyed = d.LoadTexture("a.tga", 0, kTexBlackKey, 0, 0);
    ASSERT_GE(plain, 0);
    EXPECT_NE(keyed, plain) << "the colour key is part of the match";
    EXPECT_EQ(d.LoadTexture("a.tga", 0, kTexMainSet | kTexKeepFormat | kTexSecondSet | kTexKeepRecord | 0x80, 0, 0),
              plain)
        << "set, format, keep and 0x80 bits are not";
    // Made in memory and not read from a file. The table below expects that FindTexture does not
    // find it by its name.
    int created = d.CreateTexture(4, 2, "b.tga", 0, 0);
    ASSERT_GE(created, 0);
    // A size of 0 matches any size and flags of -1 match any flags; otherwise both have to agree,
    // so width 8 fails for a picture 4 wide. Case is ignored, but unlike LoadTexture this call
    // does not strip folders, so gfx\a.tga finds nothing.
    struct Case {
        const char* name;
        int w, h, flags, expect;
    } cases[] = {
        {"A.TGA", 0, 0, -1, plain}, {"a.tga", 4, 2, 0, plain},
        {"a.tga", 4, 0, 0, plain},  {"a.tga", 0, 0, kTexBlackKey, keyed},
        {"a.tga", 8, 0, -1, -1},    {"a.tga", 0, 0, kTexOneLevel, -1},
        {"b.tga", 0, 0, -1, -1},    {"gfx\\a.tga", 0, 0, -1, -1},
        {nullptr, 0, 0, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.FindTexture(c.name, false, c.w, c.h, c.flags), c.expect)
            << (c.name ? c.name : "null") << " " << c.w << "x" << c.h << " flags " << c.flags;
}

// Needs no device, since the parser works on plain text and fills a map.
TEST(TextureDB, LinesGiveTheDrawingHints)
{
    std::string long_name(1000, 'x');
    // The fields are name, alpha test, alpha blend, glow and value. Both "t" and "true" count as
    // true in either case, other words as false, and missing fields as false or 0. So "t x TRUE
    // -12" reads as 1, 0, 1 and -12, and tokens after the value are ignored.
    std::string text = "Hull01.TGA T f true 1\r\n"
                       "# glass.tga t t t 5\r\n"
                       "\r\n"
                       "plain.tga\r\n"
                       "twice.tga t\n"
                       "twice.tga f t\n"
                       "\tspaced.tga\t t  x  TRUE  -12  extra tokens\n" +
                       long_name + " t f f 7\n" + "last.tga f f t 99";
    std::map<std::string, TextureDBEntry> db;
    texture_db_parse(text, db);
    // Writes an entry as three digits and the value, "101 1" for hull01.tga. find is used because
    // operator[] would add the missing names and spoil the size check below.
    auto entry = [&](const std::string& n) {
        auto it = db.find(n);
        return it == db.end() ? std::string("none")
                              : std::to_string(it->second.alpha_test) + std::to_string(it->second.alpha_blend) +
                                    std::to_string(it->second.glow) + " " + std::to_string(it->second.value);
    };
    EXPECT_EQ(entry("hull01.tga"), "101 1");
    EXPECT_EQ(entry("Hull01.TGA"), "none") << "names are kept in lower case";
    EXPECT_EQ(entry("glass.tga"), "none");
    EXPECT_EQ(entry("# glass.tga"), "none");
    EXPECT_EQ(entry("plain.tga"), "000 0");
    EXPECT_EQ(entry("twice.tga"), "010 0") << "a later line replaces the earlier";
    EXPECT_EQ(entry("spaced.tga"), "101 -12");
    EXPECT_EQ(entry(long_name), "100 7") << "a long line is read whole";
    EXPECT_EQ(entry("last.tga"), "001 99") << "a last line without an ending";
    // The six are hull01, plain, twice, spaced, the long name and last. The comment line and the
    // empty line add nothing.
    EXPECT_EQ(db.size(), 6u);

    db.clear();
    // Values too large for an int stop at its limits and do not wrap around.
    texture_db_parse("big.tga t t t 99999999999999\nneg.tga f f f -99999999999999\n", db);
    EXPECT_EQ(db["big.tga"].value, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int as a literal.
    EXPECT_EQ(db["neg.tga"].value, -2147483647 - 1);
}

TEST_F(TextureFilesTest, TheDatabaseIsReadAtCreationAndCopiedIntoLoadedRecords)
{
    picture("four/hull.tga", 2, 2);
    picture("four/other.tga", 2, 2);
    // Written before open(), because the database is read when the device is created. The upper
    // case name must still match hull.tga.
    dir.write("two/TextureDB.ini", "HULL.tga t f t 1\r\n");
    GfxDevice& d = open();
    ASSERT_EQ(d.texture_db.size(), 1u) << "read from RESLIB2 when RESLIB4 has none";
    int hull = d.LoadTexture("hull.tga", 0, 0, 0, 0);
    int other = d.LoadTexture("other.tga", 0, 0, 0, 0);
    EXPECT_TRUE(d.GetTextureAlphaTest(hull));
    EXPECT_FALSE(d.GetTextureAlphaBlend(hull));
    EXPECT_TRUE(d.GetTextureGlow(hull));
    EXPECT_EQ(d.GetTextureDBValue(hull), 1);
    EXPECT_FALSE(d.GetTextureAlphaTest(other));
    // A texture without a line in the database has all its hints off and the value 0, the same
    // answers an unknown id gets.
    EXPECT_EQ(d.GetTextureDBValue(other), 0);
    EXPECT_FALSE(d.GetTextureGlow(-1));
    EXPECT_EQ(d.GetTextureDBValue(12345), 0);
}

// For tests that stop the clock: the real one is put back even when a test fails halfway, so that
// later tests do not run on a frozen time.
class TextureEviction : public TextureFilesTest {
  protected:
    void TearDown() override
    {
        platform_clock_set_real();
        TextureFilesTest::TearDown();
    }
};

TEST_F(TextureEviction, ATextureUnusedFor300000MsLosesItsObjectAndIsReadAgainOnUse)
{
    picture("four/idle.tga", 4, 4);
    picture("four/busy.tga", 4, 4);
    platform_clock_set_manual(1000000);
    GfxDevice& d = open();
    // Loads and binds stamp a texture with this value and not with the clock. The clock stands
    // still for the whole test, yet last_use at the end is start + 300000.
    gfx_last_flip_time = platform_clock_ms();
    int idle = d.LoadTexture("idle.tga", 0, 0, 0, 0);
    int busy = d.LoadTexture("busy.tga", 0, 0, 0, 0);
    int surface = d.CreateTexture(4, 4, "surface", 0, kTexOffscreenSurface);
    int created = d.CreateTexture(4, 4, "created", 0, 0);
    d.AddTextureRef(idle); // references do not keep a texture in video memory
    const std::uint32_t start = platform_clock_ms();

    // One millisecond short of the limit, idle.tga must stay. At exactly 300000 it goes.
    gfx_last_flip_time = start + 299999;
    d.EvictIdleTextures();
    EXPECT_TRUE(d.GetTextureRecord(idle)->resident);

    // Stamped with start + 299999, so at the next look busy.tga has been unused for only 1 ms.
    d.SetTexture(busy, 0); // used at the last flip
    gfx_last_flip_time = start + 300000;
    d.EvictIdleTextures();
    TextureRecord* t = d.GetTextureRecord(idle);
    ASSERT_NE(t, nullptr) << "the record and its id stay";
    EXPECT_FALSE(t->resident);
    EXPECT_FALSE(t->texture);
    EXPECT_TRUE(d.GetTextureRecord(busy)->resident);
    EXPECT_TRUE(d.GetTextureRecord(surface)->resident) << "surfaces are never evicted";
    EXPECT_TRUE(d.GetTextureRecord(created)->resident) << "nor textures without a file";

    // Cleared so that the log holds only what this bind causes. The evicted picture is read again
    // first, and the new object is the one bound to stage 1.
    rec().ClearLog();
    d.SetTexture(idle, 1);
    EXPECT_TRUE(t->resident);
    ASSERT_TRUE(t->texture);
    EXPECT_EQ(t->last_use, start + 300000);
    EXPECT_EQ(lines("SetTexture(1, #" + std::to_string(t->texture.id) + ")").size(), 1u);
    EXPECT_EQ(pixels(idle), numbered_pixels(4, 4));
}

TEST_F(TextureEviction, FlipLooksForIdleTexturesAtMostOnceASecond)
{
    picture("four/idle.tga", 4, 4);
    platform_clock_set_manual(5000);
    GfxDevice& d = open();
    d.Flip(-1, 0, 0);
    int id = d.LoadTexture("idle.tga", 0, 0, 0, 0);
    // The clock now reads 304999 and the texture is 299999 ms old. This flip looks and finds
    // nothing to drop.
    platform_clock_advance(299999);
    d.Flip(-1, 0, 0);
    EXPECT_TRUE(d.GetTextureRecord(id)->resident);
    // At 305000 the texture is old enough, but the last look was at 304999.
    platform_clock_advance(1);
    d.Flip(-1, 0, 0);
    EXPECT_TRUE(d.GetTextureRecord(id)->resident) << "the last look was 1 ms ago";
    // At 305999 a full 1000 ms have passed since that look, so this flip searches again and drops
    // the texture.
    platform_clock_advance(999);
    d.Flip(-1, 0, 0);
    EXPECT_FALSE(d.GetTextureRecord(id)->resident);
}

TEST_F(TextureEviction, ALongNameIsReadAgainAfterEviction)
{
    // The name has 46 characters. The record must keep all of them, because after an eviction the
    // file is found again by this name alone; a shortened one would match no file.
    const std::string name = "a_texture_name_much_longer_than_thirty_one.tga";
    picture("four/" + name, 2, 2);
    platform_clock_set_manual(0);
    GfxDevice& d = open();
    int id = d.LoadTexture(name.c_str(), 0, 0, 0, 0);
    ASSERT_GE(id, 0);
    gfx_last_flip_time = 400000;
    d.EvictIdleTextures();
    ASSERT_FALSE(d.GetTextureRecord(id)->resident);
    d.SetTexture(id, 0);
    EXPECT_TRUE(d.GetTextureRecord(id)->resident);
    // The full name still leads to the same record, so eviction leaves neither a second record nor
    // a new id.
    EXPECT_EQ(d.LoadTexture(name.c_str(), 0, 0, 0, 0), id);
}

TEST_F(TextureFilesTest, WhileLoadingTexturesAreRegisteredWithoutAnObject)
{
    picture("four/late.tga", 4, 4);
    picture("four/early.tga", 4, 4);
    GfxDevice& d = open();
    // In loading mode a load only registers the name and the size. The picture is read at the
    // first bind after the mode ends, as the last lines check.
    d.SetLoadingMode(1);
    int id = d.LoadTexture("late.tga", 0, 0, 0, 0);
    ASSERT_GE(id, 0);
    TextureRecord* t = d.GetTextureRecord(id);
    EXPECT_FALSE(t->resident);
    EXPECT_FALSE(t->texture);
    EXPECT_EQ(t->width, 4) << "the size is known";
    d.SetTexture(id, 0);
    EXPECT_FALSE(t->resident) << "still loading";
    // Compressed textures override the delay. The setting is turned off again before the mode
    // ends, so the rest of the test sees the ordinary path.
    d.SetCompressedTextures(true);
    int early = d.LoadTexture("early.tga", 0, 0, 0, 0);
    EXPECT_TRUE(d.GetTextureRecord(early)->resident) << "with compressed textures they are read at once";
    d.SetCompressedTextures(false);
    d.SetLoadingMode(0);
    d.SetTexture(id, 0);
    EXPECT_TRUE(t->resident);
    EXPECT_EQ(pixels(id), numbered_pixels(4, 4));
}

TEST_F(TextureFilesTest, SetTextureBindsAndANegativeIdUnbindsEveryStage)
{
    picture("four/t.tga", 2, 2);
    GfxDevice& d = open();
    int id = d.LoadTexture("t.tga", 0, 0, 0, 0);
    // Without this the log would also hold the calls made by open() and the load, and the exact
    // comparison below would fail.
    rec().ClearLog();
    d.SetTexture(id, 1);
    std::string bound = "SetTexture(1, #" + std::to_string(d.GetTextureRecord(id)->texture.id) + ")";
    EXPECT_EQ(rec().log(),
              (std::vector<std::string>{"SetTextureStageState(1, 1, 4)", "SetTextureStageState(1, 4, 2)", bound}));
    rec().ClearLog();
    // The stage given with a negative id does not limit the unbinding: stages 0 to 3 are all
    // emptied, and only the stage state goes to stage 2.
    d.SetTexture(-1, 2);
    EXPECT_EQ(rec().log(), (std::vector<std::string>{"SetTexture(0, #0)", "SetTexture(1, #0)", "SetTexture(2, #0)",
                                                     "SetTexture(3, #0)", "SetTextureStageState(2, 1, 1)"}));
    rec().ClearLog();
    // An id that was never registered sends nothing at all, so what was bound before stays bound.
    d.SetTexture(424242, 0);
    EXPECT_TRUE(rec().log().empty());
}

TEST_F(TextureFilesTest, SurfacesTakeTheRenderTargetFormatAndTheWantedSize)
{
    picture("four/panel.tga", 8, 6);
    GfxDevice& d = open();
    // With no format and no size asked for, the size is that of the picture and the format that of
    // the back buffer.
    int own = d.LoadTexture("panel.tga", 0, kTexOffscreenSurface, 0, 0);
    ASSERT_GE(own, 0);
    TextureRecord* t = d.GetTextureRecord(own);
    EXPECT_TRUE(t->is_surface);
    EXPECT_TRUE(t->surface);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->height, 6);
    EXPECT_EQ(t->format, d.back_buffer_desc.format);
    // A different size and format make this a surface of its own and not a second reference to the
    // first. Its byte size is 16 * 12 * 4 = 768.
    int scaled = d.LoadTexture("panel.tga", kFormatA8R8G8B8, kTexOffscreenSurface | kTexKeepFormat, 16, 12);
    ASSERT_GE(scaled, 0);
    EXPECT_NE(scaled, own);
    EXPECT_EQ(d.GetTextureWidth(scaled), 16);
    EXPECT_EQ(d.GetTextureFormat(scaled), kFormatA8R8G8B8);
    EXPECT_EQ(d.GetTextureByteSize(scaled), 16 * 12 * 4);
}

TEST_F(TextureFilesTest, AVolumeTextureIsNeverASurface)
{
    picture("four/fog.tga", 4, 4);
    GfxDevice& d = open();
    // Both flags are given at once and the volume flag wins: the record has a texture and no
    // surface.
    int id = d.LoadTexture("fog.tga", 0, kTexVolume | kTexOffscreenSurface, 0, 0);
    ASSERT_GE(id, 0);
    TextureRecord* t = d.GetTextureRecord(id);
    EXPECT_FALSE(t->is_surface);
    ASSERT_TRUE(t->texture);
    EXPECT_EQ(rec().GetTextureType(t->texture), kResourceVolumeTexture);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->format, kFormatR5G6B5);
}

TEST_F(TextureEviction, AResetKeepsManagedTexturesAndMakesTheDefaultPoolAgain)
{
    picture("four/file.tga", 4, 4);
    picture("four/idle.tga", 4, 4);
    platform_clock_set_manual(0);
    GfxDevice& d = open();
    // The same file is loaded as a texture and as a surface. They are separate records, and the
    // reset treats them differently: the texture keeps its object, the surface is made anew.
    int file = d.LoadTexture("file.tga", 0, 0, 0, 0);
    int surface = d.LoadTexture("file.tga", 0, kTexOffscreenSurface, 0, 0);
    int idle = d.LoadTexture("idle.tga", 0, 0, 0, 0);
    int created = d.CreateTexture(4, 4, "created", 0, 0);
    int target = d.CreateTexture(8, 8, "target", 0, kTexRenderTarget);
    d.FillTexture(created, 0xffff0000u);
    // Far enough ahead to make idle.tga old. file.tga is bound at this new time and so escapes the
    // eviction just after.
    gfx_last_flip_time = 400000;
    d.SetTexture(file, 0);
    d.EvictIdleTextures();
    ASSERT_FALSE(d.GetTextureRecord(idle)->resident);
    // The object ids are noted before the loss. After the reset an equal id means the object was
    // kept, a different one that it was made again.
    const int file_object = d.GetTextureRecord(file)->texture.id;
    const int created_object = d.GetTextureRecord(created)->texture.id;
    const int target_object = d.GetTextureRecord(target)->surface.id;
    // A file changed on disk shows which textures are read again.
    std::vector<std::uint32_t> changed(16, 0xff00ff00u);
    picture("four/file.tga", 4, 4, changed);

    // The first flip meets the lost device, the second comes after the restore and brings the
    // reset. Clearing the log between them leaves only the calls of the second one.
    rec().SimulateDeviceLoss();
    d.Flip(-1, 0, 0);
    rec().SimulateDeviceRestore();
    rec().ClearLog();
    d.Flip(-1, 0, 0);
    EXPECT_TRUE(lines("CreateTexture").empty()) << "no managed texture is made again";

    EXPECT_EQ(d.GetTextureRecord(file)->texture.id, file_object);
    EXPECT_EQ(pixels(file), numbered_pixels(4, 4)) << "kept, not read again";
    EXPECT_EQ(d.GetTextureRecord(created)->texture.id, created_object);
    EXPECT_EQ(pixels(created), std::vector<std::uint32_t>(16, 0xffff0000u)) << "a created texture keeps its pixels";
    TextureRecord* t = d.GetTextureRecord(surface);
    EXPECT_TRUE(t->resident);
    ASSERT_TRUE(t->surface);
    EXPECT_EQ(pixels(surface), changed) << "the default-pool surface was read again from its file";
    t = d.GetTextureRecord(target);
    EXPECT_TRUE(t->surface);
    EXPECT_NE(t->surface.id, target_object) << "the render target was made again";
    EXPECT_EQ(d.GetTextureWidth(target), 8);
    t = d.GetTextureRecord(idle);
    EXPECT_FALSE(t->resident) << "an evicted texture is not read during the reset";
    EXPECT_FALSE(t->texture);
    // Its file was not changed on disk, so the pixels are the original ones.
    d.SetTexture(idle, 0);
    EXPECT_TRUE(t->resident) << "but at its next use";
    EXPECT_EQ(pixels(idle), numbered_pixels(4, 4));
}

TEST_F(TextureEviction, AFileThatCannotBeReadAgainIsTriedOnceUntilAReloadOrReset)
{
    picture("four/gone.tga", 4, 4);
    platform_clock_set_manual(0);
    GfxDevice& d = open();
    int id = d.LoadTexture("gone.tga", 0, 0, 0, 0);
    TextureRecord* t = d.GetTextureRecord(id);
    // Ends with the file back on disk and the failed read remembered, the state from which a
    // reload and a reset are each tried below. It can run twice because it moves the flip time on
    // from its last value.
    auto evict_and_lose_the_file = [&] {
        gfx_last_flip_time += 400000;
        d.EvictIdleTextures();
        ASSERT_FALSE(t->resident);
        std::filesystem::remove(dir.path() / "four" / "gone.tga");
        // This bind finds no file and marks the record, so that a missing file is not searched for
        // again at every draw.
        d.SetTexture(id, 0);
        EXPECT_FALSE(t->resident);
        // Back on disk: a later bind or lock does not look again.
        picture("four/gone.tga", 4, 4);
        d.SetTexture(id, 0);
        EXPECT_EQ(d.LockTexture(id, nullptr, nullptr), nullptr);
        EXPECT_FALSE(t->resident);
    };

    evict_and_lose_the_file();
    // Reads the texture at once, without waiting for a bind.
    d.ReloadTextures();
    EXPECT_TRUE(t->resident) << "a reload tries again";
    EXPECT_EQ(pixels(id), numbered_pixels(4, 4));

    evict_and_lose_the_file();
    rec().SimulateDeviceLoss();
    d.Flip(-1, 0, 0);
    rec().SimulateDeviceRestore();
    d.Flip(-1, 0, 0);
    // Here the reset only allows another try; the file is read by this bind.
    d.SetTexture(id, 0);
    EXPECT_TRUE(t->resident) << "so does a reset";
    EXPECT_EQ(pixels(id), numbered_pixels(4, 4));
}

TEST_F(TextureFilesTest, ReloadTexturesReadsEveryFileAgainUntilTheFirstFailure)
{
    picture("four/one.tga", 2, 2);
    picture("four/two.tga", 2, 2);
    GfxDevice& d = open();
    int one = d.LoadTexture("one.tga", 0, 0, 0, 0);
    int two = d.LoadTexture("two.tga", 0, 0, 0, 0);
    int created = d.CreateTexture(2, 2, "blank", 0, 0);
    d.FillTexture(created, 0xffff0000u);
    // Four pixels for a 2 x 2 picture, different from the first version so that a reread can be
    // seen.
    std::vector<std::uint32_t> changed(4, 0xff00ff00u);
    picture("four/one.tga", 2, 2, changed);
    d.ReloadTextures();
    EXPECT_EQ(pixels(one), changed);
    EXPECT_EQ(pixels(created), std::vector<std::uint32_t>(4, 0xffff0000u)) << "created textures are left alone";

    // No longer decodes. After the reload the texture has lost its object while its record stays,
    // and two.tga still has its own.
    dir.write("four/one.tga", "damaged");
    d.ReloadTextures();
    EXPECT_FALSE(d.GetTextureRecord(one)->resident);
    EXPECT_TRUE(d.GetTextureRecord(two)->resident);
}

TEST_F(TextureFilesTest, CloneCopiesPixelsAndRebuildsTheLevels)
{
    picture("four/src.tga", 4, 4);
    GfxDevice& d = open();
    int src = d.LoadTexture("src.tga", 0, 0, 0, 0);
    // The copy takes name and format from the source but is not tied to the file, so from_file is
    // false.
    int clone = d.CloneTexture(src);
    ASSERT_GE(clone, 0);
    EXPECT_NE(clone, src);
    TextureRecord* t = d.GetTextureRecord(clone);
    EXPECT_FALSE(t->from_file);
    EXPECT_EQ(t->name, "src.tga");
    EXPECT_EQ(t->format, kFormatA8R8G8B8);
    EXPECT_EQ(pixels(clone), numbered_pixels(4, 4));
    // A 4 x 4 texture has levels of 4, 2 and 1, so level 2 is the last one.
    ASSERT_EQ(rec().GetLevelCount(t->texture), 3u);
    // The 1 x 1 level is the mean of the picture.
    SurfaceHandle last;
    ASSERT_EQ(rec().GetSurfaceLevel(t->texture, 2, &last), kRenderOk);
    LockedRect lr;
    ASSERT_EQ(rec().LockRect(last, nullptr, &lr, kLockReadOnly), kRenderOk);
    std::uint32_t mean;
    std::memcpy(&mean, lr.bits, 4);
    rec().UnlockRect(last);
    rec().Release(last);
    // A tolerance of 2 leaves room for the rounding at each of the two reductions.
    EXPECT_NEAR(int(mean >> 16 & 0xff), 24, 2);
    EXPECT_NEAR(int(mean >> 8 & 0xff), 24, 2);
    EXPECT_EQ(d.CloneTexture(-1), -1);
    EXPECT_EQ(d.CloneTexture(77777), -1);
}

TEST_F(TextureFilesTest, LockGivesTheTopLevelWithItsFormatAndPitch)
{
    GfxDevice& d = open();
    int id = d.CreateTexture(256, 128, "rgb", kFormatR5G6B5, kTexKeepFormat);
    ASSERT_GE(id, 0);
    // Always counted as four bytes a pixel, 256 * 128 * 4 = 131072, although this format takes
    // two. It must not be used as the size of the locked memory.
    EXPECT_EQ(d.GetTextureByteSize(id), 131072) << "32 bits per pixel whatever the format";
    int format = 0, pitch = 0;
    auto* bits = static_cast<std::uint16_t*>(d.LockTexture(id, &format, &pitch));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(format, kFormatR5G6B5);
    // 256 pixels of two bytes each. The pitch is in bytes, while bits is indexed in 16-bit pixels.
    EXPECT_EQ(pitch, 512);
    // The five top bits are the red channel at full strength, which reads back as 0xffff0000 in 32
    // bits.
    bits[0] = 0xf800;
    d.UnlockTexture(id);
    EXPECT_EQ(pixels(id)[0], 0xffff0000u);
}

} // namespace
