/*
 * Turns the text recipes into WAV files. The whole list is read and checked before anything is
 * written, so one wrong line leaves the folder untouched. Parsing enforces the value counts and
 * ranges that synthesis relies on, since synthesis indexes the values without checking. Each
 * sample then passes through a fixed chain: source wave, noise mix, low-pass, envelope and gain,
 * rounding to 8 or 16 bits.
 */
#include "tools/content/build_sounds.h"

#include "platform/audio/wave_file.h"
#include "platform/file_write.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Parses a comma-separated list. One bad item discards everything, so callers take an empty result
// as an error.
std::vector<double> numbers(const std::string& text)
{
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        // An empty item needs its own test: strtod would return 0 for it and leave end at the
        // terminator, as after a good number.
        if (item.empty() || *end) return {};
        out.push_back(v);
    }
    return out;
}

bool parse_line(const std::string& line, SoundRecipe& r)
{
    std::stringstream in(line);
    std::string values;
    // The length cap bounds memory: 10000 ms at 48000 Hz in 16-bit stereo is 1.92 million bytes.
    if (!(in >> r.name >> r.kind >> r.ms >> values) || r.ms <= 0 || r.ms > 10000) return false;
    r.values = numbers(values);
    if (r.values.empty()) return false;
    if (r.kind == "tone" || r.kind == "noise") {
        if (r.values.size() != 1) return false;
    } else if (r.kind == "sweep") {
        if (r.values.size() != 2) return false;
    } else if (r.kind != "chord") {
        return false;
    }
    std::string option;
    while (in >> option) {
        const std::size_t eq = option.find('=');
        const std::string key = option.substr(0, eq);
        // An option without '=' gets an empty list, so a bare "rate" fails its count test; "loop"
        // is the one option that must have no '='.
        const std::vector<double> v = eq == std::string::npos ? std::vector<double>{} : numbers(option.substr(eq + 1));
        if (key == "loop" && eq == std::string::npos) r.loop = true;
        else if (key == "rate" && v.size() == 1 && v[0] >= 4000 && v[0] <= 48000) r.rate = int(v[0]);
        else if (key == "bits" && v.size() == 1 && (v[0] == 8 || v[0] == 16)) r.bits = int(v[0]);
        else if (key == "channels" && v.size() == 1 && (v[0] == 1 || v[0] == 2)) r.channels = int(v[0]);
        else if (key == "env" && v.size() == 2 && v[0] >= 0 && v[1] >= 0) {
            r.attack_ms = int(v[0]);
            r.release_ms = int(v[1]);
        } else if (key == "gain" && v.size() == 1 && v[0] > 0 && v[0] <= 1) r.gain = v[0];
        else if (key == "noise" && v.size() == 1 && v[0] >= 0 && v[0] <= 1) r.noise = v[0];
        else if (key == "lowpass" && v.size() == 1 && v[0] >= 0 && v[0] < 1) r.lowpass = v[0];
        else return false;
    }
    return true;
}

// A small generator of the builder's own, so the noise is the same on every build.
struct Noise {
    std::uint32_t state;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        // Takes the top 24 bits, as the low bits of such a generator repeat quickly. The result
        // runs from -1 up to, but not including, 1.
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

} // namespace

bool read_sound_recipes(const fs::path& file, std::vector<SoundRecipe>& out)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "build-content: cannot read %s\n", file.c_str());
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t start = line.find_first_not_of(" \t\r");
        // Skipped lines are still counted, so the number in an error message matches the file.
        if (start == std::string::npos || line[start] == '#') continue;
        SoundRecipe r;
        if (!parse_line(line, r)) {
            std::fprintf(stderr, "build-content: %s:%d: wrong sound line: %s\n", file.c_str(), number, line.c_str());
            return false;
        }
        // Appends to whatever the caller passed in; after a failure the earlier recipes remain
        // there.
        out.push_back(r);
    }
    return true;
}

