#pragma once
#include "platform/video/avi_reader.h"

#include <memory>
#include <string>
#include <vector>

// Textures that move: a video of the game directory's gfx/avi folder whose chosen frame is copied into
// a device texture, and a numbered picture series (NAME00, NAME01, ...) answering the texture of frame i.

class AviTexture {
  public:
    AviTexture() = default;
    ~AviTexture() { Close(); }
    AviTexture(const AviTexture&) = delete;
    AviTexture& operator=(const AviTexture&) = delete;

    // Opens "<working directory>/gfx/avi/<name>.avi": 0, or 1 no stream, 2 no frame decoder, 3 no stream
    // information, 4 no first frame, each with its text to the message sink and the video closed again.
    // The format follows the first frame (16 bits R5G6B5, 24 R8G8B8, 32 A8R8G8B8), the size the frame
    // rectangle of the stream.
    int Open(const char* name);
    // As Open, for a video file's path (the game's path rules: backslashes, letter case ignored).
    int OpenFile(const char* path);
    // Closes the video; 0.
    int Close();
    // Copies frame `frame` (past the end: wrapped with `loop`, else nothing copied and 0) into texture
    // `texture_id`, rows bottom first: 0, or 1 not open, 2 the frame cannot be decoded, 3 the texture
    // cannot be locked, 4 a negative texture id. Only the part that both the frame and the texture cover
    // is written.
    int CopyFrame(int texture_id, int frame, bool loop);

    bool is_open() const { return open; }
    std::uint32_t frame_count() const { return info.length; }
    // The video's PCM audio stream (rate 0: none).
    AviAudioInfo audio() const { return reader_ ? reader_->audio() : AviAudioInfo{}; }

    int width = 0, height = 0;
    bool open = false;
    int texture_format = 21; // A8R8G8B8
    std::string name;
    AviStreamInfo info;

  private:
    std::unique_ptr<AviReader> reader_;
};

class TextureSequence {
  public:
    TextureSequence() { Clear(); }
    ~TextureSequence() = default;

    // Forgets the textures without releasing them.
    void Clear();
    // Releases every texture (while a device exists) and empties the sequence.
    void Release();
    // Loads NAME00 .. up to `count` pictures of the first extension of bmp, tga and png whose frame 00
    // either archive set holds; the series ends at its first missing or unreadable picture. 0 when frame
    // 00 exists, else 1 and an empty sequence.
    int Load(const char* name, int count);
    // The texture of frame i: past the end the last one, or with `loop` frame i wrapped; -1 for an
    // empty sequence or a negative i.
    int Frame(int i, bool loop) const;

    // The extension the last load found ("" when none), and the frames loaded.
    const std::string& extension() const { return extension_; }
    int frame_count() const { return count_; }

  private:
    std::unique_ptr<std::vector<int>> ids_; // null when empty
    int count_ = 0;
    std::string extension_;
};
