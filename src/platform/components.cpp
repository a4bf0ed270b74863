/*
 * Converts between world units and screen pixels through the orthographic camera, turns scene
 * components into draw commands and finds the collider under a press. World y grows upwards and
 * screen y downwards, so both point conversions flip it. CollectWorldDrawing culls sprites, sorts
 * everything and splits it around the UI, while the two collectors for Renderer::Prepare leave out
 * culling and sorting because only picture sizes matter there. Without a main camera the
 * collectors add nothing and the raycast returns null.
 */
#include "platform/components.h"

#include <algorithm>

#include "platform/engine.h"

namespace tf {

float Camera::pixelsPerUnit() const {
    const float h = engine().screenSize().y;
    // A screen 1000 pixels high at orthographicSize 5 gives 100 pixels per unit. A size of zero or
    // less gives 1 instead of a division by zero.
    return orthographicSize > 0 ? h / (2 * orthographicSize) : 1;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    const Vec2 sz = engine().screenSize();
    const float ppu = pixelsPerUnit();
    const Vec3 c = transform().position();
    // With a 600 by 1000 screen, 100 pixels per unit and the camera at the origin, pixel (400,
    // 300) becomes world (1, 2).
    return {c.x + (screen.x - sz.x / 2) / ppu, c.y - (screen.y - sz.y / 2) / ppu, c.z};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec2 sz = engine().screenSize();
    const float ppu = pixelsPerUnit();
    const Vec3 c = transform().position();
    return {sz.x / 2 + (world.x - c.x) * ppu, sz.y / 2 - (world.y - c.y) * ppu};
}

Vec2 SpriteRenderer::WorldSize() const {
    Vec2 base = size;
    // Both dimensions must be positive for the size to count; setting just one falls back to the
    // sprite's own, where 200 by 100 pixels make 2 by 1 units. The scale's sign stays in the
    // result, so callers that need a length take the absolute value.
    if (base.x <= 0 || base.y <= 0) base = sprite ? sprite->size * 0.01f : Vec2{1, 1};
    const Vec3 s = transform().lossyScale();
    return {base.x * s.x, base.y * s.y};
}

bool BoxCollider2D::Contains(Vec3 world) const {
    const Vec3 s = transform().lossyScale();
    const Vec3 c = transform().TransformPoint({offset.x, offset.y, 0});
    // A mirrored object has a negative scale, which without abs would turn the box inside out and
    // let no point match. Points on the edge count as inside, and z plays no part.
    const float hw = std::abs(size.x * s.x) / 2, hh = std::abs(size.y * s.y) / 2;
    return world.x >= c.x - hw && world.x <= c.x + hw && world.y >= c.y - hh && world.y <= c.y + hh;
}

namespace {

// Where and how a sprite renderer draws on a screen of SCREEN pixels through CAM.
DrawCmd SpriteDraw(const SpriteRenderer& sr, const Camera& cam, Vec2 screen) {
    DrawCmd cmd;
    cmd.kind = DrawCmd::Kind::Sprite;
    cmd.sprite = sr.sprite;
    // A backdrop ignores its transform and the camera: the rectangle is the screen itself, and
    // only the crop depends on the sprite's shape.
    if (sr.coverView) {
        cmd.dst = {0, 0, screen.x, screen.y};
        CropToCover(cmd, sr.sprite ? sr.sprite->size : Vec2{1, 1});
        return cmd;
    }
    const Vec2 size = sr.WorldSize();
    const Vec2 centre = cam.WorldToScreenPoint(sr.transform().position());
    const float ppu = cam.pixelsPerUnit();
    const float w = std::abs(size.x) * ppu, h = std::abs(size.y) * ppu;
    cmd.dst = {centre.x - w / 2, centre.y - h / 2, w, h};
    return cmd;
}

}  // namespace

void CollectWorldDrawing(Engine& engine, DrawList& out, DrawList& overUi) {
    Camera* cam = engine.mainCamera();
    if (!cam) return;
    struct Item {
        int order;
        float z;
        size_t seq;
        DrawCmd cmd;
    };
    std::vector<Item> items;
    const float ppu = cam->pixelsPerUnit();
    // What lies more than a screen beyond the view is not drawn (nor made into pixels); the
    // margin readies what a scroll brings in next.
    const Vec2 screen = engine.screenSize();
    const Rect keep{-screen.x, -screen.y, 3 * screen.x, 3 * screen.y};
    // Touching edges count as visible: on a screen 600 pixels wide, a sprite whose right edge is
    // at -600 is kept and one at -601 is dropped.
    auto visible = [&](const Rect& r) {
        return r.x + r.w >= keep.x && r.x <= keep.x + keep.w && r.y + r.h >= keep.y &&
               r.y <= keep.y + keep.h;
    };
    engine.ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) {
                if (!sr->enabled() || !sr->sprite || sr->color.a <= 0) continue;
                const Vec3 p = o.transform().position();
                DrawCmd cmd = SpriteDraw(*sr, *cam, screen);
                if (!visible(cmd.dst)) continue;
                // Must follow SpriteDraw, which may have set a crop: swapping u0 and u1 mirrors
                // the picture within the same rectangle.
                if (sr->flipX) std::swap(cmd.u0, cmd.u1);
                // Flipping the y axis reverses the sense of a turn, hence the minus.
                cmd.angle = -o.transform().rotation();
                cmd.color = sr->color;
                cmd.staticLayer = sr->staticLayer;
                cmd.settles = sr->settles;
                // The list's length before the push serves as the sequence number, which settles
                // ties by visiting order.
                items.push_back({sr->sortingOrder, p.z, items.size(), std::move(cmd)});
            } else if (auto* tm = dynamic_cast<TextMesh*>(c.get())) {
                if (!tm->enabled() || tm->text.empty() || tm->color.a <= 0) continue;
                const Vec3 p = o.transform().position();
                const float px = tm->characterSize * o.transform().lossyScale().y * ppu;
                // The same face goes to the measuring and into the command, so the centred box
                // fits the text that is drawn.
                const int face = engine.renderer().TextFace(tm->text);
                const Vec2 m = engine.renderer().MeasureText(tm->text, px, face);
                const Vec2 centre = cam->WorldToScreenPoint(p);
                DrawCmd cmd;
                cmd.kind = DrawCmd::Kind::Text;
                cmd.text = tm->text;
                cmd.fontPx = px;
                cmd.face = face;
                cmd.dst = {centre.x - m.x / 2, centre.y - m.y / 2, m.x, m.y};
                cmd.color = tm->color;
                cmd.outline = tm->outline;
                // The outline is 8% of the line height but at least one pixel: 4 for a 50 pixel
                // line, 1 for a 10 pixel line. A fully transparent outline gets no width.
                cmd.outlinePx = tm->outline.a > 0 ? std::max(1.0f, px * 0.08f) : 0;
                items.push_back({tm->sortingOrder, p.z, items.size(), std::move(cmd)});
            }
        }
    });
    // Higher order on top; within an order, the farther (larger z) first, then scene order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });
    // Splitting after the sort keeps each list back to front. Order 99 stays below the UI, 100
    // goes over its lower canvases.
    for (auto& item : items)
        (item.order >= kOverUiSortingOrder ? overUi : out).cmds.push_back(std::move(item.cmd));
}

