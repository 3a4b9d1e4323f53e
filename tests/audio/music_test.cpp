// The music player on a loopback device: the playlist of a folder, the track controls and the streamed
// playback of decoded MP3 files through the queue of chunks.
#include "audio/music/music.h"
#include "audio/music/music_stream.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "platform/audio/audio_device.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "tools/content/write_mpeg.h"
#include "audio/mpeg/layer12_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string mpeg(double seconds, const std::string& title = {})
{
    BuildLayer12Tables();
    MpegWriteOptions o;
    o.seconds = seconds;
    o.id3v1_title = title;
    const std::vector<std::uint8_t> b = write_mpeg(o);
    return std::string(b.begin(), b.end());
}

// An ID3v2 block of `body` bytes in version `major` (4 may carry a footer): frame-like bytes inside, as
// a picture's would be.
std::string id3v2(int major, int body, bool footer = false)
{
    std::string b = "ID3";
    b += char(major);
    b += '\0';
    b += char(footer ? 0x10 : 0);
    for (int shift : {21, 14, 7, 0}) b += char((body >> shift) & 0x7F);
    std::string content(std::size_t(body), '\0');
    for (std::size_t i = 0; i + 4 < content.size(); i += 97) content.replace(i, 4, "\xFF\xFB\x90\x64");
    b += content;
    if (footer) b += "3DI" + b.substr(3, 7);
    return b;
}

std::string base(const std::string& path)
{
    return path.substr(path.find_last_of("/\\") + 1);
}

class Music : public ::testing::Test {
  protected:
    void SetUp() override
    {
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("Effects", true);
        game_config.SetBool("Music", true);
        game_config.SetInt("MusicVolume", 9);
        sound_device_kind = AudioDeviceKind::loopback;
        music_stream_underruns = 0;
    }
    void TearDown() override
    {
        sound_shutdown();
        delete sound_channel_manager;
        sound_channel_manager = nullptr;
        delete sound_system;
        sound_system = nullptr;
        effects_on = music_on = 0;
        music_track = -1;
        music_playlist = {};
        sound_device_kind = AudioDeviceKind::system_default;
        game_config.SetSettings(nullptr, 0);
    }
    // The sound layer up, the playlist of the folder built from a seed.
    void Start(std::uint32_t seed = 7)
    {
        sound_init();
        ASSERT_TRUE(audio_present());
        sound_srand(seed);
        music_build_playlist_in(dir.path().string() + "/");
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> out;
        for (int k : music_playlist.order) out.push_back(base(music_playlist.names[std::size_t(k)]));
        return out;
    }
    std::string Playing() const { return base(music_track_name()); }
    // Runs the frame step every `pump` ms for `ms` ms, rendering the device; the samples rendered.
    std::vector<std::int16_t> Run(int ms, int pump = 20)
    {
        std::vector<std::int16_t> out;
        for (int t = 0; t < ms; t += pump) {
            sound_update();
            std::vector<std::int16_t> block(std::size_t(pump) * 441 / 10 * 2);
            audio_render(block.data(), int(block.size() / 2));
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    }
    TempDir dir;
};

// The first sample above 64 in magnitude (-1: none).
long first_loud(const std::vector<std::int16_t>& s)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] > 64 || s[i] < -64) return long(i / 2);
    return -1;
}

