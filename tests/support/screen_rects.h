#pragma once
// Where things land on the screen: the rectangle of a world sprite, whether one rectangle lies
// inside or overlaps another, and whether a backdrop fills the window without being stretched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/components.h"
#include "platform/engine.h"
#include "platform/sprites.h"

namespace tf::testing {

// The screen rectangle (pixels, top-left origin) SPRITE is drawn in through CAM.
inline Rect OnScreen(const Camera& cam, const SpriteRenderer& sprite) {
    const Vec2 size = sprite.WorldSize();
    const Vec3 centre = sprite.transform().position();
    const Vec2 a = cam.WorldToScreenPoint(centre + Vec3{-size.x / 2, size.y / 2, 0});
    const Vec2 b = cam.WorldToScreenPoint(centre + Vec3{size.x / 2, -size.y / 2, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}
inline bool Inside(const Rect& r, const Rect& in) {
    return r.x >= in.x && r.y >= in.y && r.x + r.w <= in.x + in.w && r.y + r.h <= in.y + in.h;
}
inline bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether the frame last drawn shows the picture SPRITE over the whole window, with the part
// shown in the picture's own proportions.
inline ::testing::AssertionResult CoversTheWindow(Engine& engine, const std::string& sprite) {
    const SpriteRef picture = engine.sprites().Get(sprite);
    const Vec2 screen = engine.screenSize();
    for (const DrawCmd& cmd : engine.lastDrawList().cmds) {
        if (cmd.sprite != picture) continue;
        const Rect window{0, 0, screen.x, screen.y};
        if (!Inside(window, cmd.dst))
            return ::testing::AssertionFailure()
                   << sprite << " drawn at x " << cmd.dst.x << " … " << cmd.dst.x + cmd.dst.w
                   << ", y " << cmd.dst.y << " … " << cmd.dst.y + cmd.dst.h;
        const float shown = std::abs(cmd.u1 - cmd.u0) * picture->size.x /
                            (std::abs(cmd.v1 - cmd.v0) * picture->size.y);
        const float drawn = cmd.dst.w / cmd.dst.h;
        if (std::abs(shown / drawn - 1) > 0.01f)
            return ::testing::AssertionFailure()
                   << sprite << " stretched: proportions " << shown << " drawn at " << drawn;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << sprite << " not drawn";
}

}  // namespace tf::testing
