// Decoding a 60 s stereo 44.1 kHz 192 kbit/s MP3 (made by lame from chords with noise) whole from
// memory to 16-bit stereo: the decoder stream over a memory stream against libmpg123's default
// decoder, on one core (the first the process may use), best of five each, taking turns. Prints both
// times and their ratio; the exit status is 1 when ours takes longer.
#include "audio/mpeg/mpeg_audio_stream.h"
#include "fuzz/stream_ops_model.h"

#include <mpg123.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// Synthesises the PCM, has the lame program encode it through a shell command, and returns the
// encoded file's bytes. The process id in the directory name keeps two benchmarks running at once
// from overwriting each other's files. A failing encoder ends the process with status 2, distinct
// from the 1 that main returns for a slow or empty decode.
std::vector<std::uint8_t> make_mp3()
{
    const auto dir = std::filesystem::temp_directory_path() / ("orvax_bench_mp3_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto raw = dir / "in.raw", mp3 = dir / "in.mp3";
    {
        // The inner block closes the stream at its end, so every sample is flushed to the file
        // before lame reads it.
        std::ofstream f(raw, std::ios::binary);
        std::uint32_t x = 7;
        const double chords[3][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {196.0, 246.9, 293.7}};
        for (int i = 0; i < kRate * kSeconds; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The chord changes every 2 s: sample 88200 gives 88200 / 88200 = 1, the second chord,
            // and sample 264600 gives 3 % 3 = 0, the first again.
            const double* c = chords[(i / (kRate * 2)) % 3];
            x = x * 1103515245u + 12345u;
            // Takes bits 16 to 30 of the generator, 0 to 32767, and maps them to -1000 up to just
            // below 1000. The seed is fixed, so each run synthesises the same signal.
            const double noise = (static_cast<double>(x >> 16 & 0x7FFF) / 32768.0 - 0.5) * 2000.0;
            double l = noise, r = -noise;
            for (int k = 0; k < 3; ++k) {
                l += 6000 * std::sin(2 * M_PI * c[k] * t) + 1500 * std::sin(2 * M_PI * 4 * c[k] * t);
                r += 6000 * std::sin(2 * M_PI * c[k] * 1.005 * t + k) + 1200 * std::sin(2 * M_PI * 8 * c[k] * t);
            }
            // The left channel peaks at no more than 3 * (6000 + 1500) + 1000 = 23500, so the
            // clamp is only a guard for the narrowing cast should the amplitudes be raised.
            const std::int16_t s[2] = {static_cast<std::int16_t>(std::clamp(l, -32000.0, 32000.0)),
                                       static_cast<std::int16_t>(std::clamp(r, -32000.0, 32000.0))};
            f.write(reinterpret_cast<const char*>(s), sizeof s);
        }
    }
    const std::string command = "lame -t -r -s 44.1 --bitwidth 16 -b 192 --quiet '" + raw.string() + "' '" +
                                mp3.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "lame failed (scripts/install-deps installs it)\n");
        std::exit(2);
    }
    std::ifstream f(mp3, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::filesystem::remove_all(dir);
    return bytes;
}

// Opens a fresh stream and decoder on each call, so set-up is part of the measured time. A failed
// open returns 0 bytes, which main turns into a failing exit status.
std::size_t decode_ours(const std::vector<std::uint8_t>& mp3, std::vector<std::uint8_t>& pcm)
{
    stream_ops::MemoryStream source;
    source.Open(true, mp3);
    MpegAudioStream decoder;
    int rate = 0, stereo = 0;
    if (decoder.Open(&source, &rate, &stereo, 1, 0, 0) != 0) return 0;
    std::size_t total = 0;
    for (;;) {
        // Asks for at most 65536 bytes and never more than the room left in pcm, which the caller
        // must have sized beforehand.
        const int got = decoder.Read(pcm.data() + total, static_cast<int>(std::min<std::size_t>(pcm.size() - total, 1 << 16)));
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

std::size_t decode_reference(const std::vector<std::uint8_t>& mp3, std::vector<std::uint8_t>& pcm)
{
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    // Clears the accepted output formats so that the next call leaves just one, 16-bit stereo at
    // 44.1 kHz.
    mpg123_format_none(h);
    mpg123_format(h, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    mpg123_feed(h, mp3.data(), mp3.size());
    std::size_t total = 0;
    for (;;) {
        std::size_t done = 0;
        const int status = mpg123_read(h, pcm.data() + total, std::min<std::size_t>(pcm.size() - total, 1 << 16), &done);
        total += done;
        // A new-format status announces the stream's format and may come with no samples, so it
        // must not end the loop. Any other status, such as the need for more input once the feed
        // is used up, ends it after its bytes have been counted.
        if (status == MPG123_NEW_FORMAT || (status == MPG123_OK && done > 0)) continue;
        break;
    }
    mpg123_delete(h);
    return total;
}

double milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    // One core: the first of those the process may run on (taskset picks which).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int first_cpu = 0;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        while (first_cpu < CPU_SETSIZE && !CPU_ISSET(first_cpu, &allowed)) ++first_cpu;
    // Falls back to core 0 when the mask held no core at all.
    if (first_cpu >= CPU_SETSIZE) first_cpu = 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first_cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    mpg123_init();
    const std::vector<std::uint8_t> mp3 = make_mp3();
    // Room for 62 s at 4 bytes a stereo sample, 10,936,800 bytes, the two extra seconds leaving
    // space for padding around the 60 s. Both decoders write to this one buffer, allocated outside
    // the timed part.
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(kRate) * (kSeconds + 2) * 4);
    std::size_t ours_bytes = 0, reference_bytes = 0;
    // Best of five each, the two decoders taking turns so that both see the same load on the machine.
    double ours = 1e30, reference = 1e30;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        ours_bytes = decode_ours(mp3, pcm);
        ours = std::min(ours, milliseconds_since(start));
        start = std::chrono::steady_clock::now();
        reference_bytes = decode_reference(mp3, pcm);
        reference = std::min(reference, milliseconds_since(start));
    }
    const double ratio = ours / reference;
    std::printf("mp3 %zu bytes, 60 s stereo 44.1 kHz 192 kbit/s\n", mp3.size());
    std::printf("ours      %8.2f ms (%zu bytes of PCM)\n", ours, ours_bytes);
    std::printf("libmpg123 %8.2f ms (%zu bytes of PCM)\n", reference, reference_bytes);
    std::printf("ratio     %8.3f (target at most 1.0)\n", ratio);
    mpg123_exit();
    // A decoder that produced nothing would seem very fast, so an empty result fails whatever the
    // ratio.
    if (ours_bytes == 0 || reference_bytes == 0) return 1;
    return ratio > 1.0 ? 1 : 0;
}
