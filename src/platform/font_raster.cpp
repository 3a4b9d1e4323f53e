// Font rasterising over FreeType, with faces found through fontconfig.
#include "platform/font_raster.h"

#include <new>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Used both to turn pixels into points and as the resolution given to FreeType, so the two cancel
// out and sizes stay in pixels.
constexpr int kDotsPerInch = 96;

// Set up on the first call and shared by all faces. A failed start is remembered as null and not
// tried again, so FontRaster::Open then returns null each time.
FT_Library freetype()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

bool same_word(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Free faces that stand in for the faces the game names, in order of preference.
std::vector<std::string> stand_ins(const std::string& family)
{
    struct Alias {
        const char* name;
        std::vector<std::string> faces;
    };
    static const Alias aliases[] = {
        {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
        {"Helvetica", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
        {"Tahoma", {"DejaVu Sans Condensed", "Liberation Sans"}},
        {"Verdana", {"DejaVu Sans", "Liberation Sans"}},
        {"Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif"}},
        {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
    };
    // The whole family name has to match, apart from case, which works for "Tahoma Bold" only
    // because the caller has already cut off the style word. An unlisted name gets an empty list.
    for (const Alias& a : aliases)
        if (same_word(family, a.name)) return a.faces;
    return {};
}

} // namespace

FontMatch font_raster_match(const std::string& face, int weight, bool italic)
{
    FontMatch out;
    // Style words at the end of the name are styles, not part of the family.
    std::string family = face;
    // Takes words off the end until one is not a style: "Arial Bold Italic" loses "Italic", then
    // "Bold", and stops at "Arial" for want of a space. "Times New Roman" stops at once, at
    // "Roman". A name that is a single word stays whole, even if that word is "Bold".
    for (;;) {
        std::size_t space = family.find_last_of(' ');
        if (space == std::string::npos) break;
        std::string_view word(family.c_str() + space + 1);
        if (same_word(word, "Bold"))
            weight = std::max(weight, 700);
        else if (same_word(word, "Italic") || same_word(word, "Oblique"))
            italic = true;
        else if (!same_word(word, "Regular"))
            break;
        family.erase(space);
    }
    while (!family.empty() && family.back() == ' ') family.pop_back();
    // The default comes after the loop, so it applies only when neither the caller nor a "Bold" in
    // the name gave a weight.
    if (weight <= 0) weight = 400;

    static bool initialised = FcInit() == FcTrue;
    if (!initialised) return out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    for (const std::string& f : stand_ins(family))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: the first applies the user's
    // configuration rules, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return out;
    // The strings fetched below belong to `found`, so they are copied into `out` before the
    // pattern is destroyed.
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file)
        out.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
    FcChar8* name = nullptr;
    if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch && name)
        out.family = reinterpret_cast<const char*>(name);
    // These starting values stand when the found pattern lacks the property, so such a face counts
    // as regular and upright.
    int found_weight = FC_WEIGHT_REGULAR, found_slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &found_weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &found_slant);
    out.bold = found_weight >= FC_WEIGHT_DEMIBOLD;
    out.italic = found_slant != FC_SLANT_ROMAN;
    // What was asked for is kept apart from what was found; FontRaster::Open compares the two to
    // decide which styles to synthesize.
    out.want_bold = weight >= 600;
    out.want_italic = italic;
    FcPatternDestroy(found);
    return out;
}

// Owns the FreeType face along with the settings for drawing it. The destructor frees the face, so
// the early returns in Open need no cleanup of their own.
struct FontRaster::Impl {
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    FT_Int32 load_flags = FT_LOAD_DEFAULT;
    FT_Render_Mode render_mode = FT_RENDER_MODE_NORMAL;
    ~Impl()
    {
        if (face) FT_Done_Face(face);
    }
    // Loads and renders the glyph of one character; false when the face cannot draw it.
    bool Render(unsigned char c) const
    {
        // The byte is used directly as a Unicode code point, which makes the text Latin-1. A
        // character the face lacks gives index 0, the font's missing-glyph shape, and is not an
        // error here.
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, load_flags) != 0) return false;
        // The styles change the loaded outline, so they must come between loading and rendering.
        // The result sits in the face's single glyph slot until the next call overwrites it.
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        if (oblique) FT_GlyphSlot_Oblique(face->glyph);
        return FT_Render_Glyph(face->glyph, render_mode) == 0;
    }
};

FontRaster::~FontRaster() = default;

