/*
 * Reads a RIFF AVI image once up front, then serves video frames and PCM audio from the chunk
 * positions it noted. Both ways of opening wrap their bytes in a source and run Parse, which fills
 * the picture format, the stream figures and the frame and audio chunk lists; the caller gets a
 * reader only when Parse answers Ok. Frame and ReadAudio go back to the source for the bytes
 * themselves, so the reader owns the source for its whole life. Frame rebuilds its picture in
 * buffers of the reader, so each call overwrites the picture before it.
 */
#include "platform/video/avi_reader.h"

#include "platform/byte_reader.h"

#include <new>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The header list of a file is small; anything larger is not a video this reader takes.
constexpr std::uint64_t kMaxHeaderList = 1u << 20;
// Pictures no device holds.
constexpr std::int32_t kMaxDimension = 16384;

// Packs the characters lowest byte first, the order le32 reads, so ids compare as plain integers:
// "RIFF" becomes 0x46464952. The array has five elements because the literal brings its
// terminating zero.
constexpr std::uint32_t fourcc(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// Built byte by byte, so neither the alignment of p nor the host's byte order matters. The caller
// must have four bytes at p.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

class MemorySource : public AviSource {
  public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read(std::uint64_t offset, void* out, std::size_t n) override
    {
        // Subtracting after the first test cannot wrap, while offset + n could for an offset near
        // the 64-bit limit.
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        // An empty vector may have a null data(), which memcpy does not accept even for zero
        // bytes.
        if (n) std::memcpy(out, bytes_.data() + offset, n);
        return true;
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Owns the open file and closes it. The size is taken once at opening; if the file shrinks
// afterwards, the short fread makes read answer false.
class FileSource : public AviSource {
  public:
    FileSource(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
    ~FileSource() override { std::fclose(file_); }
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, void* out, std::size_t n) override
    {
        if (offset > size_ || n > size_ - offset) return false;
        // Every read seeks first, so callers may read in any order.
        if (fseeko(file_, off_t(offset), SEEK_SET) != 0) return false;
        return std::fread(out, 1, n, file_) == n;
    }

  private:
    std::FILE* file_;
    std::uint64_t size_;
};

// The chunk id of stream n's audio: "NNwb".
std::uint32_t audio_id(int stream)
{
    // Two decimal digits hold the stream number, so stream 1 gives "01wb" and stream 101 would
    // give the same. Parse therefore accepts no stream number above 99.
    return std::uint32_t('0' + stream / 10 % 10) | std::uint32_t('0' + stream % 10) << 8 | std::uint32_t('w') << 16 |
           std::uint32_t('b') << 24;
}

// The two chunk ids of stream n's frames: "NNdb" (uncompressed) and "NNdc".
void frame_ids(int stream, std::uint32_t& db, std::uint32_t& dc)
{
    const std::uint32_t digits = std::uint32_t('0' + stream / 10 % 10) | std::uint32_t('0' + stream % 10) << 8;
    db = digits | std::uint32_t('d') << 16 | std::uint32_t('b') << 24;
    dc = digits | std::uint32_t('d') << 16 | std::uint32_t('c') << 24;
}

} // namespace

std::unique_ptr<AviReader> AviReader::OpenFile(const char* path, AviOpenResult& result)
{
    // Set before anything can fail, so a missing path, a file that will not open and one that
    // cannot be measured all answer NoStream.
    result = AviOpenResult::NoStream;
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return nullptr;
    // Stays -1 when the seek fails, as on a pipe; a failing ftello gives -1 as well.
    off_t size = -1;
    if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
    if (size < 0) {
        std::fclose(f);
        return nullptr;
    }
    std::unique_ptr<AviReader> reader(new (std::nothrow) AviReader(std::make_unique<FileSource>(f, std::uint64_t(size))));
    if (!reader) return nullptr;
    result = reader->Parse();
    // Dropping the reader also destroys its source, which closes the file.
    if (result != AviOpenResult::Ok) reader.reset();
    return reader;
}

std::unique_ptr<AviReader> AviReader::OpenMemory(std::vector<std::uint8_t> bytes, AviOpenResult& result)
{
    std::unique_ptr<AviReader> reader(new (std::nothrow) AviReader(std::make_unique<MemorySource>(std::move(bytes))));
    if (!reader) return nullptr;
    result = reader->Parse();
    if (result != AviOpenResult::Ok) reader.reset();
    return reader;
}

AviReader::AviReader(std::unique_ptr<AviSource> source) : source_(std::move(source)) {}

AviReader::~AviReader() = default;

// Works in passes: the top-level chunks, the stream lists in the header list, the audio chunks,
// the picture format, the stream header and last the frames. The order decides which answer a file
// with several faults gets: a missing video stream is told before an unknown format, and that
// before a short stream header.
AviOpenResult AviReader::Parse()
{
    AviSource& src = *source_;
    const std::uint64_t file_size = src.size();
    std::uint8_t head[12];
    if (!src.read(0, head, 12) || le32(head) != fourcc("RIFF") || le32(head + 8) != fourcc("AVI "))
        return AviOpenResult::NoStream;
    // The RIFF size counts from byte 8. Taking the smaller of the two ends keeps the walk inside a
    // file that was cut short, and leaves out whatever follows the first RIFF chunk.
    const std::uint64_t riff_end = std::min<std::uint64_t>(8 + std::uint64_t(le32(head + 4)), file_size);

    // The top-level chunks: the header list, the frame list and the index.
    std::vector<std::uint8_t> header_list;
    bool have_header = false, have_movi = false, have_index = false;
    std::uint64_t movi_list = 0, movi_end = 0, index_at = 0, index_size = 0;
    for (std::uint64_t at = 12; at + 8 <= riff_end;) {
        std::uint8_t ck[12];
        if (!src.read(at, ck, 8)) break;
        const std::uint32_t id = le32(ck), size = le32(ck + 4);
        const std::uint64_t body = at + 8, end = std::min<std::uint64_t>(body + size, riff_end);
        // A LIST carries a four-byte type word at the start of its body; it is read into the last
        // third of ck.
        if (id == fourcc("LIST") && size >= 4 && src.read(body, ck + 8, 4)) {
            const std::uint32_t type = le32(ck + 8);
            if (type == fourcc("hdrl") && !have_header) {
                const std::uint64_t n = end - body - 4;
                // If the RIFF end falls inside the type word, n wraps round to a huge number, and
                // this limit refuses that too.
                if (n > kMaxHeaderList) return AviOpenResult::NoStream;
                header_list.resize(std::size_t(n));
                if (!src.read(body + 4, header_list.data(), header_list.size())) return AviOpenResult::NoStream;
                have_header = true;
            } else if (type == fourcc("movi") && !have_movi) {
                // Points at the type word, not at the first chunk, because index offsets count
                // from here. The walks below add the four bytes themselves.
                movi_list = body;
                movi_end = end;
                have_movi = true;
            }
        } else if (id == fourcc("idx1") && !have_index) {
            index_at = body;
            index_size = end - body;
            have_index = true;
        }
        // Chunks are padded to an even length: one at 12 with size 5 is followed by one at 12 + 8
        // + 5 + 1 = 26. The sum is made in 64 bits, so a size near 4 GiB cannot turn the walk
        // back.
        at = body + std::uint64_t(size) + (size & 1u);
    }
    if (!have_header) return AviOpenResult::NoStream;

    // The first stream list whose stream header is of a video stream.
    ByteReader hdrl(header_list.data(), header_list.size());
    // streams counts every stream list, whatever its kind, because the digits in the chunk ids are
    // positions in that count.
    int stream = -1, streams = 0, audio_stream = -1;
    std::span<const std::uint8_t> strh, strf;
    while (hdrl.remaining() >= 8) {
        const std::uint32_t id = hdrl.u32(), size = hdrl.u32();
        const std::size_t body = hdrl.pos(), n = std::min<std::size_t>(size, hdrl.remaining());
        if (id == fourcc("LIST") && n >= 4 && le32(header_list.data() + body) == fourcc("strl")) {
            ByteReader strl(header_list.data() + body + 4, n - 4);
            std::span<const std::uint8_t> h, f;
            while (strl.remaining() >= 8) {
                const std::uint32_t sid = strl.u32(), ssize = strl.u32();
                const std::size_t sn = std::min<std::size_t>(ssize, strl.remaining());
                // strl starts behind the type word, hence the 4. The spans made from p point into
                // header_list, which must not be resized until Parse is done with them.
                const std::uint8_t* p = header_list.data() + body + 4 + strl.pos();
                if (sid == fourcc("strh") && h.empty()) h = {p, sn};
                if (sid == fourcc("strf") && f.empty()) f = {p, sn};
                // Clamped because the last chunk may lack its pad byte or claim more than the list
                // holds.
                strl.skip(std::min<std::size_t>(std::size_t(ssize) + (ssize & 1u), strl.remaining()));
            }
            if (h.size() >= 4 && le32(h.data()) == fourcc("vids") && stream < 0) {
                stream = streams;
                strh = h;
                strf = f;
            } else if (h.size() >= 4 && le32(h.data()) == fourcc("auds") && audio_stream < 0) {
                // Taken before the format is looked at: if the first audio stream is not usable
                // PCM, audio_ stays empty and a later audio stream is not tried.
                audio_stream = streams;
                // Plain PCM only: format tag 1, one or two channels of 8 or 16 bits.
                if (f.size() >= 16) {
                    ByteReader wf(f);
                    const unsigned tag = wf.u16(), channels = wf.u16();
                    const std::uint32_t rate = wf.u32();
                    // Passes over the average byte rate (4 bytes) and the block size (2);
                    // ReadAudio works out the block size from channels and bits.
                    wf.skip(6);
                    const unsigned bits = wf.u16();
                    if (tag == 1 && (channels == 1 || channels == 2) && rate >= 1000 && rate <= 192000 &&
                        (bits == 8 || bits == 16))
                        audio_ = {int(rate), int(channels), int(bits)};
                }
            }
            ++streams;
        }
        hdrl.skip(std::min<std::size_t>(std::size_t(size) + (size & 1u), hdrl.remaining()));
    }
    if (audio_stream > 99) audio_ = {};
    if (audio_.rate && have_movi) {
        // The audio chunks in file order, from the frame list.
        const std::uint32_t wb = audio_id(audio_stream);
        for (std::uint64_t at = movi_list + 4; at + 8 <= movi_end;) {
            std::uint8_t ck[8];
            if (!src.read(at, ck, 8)) break;
            const std::uint32_t id = le32(ck), size = le32(ck + 4);
            if (id == fourcc("LIST") && size >= 4) {
                // Steps over the list's twelve header bytes only, so the chunks inside it are
                // visited next without recursion.
                at += 12;
                continue;
            }
            // The size is kept as the file gives it, even past the file's end; ReadAudio cuts it.
            if (id == wb) audio_chunks_.push_back({at + 8, size});
            at += 8 + std::uint64_t(size) + (size & 1u);
        }
    }
    if (stream < 0 && audio_stream >= 0) return AviOpenResult::NoVideo;
    if (stream < 0 || stream > 99) return AviOpenResult::NoStream;

    // The picture format: uncompressed, or 16-bit 5-6-5 bit fields.
    if (strf.size() < 40) return AviOpenResult::NoDecoder;
    // The fixed 40-byte bitmap header: its own size is skipped, then come width, height, the
    // skipped plane count, the bit count and the compression.
    ByteReader bi(strf);
    bi.skip(4);
    const std::int32_t width = bi.i32(), height = bi.i32();
    bi.skip(2);
    const int bits = bi.u16();
    compression_ = bi.u32();
    bool decodable = (bits == 16 || bits == 24 || bits == 32) && compression_ == 0;
    // Compression 3 means bit fields: three colour masks follow the 40-byte header, hence 52
    // bytes. Only the masks whose pixels Frame can copy unchanged are accepted.
    if (compression_ == 3 && strf.size() >= 52) {
        ByteReader masks(strf.subspan(40));
        const std::uint32_t r = masks.u32(), g = masks.u32(), b = masks.u32();
        decodable = (bits == 16 && r == 0xf800 && g == 0x07e0 && b == 0x001f) ||
                    (bits == 32 && r == 0x00ff0000 && g == 0x0000ff00 && b == 0x000000ff);
    }
    if (!decodable || width < 1 || width > kMaxDimension || height == 0 || height < -kMaxDimension ||
        height > kMaxDimension)
        return AviOpenResult::NoDecoder;
    info_.width = width;
    info_.height = height < 0 ? -height : height;
    info_.bit_count = bits;
    // A negative height marks a picture stored top row first.
    top_down_ = height < 0;
    // Rounds the row up to four bytes: 3 pixels of 24 bits take 9 bytes and become 12. With
    // kMaxDimension a row is at most 65536 bytes, so 32 bits are enough.
    stride_ = (std::uint32_t(width) * std::uint32_t(bits / 8) + 3u) & ~3u;

    // The stream header's figures, up to the frame rectangle.
    if (strh.size() < 56) return AviOpenResult::NoInfo;
    ByteReader sh(strh);
    // Passes over type, handler, flags, priority, language and initial frames. The later skips
    // leave out the start time, then buffer size, quality and sample size, and the rectangle ends
    // at byte 56.
    sh.skip(20);
    info_.scale = sh.u32();
    info_.rate = sh.u32();
    sh.skip(4);
    info_.length = sh.u32();
    sh.skip(12);
    info_.frame_left = sh.i16();
    info_.frame_top = sh.i16();
    info_.frame_right = sh.i16();
    info_.frame_bottom = sh.i16();

    // The frames: through the index when it names this stream's chunks, else by walking the frame list.
    std::uint32_t db, dc;
    frame_ids(stream, db, dc);
    if (have_movi && have_index && index_size >= 16) {
        // Entries are 16 bytes: id, flags, offset, size. A trailing partial entry is dropped, so
        // 40 bytes give two entries.
        std::vector<std::uint8_t> index(std::size_t(index_size / 16 * 16));
        if (src.read(index_at, index.data(), index.size())) {
            // Offsets count from the frame list's type word, or (in some writers) from the file's start:
            // the first entry of the stream tells which.
            std::uint64_t base = movi_list;
            bool named = false;
            for (std::size_t i = 0; i + 16 <= index.size() && !named; i += 16) {
                const std::uint32_t id = le32(&index[i]), off = le32(&index[i + 8]);
                if (id != db && id != dc) continue;
                named = true;
                std::uint8_t ck[4];
                // The list-relative reading wins when both fit. The base moves to the file's start
                // only if the id is missing at the first place and present at the second.
                if (!(src.read(movi_list + off, ck, 4) && le32(ck) == id) && src.read(off, ck, 4) && le32(ck) == id)
                    base = 0;
            }
            if (named)
                for (std::size_t i = 0; i + 16 <= index.size(); i += 16) {
                    const std::uint32_t id = le32(&index[i]);
                    // The extra 8 passes the chunk's own header, so entries point at the pixels
                    // just as those from the walk do.
                    if (id == db || id == dc)
                        frames_.push_back({base + le32(&index[i + 8]) + 8, le32(&index[i + 12])});
                }
        }
    }
    // Reached without an index, or when the index cannot be read or has no entry for this stream.
    if (frames_.empty() && have_movi) {
        for (std::uint64_t at = movi_list + 4; at + 8 <= movi_end;) {
            std::uint8_t ck[12];
            if (!src.read(at, ck, 8)) break;
            const std::uint32_t id = le32(ck), size = le32(ck + 4);
            if (id == fourcc("LIST") && size >= 4) { // a "rec " list: its chunks follow
                at += 12;
                continue;
            }
            if (id == db || id == dc) frames_.push_back({at + 8, size});
            at += 8 + std::uint64_t(size) + (size & 1u);
        }
    }
    // A file without any frames still opens; frame_count is then 0 and Frame answers null.
    return AviOpenResult::Ok;
}

const std::uint8_t* AviReader::Frame(std::uint32_t n)
{
    if (n >= frames_.size()) return nullptr;
    // An empty chunk is a dropped frame: the one before it stands.
    std::uint32_t k = n;
    while (frames_[k].size == 0 && k > 0) --k;
    // If all chunks back to the first are empty, k ends at 0 with size 0 and the next test answers
    // null, since a picture has at least one pixel.
    const FrameChunk& chunk = frames_[k];
    const std::size_t pixels = std::size_t(stride_) * std::size_t(info_.height);
    // A chunk longer than the picture is accepted and its surplus ignored.
    if (chunk.size < pixels) return nullptr;
    chunk_.resize(pixels);
    if (!source_->read(chunk.offset, chunk_.data(), pixels)) return nullptr;

    // Zeroing covers the header fields not set below, among them the compression, and the row
    // padding that the 5-5-5 branch does not write.
    picture_.assign(40 + pixels, 0);
    std::uint8_t* h = picture_.data();
    put32(h, 40);
    put32(h + 4, std::uint32_t(info_.width));
    // Positive, which in this header means bottom row first, matching the order the loop writes.
    put32(h + 8, std::uint32_t(info_.height));
    put16(h + 12, 1);
    put16(h + 14, std::uint16_t(info_.bit_count));
    put32(h + 20, std::uint32_t(pixels));
    for (std::int32_t row = 0; row < info_.height; ++row) {
        // Bottom row first, whichever way the file stores them.
        const std::int32_t from = top_down_ ? info_.height - 1 - row : row;
        // For a top-down picture of height 3, output rows 0, 1, 2 come from file rows 2, 1, 0.
        const std::uint8_t* in = chunk_.data() + std::size_t(from) * stride_;
        std::uint8_t* out = h + 40 + std::size_t(row) * stride_;
        if (info_.bit_count == 16 && compression_ == 0) {
            // 5-5-5 becomes 5-6-5, the green widened by its top bit.
            for (std::int32_t x = 0; x < info_.width; ++x) {
                const unsigned p = unsigned(in[2 * x]) | unsigned(in[2 * x + 1]) << 8;
                const unsigned g5 = (p >> 5) & 31u;
                // Repeating the top bit keeps both ends of the range: green 31 becomes 63 and 0
                // stays 0, while 16 becomes 33. White 0x7fff so turns into 0xffff.
                const unsigned q = ((p >> 10) & 31u) << 11 | (g5 << 1 | g5 >> 4) << 5 | (p & 31u);
                out[2 * x] = std::uint8_t(q);
                out[2 * x + 1] = std::uint8_t(q >> 8);
            }
        } else {
            std::memcpy(out, in, stride_);
        }
    }
    return picture_.data();
}

std::uint64_t AviReader::audio_bytes() const
{
    // Adds the sizes the chunk headers claim, so the sum can exceed what ReadAudio returns when
    // the last chunk is cut short or a partial sample frame is dropped.
    std::uint64_t n = 0;
    for (const FrameChunk& c : audio_chunks_) n += c.size;
    return n;
}

std::vector<std::uint8_t> AviReader::ReadAudio()
{
    std::vector<std::uint8_t> out;
    // Also keeps block below from being 0, since channels and bits are set together with the rate.
    if (!audio_.rate) return out;
    // Every chunk lies inside the file (the walk checked its header); a cut-short last chunk is read
    // as far as the file goes.
    for (const FrameChunk& c : audio_chunks_) {
        const std::uint64_t size = source_->size();
        if (c.offset > size) return {};
        const std::size_t n = std::size_t(std::min<std::uint64_t>(c.size, size - c.offset));
        const std::size_t at = out.size();
        out.resize(at + n);
        // One failed read gives up the whole result rather than leaving a gap in the sound.
        if (!source_->read(c.offset, out.data() + at, n)) return {};
    }
    // 16-bit stereo has blocks of 4 bytes, so 4099 bytes are cut to 4096.
    const std::size_t block = std::size_t(audio_.channels) * std::size_t(audio_.bits / 8);
    out.resize(out.size() - out.size() % block);
    return out;
}
