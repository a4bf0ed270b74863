#pragma once
// Screen-space UI laid out by anchors against a 1080×1920 reference screen: canvases, rect
// transforms, images with a fill amount, text, rich text with inline sprites, buttons,
// toggles and input fields. Drawn after the world, in hierarchy order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/event.h"
#include "platform/game_object.h"

namespace tf {

class Engine;

constexpr Vec2 kReferenceScreen{1080, 1920};

// The root of a UI tree. Canvases draw in sorting order, above the world.
class Canvas : public Behaviour {
  public:
    int sortingOrder = 0;
    // Reference pixels to screen pixels for a screen of this size: the whole reference
    // screen fits, and the canvas grows along the longer side.
    static float ScaleFor(Vec2 screen);
    static Vec2 SizeFor(Vec2 screen);
};

// Where a UI object sits in its parent: anchors (0…1 of the parent, y up), a pivot, an offset
// of the pivot from the anchor point and a size added to the anchors' span (reference px).
class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rectangle in the parent's space, given the parent's rectangle.
    Rect Resolve(const Rect& parent) const;
    // Shorthands for the usual set-ups.
    void SetAnchor(Vec2 anchor, Vec2 position, Vec2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = position;
        sizeDelta = size;
    }
    void Stretch(float inset = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {0, 0};
        sizeDelta = {-2 * inset, -2 * inset};
    }
    // The last screen rectangle it was drawn at (pixels, top-left origin).
    Rect screenRect;
};

// Maps a UI object's space to the screen, as the layout walks down the tree.
struct UiSpace {
    float ox = 0, oy = 0, sx = 1, sy = -1;
    Rect ToScreen(const Rect& r) const {
        return {ox + sx * r.x, oy + sy * (r.y + r.h), sx * r.w, -sy * r.h};
    }
};

// Something a UI object draws in its rectangle.
class Graphic : public Behaviour {
  public:
    Color color = kWhite;
    bool raycastTarget = false;
    // Adds this graphic's drawing for the screen rectangle; scale is screen px per reference px.
    virtual void Emit(Engine& engine, const Rect& screen, float scale, DrawList& out) = 0;
};

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Graphic {
  public:
    SpriteRef sprite = nullptr;  // none: a plain rectangle of the colour
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0 … 1 of the picture shown, from the left (or the bottom)
    bool preserveAspect = false;
    // Fills the whole rectangle keeping the picture's aspect, the overflow cut evenly away: a
    // backdrop on a screen of any shape.
    bool cover = false;
    // Part of the scene's still layers (a backdrop): see DrawCmd::staticLayer.
    bool staticLayer = false;
    void Emit(Engine& engine, const Rect& screen, float scale, DrawList& out) override;
};

enum class VerticalAlign { Top, Middle, Bottom };

class Text;

// Labels of one kind in one panel (a popup's buttons, the booster names) show one size: the
// largest at which every member fits its box, so a long translation shrinks its siblings with
// it rather than standing out. A member reports its own fitted size when its text, size or box
// changes; members hidden since keep their last report.
class TextSizeGroup {
  public:
    void Report(const Text* member, float fitted);
    void Leave(const Text* member);
    // The smallest size reported (reference px); 0 while nobody has reported.
    float size() const { return size_; }

  private:
    std::vector<std::pair<const Text*, float>> members_;
    float size_ = 0;
};

class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 48;  // line height in reference pixels
    TextAlign alignment = TextAlign::Center;
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    bool wrap = true;
    bool shrinkToFit = true;  // text too long for its box shrinks until it fits
    // Shared with the other labels of its kind; none: the label fits on its own.
    std::shared_ptr<TextSizeGroup> sizeGroup;
    Color outline{0, 0, 0, 0};
    float outlineWidth = 3;  // reference pixels
    // A label shows at most this much of its text (cut where a character starts): a label is a
    // line or a short paragraph, and laying out a book would stall the frame.
    static constexpr size_t kMaxLabelBytes = 4096;
    ~Text() override;
    // Lays the text out only when it, its size, its box or its group's size has changed since
    // the last frame; the size it fits at is found at the canvas's resting scale, so a pop-in
    // does not change it.
    void Emit(Engine& engine, const Rect& screen, float scale, DrawList& out) override;
    // What the last layout drew: the size (reference px) and the pieces' outer rectangle in
    // screen pixels from the box's top left (empty before the first layout).
    float shownFontSize() const;
    Rect shownBounds() const;
    struct Layout;

  protected:
    virtual bool IsRich() const { return false; }

  private:
    struct Fit {
        std::string text;
        float fontSize = 0, scale = 0, w = 0, h = 0;
        bool wrap = false, shrinkToFit = false;
        float fitted = 0;
        int face = 0;
    };
    Fit fit_;
    std::shared_ptr<const Layout> layout_;
};

// Text with tags: <sprite name=NAME> draws that sprite inline at the line height,
// <color=#RRGGBB> or <color=name> … </color> and <size=N> … </size> (N in reference px or
// N%, held to 1 … 512 px and 10 … 1000 %) style the runs between them.
class RichText : public Text {
  protected:
    bool IsRich() const override { return true; }
};

// A button: presses show the pressed face (or a darker tint and a small squash), a release
// over it tells the engine (buttonClicked) and raises onClick.
class Button : public Behaviour {
  public:
    Image* targetGraphic = nullptr;
    SpriteRef normalSprite = nullptr;
    SpriteRef pressedSprite = nullptr;
    bool interactable = true;
    Event<> onClick;
    // Clicks from code and scripts go through the same path as a finger.
    void Click();
    // Shows a picture on the button: on its "icon" child when it has one, else as its face.
    void SetIcon(SpriteRef icon);

    void Awake() override;
    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnPointerClick() override;
    void OnDisable() override;

  private:
    void ShowPressed(bool pressed);
    // Tells the engine of the tap, then the button's own handlers.
    void Raise();
    bool pressed_ = false;
    Vec3 restScale_{1, 1, 1};
};

class Toggle : public Behaviour {
  public:
    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    GameObject* graphic = nullptr;  // shown while on
    bool interactable = true;
    Event<bool> onValueChanged;
    void OnPointerClick() override;

  private:
    bool isOn_ = false;
};

// A one-line text field. Typed characters pass through onValidateInput (return 0 to refuse a
// character) and the character limit; the caret sits after the last character typed.
class InputField : public Behaviour {
  public:
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    int characterLimit = 0;  // 0: no limit
    bool interactable = true;
    std::function<char(const std::string& text, int charIndex, char added)> onValidateInput;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(const std::string& value);
    // The same without telling the listeners: a formatter rewriting what was just typed.
    void SetTextWithoutNotify(const std::string& value);
    int caretPosition() const { return caret_; }
    void setCaretPosition(int caret);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Types one character as a keyboard would: filter, limit, then insert at the caret.
    void TypeCharacter(char c);
    void Backspace();

    void Update() override;
    // The caret blinks while the field has the focus.
    double SecondsToNextChange() const override;
    void OnPointerClick() override { ActivateInputField(); }
    void OnDisable() override { DeactivateInputField(); }

  private:
    void Refresh();
    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
    float blink_ = 0;
};

// Canvases at this sorting order or higher are popups, drawn over everything of the world.
constexpr int kPopupCanvasOrder = 10;
// The UI of the canvases whose sorting order lies in [fromOrder, toOrder), back to front.
void CollectUiDrawing(Engine& engine, DrawList& out, int fromOrder, int toOrder);
// Every sprite of every canvas, shown or hidden, at its resting size (for Renderer::Prepare).
void CollectUiRestDrawing(Engine& engine, DrawList& out);

}  // namespace tf
