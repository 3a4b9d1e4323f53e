/*
 * Checks the MD5 routines and the digest line built on them: 32 upper-case hex digits and a line
 * feed put in front of a body, 33 bytes in all. Verifying returns 33, the offset where the body
 * starts, or -1 when the line or the body does not match. The digits of the latest digest stay in
 * the shared md5_digest_text, so they have to be used before another digest is computed.
 */
#include "core/file_digest.h"
#include "core/md5.h"

#include "platform/file_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Pieces of 7 bytes do not divide MD5's 64-byte block: for the 80-digit text the tenth piece
// covers bytes 63 to 69 and so straddles two blocks. Empty text makes no update call at all.
std::string md5_of(const std::string& text)
{
    Md5Context ctx;
    md5_init(ctx);
    // Fed in uneven pieces so the block buffering is exercised too.
    for (size_t i = 0; i < text.size(); i += 7) md5_update(ctx, text.data() + i, std::min<size_t>(7, text.size() - i));
    std::uint8_t digest[16];
    md5_final(digest, ctx);
    // Room for 32 digits and the terminator that the conversion to std::string relies on.
    char hex[33];
    md5_hex(digest, hex);
    return hex;
}

std::string stamped(const std::string& body)
{
    // Has to run first, as it fills md5_digest_text, which the next line copies.
    md5_digest_of_body(body.data(), body.size());
    return std::string(md5_digest_text, 32) + "\n" + body;
}

int verify(const std::string& bytes)
{
    return md5_verify_buffer(bytes.data(), bytes.size());
}

} // namespace

TEST(Md5, RfcTestSuite)
{
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5_of(c.text), c.digest) << '"' << c.text << '"';
}

TEST(FileDigest, StampedFileGrowsBy33AndVerifies)
{
    TempDir dir;
    // An empty body, a single byte, and 5005 bytes with a CRLF inside, which must come through
    // unchanged.
    for (std::string body : {std::string(), std::string("x"), std::string(5000, 'q') + "\r\nend"}) {
        dir.write("file.ini", body);
        std::string path = (dir / "file.ini").string();
        ASSERT_TRUE(md5_stamp_file(path.c_str()));
        std::string after;
        ASSERT_TRUE(read_file(path, after));
        ASSERT_EQ(after.size(), body.size() + 33);
        EXPECT_EQ(after.substr(0, 32), md5_digest_text);
        for (int i = 0; i < 32; ++i) EXPECT_TRUE(std::strchr("0123456789ABCDEF", after[i])) << after;
        EXPECT_EQ(after[32], '\n');
        EXPECT_EQ(after.substr(33), body);
        EXPECT_EQ(verify(after), 33);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(md5_verify_stream(f), 33);
        std::fclose(f);
    }
}

TEST(FileDigest, StreamStampingRewritesInPlace)
{
    TempDir dir;
    dir.write("a.lng", "KEY text\n");
    std::FILE* f = std::fopen((dir / "a.lng").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const char* digest = md5_stamp_stream(f);
    // Closing flushes the buffered writes; only then does reading the file by name surely see
    // them.
    std::fclose(f);
    ASSERT_NE(digest, nullptr);
    std::string after;
    ASSERT_TRUE(read_file((dir / "a.lng").string(), after));
    EXPECT_EQ(after, stamped("KEY text\n"));
}

TEST(FileDigest, RefusesEveryDamagedLine)
{
    const std::string body = "SECTION {\n value 12\n}\n";
    const std::string good = stamped(body);
    ASSERT_EQ(verify(good), 33);

    std::string lower = good;
    for (int i = 0; i < 32; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    EXPECT_EQ(verify(lower), 33) << "lower-case digits are accepted";

    // The carriage return moves the line feed from offset 32 to 33.
    std::string crlf = good.substr(0, 32) + "\r\n" + body;
    EXPECT_EQ(verify(crlf), -1) << "a carriage return in the line";
    EXPECT_EQ(verify(" " + good), -1) << "a blank in the line";
    EXPECT_EQ(verify(""), -1);
    EXPECT_EQ(verify(good.substr(0, 32)), -1) << "no line feed";
    EXPECT_EQ(verify(std::string(40, 'A')), -1);

    // Flipping bit 0x20 always changes the byte. The loop starts at the body because in the digest
    // line the same flip would only change a letter's case, which is accepted.
    for (size_t i = 33; i < good.size(); ++i) {
        std::string changed = good;
        changed[i] ^= 0x20;
        EXPECT_EQ(verify(changed), -1) << "byte " << i << " changed";
    }
    EXPECT_EQ(verify(good + " "), -1) << "a byte added";
    EXPECT_EQ(verify(good.substr(0, good.size() - 1)), -1) << "a byte removed";
    std::string other_digit = good;
    // Picks a digit sure to differ from the one there, so the line stays well formed and only the
    // comparison can fail.
    other_digit[5] = other_digit[5] == '0' ? '1' : '0';
    EXPECT_EQ(verify(other_digit), -1);
}

TEST(FileDigest, DoubleStampAndSameContent)
{
    TempDir dir;
    dir.write("one.ini", "same\n");
    dir.write("two.ini", "same\n");
    ASSERT_TRUE(md5_stamp_file((dir / "one.ini").c_str()));
    ASSERT_TRUE(md5_stamp_file((dir / "two.ini").c_str()));
    std::string one, two;
    ASSERT_TRUE(read_file((dir / "one.ini").string(), one));
    ASSERT_TRUE(read_file((dir / "two.ini").string(), two));
    EXPECT_EQ(one, two);

    // Stamping does not look for an existing line: the 5-byte body grows to 38 bytes and then to
    // 71.
    ASSERT_TRUE(md5_stamp_file((dir / "one.ini").c_str()));
    std::string twice;
    ASSERT_TRUE(read_file((dir / "one.ini").string(), twice));
    EXPECT_EQ(verify(twice), 33);
    EXPECT_EQ(twice.substr(33), one) << "the older line becomes part of the body";
}

TEST(FileDigest, MissingFileIsNotCreated)
{
    TempDir dir;
    EXPECT_FALSE(md5_stamp_file((dir / "absent.ini").c_str()));
    // Checked on disk as well, since a refusal could still leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.ini"));
    EXPECT_EQ(md5_verify_stream(nullptr), -1);
}
