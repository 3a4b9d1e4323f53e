// The sound layer: the volume law, the WAV walk and the loads on a loopback device.
#include "audio/sound_rig.h"

#include <cstring>

namespace {

// The expected value is (v - 1) * 10000 plus 3.3 times the table entry at the clamped level + 1,
// cut toward zero and never below -10000. For 0.5 at level 4 that is -5000 + 3.3 * -301 = -5993.3,
// so -5993. Levels 10 and 99999 count as 9 and -3 counts as 0; 0.2 at level 0 would come to -11300
// and stops at -10000.
TEST(SoundVolume, HundredthsFollowTheVolumeAndTheClampedLevel)
{
    struct Case {
        float v;
        int level;
        int hundredths;
    } cases[] = {
        {0.5f, 9, -5000},   {0.5f, 4, -5993},   {1.0f, 9, 0},        {1.0f, 0, -3300},    {0.0f, 9, -10000},
        {0.825f, 9, -1750}, {1.0f, 10, 0},      {1.0f, 99999, 0},    {1.0f, -3, -3300},   {0.2f, 0, -10000},
        {1.0f, 1, -2303},   {0.955f, 5, -1179},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sound_volume_hundredths(c.v, c.level), c.hundredths) << c.v << " at level " << c.level;
    // Entry 0 is left out because the logarithm of 0 has no integer value. Entry 5 is -301.03 cut
    // toward zero, -301.
    for (int s = 1; s <= 10; ++s)
        EXPECT_EQ(volume_offsets[s], std::int32_t(std::trunc(1000.0 * std::log10(s / 10.0)))) << s;
}

TEST(SoundVolume, GainAndDistanceLaws)
{
    // The gain is 10^(h / 2000), so -2000 gives 0.1 and -600 gives 10^-0.3 = 0.501. The lowest
    // value is a case apart: the formula would leave 0.00001 there, but the sound has to be
    // exactly silent.
    EXPECT_EQ(sound_gain_of_hundredths(-10000), 0.0f);
    EXPECT_FLOAT_EQ(sound_gain_of_hundredths(0), 1.0f);
    EXPECT_NEAR(sound_gain_of_hundredths(-2000), 0.1f, 1e-6f);
    EXPECT_NEAR(sound_gain_of_hundredths(-600), 0.501f, 1e-3f);
    // Ten units more multiply the distance by ten, starting from 1 at 60: 100 gives 10^4.
    EXPECT_FLOAT_EQ(sound_loudness_distance(60.0f), 1.0f);
    EXPECT_NEAR(sound_loudness_distance(70.0f), 10.0f, 1e-4f);
    EXPECT_NEAR(sound_loudness_distance(100.0f), 10000.0f, 1e-1f);
}

std::string le32(std::uint32_t v)
{
    // Low byte first. The brace list keeps zero bytes, where a string built from a char pointer
    // would end at the first one.
    return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
}

// The default size stands for the true length of the body. Another value goes into the header as
// given, so that a case can announce more bytes than follow.
std::string chunk(const char* id, const std::string& body, std::uint32_t size = 0xffffffffu)
{
    return std::string(id, 4) + le32(size == 0xffffffffu ? std::uint32_t(body.size()) : size) + body;
}

std::string fmt(int channels, int bits, int rate = 8000, std::size_t length = 16)
{
    std::string b(length, '\0');
    // Bytes 8 to 13 stay zero, so a reader passes these cases only if it works out the frame size
    // from the channels and bits.
    b[0] = 1;
    b[2] = char(channels);
    std::memcpy(&b[4], le32(std::uint32_t(rate)).data(), 4);
    b[14] = char(bits);
    return chunk("fmt ", b);
}

std::string riff(const std::string& chunks)
{
    // The size in the header counts the four bytes of the WAVE tag as well as the chunks.
    return "RIFF" + le32(std::uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(WaveReader, CraftedFiles)
{
    const std::string eight(8, 'x');
    // Ten bytes of 16-bit stereo hold two whole frames of 4 bytes, hence 8. A size beyond the end
    // is accepted for the data chunk but ends the walk on another chunk, so the data behind it is
    // not found. The cut at 24 leaves 4 format bytes after 12 of file header and 8 of chunk
    // header.
    struct Case {
        const char* what;
        std::string file;
        bool ok;
        int channels, bits;
        std::size_t bytes;
    } cases[] = {
        {"mono 8-bit", riff(fmt(1, 8) + chunk("data", eight)), true, 1, 8, 8},
        {"stereo 16-bit, cut to whole frames", riff(fmt(2, 16) + chunk("data", std::string(10, 'y'))), true, 2, 16, 8},
        {"a chunk before the format, another between", riff(chunk("LIST", "INFO") + fmt(1, 16) + chunk("fact", "abcd") +
                                                       chunk("data", eight)),
         true, 1, 16, 8},
        {"a longer format chunk", riff(fmt(1, 16, 8000, 18) + chunk("data", eight)), true, 1, 16, 8},
        {"data longer than the file: the bytes present", riff(fmt(1, 8) + chunk("data", eight, 1000000)), true, 1, 8, 8},
        {"no WAVE tag", "RIFF" + le32(40) + fmt(1, 8) + chunk("data", eight), true, 1, 8, 8},
        {"a short format chunk", riff(fmt(1, 16, 8000, 14) + chunk("data", eight)), false, 0, 0, 0},
        {"no channels", riff(fmt(0, 16) + chunk("data", eight)), false, 0, 0, 0},
        {"three channels", riff(fmt(3, 16) + chunk("data", eight)), false, 0, 0, 0},
        {"24-bit samples", riff(fmt(1, 24) + chunk("data", eight)), false, 0, 0, 0},
        {"data before the format", riff(chunk("data", eight) + fmt(1, 8)), false, 0, 0, 0},
        {"no data chunk", riff(fmt(1, 8) + chunk("junk", eight)), false, 0, 0, 0},
        {"a chunk running past the end", riff(fmt(1, 8) + chunk("junk", eight, 0x7fffffff) + chunk("data", eight)), false,
         0, 0, 0},
        {"not RIFF", "RIFX" + riff(fmt(1, 8) + chunk("data", eight)).substr(4), false, 0, 0, 0},
        {"cut inside the format", riff(fmt(1, 8)).substr(0, 24), false, 0, 0, 0},
        {"empty", "", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        WaveData w;
        const bool ok = parse_wave(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(), w);
        EXPECT_EQ(ok, c.ok) << c.what;
        // The fields are compared only when the parse succeeded and was meant to; a wrong verdict
        // is already reported above.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(w.channels, c.channels) << c.what;
        EXPECT_EQ(w.bits, c.bits) << c.what;
        EXPECT_EQ(w.bytes, c.bytes) << c.what;
        EXPECT_EQ(w.rate, 8000) << c.what;
    }
    // An odd-sized chunk is followed at once by the next (no pad byte).
    WaveData w;
    // The format chunk ends at 12 + 24 = 36 and the junk chunk takes 8 + 3 bytes, so the data
    // header starts at 47. A walk that rounds up to even offsets would look at 48 and miss it.
    const std::string odd = riff(fmt(1, 8) + chunk("junk", "abc") + chunk("data", eight));
    EXPECT_TRUE(parse_wave(reinterpret_cast<const std::uint8_t*>(odd.data()), odd.size(), w));
}

using SoundLayer = SoundRig;

TEST_F(SoundLayer, LoadsMakeFlatOrPlacedVoicesAndNeverFail)
{
    // The caller owns what Load returns. The pointer is a local, so the sound is gone before the
    // fixture is torn down.
    std::unique_ptr<SoundBuffer> placed(SoundSystem::Load("STEREO.WAV", SOUND_3D));
    ASSERT_TRUE(placed && placed->buffer);
    EXPECT_TRUE(placed->Has3D());
    EXPECT_EQ(placed->buffer->data()->channels(), 1) << "a stereo sound asked for in 3D is mixed to mono";
    std::unique_ptr<SoundBuffer> flat(SoundSystem::Load("stereo.wav", 0));
    ASSERT_TRUE(flat && flat->buffer);
    EXPECT_FALSE(flat->Has3D());
    EXPECT_EQ(flat->buffer->data()->channels(), 2);

    // A missing file is a sound without a buffer: every operation does nothing.
    std::unique_ptr<SoundBuffer> missing(SoundSystem::Load("NOPE.WAV", 0));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->buffer);
    EXPECT_EQ(missing->Play(0), 1);
    EXPECT_EQ(missing->SetVolume(1.0f), 1);
    EXPECT_EQ(missing->GetStatus(), 0);
    EXPECT_EQ(SoundSystem::Duplicate(missing.get()), nullptr);

    // A name of 40 characters keeps its first 31.
    std::unique_ptr<SoundBuffer> named(SoundSystem::Load("ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ", 0));
    EXPECT_STREQ(named->name, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJA");

    // A streaming sound whose music file cannot be opened stays out of the streaming table.
    std::unique_ptr<SoundBuffer> music(SoundSystem::Load("missing.mp3", SOUND_STREAMING));
    ASSERT_TRUE(music);
    EXPECT_FALSE(music->buffer);
    EXPECT_EQ(streaming_count, 0);
    EXPECT_EQ(music->name[0], 0);
}

TEST_F(SoundLayer, AStreamHandsBackTheBuffersItHasPlayed)
{
    std::unique_ptr<AudioStream> stream = AudioStream::Create(2, 22050);
    ASSERT_TRUE(stream);
    const std::vector<std::uint8_t> block(2205 * 4, 0x10); // 100 ms each
    ASSERT_TRUE(stream->Queue(block.data(), block.size()));
    ASSERT_TRUE(stream->Queue(block.data(), block.size()));
    // Nothing has been played yet, so there is no finished block to hand back.
    EXPECT_FALSE(stream->Unqueue());
    ASSERT_TRUE(stream->Play());
    // This ends halfway through the second block: one is finished, the other still plays. The next
    // 100 ms pass the end of the 200 ms queued, and the stream stops by itself.
    Render(150);
    EXPECT_EQ(stream->Processed(), 1);
    EXPECT_TRUE(stream->Unqueue());
    EXPECT_EQ(stream->Queued(), 1);
    EXPECT_TRUE(stream->Playing());
    Render(100);
    EXPECT_FALSE(stream->Playing());
}

TEST_F(SoundLayer, ModeZeroLoadsEveryPlacedRequestFlat)
{
    Close();
    // The fixture already has a device open, so it is closed first and opened again in mode 0.
    Open(0);
    std::unique_ptr<SoundBuffer> s(SoundSystem::Load("SHORT.WAV", SOUND_3D));
    ASSERT_TRUE(s && s->buffer);
    EXPECT_FALSE(s->Has3D());
    EXPECT_EQ(s->SetPosition(Vector(1, 2, 3)), 1);
    EXPECT_EQ(s->SetPan(0.5f), 0);
}

TEST_F(SoundLayer, WithoutADeviceNothingLoads)
{
    Close();
    EXPECT_FALSE(audio_present());
    // Unlike a missing file, which still gives a sound object, a missing device gives a null
    // pointer.
    EXPECT_EQ(SoundSystem::Load("SHORT.WAV", 0), nullptr);
    EXPECT_EQ(SoundSystem::Update(), 1);
    EXPECT_EQ(sound_play("SHORT.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f), 0);
}

} // namespace
