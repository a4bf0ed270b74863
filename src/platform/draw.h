#pragma once
// What a frame draws: a list of sprites, texts and rectangles in screen pixels, in order. The
// engine builds it every frame; a renderer backend turns it into pixels (a window, an offscreen
// picture for screenshots, or nothing at all in tests).
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace tf {

// A picture from assets/sprites/NAME.svg; size is its natural size in reference pixels
// (a 1080×1920 screen), which is also 100 pixels per world unit.
struct Sprite {
    std::string name;
    Vec2 size{100, 100};
    // Fraction of the drawn resolution it is rasterised at: soft full-screen backgrounds look
    // the same at half and cost a quarter to make.
    float detail = 1;
};
using SpriteRef = const Sprite*;

enum class TextAlign { Left, Center, Right };

struct DrawCmd {
    enum class Kind { Sprite, Text, Rect };
    Kind kind = Kind::Sprite;
    SpriteRef sprite = nullptr;
    Rect dst;                              // screen pixels, top-left origin
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // part of the sprite shown (fill amounts)
    float angle = 0;                       // degrees, clockwise on screen, about dst's centre
    // How much an animation has enlarged this draw (a pop-in at 0.6 is 0.6): the picture is
    // made at the resting size and scaled, so an animation does not remake it every step.
    float animScale = 1;
    // For Renderer::Prepare: the draw grows up to this many times dst while it is shown (an
    // effect that bursts outwards), so every picture size on the way is made ahead.
    float growTo = 1;
    Color color;
    std::string text;  // Kind::Text: one line, drawn from dst's top left
    float fontPx = 0;
    int face = 0;  // Kind::Text: the typeface the label chose (Renderer::TextFace)
    Color outline{0, 0, 0, 0};
    float outlinePx = 0;
    // Part of the scene's still layers (its backdrop, the board's frame and empty cells): the
    // run of these at the front of a frame may be drawn ahead into one picture and shown from
    // it while none of them changes.
    bool staticLayer = false;
    // Changes now and then, a move at a time (a block placed on the board): it joins the still
    // layers' picture while it stays the same, though never their front run.
    bool settles = false;
};

// Shows a picture of NATURAL proportions over the whole of cmd.dst keeping its aspect: what
// overflows the longer way is cut evenly from both ends, through the shown part [u0,u1]×[v0,v1].
// A backdrop so drawn fills every screen shape without stretching.
inline void CropToCover(DrawCmd& cmd, Vec2 natural) {
    if (!(natural.x > 0 && natural.y > 0 && cmd.dst.w > 0 && cmd.dst.h > 0)) return;
    const float k = std::max(cmd.dst.w / natural.x, cmd.dst.h / natural.y);
    const float du = cmd.dst.w / (natural.x * k), dv = cmd.dst.h / (natural.y * k);
    cmd.u0 = (1 - du) / 2;
    cmd.u1 = cmd.u0 + du;
    cmd.v0 = (1 - dv) / 2;
    cmd.v1 = cmd.v0 + dv;
}

struct DrawList {
    Color clearColor{0.09f, 0.07f, 0.22f, 1};
    std::vector<DrawCmd> cmds;
};

// An RGBA picture, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Width and height of a one-line text at this size, in pixels, as drawn in `face`.
    virtual Vec2 MeasureText(const std::string& text, float fontPx, int face = 0) = 0;
    // The typeface that draws every letter of a label's whole text, so a label never mixes two
    // faces ("50 Купить" all in one); 0, the main face, when it has them all or none does.
    virtual int TextFace(std::string_view /*text*/) { return 0; }
    // Draws the frame. Backends without pixels may ignore it.
    virtual void Render(const DrawList& list) = 0;
    // Draws the list into a picture (for screenshots); false when the backend cannot.
    virtual bool Capture(const DrawList& list, Picture& out) = 0;
    virtual bool SavePng(const Picture& image, const std::string& path) = 0;
    // The picture as the bytes of a PNG file, for a page that has no files to write (the
    // browser's console and downloads); false when the backend cannot encode one.
    virtual bool EncodePng(const Picture& /*image*/, std::string& /*png*/) { return false; }

    // What may be shown from now on (a scene and the popups that outlive it, every sprite at
    // its resting size): its pictures are made ahead, off the frame, so the frame that first
    // shows one does not stall on it. Backends without pixels ignore it.
    virtual void Prepare(const DrawList& /*upcoming*/) {}
    // The share of what Prepare asked for that is ready, 0 … 1 (1 when nothing is waiting).
    virtual float PrepareProgress() { return 1; }
    // Forgets the cached pictures that `keep` does not show (on a scene change: what the old
    // scene alone used; after a resize: the old size's). A backend that makes pictures ahead
    // may keep a sprite's old picture until its new one is made, to draw it scaled meanwhile.
    virtual void Trim(const DrawList& /*keep*/) {}
};

}  // namespace tf
