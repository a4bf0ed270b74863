#pragma once
// The headless renderer.
#include <string>

#include "platform/draw.h"

namespace tf {

// A renderer that draws nothing; text is measured with a fixed advance per character.
class NullRenderer : public Renderer {
  public:
    Vec2 MeasureText(const std::string& text, float fontPx, int face = 0) override;
    void Render(const DrawList&) override {}
    bool Capture(const DrawList&, Picture&) override { return false; }
    bool SavePng(const Picture&, const std::string&) override { return false; }
};

}  // namespace tf