namespace {

// A sprite at `size` world units, growing to `growTo` times that while shown, for Prepare.
void AddRestPicture(SpriteRef sprite, Vec2 size, float growTo, float ppu, DrawList& out) {
    DrawCmd cmd;
    cmd.sprite = sprite;
    cmd.dst = {0, 0, std::abs(size.x) * ppu, std::abs(size.y) * ppu};
    cmd.growTo = growTo;
    if (sprite && cmd.dst.w > 0 && cmd.dst.h > 0) out.cmds.push_back(std::move(cmd));
}

}  // namespace

void CollectWorldRestDrawing(Engine& engine, DrawList& out) {
    Camera* cam = engine.mainCamera();
    if (!cam) return;
    const Vec2 screen = engine.screenSize();
    // Shown or not, near the view or far along a scroll: what the scene may bring in.
    engine.ForEachObject([&](GameObject& o) {
        for (auto& c : o.components()) {
            auto* sr = dynamic_cast<SpriteRenderer*>(c.get());
            if (!sr || !sr->sprite) continue;
            // Sharing SpriteDraw with CollectWorldDrawing gives the size the sprite would be drawn
            // at with its present scale. Objects scaled to zero have no size yet and are left out.
            DrawCmd cmd = SpriteDraw(*sr, *cam, screen);
            if (cmd.dst.w > 0 && cmd.dst.h > 0) out.cmds.push_back(std::move(cmd));
        }
    });
}

void CollectWorldPictures(Engine& engine, const std::vector<WorldPicture>& pictures,
                          DrawList& out) {
    Camera* cam = engine.mainCamera();
    if (!cam) return;
    const float ppu = cam->pixelsPerUnit();
    // The picture is entered at its smallest scale with the growth as a ratio: size 2 by 2 at 100
    // pixels per unit, shown from 0.5 to 1.5, gives 100 by 100 pixels and growTo 3. Requiring a
    // positive smallest scale also protects the division.
    for (const WorldPicture& p : pictures)
        if (p.smallest > 0 && p.largest >= p.smallest)
            AddRestPicture(p.sprite, p.size * p.smallest, p.largest / p.smallest, ppu, out);
}

GameObject* RaycastWorld(const Engine& engine, Vec2 screen) {
    Camera* cam = engine.mainCamera();
    if (!cam) return nullptr;
    const Vec3 world = cam->ScreenToWorldPoint(screen);
    GameObject* best = nullptr;
    int bestOrder = 0;
    float bestZ = 0;
    engine.ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroying()) return;
        auto* col = o.GetComponent<BoxCollider2D>();
        if (!col || !col->enabled() || !col->Contains(world)) return;
        const float z = o.transform().position().z;
        // The first hit is taken whatever its order, so the starting values of bestOrder and bestZ
        // never matter. The order compared is the collider's own, not the sprite's, so the two
        // must be kept in step for presses to reach what is seen on top.
        if (!best || col->sortingOrder > bestOrder ||
            (col->sortingOrder == bestOrder && z < bestZ)) {
            best = &o;
            bestOrder = col->sortingOrder;
            bestZ = z;
        }
    });
    return best;
}

}  // namespace tf