std::vector<std::uint8_t> make_sound(const SoundRecipe& r)
{
    const std::size_t frames = std::size_t(std::int64_t(r.rate) * r.ms / 1000);
    // Taken from the truncated frame count, not from ms, so that loops fit the samples really
    // made: 250 ms at 11025 Hz is 2756 frames.
    const double seconds = double(frames) / r.rate;
    std::vector<double> freqs = r.values;
    // A loop holds whole periods of every frequency, so its end runs on into its start.
    if (r.loop && r.kind != "noise")
        for (double& f : freqs) f = std::max(1.0, std::round(f * seconds)) / seconds;
    std::vector<std::uint8_t> pcm;
    pcm.reserve(frames * std::size_t(r.channels * r.bits / 8));
    std::vector<Noise> noise;
    // Each channel starts from a different state, so stereo noise differs left to right. For the
    // other kinds the first frequency serves as the seed.
    for (int c = 0; c < r.channels; ++c) noise.push_back({std::uint32_t(r.values[0]) * 2654435761u + std::uint32_t(c) * 97u + 1u});
    std::vector<double> smooth(std::size_t(r.channels), 0.0);
    const double tau = 2.0 * std::numbers::pi;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / r.rate;
        double envelope = 1.0;
        // A loop gets no fades, which would be heard as a dip at every repeat.
        if (!r.loop) {
            const double ms = t * 1000.0;
            if (r.attack_ms > 0 && ms < r.attack_ms) envelope = ms / r.attack_ms;
            const double left = r.ms - ms;
            // Where attack and release overlap, the lower of the two wins.
            if (r.release_ms > 0 && left < r.release_ms) envelope = std::min(envelope, std::max(left, 0.0) / r.release_ms);
        }
        for (int c = 0; c < r.channels; ++c) {
            double v = 0.0;
            if (r.kind == "noise") {
                v = noise[std::size_t(c)].Next();
            } else if (r.kind == "sweep") {
                // The phase of a linear glide from the first to the second frequency.
                const double f0 = freqs[0], f1 = freqs[1];
                // Multiplying the momentary frequency by t instead would end the glide at 2 x f1 -
                // f0.
                v = std::sin(tau * (f0 * t + (f1 - f0) * t * t / (2.0 * seconds)));
            } else {
                for (double f : freqs) v += std::sin(tau * f * t);
                // The mean keeps a chord within -1..1 however many notes it has.
                v /= double(freqs.size());
            }
            if (r.noise > 0.0 && r.kind != "noise") v = v * (1.0 - r.noise) + noise[std::size_t(c)].Next() * r.noise;
            double& s = smooth[std::size_t(c)];
            // A one-pole filter with a memory per channel: 0 passes the sample unchanged, 0.9 lets
            // in a tenth of each new one.
            s = s * r.lowpass + v * (1.0 - r.lowpass);
            const double level = s * envelope * r.gain;
            if (r.bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128; a level of 0.8 gives 230.
                pcm.push_back(std::uint8_t(std::lround(std::clamp(level * 127.0 + 128.0, 0.0, 255.0))));
            } else {
                const std::uint16_t q = std::uint16_t(std::int16_t(std::lround(std::clamp(level * 32767.0, -32768.0, 32767.0))));
                // 16-bit WAV samples are signed and stored low byte first.
                pcm.push_back(std::uint8_t(q & 0xff));
                pcm.push_back(std::uint8_t(q >> 8));
            }
        }
    }
    return wave_file_bytes(r.channels, r.rate, r.bits, pcm.data(), pcm.size());
}

bool build_sounds(const fs::path& content, const fs::path& tree)
{
    std::vector<SoundRecipe> recipes;
    if (!read_sound_recipes(content / "sounds.txt", recipes)) return false;
    // The archive's name is used for a plain folder here, and the sounds go in as loose files.
    const fs::path folder = tree / "data" / "reslib1.zip";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const SoundRecipe& r : recipes) {
        const fs::path file = folder / r.name;
        // The span views a temporary that lives until the call has returned.
        if (!write_file_atomic(file.string(), std::span<const std::uint8_t>(make_sound(r)))) {
            std::fprintf(stderr, "build-content: cannot write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}
