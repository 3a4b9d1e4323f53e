/*
 * Checks the zip reader against archives that ZipWriter builds in memory. One image with a stored
 * and a deflated member serves most tests, which read it whole, patch header fields in a copy, or
 * cut it short. Damage confined to one member must let the archive open and fail just that
 * member's read, while a directory that contradicts the image must stop the archive from opening.
 * The patch positions are fixed offsets of the zip format, so they hold only while the writer adds
 * no extra fields or archive comment.
 */
#include "platform/zip_reader.h"

#include "platform/byte_reader.h"
#include "support/temp_dir.h"
#include "tools/content/zip_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string text_of(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// A few kilobytes of text that deflates well but not trivially.
std::string sample_text(size_t size)
{
    // The generator starts from a fixed seed, so two calls with the same size give the same text;
    // tests compare what they read with a second call.
    std::string s;
    std::uint32_t x = 7;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        s += "line " + std::to_string(x >> 20) + (x & 0x100 ? " alpha\n" : " beta gamma\n");
    }
    // The last line can overshoot, and the cut makes the length exact. The stated sizes 19999 and
    // 20001 in the damage cases depend on it.
    s.resize(size);
    return s;
}

Bytes two_member_zip()
{
    ZipWriter zip;
    zip.Add("Dir/Stored.TXT", "stored bytes", ZipWriter::Method::Store, 0x5821, 0x6000);
    zip.Add("dir/deflated.txt", sample_text(20000), ZipWriter::Method::Deflate, 0x5a2f, 0x7bbf);
    return zip.Finish();
}

std::unique_ptr<ZipArchive> open_image(const Bytes& image)
{
    return ZipArchive::OpenMemory(image);
}

bool read_all(const ZipArchive& zip, const ZipMember& m, Bytes& out)
{
    return zip.ReadMember(m, out);
}

// Offsets inside an archive written by ZipWriter, from its own record of the members.
size_t central_directory_offset(const Bytes& image)
{
    // Without an archive comment the end record is the last 22 bytes, and the directory's offset
    // is its field at byte 16.
    ByteReader r(image.data() + image.size() - 22, 22);
    r.skip(16);
    return r.u32();
}

// Writes v low byte first, as zip stores its numbers: 19999 is 0x4E1F and goes in as 1F 4E 00 00.
// The image must already hold four bytes from `at` on.
void put_u32(Bytes& image, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

TEST(ZipReader, ReadsStoredAndDeflatedMembers)
{
    TempDir dir;
    Bytes image = two_member_zip();
    dir.write("Archive.ZIP", text_of(image));
    // Opened by a path in another case with backslashes, as the resource sets do.
    auto zip = ZipArchive::Open((dir.path().string() + "\\archive.zip"));
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip->MemberCount(), 2);
    EXPECT_EQ(zip->Member(0)->name, "Dir/Stored.TXT");
    EXPECT_EQ(zip->Member(0)->size, 12u);
    EXPECT_EQ(zip->Member(1)->size, 20000u);
    EXPECT_EQ(zip->Member(1)->dos_date, 0x5a2f);
    EXPECT_EQ(zip->Member(1)->dos_time, 0x7bbf);
    EXPECT_EQ(zip->Member(2), nullptr);
    EXPECT_EQ(zip->Member(-1), nullptr);

    EXPECT_EQ(zip->FindMember("DIR\\stored.txt"), zip->Member(0));
    EXPECT_EQ(zip->FindMember("dir/DEFLATED.TXT"), zip->Member(1));
    EXPECT_EQ(zip->FindMember("stored.txt"), nullptr) << "names keep their folder parts";

    Bytes out;
    ASSERT_TRUE(read_all(*zip, *zip->Member(0), out));
    EXPECT_EQ(text_of(out), "stored bytes");
    ASSERT_TRUE(read_all(*zip, *zip->Member(1), out));
    EXPECT_EQ(text_of(out), sample_text(20000));
}

TEST(ZipReader, StreamDeliversInPiecesAndChecksAtTheEnd)
{
    ZipWriter writer;
    std::string big = sample_text(1 << 20);
    writer.Add("big.txt", big, ZipWriter::Method::Deflate);
    auto zip = open_image(writer.Finish());
    ASSERT_NE(zip, nullptr);
    auto stream = zip->OpenStream(*zip->Member(0));
    ASSERT_NE(stream, nullptr);
    std::string got;
    // 777 does not divide the 1048576 bytes, so the pieces cannot all be full ones.
    char buf[777];
    size_t n;
    while ((n = stream->Read(buf, sizeof buf)) > 0) got.append(buf, n);
    EXPECT_TRUE(stream->Done());
    EXPECT_FALSE(stream->Failed());
    EXPECT_EQ(got, big);
}

