/*
 * Sizes text without a font, counting UTF-8 characters instead of bytes: "é" at 20 px is 11 wide.
 */
#include "platform/headless/null_renderer.h"

namespace tf {

Vec2 NullRenderer::MeasureText(const std::string& text, float fontPx, int) {
    size_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return {static_cast<float>(chars) * fontPx * 0.55f, fontPx};
}

}  // namespace tf
