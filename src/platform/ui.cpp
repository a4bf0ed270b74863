#include "platform/ui.h"

#include <algorithm>
#include <charconv>

#include "platform/engine.h"
#include "platform/sprites.h"

namespace tf {

// ---- layout ----

float Canvas::ScaleFor(Vec2 screen) {
    return std::min(screen.x / kReferenceScreen.x, screen.y / kReferenceScreen.y);
}

Vec2 Canvas::SizeFor(Vec2 screen) {
    const float s = ScaleFor(screen);
    return s > 0 ? Vec2{screen.x / s, screen.y / s} : kReferenceScreen;
}

Rect RectTransform::Resolve(const Rect& parent) const {
    const float ax0 = parent.x + parent.w * anchorMin.x, ax1 = parent.x + parent.w * anchorMax.x;
    const float ay0 = parent.y + parent.h * anchorMin.y, ay1 = parent.y + parent.h * anchorMax.y;
    const float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    // The pivot sits at the anchor point (between the anchors, by the pivot) plus the offset.
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

namespace {

void LayOut(Engine& engine, GameObject& o, const Rect& parentRect, UiSpace space, float canvasScale,
            DrawList& out) {
    if (!o.activeInHierarchy()) return;
    Rect rect = parentRect;
    if (auto* rt = o.GetComponent<RectTransform>()) {
        rect = rt->Resolve(parentRect);
        // The object's scale works about its pivot, as tweens and pop-ins expect.
        const Vec3 s = o.transform().localScale;
        if (s.x != 1 || s.y != 1) {
            const float px = rect.x + rect.w * rt->pivot.x, py = rect.y + rect.h * rt->pivot.y;
            space.ox += space.sx * px * (1 - s.x);
            space.oy += space.sy * py * (1 - s.y);
            space.sx *= s.x;
            space.sy *= s.y;
        }
        rt->screenRect = space.ToScreen(rect);
        // Screen pixels per reference pixel here, the object's own scale included.
        const float drawScale = std::abs(space.sx);
        const float animScale = canvasScale > 0 ? drawScale / canvasScale : 1;
        for (auto& c : o.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled()) continue;
            const size_t first = out.cmds.size();
            g->Emit(engine, rt->screenRect, drawScale, out);
            for (size_t k = first; k < out.cmds.size(); ++k) out.cmds[k].animScale = animScale;
            if (g->raycastTarget) engine.AddPointerTarget({rt->screenRect, Ref<GameObject>(&o)});
        }
    }
    for (size_t i = 0; i < o.children().size(); ++i)
        LayOut(engine, *o.children()[i], rect, space, canvasScale, out);
}

}  // namespace

void CollectUiDrawing(Engine& engine, DrawList& out) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (const SceneSlot* slot : engine.loadedScenes())
        for (auto& root : slot->roots)
            if (auto* c = root->GetComponent<Canvas>();
                c && c->enabled() && root->activeInHierarchy())
                canvases.emplace_back(c->sortingOrder, root.get());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    const Vec2 screen = engine.screenSize();
    const float scale = Canvas::ScaleFor(screen);
    const Vec2 size = Canvas::SizeFor(screen);
    const UiSpace space{0, screen.y, scale, -scale};
    for (auto& [order, root] : canvases)
        LayOut(engine, *root, {0, 0, size.x, size.y}, space, scale, out);
}

// ---- images ----

void Image::Emit(Engine&, const Rect& screen, float, DrawList& out) {
    if (color.a <= 0) return;
    DrawCmd cmd;
    cmd.kind = sprite ? DrawCmd::Kind::Sprite : DrawCmd::Kind::Rect;
    cmd.sprite = sprite;
    cmd.dst = screen;
    cmd.color = color;
    if (sprite && preserveAspect && sprite->size.x > 0 && sprite->size.y > 0) {
        const float k = std::min(screen.w / sprite->size.x, screen.h / sprite->size.y);
        const float w = sprite->size.x * k, h = sprite->size.y * k;
        cmd.dst = {screen.x + (screen.w - w) / 2, screen.y + (screen.h - h) / 2, w, h};
    }
    const float fill = Clamp01(fillAmount);
    if (fillMethod == FillMethod::Horizontal) {
        if (fill <= 0) return;
        cmd.u1 = fill;
        cmd.dst.w *= fill;
    } else if (fillMethod == FillMethod::Vertical) {
        if (fill <= 0) return;
        cmd.v0 = 1 - fill;
        cmd.dst.y += cmd.dst.h * (1 - fill);
        cmd.dst.h *= fill;
    }
    out.cmds.push_back(std::move(cmd));
}

