#pragma once
// World-space components: the orthographic camera, sprites, world text and box colliders.
#include <string>

#include "platform/draw.h"
#include "platform/game_object.h"

namespace tf {

class Engine;

// The orthographic camera: orthographicSize is half the height of the view in world units.
class Camera : public Behaviour {
  public:
    float orthographicSize = 5;
    Color backgroundColor = Color::Hex(0x1B1446);

    // Screen pixels (top-left origin) to world and back; z is kept from the camera's plane.
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    float pixelsPerUnit() const;
};

// Draws a sprite at its object's position, sized by the sprite's natural size (100 reference
// pixels per world unit) times the object's scale.
class SpriteRenderer : public Behaviour {
  public:
    SpriteRef sprite = nullptr;
    Color color = kWhite;
    int sortingOrder = 0;
    // Optional size in world units instead of the sprite's own.
    Vec2 size{0, 0};
    bool flipX = false;
    // Drawn over the camera's whole view whatever its size and position, keeping the sprite's
    // aspect and cutting the overflow evenly: the scene's backdrop on a screen of any shape.
    bool coverView = false;
    // Part of the scene's still layers (the backdrop, the board's frame and empty cells): it
    // seldom changes, and the renderer may keep it in a picture (DrawCmd::staticLayer).
    bool staticLayer = false;
    // Changes a move at a time (a placed block): see DrawCmd::settles.
    bool settles = false;

    Vec2 WorldSize() const;
};

// Text drawn in the world, centred on its object; characterSize is the line height in world
// units.
class TextMesh : public Behaviour {
  public:
    std::string text;
    float characterSize = 0.5f;
    Color color = kWhite;
    Color outline{0, 0, 0, 0};
    int sortingOrder = 0;
};

// An axis-aligned box that takes pointer presses (its object's behaviours get OnPointerDown
// and the rest). Presses reach the collider drawn on top: higher sorting order, then nearer.
class BoxCollider2D : public Behaviour {
  public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    int sortingOrder = 0;
    bool Contains(Vec3 world) const;
};

// World drawings at this sorting order or higher go over the screen UI's lower canvases (the
// bars of a scene) but under its popups: what the finger carries stays in sight.
constexpr int kOverUiSortingOrder = 100;
// The world's drawing, back to front: below the UI into `out`, over its lower canvases into
// `overUi`.
void CollectWorldDrawing(Engine& engine, DrawList& out, DrawList& overUi);
// Every sprite of the world, shown or hidden, at its size in the view (for Renderer::Prepare).
void CollectWorldRestDrawing(Engine& engine, DrawList& out);
// A picture the world shows later than its scene is built (an effect made from a prefab, a
// sprite a cell changes to): its size in world units and the scales it is shown at.
struct WorldPicture {
    SpriteRef sprite = nullptr;
    Vec2 size{1, 1};
    float smallest = 1, largest = 1;
};
// The pictures at their sizes in the view (for Renderer::Prepare).
void CollectWorldPictures(Engine& engine, const std::vector<WorldPicture>& pictures, DrawList& out);
GameObject* RaycastWorld(const Engine& engine, Vec2 screen);

}  // namespace tf
