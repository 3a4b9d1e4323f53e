// Fuzz target: the MPEG audio decoder stream opened on arbitrary bytes, read whole and sought.
#include "audio/mpeg/mpeg_audio_stream.h"
#include "stream_ops_model.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The first two bytes choose the options but stay part of the stream, so changing them also
// changes what the decoder reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    stream_ops::MemoryStream source;
    const bool seekable = size == 0 || (data[0] & 1) == 0;
    source.Open(seekable, std::vector<std::uint8_t>(data, data + size));
    MpegAudioStream decoder;
    int rate = 0, stereo = 0;
    const int flag = size > 1 ? data[1] : 0;
    // With a second byte of 0x13 the last three arguments are 1, 1 and -2. A nonzero result ends
    // the input here, before any read.
    if (decoder.Open(&source, &rate, &stereo, flag & 1, (flag >> 1) & 3, (flag & 0x10) ? -2 : 0) != 0) return 0;
    std::vector<std::uint8_t> pcm(9216);
    // The guard bounds the work at 4096 reads of up to 9216 bytes, even if the decoder keeps
    // delivering.
    for (int guard = 0; guard < 4096 && decoder.Read(pcm.data(), static_cast<int>(pcm.size())) > 0; ++guard) {
    }
    const int length = decoder.Control(4);
    // For a length of 1000 the positions are 0, 503, 1000 and 1: start, an unaligned middle, the
    // very end, then back.
    for (const int p : {0, length / 2 + 3, length, 1}) {
        decoder.Seek(p);
        decoder.Read(pcm.data(), 5000);
    }
    decoder.Shut();
    return 0;
}