// ---- text layout ----

namespace {

// A piece of laid-out text: a word (or a space) in one style, or an inline sprite.
struct Run {
    std::string text;
    SpriteRef sprite = nullptr;
    Color color;
    float sizeFactor = 1;
    bool space = false;
    bool newline = false;
    float width = 0;
};

size_t Utf8Next(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(s.size(), i + len);
}

bool IsCjkStart(const std::string& s, size_t i) {
    // Japanese text has no spaces: every character may end a line.
    return static_cast<unsigned char>(s[i]) >= 0xE3;
}

void SplitWords(const std::string& text, Color color, float sizeFactor, std::vector<Run>& runs) {
    std::string word;
    auto flush = [&] {
        if (!word.empty()) runs.push_back({word, nullptr, color, sizeFactor});
        word.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const size_t next = Utf8Next(text, i);
        const char c = text[i];
        if (c == '\n') {
            flush();
            runs.push_back({"", nullptr, color, sizeFactor, false, true});
        } else if (c == ' ') {
            flush();
            runs.push_back({" ", nullptr, color, sizeFactor, true});
        } else if (IsCjkStart(text, i)) {
            flush();
            runs.push_back({text.substr(i, next - i), nullptr, color, sizeFactor});
        } else {
            word += text.substr(i, next - i);
        }
        i = next;
    }
    flush();
}

bool ParseColor(std::string_view v, Color& out) {
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    if (v.starts_with("#") && (v.size() == 7 || v.size() == 9)) {
        uint32_t rgb = 0;
        std::from_chars(v.data() + 1, v.data() + 7, rgb, 16);
        float a = 1;
        if (v.size() == 9) {
            uint32_t aa = 0;
            std::from_chars(v.data() + 7, v.data() + 9, aa, 16);
            a = aa / 255.0f;
        }
        out = Color::Hex(rgb, a);
        return true;
    }
    static const std::pair<std::string_view, uint32_t> kNamed[] = {
        {"white", 0xFFFFFF},  {"black", 0x000000},  {"red", 0xFF4D4D},  {"green", 0x5BE37A},
        {"yellow", 0xFFE14D}, {"orange", 0xFFA53D}, {"blue", 0x4DA6FF}, {"purple", 0xC27BFF}};
    for (auto& [name, rgb] : kNamed)
        if (v == name) {
            out = Color::Hex(rgb);
            return true;
        }
    return false;
}

std::vector<Run> ParseRich(Engine& engine, const std::string& text, Color base) {
    std::vector<Run> runs;
    std::vector<Color> colors{base};
    std::vector<float> sizes{1};
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('>', open);
        if (open == std::string::npos || close == std::string::npos) {
            SplitWords(text.substr(i), colors.back(), sizes.back(), runs);
            break;
        }
        SplitWords(text.substr(i, open - i), colors.back(), sizes.back(), runs);
        std::string_view tag(text.data() + open + 1, close - open - 1);
        bool known = true;
        if (tag.starts_with("sprite name=")) {
            std::string name(tag.substr(12));
            if (!name.empty() && (name.front() == '"' || name.front() == '\''))
                name = name.substr(1, name.size() >= 2 ? name.size() - 2 : 0);
            Run r;
            r.sprite = engine.sprites().Get(name);
            r.color = kWhite;
            r.sizeFactor = sizes.back();
            if (r.sprite) runs.push_back(r);
        } else if (tag.starts_with("color=")) {
            Color c = colors.back();
            ParseColor(tag.substr(6), c);
            colors.push_back(c);
        } else if (tag == "/color") {
            if (colors.size() > 1) colors.pop_back();
        } else if (tag.starts_with("size=")) {
            std::string_view v = tag.substr(5);
            float n = 0;
            std::from_chars(v.data(), v.data() + v.size(), n);
            sizes.push_back(v.ends_with("%") ? n / 100.0f : n);  // absolute sizes resolved below
            if (!v.ends_with("%")) sizes.back() = -n;
        } else if (tag == "/size") {
            if (sizes.size() > 1) sizes.pop_back();
        } else {
            known = false;
        }
        if (!known)
            SplitWords(text.substr(open, close - open + 1), colors.back(), sizes.back(), runs);
        i = close + 1;
    }
    return runs;
}

