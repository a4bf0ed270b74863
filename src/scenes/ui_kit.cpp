#include "scenes/ui_kit.h"

#include "platform/sprites.h"

namespace tf::ui_kit {

GameObject* MakeCanvas(Engine& engine, const std::string& name, int sortingOrder) {
    GameObject* o = engine.CreateObject(name);
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

GameObject* MakeRect(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = parent->engine().CreateObject(name, parent);
    o->AddComponent<RectTransform>()->SetAnchor(anchor, position, size);
    return o;
}

GameObject* MakeStretched(GameObject* parent, const std::string& name, float inset) {
    GameObject* o = parent->engine().CreateObject(name, parent);
    o->AddComponent<RectTransform>()->Stretch(inset);
    return o;
}

Image* MakeImage(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                 Vec2 position, Vec2 size) {
    GameObject* o = MakeRect(parent, name, anchor, position, size);
    auto* image = o->AddComponent<Image>();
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
    label->outlineWidth = std::max(2.0f, fontSize * 0.06f);
    return label;
}

Button* MakeButton(GameObject* parent, const std::string& name, const std::string& face, Vec2 anchor,
                   Vec2 position, Vec2 size, const std::string& label, const std::string& icon) {
    Engine& engine = parent->engine();
    Image* image = MakeImage(parent, name, face, anchor, position, size);
    auto* button = image->gameObject()->AddComponent<Button>();
    button->targetGraphic = image;
    button->normalSprite = image->sprite;
    button->pressedSprite = engine.sprites().Get(face + "_pressed");
    const bool both = !label.empty() && !icon.empty();
    if (!icon.empty()) {
        const float side = size.y * 0.5f;
        const Vec2 at = both ? Vec2{-size.x / 2 + size.y * 0.55f, size.y * 0.04f} : Vec2{0, size.y * 0.04f};
        MakeImage(image->gameObject(), "icon", icon, kCentre, at, {side, side})->preserveAspect = true;
    }
    if (!label.empty()) {
        const float shift = both ? size.y * 0.3f : 0;
        MakeLabel(image->gameObject(), "label", label, kCentre, {shift, size.y * 0.05f},
                  {size.x * 0.8f - shift, size.y * 0.6f}, size.y * 0.36f);
    }
    return button;
}

}  // namespace tf::ui_kit