TEST_F(Music, ThePlaylistPutsTheMainThemeFirstAndDrawsTheRest)
{
    for (const char* n : {"b.mp3", "C.MP3", "main_theme.mp3", "d.mp3", "notes.txt"}) dir.write(n, mpeg(0.1));
    Start(7);
    const std::vector<std::string> first = Order();
    ASSERT_EQ(first.size(), 4u); // "*.mp3" matches ".MP3"; other files are left out
    EXPECT_EQ(first[0], "main_theme.mp3");
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"C.MP3", "b.mp3", "d.mp3", "main_theme.mp3"}));
    // The same seed draws the same order; the draws decide the rest.
    bool other_order = false;
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        sound_srand(seed);
        music_build_playlist_in(dir.path().string() + "/");
        EXPECT_EQ(Order()[0], "main_theme.mp3");
        other_order |= Order() != first;
    }
    EXPECT_TRUE(other_order);
    sound_srand(7);
    music_build_playlist_in(dir.path().string() + "/");
    EXPECT_EQ(Order(), first);
    // The theme is matched with its letter case.
    TempDir upper;
    upper.write("a.mp3", mpeg(0.1));
    upper.write("MAIN_THEME.MP3", mpeg(0.1));
    bool theme_elsewhere = false;
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        sound_srand(seed);
        music_build_playlist_in(upper.path().string() + "/");
        theme_elsewhere |= base(music_playlist.names[std::size_t(music_playlist.order[0])]) != "MAIN_THEME.MP3";
    }
    EXPECT_TRUE(theme_elsewhere);
}

TEST_F(Music, ADrawAtTheGeneratorsMaximumIsDrawnAgain)
{
    for (const char* n : {"a.mp3", "b.mp3"}) dir.write(n, mpeg(0.1));
    // The seed whose first draw is 32767: trunc(32767 x 2 / 32767) = 2 names no file.
    std::uint32_t inverse = 214013u;
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    const std::uint32_t seed = (0x7fff0000u - 2531011u) * inverse;
    sound_srand(seed);
    ASSERT_EQ(sound_rand(), 32767);
    Start(seed);
    std::vector<std::string> order = Order();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

TEST_F(Music, AnEmptyOrMissingFolderHasNoTrack)
{
    Start();
    EXPECT_EQ(music_update(), 1);
    music_build_playlist_in(dir.path().string() + "/nowhere/");
    EXPECT_EQ(music_update(), 1);
    music_play();
    music_next_track();
    music_previous_track();
    EXPECT_EQ(music_sound, nullptr);
}

TEST_F(Music, TheControlsStepThroughTheOrder)
{
    for (const char* n : {"main_theme.mp3", "b.mp3", "c.mp3"}) dir.write(n, mpeg(1.0));
    Start();
    const std::vector<std::string> order = Order();
    music_play();
    EXPECT_EQ(Playing(), order[0]);
    ASSERT_TRUE(music_sound && (music_sound->GetStatus() & 1));
    // Previous on the first track restarts the last.
    music_previous_track();
    Run(20);
    EXPECT_EQ(Playing(), order[2]);
    music_next_track();
    EXPECT_EQ(Playing(), order[0]);
    music_next_track();
    EXPECT_EQ(Playing(), order[1]);
    // A stopped track gives way to the next at the next frame step.
    music_stop();
    EXPECT_FALSE(music_sound->GetStatus() & 1);
    Run(20);
    EXPECT_EQ(Playing(), order[2]);
    EXPECT_TRUE(music_sound->GetStatus() & 1);
    // Mute and unmute set the track's volume.
    music_mute();
    EXPECT_EQ(music_sound->volume_hundredths, -10000);
    music_unmute();
    EXPECT_EQ(music_sound->volume_hundredths, 0);
}

TEST_F(Music, ATrackThatDoesNotDecodeIsPassedOver)
{
    dir.write("main_theme.mp3", mpeg(1.0));
    // A file whose ID3v2 block is not followed by a frame header does not open, nor does one that is
    // no MPEG audio at all.
    dir.write("b.mp3", "ID3\x03" + std::string(10, '\0') + mpeg(1.0));
    dir.write("c.mp3", std::string(5000, 'x'));
    Start();
    music_play();
    EXPECT_EQ(Playing(), "main_theme.mp3");
    for (int i = 0; i < 2; ++i) {
        music_next_track();
        EXPECT_FALSE(music_sound->queue);
        EXPECT_FALSE(music_sound->GetStatus() & 1);
        EXPECT_EQ(streaming_count, 0);
    }
    Run(20);
    EXPECT_EQ(Playing(), "main_theme.mp3");
}

TEST_F(Music, ATrackPlaysAfterItsBufferOfSilenceAndEndsWhenAllIsHeard)
{
    dir.write("main_theme.mp3", mpeg(1.0));
    Start();
    music_play();
    ASSERT_TRUE(music_sound && music_sound->stream);
    MusicStream& s = *music_sound->stream;
    EXPECT_EQ(s.sample_rate, 44100);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.chunk_bytes, 16536); // 4 x 44100 x 3 / 32, whole sample frames
    const int length = s.decoder.Control(4);
    const long ring_frames = long(s.BufferBytes()) / 4;
    SoundBuffer* track = music_sound;

    // One track, played twice: the end comes once the ring and the decoded bytes have been heard.
    std::vector<std::int16_t> passes[2];
    for (auto& pass : passes) {
        std::vector<std::int16_t> all;
        for (int t = 0; t < 6000 && (track->GetStatus() & 1); t += 20) {
            SoundSystem::Update();
            std::vector<std::int16_t> block(882 * 2);
            audio_render(block.data(), 882);
            all.insert(all.end(), block.begin(), block.end());
        }
        ASSERT_FALSE(track->GetStatus() & 1);
        pass = all;
        // The whole ring of silence first, then the track at once.
        EXPECT_GE(first_loud(all), ring_frames);
        EXPECT_LT(first_loud(all), ring_frames + 1152);
        const long heard = long(all.size() / 2);
        EXPECT_GE(heard, ring_frames + length / 4);
        EXPECT_LE(heard, ring_frames + length / 4 + 2 * s.chunk_bytes / 4 + 882);
        EXPECT_EQ(s.decoder.Control(0), 0); // rewound
        EXPECT_EQ(s.played_bytes, 0u);
        track->Play(0);
    }
    // The same samples both times, but for the device's dither.
    ASSERT_EQ(passes[0].size(), passes[1].size());
    int most = 0;
    for (std::size_t i = 0; i < passes[0].size(); ++i) most = std::max(most, std::abs(passes[0][i] - passes[1][i]));
    EXPECT_LE(most, 2);
    EXPECT_EQ(music_stream_underruns, 0);
}