// Lays runs out in lines inside the rectangle and emits them.
void EmitRuns(Engine& engine, std::vector<Run> runs, const Text& t, const Rect& screen, float scale,
              DrawList& out) {
    Renderer& r = engine.renderer();
    float base = t.fontSize * scale;
    auto px = [&](const Run& run) {
        return run.sizeFactor < 0 ? -run.sizeFactor * scale : base * run.sizeFactor;
    };

    struct Line {
        std::vector<Run> runs;
        float width = 0, height = 0;
    };
    std::vector<Line> lines;
    for (int attempt = 0; attempt < 6; ++attempt) {
        lines.assign(1, {});
        bool overflow = false;
        for (Run& run : runs) {
            const float size = px(run);
            run.width =
                run.sprite
                    ? size * (run.sprite->size.y > 0 ? run.sprite->size.x / run.sprite->size.y : 1)
                : run.newline ? 0
                              : r.MeasureText(run.text, size).x;
            if (run.newline) {
                lines.push_back({});
                continue;
            }
            Line& line = lines.back();
            if (t.wrap && !run.space && line.width > 0 && line.width + run.width > screen.w) {
                while (!line.runs.empty() && line.runs.back().space) {
                    line.width -= line.runs.back().width;
                    line.runs.pop_back();
                }
                lines.push_back({});
            }
            Line& cur = lines.back();
            if (run.space && cur.runs.empty()) continue;
            cur.runs.push_back(run);
            cur.width += run.width;
            cur.height = std::max(cur.height, size);
            overflow = overflow || cur.width > screen.w + 0.5f;
        }
        float total = 0;
        for (auto& l : lines) {
            if (l.height == 0) l.height = base;
            total += l.height * 1.15f;
        }
        overflow = overflow || total > screen.h * 1.05f;
        if (!overflow || !t.shrinkToFit) break;
        base *= 0.85f;
    }

    float total = 0;
    for (auto& l : lines) total += l.height * 1.15f;
    float y = screen.y;
    if (t.verticalAlignment == VerticalAlign::Middle) y += (screen.h - total) / 2;
    if (t.verticalAlignment == VerticalAlign::Bottom) y += screen.h - total;
    for (auto& l : lines) {
        float x = screen.x;
        if (t.alignment == TextAlign::Center) x += (screen.w - l.width) / 2;
        if (t.alignment == TextAlign::Right) x += screen.w - l.width;
        const float lineH = l.height * 1.15f;
        for (auto& run : l.runs) {
            const float size = px(run);
            DrawCmd cmd;
            if (run.sprite) {
                cmd.kind = DrawCmd::Kind::Sprite;
                cmd.sprite = run.sprite;
                cmd.dst = {x, y + (lineH - size) / 2, run.width, size};
                cmd.color = kWhite.WithAlpha(t.color.a);
            } else if (!run.space) {
                cmd.kind = DrawCmd::Kind::Text;
                cmd.text = run.text;
                cmd.fontPx = size;
                cmd.dst = {x, y + (lineH - size) / 2, run.width, size};
                cmd.color = run.color.WithAlpha(run.color.a * t.color.a);
                cmd.outline = t.outline;
                cmd.outlinePx = t.outline.a > 0 ? t.outlineWidth * scale : 0;
            }
            if (!run.space) out.cmds.push_back(std::move(cmd));
            x += run.width;
        }
        y += lineH;
    }
}

}  // namespace

void Text::Emit(Engine& engine, const Rect& screen, float scale, DrawList& out) {
    if (text.empty() || color.a <= 0) return;
    std::vector<Run> runs;
    SplitWords(text, color, 1, runs);
    EmitRuns(engine, std::move(runs), *this, screen, scale, out);
}