TEST(ZipReader, DamagedMembersFailCleanly)
{
    const Bytes good = two_member_zip();
    // The same members are written again to learn their header offsets. The date and time left out
    // here are fixed-width fields, so the offsets match those in `good`.
    ZipWriter probe;
    probe.Add("Dir/Stored.TXT", "stored bytes", ZipWriter::Method::Store);
    probe.Add("dir/deflated.txt", sample_text(20000), ZipWriter::Method::Deflate);
    probe.Finish();
    const auto& written = probe.members();
    const size_t cd = central_directory_offset(good);
    // A directory entry is 46 fixed bytes plus its name, so the second starts at cd + 60,
    // "Dir/Stored.TXT" having 14 characters.
    const size_t cd_entry1 = cd + 46 + written[0].name.size();
    const size_t data1 = written[1].header_offset + 30 + written[1].name.size();

    // Offsets from e are fields of the second directory entry: 8 flags, 10 method, 16 CRC, 24
    // unpacked size. d is the start of that member's packed data, so d - 30 - 16 is the first byte
    // of its local header, the name having 16 characters.
    struct Case {
        const char* what;
        void (*damage)(Bytes&, size_t cd_entry1, size_t data1);
    } cases[] = {
        {"CRC mismatch", [](Bytes& b, size_t e, size_t) { put_u32(b, e + 16, 0x12345678); }},
        {"bad deflate data",
         [](Bytes& b, size_t, size_t d) {
             b[d] = 0xff;
             b[d + 1] = 0xff;
         }},
        {"stated size too small", [](Bytes& b, size_t e, size_t) { put_u32(b, e + 24, 19999); }},
        {"stated size too large", [](Bytes& b, size_t e, size_t) { put_u32(b, e + 24, 20001); }},
        {"unknown method", [](Bytes& b, size_t e, size_t) { b[e + 10] = 12; }},
        {"encrypted", [](Bytes& b, size_t e, size_t) { b[e + 8] |= 1; }},
        {"local header signature", [](Bytes& b, size_t, size_t d) { b[d - 30 - 16] ^= 0xff; }},
    };
    for (const auto& c : cases) {
        Bytes image = good;
        c.damage(image, cd_entry1, data1);
        auto zip = open_image(image);
        ASSERT_NE(zip, nullptr) << c.what;
        Bytes out;
        EXPECT_FALSE(read_all(*zip, *zip->Member(1), out)) << c.what;
        ASSERT_TRUE(read_all(*zip, *zip->Member(0), out)) << c.what << ": the other member still reads";
        EXPECT_EQ(text_of(out), "stored bytes");
    }
}

TEST(ZipReader, ForgedDirectoriesAreRefused)
{
    const Bytes good = two_member_zip();
    const size_t cd = central_directory_offset(good);
    const size_t eocd = good.size() - 22;
    // In a directory entry 20 and 24 are the two sizes and 42 the local header's offset. In the
    // end record, 8 starts two 16-bit entry counts, so 0x00030003 sets both to 3 where two entries
    // exist.
    struct Case {
        const char* what;
        size_t at;
        std::uint32_t value;
    } cases[] = {
        {"stored member with a huge size", cd + 24, 0x7fffffff},
        {"stored member with a huge compressed size", cd + 20, 0x7fffffff},
        {"deflated size beyond any ratio", cd + 46 + 14 + 24, 0xfffffff0},
        {"header offset past the directory", cd + 42, 0x7ffffff0},
        {"directory offset outside", eocd + 16, 0xfffffff0},
        {"directory size outside", eocd + 12, 0x00fffff0},
        {"entry count too high", eocd + 8, 0x00030003},
        {"central signature", cd, 0},
    };
    for (const auto& c : cases) {
        Bytes image = good;
        put_u32(image, c.at, c.value);
        std::string error;
        EXPECT_EQ(ZipArchive::OpenMemory(image, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // A name length that runs past the directory.
    Bytes image = good;
    // The name length becomes 65535, while the whole directory has 60 + 62 = 122 bytes.
    image[cd + 28] = 0xff;
    image[cd + 29] = 0xff;
    EXPECT_EQ(open_image(image), nullptr);
}

TEST(ZipReader, EveryTruncationFailsWithoutCrashing)
{
    const Bytes good = two_member_zip();
    for (size_t len = 0; len < good.size(); ++len) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(len));
        auto zip = open_image(cut);
        if (!zip) continue;
        // The end record may be found in a comment-like tail; whatever opens must read safely.
        Bytes out;
        for (int i = 0; i < zip->MemberCount(); ++i) read_all(*zip, *zip->Member(i), out);
    }
    // The whole archive with a comment still opens.
    Bytes with_comment = good;
    // The comment length is the end record's last field; its low byte becomes 5 to match "hello".
    with_comment[with_comment.size() - 2] = 5;
    for (char c : std::string("hello")) with_comment.push_back(static_cast<std::uint8_t>(c));
    EXPECT_NE(open_image(with_comment), nullptr);
    EXPECT_EQ(ZipArchive::Open("/no/such/archive.zip"), nullptr);
    TempDir dir;
    EXPECT_EQ(ZipArchive::Open(dir.path().string()), nullptr) << "a folder is not an archive";
}

TEST(ZipReader, EmptyMembersAndArchives)
{
    ZipWriter writer;
    writer.Add("empty.txt", "", ZipWriter::Method::Store);
    writer.Add("empty2.txt", "", ZipWriter::Method::Deflate);
    auto zip = open_image(writer.Finish());
    ASSERT_NE(zip, nullptr);
    // Filled beforehand, so an empty result shows that the read replaces old content instead of
    // appending.
    Bytes out{1, 2, 3};
    EXPECT_TRUE(read_all(*zip, *zip->Member(0), out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(read_all(*zip, *zip->Member(1), out));

    ZipWriter none;
    auto empty = open_image(none.Finish());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->MemberCount(), 0);
}