TEST_F(Music, ALateRefillPlaysSilenceAndGoesOn)
{
    dir.write("main_theme.mp3", mpeg(8.0));
    Start();
    music_play();
    SoundBuffer* track = music_sound;
    ASSERT_TRUE(track && track->stream);
    // Five seconds without a refill: the ring runs dry after three.
    std::vector<std::int16_t> stall(44100 * 5 * 2);
    audio_render(stall.data(), 44100 * 5);
    EXPECT_EQ(first_loud(std::vector<std::int16_t>(stall.end() - 44100 * 2, stall.end())), -1);
    const std::vector<std::int16_t> after = Run(1000);
    EXPECT_EQ(music_stream_underruns, 1);
    EXPECT_TRUE(track->GetStatus() & 1);
    EXPECT_GE(first_loud(after), 0);
}

TEST_F(Music, Id3BlocksAreLeftOutAndShortFilesOpenSafely)
{
    const std::string plain = mpeg(0.5), tagged = mpeg(0.5, "Title");
    ASSERT_EQ(tagged.size(), plain.size() + 128);
    const int frames = int(plain.size());
    struct Case {
        const char* name;
        std::string bytes;
        int open;
        int start;
        int window;
    } cases[] = {
        {"plain.mp3", plain, 0, 0, frames},
        {"tagged.mp3", tagged, 0, 0, frames},
        {"v2.mp3", id3v2(3, 3000) + plain, 0, 3010, frames},
        // A large block (its size needs all four 7-bit bytes' worth of carries) before an ID3v1 block.
        {"v2_v1.mp3", id3v2(3, 70000) + tagged, 0, 70010, frames},
        {"v2_footer.mp3", id3v2(4, 500, true) + plain, 0, 520, frames},
        // A block whose size runs past the file's end leaves nothing to play.
        {"v2_cut.mp3", id3v2(3, 3000).substr(0, 1000), 2, 1000, 0},
        // A size byte with its top bit set is no ID3v2 header: the file is read from its first byte.
        {"v2_bad_size.mp3", std::string("ID3\x03\x00\x00\x00\x00\x80\x00", 10) + plain, 2, 0, frames + 10},
        // Shorter than a tag block: read whole, even when it starts "TAG".
        {"short_tag.mp3", "TAG" + std::string(60, 'x'), 2, 0, 63},
        {"tiny.mp3", std::string(3, 'x'), 2, 0, 3},
    };
    for (const Case& c : cases) {
        dir.write(c.name, c.bytes);
        MusicStream s;
        EXPECT_EQ(s.Open((dir / c.name).string().c_str()), c.open) << c.name;
        EXPECT_EQ(s.window.WindowStart(), c.start) << c.name;
        EXPECT_EQ(s.window.WindowLength(), c.window) << c.name;
    }
    // Every file that opens decodes to the same samples.
    MusicStream a;
    ASSERT_EQ(a.Open((dir / "plain.mp3").string().c_str()), 0);
    std::vector<std::uint8_t> pa(400000);
    const int na = a.decoder.Read(pa.data(), int(pa.size()));
    EXPECT_GT(na, 0);
    for (const char* name : {"tagged.mp3", "v2.mp3", "v2_v1.mp3", "v2_footer.mp3"}) {
        MusicStream b;
        ASSERT_EQ(b.Open((dir / name).string().c_str()), 0) << name;
        std::vector<std::uint8_t> pb(400000);
        EXPECT_EQ(b.decoder.Read(pb.data(), int(pb.size())), na) << name;
        EXPECT_EQ(pa, pb) << name;
    }
}