void RichText::Emit(Engine& engine, const Rect& screen, float scale, DrawList& out) {
    if (text.empty() || color.a <= 0) return;
    EmitRuns(engine, ParseRich(engine, text, color), *this, screen, scale, out);
}

// ---- buttons ----

void Button::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Image>();
    if (targetGraphic) {
        targetGraphic->raycastTarget = true;
        if (!normalSprite) normalSprite = targetGraphic->sprite;
    }
    restScale_ = transform().localScale;
}

void Button::ShowPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    if (targetGraphic && pressedSprite)
        targetGraphic->sprite = pressed ? pressedSprite : normalSprite;
    if (targetGraphic && !pressedSprite) {
        const float k = pressed ? 0.85f : 1 / 0.85f;
        targetGraphic->color = {targetGraphic->color.r * k, targetGraphic->color.g * k,
                                targetGraphic->color.b * k, targetGraphic->color.a};
    }
    if (pressed) restScale_ = transform().localScale;
    transform().localScale = pressed ? restScale_ * 0.96f : restScale_;
}

void Button::OnPointerDown() {
    if (interactable) ShowPressed(true);
}

void Button::OnPointerUp() {
    ShowPressed(false);
}

void Button::OnPointerClick() {
    if (interactable) onClick.Raise();
}

void Button::Click() {
    if (interactable && isActiveAndEnabled()) onClick.Raise();
}

void Button::OnDisable() {
    ShowPressed(false);
}

void Button::SetIcon(SpriteRef icon) {
    if (GameObject* child = gameObject()->Find("icon"))
        if (auto* image = child->GetComponent<Image>()) {
            image->sprite = icon;
            return;
        }
    if (targetGraphic) targetGraphic->sprite = icon;
    normalSprite = icon;
}

// ---- toggles ----

void Toggle::setIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    if (graphic) graphic->SetActive(on);
    onValueChanged.Raise(on);
}

void Toggle::OnPointerClick() {
    if (interactable) setIsOn(!isOn_);
}

// ---- input fields ----

void InputField::setText(const std::string& value) {
    text_ = value;
    if (characterLimit > 0 && static_cast<int>(text_.size()) > characterLimit)
        text_.resize(characterLimit);
    caret_ = static_cast<int>(text_.size());
    Refresh();
    onValueChanged.Raise(text_);
}

void InputField::ActivateInputField() {
    if (!interactable) return;
    // One field has the keyboard at a time.
    engine().ForEachObject([&](GameObject& o) {
        if (auto* f = o.GetComponent<InputField>(); f && f != this) f->DeactivateInputField();
    });
    focused_ = true;
    caret_ = static_cast<int>(text_.size());
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    Refresh();
    onEndEdit.Raise(text_);
}

void InputField::TypeCharacter(char c) {
    if (!interactable) return;
    if (characterLimit > 0 && static_cast<int>(text_.size()) >= characterLimit) return;
    if (onValidateInput) c = onValidateInput(text_, caret_, c);
    if (c == 0) return;
    caret_ = std::clamp(caret_, 0, static_cast<int>(text_.size()));
    text_.insert(text_.begin() + caret_, c);
    ++caret_;
    Refresh();
    onValueChanged.Raise(text_);
}

void InputField::Backspace() {
    if (!interactable || caret_ <= 0 || text_.empty()) return;
    caret_ = std::min(caret_, static_cast<int>(text_.size()));
    text_.erase(text_.begin() + caret_ - 1);
    --caret_;
    Refresh();
    onValueChanged.Raise(text_);
}

void InputField::Update() {
    if (!focused_) return;
    for (char c : engine().input().TakeTyped()) TypeCharacter(c);
    for (int n = engine().input().TakeBackspaces(); n > 0; --n) Backspace();
    blink_ += engine().time().unscaledDeltaTime;
    if (blink_ > 1) blink_ -= 1;
    Refresh();
}

void InputField::Refresh() {
    if (textComponent) {
        std::string shown = text_;
        if (focused_ && blink_ < 0.5f) shown.insert(std::min<size_t>(caret_, shown.size()), "|");
        textComponent->text = shown;
    }
    if (placeholder) placeholder->gameObject()->SetActive(text_.empty() && !focused_);
}

}  // namespace tf
