#include "platform/sdl/font_face.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace tf {

bool FontFace::Load(const std::filesystem::path& file, int index) {
    Close();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return false;
    std::vector<char> bytes;
    SDL_RWops* rw = nullptr;
    if (size > kMaxFontBytesInMemory) {
        rw = SDL_RWFromFile(file.string().c_str(), "rb");
    } else {
        // Read in one go: taken a character at a time, the main face's 1.6 MB cost the first
        // frame 8 ms.
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        bytes.resize(static_cast<size_t>(size));
        if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return false;
        rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    }
    // Opened at the probe size, which the face's letter checks use anyway. The bytes move into
    // the face without being copied, so SDL_ttf's reader stays on them.
    font_ = rw ? TTF_OpenFontIndexRW(rw, 1, kProbePt, index) : nullptr;
    if (!font_) return false;
    bytes_ = std::move(bytes);
    TTF_SetFontHinting(font_, TTF_HINTING_LIGHT);
    pt_ = kProbePt;
    outline_ = 0;
    return true;
}

TTF_Font* FontFace::At(int pt, int outline) {
    if (!font_) return nullptr;
    pt = std::clamp(static_cast<int>(std::lround(static_cast<float>(pt) * sizeScale)), 1,
                    kMaxFontPt);
    return Sized(pt, std::max(outline, 0)) ? font_ : nullptr;
}

bool FontFace::Has(uint32_t cp) {
    return font_ && TTF_GlyphIsProvided32(font_, cp);
}

int FontFace::CapHeight() {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    return font_ && Sized(kProbePt, 0) &&
                   TTF_GlyphMetrics32(font_, 'H', &minx, &maxx, &miny, &maxy, &advance) == 0
               ? maxy
               : 0;
}

void FontFace::Close() {
    if (font_) TTF_CloseFont(font_);
    font_ = nullptr;
    bytes_.clear();
    bytes_.shrink_to_fit();
}

// The size first, then the outline: both set the face's metrics, the outline's last, as a face
// newly opened at this size and given this outline has them.
bool FontFace::Sized(int pt, int outline) {
    if (pt != pt_) {
        if (TTF_SetFontSize(font_, pt) != 0) {
            pt_ = 0;  // unknown: set again next time
            return false;
        }
        pt_ = pt;
    }
    if (outline != outline_) {
        TTF_SetFontOutline(font_, outline);
        outline_ = outline;
    }
    return true;
}

}  // namespace tf