std::unique_ptr<FontRaster> FontRaster::Open(const FontRequest& request)
{
    FT_Library library = freetype();
    if (!library) return nullptr;
    FontMatch match = font_raster_match(request.face, request.weight, request.italic);
    if (match.file.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(library, match.file.c_str(), match.index, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // The cell of a face is its Windows ascent and descent when the font has them.
    double units = face->units_per_EM;
    double cell_ascent = face->ascender, cell_descent = -double(face->descender);
    double average = 0;
    // FreeType marks a missing OS/2 table with version 0xFFFF; the ascender and descender of the
    // face then remain in use, and the average width stays 0.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            cell_ascent = os2->usWinAscent;
            cell_descent = os2->usWinDescent;
        }
        average = os2->xAvgCharWidth;
    }
    double cell = cell_ascent + cell_descent;
    if (cell <= 0) cell = units;

    double em; // pixels per em, vertically
    // With 2000 units per em and a cell of 2500 units, a height of 20 gives an em of 20 * 2000 /
    // 2500 = 16 pixels, while -20 gives an em of 20.
    if (request.height < 0)
        em = -double(request.height);
    else if (request.height > 0)
        em = double(request.height) * units / cell;
    else
        em = 16.0;
    em = std::clamp(em, 1.0, 1000.0);
    double em_x = em;
    // Picks the horizontal em that makes the average character as wide as requested: width 8 with
    // an average of 1000 out of 2000 units gives 16. Without a known average the width request is
    // ignored.
    if (request.width > 0 && average > 0) em_x = std::clamp(double(request.width) * units / average, 1.0, 1000.0);
    // FreeType takes sizes in 64ths of a point: 16 pixels are 16 * 72 / 96 = 12 points, passed as
    // 768.
    auto to_26_6 = [](double v) { return FT_F26Dot6(std::lround(v * 64.0)); };
    if (FT_Set_Char_Size(face, to_26_6(em_x * 72.0 / kDotsPerInch), to_26_6(em * 72.0 / kDotsPerInch), kDotsPerInch,
                         kDotsPerInch) != 0)
        return nullptr;

    // A style is synthesized only when it was asked for and neither fontconfig nor the face itself
    // reports it, so a bold face is not thickened twice.
    impl->embolden = match.want_bold && !match.bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    impl->oblique = match.want_italic && !match.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    if (!request.antialiased) {
        // The load target and the render mode have to agree, so that outlines are hinted for the
        // one-bit bitmaps that Draw unpacks.
        impl->load_flags = FT_LOAD_TARGET_MONO;
        impl->render_mode = FT_RENDER_MODE_MONO;
    }

    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<FontRaster> raster(new (std::nothrow) FontRaster());
    if (!raster) return nullptr;
    raster->ascent_ = int(std::lround(cell_ascent * em / units));
    raster->descent_ = int(std::lround(cell_descent * em / units));
    raster->match_ = std::move(match);
    raster->impl_ = std::move(impl);
    return raster;
}

void FontRaster::Measure(std::string_view text, int* cx, int* cy) const
{
    int width = 0;
    for (char ch : text) {
        if (!impl_->Render(static_cast<unsigned char>(ch))) continue;
        // Advances are in 64ths of a pixel and are rounded per glyph, exactly as in Draw, so the
        // measured width equals the distance Draw moves its pen. Glyphs that cannot be rendered
        // add nothing in either.
        width += int((impl_->face->glyph->advance.x + 32) >> 6);
    }
    if (cx) *cx = width;
    if (cy) *cy = ascent_ + descent_;
}

void FontRaster::Draw(std::string_view text, int x, int y, std::uint8_t* canvas, int width, int height, int pitch) const
{
    if (!canvas || width <= 0 || height <= 0) return;
    int pen = x;
    int baseline = y + ascent_;
    for (char ch : text) {
        if (!impl_->Render(static_cast<unsigned char>(ch))) continue;
        FT_GlyphSlot g = impl_->face->glyph;
        const FT_Bitmap& b = g->bitmap;
        bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
        // bitmap_top is the distance from the baseline up to the bitmap's first row, hence the
        // subtraction on a canvas whose rows run downwards.
        int left = pen + g->bitmap_left, top = baseline - g->bitmap_top;
        for (int row = 0; row < int(b.rows); ++row) {
            int cy = top + row;
            if (cy < 0 || cy >= height) continue;
            const unsigned char* src = b.buffer + std::ptrdiff_t(row) * b.pitch;
            std::uint8_t* dst = canvas + std::ptrdiff_t(cy) * pitch;
            for (int col = 0; col < int(b.width); ++col) {
                int cx = left + col;
                if (cx < 0 || cx >= width) continue;
                // One-bit rows hold the leftmost pixel in the highest bit: column 10 is bit 5 of
                // byte 1. Set bits become full coverage.
                std::uint8_t v = mono ? ((src[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0) : src[col];
                if (v > dst[cx]) dst[cx] = v;
            }
        }
        pen += int((g->advance.x + 32) >> 6);
    }
}
