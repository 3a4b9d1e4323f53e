#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Text rasterising for the glyph textures of the fonts: a face given by name ("Arial", "Tahoma Bold")
// is found among the installed fonts through fontconfig and drawn with FreeType at 96 dots per inch.
// Sizes follow the rules of the font descriptors the game was written for: a negative height is the
// character (em) height in pixels, a positive one the cell height (ascent + descent); a width other
// than 0 is the average character width, which stretches or narrows the glyphs.

struct FontRequest {
    std::string face;
    int height = 0; // pixels; 0 takes 16-pixel characters
    int width = 0;  // average character width in pixels; 0 keeps the face's proportions
    int weight = 0; // 100..900; 0 is normal (400), 600 and more is bold
    bool italic = false;
    bool antialiased = true;
};

// The installed font that a face name resolves to.
struct FontMatch {
    std::string file; // empty when no font is installed at all
    int index = 0;    // face index inside the file
    std::string family;
    bool bold = false;                           // the chosen face is itself bold
    bool italic = false;                         // ... or italic
    bool want_bold = false, want_italic = false; // the styles asked for, by the request or the name
};

// Resolves a face name; trailing style words ("Bold", "Italic") of the name count as requested styles.
// Common Windows faces map to metric-compatible or similar free faces (Arial to Liberation Sans,
// Tahoma to DejaVu Sans); any other name is given to fontconfig as it is.
FontMatch font_raster_match(const std::string& face, int weight, bool italic);

class FontRaster {
  public:
    ~FontRaster();
    FontRaster(const FontRaster&) = delete;
    FontRaster& operator=(const FontRaster&) = delete;

    // Null when no installed font can be opened.
    static std::unique_ptr<FontRaster> Open(const FontRequest& request);

    // The advance width of the text (bytes as Latin-1 characters) and the cell height, in pixels.
    void Measure(std::string_view text, int* cx, int* cy) const;
    // Draws white text with its cell's top-left corner at (x, y) into an 8-bit coverage canvas (rows top
    // down, `pitch` bytes apart), keeping the larger coverage where glyphs overlap. Pixels that fall
    // outside the canvas are dropped.
    void Draw(std::string_view text, int x, int y, std::uint8_t* canvas, int width, int height, int pitch) const;

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    const FontMatch& match() const { return match_; }

  private:
    FontRaster() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FontMatch match_;
    int ascent_ = 0, descent_ = 0;
};
