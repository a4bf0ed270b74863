#pragma once
// Building blocks for scene content: canvases, images, labels and buttons laid out against
// the 1080×1920 reference screen, in the game's one style.
#include <functional>
#include <string>

#include "platform/animator.h"
#include "platform/components.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tf::ui_kit {

// Anchor points of the reference screen.
constexpr Vec2 kTop{0.5f, 1}, kBottom{0.5f, 0}, kCentre{0.5f, 0.5f};
constexpr Vec2 kTopLeft{0, 1}, kTopRight{1, 1}, kBottomLeft{0, 0}, kBottomRight{1, 0};

// The game's text colours.
// How often the gentle loops of a resting screen are redrawn (the home screen's drifting
// squares and breathing play button, the map's bobbing marker): smooth to the eye at this pace,
// and the screen rests between their steps, which is the phone's battery.
constexpr float kAmbientFramesPerSecond = 15;

constexpr Color kTextLight = Color::Hex(0xFFFFFF);
constexpr Color kTextShadow = Color::Hex(0x2A1B5E, 0.85f);
// Body text on the light popup panels.
constexpr Color kTextOnPanel = Color::Hex(0x3B2A7A);

GameObject* MakeCanvas(Engine& engine, const std::string& name, int sortingOrder);
// A UI object with a rect transform placed at an anchor with an offset and size.
GameObject* MakeRect(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 position,
                     Vec2 size);
// A UI object stretched over its parent (less an inset).
GameObject* MakeStretched(GameObject* parent, const std::string& name, float inset = 0);
Image* MakeImage(GameObject* parent, const std::string& name, const std::string& sprite,
                 Vec2 anchor, Vec2 position, Vec2 size);
// The scene's backdrop "background" under everything on CANVAS: the picture SPRITE over the
// whole screen, keeping its aspect on a screen of any shape.
Image* MakeBackdrop(GameObject* canvas, const std::string& sprite);
Text* MakeLabel(GameObject* parent, const std::string& name, const std::string& text, Vec2 anchor,
                Vec2 position, Vec2 size, float fontSize, Color color = kTextLight);
// A pill button with a pressed face ("btn_green" uses btn_green.svg and btn_green_pressed.svg)
// and either a label, an icon or both.
Button* MakeButton(GameObject* parent, const std::string& name, const std::string& face,
                   Vec2 anchor, Vec2 position, Vec2 size, const std::string& label = "",
                   const std::string& icon = "");

// Puts LABELS (of one kind, in one panel: a popup's buttons) in one size group, so they show
// one size in every language; returns the group for labels made later.
std::shared_ptr<TextSizeGroup> ShareSize(std::initializer_list<Text*> labels,
                                         std::shared_ptr<TextSizeGroup> group = nullptr);
// The label of a button made by MakeButton; null when it has none.
Text* ButtonLabel(Button* button);

// A world sprite on OBJECT: the picture NAME (none when empty), its drawing order, and a size
// in world units (zero: the picture's own).
SpriteRenderer* AddSprite(GameObject* object, const std::string& name, int order,
                          Vec2 size = {0, 0});

// A popup: a dimmed full-screen root that takes every press (nothing under it reacts), a
// panel with a header plate that pops in each time the popup is shown. Hidden until shown.
struct Popup {
    GameObject* root;
    GameObject* panel;
    GameObject* header;
};
Popup MakePopup(GameObject* canvas, const std::string& name, Vec2 panelSize);
// The share of a header plate's width that is its face (panel_header.svg: 560 of 760 wide
// between the rounded ends).
constexpr float kHeaderTextShare = 560.0f / 760.0f;
// The title on a popup's header plate, shrunk to its face when a translation is long.
Text* MakeTitle(const Popup& popup, const std::string& name, float fontSize = 80);

// A rounded counter with an icon on its left and a number (coins, lives, goal progress). A
// button laid over the counter's right end (the coin shop's plus) covers `coveredEnd` of its
// width: the number keeps clear of it and shrinks instead.
Text* MakeCounter(GameObject* parent, const std::string& name, const std::string& icon, Vec2 anchor,
                  Vec2 position, Vec2 size, const std::string& labelName, const std::string& text,
                  float coveredEnd = 0);

// A plate across the top of the screen that keeps presses from the scene under it.
GameObject* MakeTopBar(GameObject* canvas, float height);
// Makes every image of ROOT's tree (ROOT's own included) one of the scene's still layers: a top
// bar's plate, buttons and counters' plates, which change only when pressed or laid out again.
void KeepStill(GameObject* root);

// Plays an animator clip each time its object is shown (a popup opening, a star appearing).
class PlayOnShow : public Behaviour {
  public:
    GameObject* target = nullptr;  // none: this object
    std::string clip = "open";
    void OnEnable() override;
};

// Keeps a label in the saved language: its text is `source`'s answer, asked again each time the
// language changes (the label lays its text out again only then).
class LocalizedText : public Behaviour {
  public:
    Text* label = nullptr;
    std::function<std::string()> source;
    void Apply();
    void OnDestroy() override;
    ~LocalizedText() override;

  private:
    friend Text* Localize(Text* label, std::function<std::string()> source);
    uint64_t token_ = 0;
};
// Gives LABEL its text from SOURCE now and after every change of language; returns LABEL.
Text* Localize(Text* label, std::function<std::string()> source);
// The game's own text KEY (see GameManager::UiText), kept in the saved language.
Text* LocalizeUi(Text* label, const std::string& key);

// A clip that scales from `from` to 1 with a small overshoot.
AnimClip PopInClip(float from, float seconds);

}  // namespace tf::ui_kit
