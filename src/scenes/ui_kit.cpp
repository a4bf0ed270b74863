/*
 * Builds the scenes' UI objects from small factories that lean on one another: MakeRect places a
 * child object, MakeImage and MakeLabel put a graphic on it, and buttons, counters and popups are
 * composed from those. Sizes inside a composite are fractions of the size passed in, so a control
 * keeps its proportions at any scale. Popups animate through PlayOnShow, which starts a clip
 * whenever its object is enabled. Localized labels carry a LocalizedText component that subscribes
 * to the language event and must unsubscribe before it dies.
 */
#include "scenes/ui_kit.h"

#include <algorithm>

#include "data/game_manager.h"
#include "platform/sprites.h"

namespace tf::ui_kit {

GameObject* MakeCanvas(Engine& engine, const std::string& name, int sortingOrder) {
    GameObject* o = engine.CreateObject(name);
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

GameObject* MakeRect(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 position,
                     Vec2 size) {
    GameObject* o = parent->engine().CreateObject(name, parent);
    o->AddComponent<RectTransform>()->SetAnchor(anchor, position, size);
    return o;
}

GameObject* MakeStretched(GameObject* parent, const std::string& name, float inset) {
    GameObject* o = parent->engine().CreateObject(name, parent);
    o->AddComponent<RectTransform>()->Stretch(inset);
    return o;
}

// Marked as a static layer, so it suits a picture that does not change from frame to frame.
Image* MakeBackdrop(GameObject* canvas, const std::string& sprite) {
    auto* image = MakeStretched(canvas, "background")->AddComponent<Image>();
    image->sprite = canvas->engine().sprites().Get(sprite);
    image->cover = true;
    image->staticLayer = true;
    return image;
}

Image* MakeImage(GameObject* parent, const std::string& name, const std::string& sprite,
                 Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = MakeRect(parent, name, anchor, position, size);
    auto* image = o->AddComponent<Image>();
    // With an empty name the image keeps no sprite, and the sprite store is not asked for one.
    if (!sprite.empty()) image->sprite = parent->engine().sprites().Get(sprite);
    return image;
}

Text* MakeLabel(GameObject* parent, const std::string& name, const std::string& text, Vec2 anchor,
                Vec2 position, Vec2 size, float fontSize, Color color) {
    GameObject* o = MakeRect(parent, name, anchor, position, size);
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->outline = kTextShadow;
    // The outline is 6% of the font size but at least 2: size 80 gets 4.8, while size 30 would get
    // 1.8 and is raised to 2.
    label->outlineWidth = std::max(2.0f, fontSize * 0.06f);
    return label;
}

// The image is made first because the button both shows its sprite and swaps it. The face name
// must have a partner sprite ending in "_pressed". Icon and label are children named "icon" and
// "label"; ButtonLabel finds the text by that second name, so renaming it here breaks that lookup.
Button* MakeButton(GameObject* parent, const std::string& name, const std::string& face,
                   Vec2 anchor, Vec2 position, Vec2 size, const std::string& label,
                   const std::string& icon) {
    Engine& engine = parent->engine();
    Image* image = MakeImage(parent, name, face, anchor, position, size);
    auto* button = image->gameObject()->AddComponent<Button>();
    button->targetGraphic = image;
    button->normalSprite = image->sprite;
    button->pressedSprite = engine.sprites().Get(face + "_pressed");
    const bool both = !label.empty() && !icon.empty();
    if (!icon.empty()) {
        const float side = size.y * 0.5f;
        // With both parts on a 400 by 100 button, the icon is 50 wide and centred at x = -145, so
        // it ends at -120. Alone, it sits in the middle.
        const Vec2 at =
            both ? Vec2{-size.x / 2 + size.y * 0.55f, size.y * 0.04f} : Vec2{0, size.y * 0.04f};
        MakeImage(image->gameObject(), "icon", icon, kCentre, at, {side, side})->preserveAspect =
            true;
    }
    if (!label.empty()) {
        // The label moves right and narrows by the same amount. On the 400 by 100 button the shift
        // is 30 and the width 290, so the text box runs from -115 to 175 and clears the icon's end
        // at -120.
        const float shift = both ? size.y * 0.3f : 0;
        MakeLabel(image->gameObject(), "label", label, kCentre, {shift, size.y * 0.05f},
                  {size.x * 0.8f - shift, size.y * 0.6f}, size.y * 0.36f);
    }
    return button;
}

// Null labels are skipped, so the result of ButtonLabel can be passed straight in even for a
// button with only an icon. Pass the returned group back in to add labels later; without it a new,
// separate group is made.
std::shared_ptr<TextSizeGroup> ShareSize(std::initializer_list<Text*> labels,
                                         std::shared_ptr<TextSizeGroup> group) {
    if (!group) group = std::make_shared<TextSizeGroup>();
    for (Text* label : labels)
        if (label) label->sizeGroup = group;
    return group;
}

Text* ButtonLabel(Button* button) {
    GameObject* label = button ? button->gameObject()->Find("label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

SpriteRenderer* AddSprite(GameObject* object, const std::string& name, int order, Vec2 size) {
    auto* sr = object->AddComponent<SpriteRenderer>();
    if (!name.empty()) sr->sprite = object->engine().sprites().Get(name);
    sr->sortingOrder = order;
    sr->size = size;
    return sr;
}

// The popup is toggled through its root, so PlayOnShow sits on the root while the Animator it
// starts sits on the panel: the dimmed background stays still and only the panel scales. The clip
// key "open" must match PlayOnShow's default clip name. The header is 84% of the panel's width, so
// a 900 wide panel gets a 756 wide plate.
Popup MakePopup(GameObject* canvas, const std::string& name, Vec2 panelSize) {
    GameObject* root = MakeStretched(canvas, name);
    auto* dim = root->AddComponent<Image>();
    dim->color = Color::Hex(0x0B0820, 0.72f);
    dim->raycastTarget = true;
    Image* panel = MakeImage(root, "panel", "panel", kCentre, {0, 0}, panelSize);
    Image* header = MakeImage(panel->gameObject(), "header", "panel_header", kTop, {0, 10},
                              {panelSize.x * 0.84f, 170});
    auto* pop = panel->gameObject()->AddComponent<Animator>();
    pop->useRealTime = true;  // popups open while the game clock is stopped too
    pop->clips["open"] = PopInClip(0.6f, 0.25f);
    root->AddComponent<PlayOnShow>()->target = panel->gameObject();
    root->SetActive(false);
    return {root, panel->gameObject(), header->gameObject()};
}

// The title starts empty for the caller to fill, for example through Localize. On a 756 by 170
// header its box is about 557 by 112.
Text* MakeTitle(const Popup& popup, const std::string& name, float fontSize) {
    // The plate's face, less its rounded ends: the ribbon tails beside it are not for text.
    const Vec2 header = popup.header->GetComponent<RectTransform>()->sizeDelta;
    return MakeLabel(popup.header, name, "", kCentre, {0, header.y * 0.035f},
                     {header.x * kHeaderTextShare, header.y * 0.66f}, fontSize);
}

Text* MakeCounter(GameObject* parent, const std::string& name, const std::string& icon, Vec2 anchor,
                  Vec2 position, Vec2 size, const std::string& labelName, const std::string& text,
                  float coveredEnd) {
    Image* pill = MakeImage(parent, name, "pill", anchor, position, size);
    const float side = size.y * 0.96f;
    MakeImage(pill->gameObject(), name + "Icon", icon, {0, 0.5f}, {size.y * 0.22f, 0}, {side, side})
        ->preserveAspect = true;
    // The number runs from past the icon to near the pill's end, or to a little short of the
    // button over it.
    const float left = -size.x / 2 + size.y * 0.82f;
    // For a 300 by 100 pill the text starts at x = -68. With nothing covering the end, right is
    // 150 - 18 = 132 and the box is 200 wide; with coveredEnd 60 it is 150 - 68 = 82 and the box
    // is 150 wide.
    const float right = size.x / 2 - std::max(size.y * 0.18f, coveredEnd + size.y * 0.08f);
    return MakeLabel(pill->gameObject(), labelName, text, kCentre, {(left + right) / 2, 2},
                     {right - left, size.y * 0.78f}, size.y * 0.6f);
}

GameObject* MakeTopBar(GameObject* canvas, float height) {
    GameObject* bar = MakeRect(canvas, "topBar", kTop, {0, -height / 2}, {0, height});
    auto* rt = bar->GetComponent<RectTransform>();
    // Splitting the anchors between the two top corners makes the bar follow the canvas width,
    // which is why MakeRect was given a width of 0. This has to come after MakeRect, which places
    // both at the top centre.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    auto* image = bar->AddComponent<Image>();
    image->sprite = canvas->engine().sprites().Get("topbar");
    image->raycastTarget = true;
    return bar;
}

// Walks the tree as it is now, so children added afterwards are not marked; call it once the bar
// is complete.
void KeepStill(GameObject* root) {
    if (!root) return;
    if (auto* image = root->GetComponent<Image>()) image->staticLayer = true;
    for (const auto& child : root->children()) KeepStill(child.get());
}

void PlayOnShow::OnEnable() {
    // Without a target the component's own object is used; an object that has no Animator is left
    // alone.
    GameObject* o = target ? target : gameObject();
    if (auto* a = o->GetComponent<Animator>()) a->Play(clip);
}

void LocalizedText::Apply() {
    if (label && source) label->text = source();
}

void LocalizedText::OnDestroy() {
    GameManager::onLanguageChanged.Unsubscribe(token_);
    // Clearing the token keeps the destructor from unsubscribing a second time.
    token_ = 0;
}

LocalizedText::~LocalizedText() {
    // A label of a popup never shown ends with its scene without OnDestroy.
    if (token_) GameManager::onLanguageChanged.Unsubscribe(token_);
}

// The label must not be null. The source is kept and called again on later language changes, so
// whatever it captures has to outlive the label.
Text* Localize(Text* label, std::function<std::string()> source) {
    auto* keeper = label->gameObject()->AddComponent<LocalizedText>();
    keeper->label = label;
    keeper->source = std::move(source);
    // The handler holds a bare pointer to the keeper, which is why both OnDestroy and the
    // destructor see to the subscription: one left behind would call into a freed object.
    keeper->token_ = GameManager::onLanguageChanged.Subscribe([keeper] { keeper->Apply(); });
    keeper->Apply();
    return label;
}

Text* LocalizeUi(Text* label, const std::string& key) {
    // The key is captured by value because the lambda is called long after the argument's lifetime
    // ends.
    return Localize(label, [key] { return GameManager::UiText(key); });
}

AnimClip PopInClip(float from, float seconds) {
    AnimClip clip;
    clip.ease = Ease::OutBack;
    // Only the scale is keyed; the other two channels are left empty. The OutBack ease carries the
    // scale past 1 before it settles there.
    clip.keys = {{0, std::nullopt, Vec3{from, from, 1}, std::nullopt},
                 {seconds, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
    return clip;
}

}  // namespace tf::ui_kit
