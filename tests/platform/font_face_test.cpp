#include "platform/sdl/font_face.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/sdl_renderer.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

struct FontCase {
    int pt, outline;
    const char* text;
};

// Latin, Japanese and digits, plain and outlined, at the sizes the screens use and past them.
constexpr FontCase kCases[] = {
    {12, 0, "Level 12"},        {24, 0, "ポイントを獲得しよう"},
    {37, 2, "Tap to continue"}, {64, 0, "50,000"},
    {96, 3, "勝利！"},          {24, 2, "ポイントを獲得しよう"},
    {12, 1, "Level 12"},        {150, 0, "Ag"},
};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format)
        return false;
    const size_t row = static_cast<size_t>(a->w) * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<Uint8*>(b->pixels) + y * b->pitch, row) != 0)
            return false;
    return true;
}

// One face resized from label to label measures and draws every label exactly as a face opened
// at that size alone would: metrics, widths and every pixel, whichever size came before.
TEST(FontFaceTest, OneFaceResizedDrawsAndMeasuresAsAFaceOpenedPerSize) {
    ASSERT_EQ(TTF_Init(), 0);
    const fs::path file = fs::path(TENFOLD_SOURCE_DIR) / "assets" / kMainFontFile;
    FontFace shared;
    ASSERT_TRUE(shared.Load(file));
    // Twice round, so each size follows a different one the second time.
    for (int round = 0; round < 2; ++round)
        for (const FontCase& c : kCases) {
            SCOPED_TRACE(std::to_string(c.pt) + "pt outline " + std::to_string(c.outline) + " " +
                         c.text);
            TTF_Font* alone = TTF_OpenFont(file.string().c_str(), c.pt);
            ASSERT_NE(alone, nullptr);
            TTF_SetFontHinting(alone, TTF_HINTING_LIGHT);
            if (c.outline > 0) TTF_SetFontOutline(alone, c.outline);
            TTF_Font* font = shared.At(c.pt, c.outline);
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(TTF_FontAscent(font), TTF_FontAscent(alone));
            EXPECT_EQ(TTF_FontHeight(font), TTF_FontHeight(alone));
            int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            EXPECT_EQ(TTF_SizeUTF8(font, c.text, &w1, &h1), 0);
            EXPECT_EQ(TTF_SizeUTF8(alone, c.text, &w2, &h2), 0);
            EXPECT_EQ(w1, w2);
            EXPECT_EQ(h1, h2);
            Surface drawn(TTF_RenderUTF8_Blended(font, c.text, {255, 255, 255, 255}));
            Surface own(TTF_RenderUTF8_Blended(alone, c.text, {255, 255, 255, 255}));
            EXPECT_TRUE(SamePixels(drawn.get(), own.get()));
            TTF_CloseFont(alone);
            // The glyph checks hold at any size.
            EXPECT_TRUE(shared.Has(U'獲'));
        }
    shared.Close();
    TTF_Quit();
}

}  // namespace
}  // namespace tf