// A main theme as players' files are, with an ID3v2 block before its frames and an ID3v1 block after
// them, is the first track and is heard.
TEST_F(Music, ATrackWithId3BlocksPlays)
{
    dir.write("main_theme.mp3", id3v2(3, 4000) + mpeg(1.0, "Theme"));
    Start();
    music_play();
    EXPECT_EQ(Playing(), "main_theme.mp3");
    ASSERT_TRUE(music_sound && music_sound->stream);
    EXPECT_TRUE(music_sound->GetStatus() & 1);
    const std::vector<std::int16_t> heard = Run(4000);
    EXPECT_GE(first_loud(heard), 0);
    EXPECT_EQ(music_stream_underruns, 0);
}

} // namespace

namespace {

bool have(const char* program)
{
    return run_command(std::filesystem::current_path(), std::string("command -v ") + program).status == 0;
}

// Raw 16-bit stereo at 44.1 kHz: parts of `seconds` each, quiet (a soft tone) or busy (a chord and
// noise at a high level), never silent.
void write_raw(const std::filesystem::path& name, const std::vector<std::pair<double, bool>>& parts)
{
    std::ofstream f(name, std::ios::binary);
    std::uint32_t x = 11;
    long i = 0;
    for (const auto& [seconds, busy] : parts) {
        const long end = i + long(seconds * 44100);
        for (; i < end; ++i) {
            const double t = double(i) / 44100;
            x = x * 1103515245u + 12345u;
            const double noise = (double(x >> 16 & 0x7FFF) / 32768.0 - 0.5);
            double l = 1500 * std::sin(2 * M_PI * 300 * t), r = 1500 * std::sin(2 * M_PI * 450 * t);
            if (busy) {
                l = 7000 * std::sin(2 * M_PI * 440 * t) + 4000 * std::sin(2 * M_PI * 5100 * t) + 9000 * noise;
                r = 7000 * std::sin(2 * M_PI * 660 * t) + 4000 * std::sin(2 * M_PI * 9300 * t) - 9000 * noise;
            }
            const std::int16_t v[2] = {std::int16_t(l), std::int16_t(r)};
            f.write(reinterpret_cast<const char*>(v), 4);
        }
    }
}

// Bytes of 16-bit PCM a music file decodes to, and the length the decoder estimates at open.
std::pair<long, long> decoded_and_estimate(const std::string& path)
{
    MusicStream s;
    if (s.Open(path.c_str()) != 0) return {-1, -1};
    const long estimate = s.decoder.Control(4);
    std::vector<std::uint8_t> pcm(65536);
    long total = 0;
    for (int got; (got = s.decoder.Read(pcm.data(), int(pcm.size()))) > 0;) total += got;
    return {total, estimate};
}

// Tracks of variable and average bit rates, whose length estimated from the file's size and first
// frames is too large (lame's VBR over a quiet start) or too small (lame's ABR over the same, twolame's
// VBR over a busy start), and a CBR track: each plays to its decoded end and the next follows after the ring's 3 s of
// silence, for a minute.
TEST_F(Music, TracksOfVariableRateEndAtTheirDecodedEnd)
{
    if (!have("lame") || !have("twolame")) GTEST_SKIP() << "lame or twolame is not installed";
    TempDir raw;
    write_raw(raw / "quiet_first.raw", {{2.0, false}, {2.5, true}});
    write_raw(raw / "busy_first.raw", {{1.5, true}, {3.0, false}});
    struct Track {
        const char* name;
        const char* command;
        int estimate; // +1: the estimate is too large, -1: too small, 0: either
    } tracks[] = {
        {"main_theme.mp3", "lame -r -s 44.1 -V 0 --silent quiet_first.raw ", +1},
        {"abr.mp3", "lame -r -s 44.1 --abr 160 --silent quiet_first.raw ", -1},
        {"twolame_vbr.mp3", "twolame -r -s 44100 -N 2 -V 5 busy_first.raw ", -1},
        {"cbr.mp3", "lame -r -s 44.1 -b 128 --silent quiet_first.raw ", 0},
    };
    std::map<std::string, long> decoded_frames;
    for (const Track& t : tracks) {
        const std::string out = (dir / t.name).string();
        ASSERT_EQ(run_command(raw.path(), t.command + out + " >/dev/null 2>&1").status, 0) << t.name;
        const auto [decoded, estimate] = decoded_and_estimate(out);
        ASSERT_GT(decoded, 0) << t.name;
        decoded_frames[t.name] = decoded / 4;
        // The files show the fault: an estimate off by more than a chunk.
        if (t.estimate > 0) {
            EXPECT_GT(estimate, decoded + 16536) << t.name;
        }
        if (t.estimate < 0) {
            EXPECT_LT(estimate, decoded - 16536) << t.name;
        }
    }
    Start();
    music_play();
    ASSERT_TRUE(music_sound && music_sound->stream);
    const long ring_frames = long(music_sound->stream->BufferBytes()) / 4;
    const long chunk_frames = long(music_sound->stream->chunk_bytes) / 4;

    // A minute of the frame step, every 20 ms, noting where each track starts.
    std::vector<std::int16_t> capture;
    std::vector<std::pair<std::string, long>> starts{{Playing(), 0}};
    for (int t = 0; t < 60000; t += 20) {
        sound_update();
        if (Playing() != starts.back().first) starts.push_back({Playing(), long(capture.size() / 2)});
        std::vector<std::int16_t> block(882 * 2);
        audio_render(block.data(), 882);
        capture.insert(capture.end(), block.begin(), block.end());
    }
    EXPECT_EQ(music_stream_underruns, 0);
    ASSERT_GE(starts.size(), 5u) << "every track started and the first again";
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::string& name = starts[i].first;
        const long played = starts[i + 1].second - starts[i].second;
        EXPECT_GE(played, ring_frames + decoded_frames[name]) << name;
        EXPECT_LE(played, ring_frames + decoded_frames[name] + chunk_frames + 2 * 882) << name;
    }
    // No silence but the ring's between tracks: the encoders' delay and padding (up to two frames at
    // each end), the rest of the last chunk and a frame step add a little.
    long run = 0, longest = 0;
    for (std::size_t i = 0; i < capture.size(); i += 2) {
        const bool quiet = std::abs(int(capture[i])) <= 64 && std::abs(int(capture[i + 1])) <= 64;
        run = quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, ring_frames + chunk_frames + 4 * 1152 + 2 * 882) << "longest silence " << double(longest) / 44100 << " s";
    EXPECT_GE(longest, ring_frames - 882);
}

} // namespace
