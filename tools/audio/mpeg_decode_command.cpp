// orvax-tool mpeg-decode: an MPEG audio file decoded whole through a file stream, as the music player
// reads it.
#include "audio/mpeg/layer12_tables.h"
#include "audio/mpeg/mpeg_audio_stream.h"
#include "audio/stream/file_stream.h"
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Decodes one MPEG audio file to PCM and counts the bytes. The command line is read in full first,
// then a file stream is opened and handed to the decoder, whose figures are printed before any PCM
// is read. An optional seek follows, then a loop that takes blocks until the decoder gives none
// and copies them to the output file if one is named. A bad command line ends with 2, a failed
// open with 1.
const char* const usage_text =
    "usage: orvax-tool mpeg-decode FILE [--shift S] [--channels M] [--float] [--seek BYTES] [--out RAW] [--info]\n"
    "  --shift S      0 full rate, 1 half, 2 quarter\n"
    "  --channels M   0 the file's own, 1 mono, 2 stereo, -2 the mono mix on both\n"
    "  --float        32-bit float samples (16-bit units) instead of 16-bit\n"
    "  --seek BYTES   seek to this PCM byte position before reading\n"
    "  --out RAW      write the interleaved PCM there\n"
    "  --info         print the stream's figures only\n";

// Figures of the open stream for the first lines.
struct Info : MpegAudioStream {
    void print(int out_rate, int out_stereo) const
    {
        std::printf("version %d layer %d rate %d channels %d out_rate %d out_channels %d bitrate %d blocks %d "
                    "block_bytes %d length %lld\n",
                    version, reference_layer + 1, sample_rate, stream_channels, out_rate, out_stereo ? 2 : 1,
                    first_frame_bitrate, block_count, block_bytes, static_cast<long long>(length));
        // reference_layer counts from 0, so 1 means layer 2, the one layer whose allocation table
        // is reported. The index must stay within the five names; 4 prints as lsf.
        if (reference_layer == 1) {
            static const char* const names[5] = {"a", "b", "c", "d", "lsf"};
            const int table = layer2_table_index(version, sampling_index, bitrate_index, mode == 3);
            std::printf("table %s sblimit %d\n", names[table], layer2_sblimit_of(table));
        }
    }
    // Only declared here; the body stands below, after the include of mpeg_tables.h.
    static int layer2_sblimit_of(int table);
};

} // namespace

#include "audio/mpeg/mpeg_tables.h"

int Info::layer2_sblimit_of(int table)
{
    return layer2_sblimit[table];
}

int tool_mpeg_decode(const ToolArgs& args)
{
    if (args.empty() || args[0] == "--help") {
        std::fputs(usage_text, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    std::string path, out_path;
    // A seek of -1 means none was asked for, since 0 is a valid position.
    int shift = 0, channels = 0, seek = -1;
    bool as_float = false, info_only = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::int64_t v = 0;
        // Takes the word after the option into v and moves i onto it, so the loop's own step then
        // passes it. The reference a still names the option, which the message relies on.
        auto value = [&](const char* what, std::int64_t lo, std::int64_t hi) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "orvax-tool mpeg-decode: %s needs a value\n", a.c_str());
                return false;
            }
            return tool_parse_int64(args[++i], what, lo, hi, v);
        };
        if (a == "--shift") {
            if (!value("S", 0, 2)) return 2;
            shift = static_cast<int>(v);
        } else if (a == "--channels") {
            if (!value("M", -2, 2)) return 2;
            channels = static_cast<int>(v);
        } else if (a == "--seek") {
            if (!value("BYTES", 0, INT32_MAX)) return 2;
            seek = static_cast<int>(v);
        } else if (a == "--float") {
            as_float = true;
        } else if (a == "--info") {
            info_only = true;
        } else if (a == "--out") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "orvax-tool mpeg-decode: --out needs a file\n");
                return 2;
            }
            out_path = args[++i];
        } else if (path.empty() && a.rfind("--", 0) != 0) {
            path = a;
        } else {
            std::fprintf(stderr, "orvax-tool mpeg-decode: unexpected '%s'\n%s", a.c_str(), usage_text);
            return 2;
        }
    }
    FileStream file;
    // Declared after file, so on every return the decoder is destroyed first, while the stream it
    // was opened on still exists.
    auto decoder = std::make_unique<Info>();
    int rate = 0, stereo = 0;
    // The decoder is opened only once the file is. Its Open also fills in the output rate and the
    // stereo flag for print.
    if (file.Open(path.c_str(), 2) != 0 ||
        decoder->Open(&file, &rate, &stereo, as_float ? 0 : 1, shift, channels) != 0) {
        std::printf("cannot open\n");
        return 1;
    }
    decoder->print(rate, stereo);
    // Returns before the output file is created, so --info together with --out leaves an existing
    // file untouched.
    if (info_only) return 0;
    std::FILE* out = nullptr;
    if (!out_path.empty() && !(out = std::fopen(out_path.c_str(), "wb"))) {
        std::fprintf(stderr, "orvax-tool mpeg-decode: cannot write %s\n", out_path.c_str());
        return 1;
    }
    if (seek >= 0) decoder->Seek(seek);
    std::vector<std::uint8_t> pcm(65536);
    long long total = 0;
    for (;;) {
        const int got = decoder->Read(pcm.data(), static_cast<int>(pcm.size()));
        // End of data and a decoder error both end the loop, and total keeps what came before.
        if (got <= 0) break;
        if (out) std::fwrite(pcm.data(), 1, static_cast<std::size_t>(got), out);
        total += got;
    }
    // fclose writes out what stdio still buffers, so a failure in that last part shows only here.
    // Without --out nothing is closed.
    const bool write_failed = out && std::fclose(out) != 0;
    decoder->Shut();
    std::printf("decoded %lld\n", total);
    if (write_failed) {
        std::fprintf(stderr, "orvax-tool mpeg-decode: writing %s failed\n", out_path.c_str());
        return 1;
    }
    return 0;
}
