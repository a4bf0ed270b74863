#pragma once
// One font file (or one face of a collection), kept in memory when small, and opened once: each
// label is drawn and measured at its own size by resizing that one face (TTF_SetFontSize, which
// also drops the glyphs cached at the old size), so the face's tables are held once however many
// sizes the screens use. A fallback face is drawn at `sizeScale` times the asked size, so its
// capitals stand as tall as the main face's.
//
// Only the SDL renderer and its tests include this header.
#include <cstdint>
#include <filesystem>
#include <vector>

struct _TTF_Font;

namespace tf {

// Files past this size are read from disk as glyphs are needed, not kept in memory.
inline constexpr std::uintmax_t kMaxFontBytesInMemory = 8u << 20;
// The point size at which faces are compared (glyph coverage, capital height).
inline constexpr int kProbePt = 64;
inline constexpr int kMaxFontPt = 512;

class FontFace {
  public:
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace() { Close(); }

    // Opens the file's face `index` at the probe size with light hinting; false (and nothing
    // open) when SDL_ttf cannot.
    bool Load(const std::filesystem::path& file, int index = 0);
    bool loaded() const { return font_ != nullptr; }
    float sizeScale = 1;

    // The face at this point size (pixels at 72 dpi, before sizeScale) with this outline width,
    // until the next call on this face; null if it is not open or SDL_ttf cannot size it.
    _TTF_Font* At(int pt, int outline);
    // Whether the face has a glyph for the character, at any size.
    bool Has(uint32_t cp);
    // The height of a capital H at the probe size, in pixels (0 when unknown).
    int CapHeight();
    void Close();

  private:
    bool Sized(int pt, int outline);

    std::vector<char> bytes_;  // the file, while SDL_ttf reads it from memory
    _TTF_Font* font_ = nullptr;
    int pt_ = 0, outline_ = 0;
};

}  // namespace tf
