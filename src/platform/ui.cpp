#include "platform/ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/numbers.h"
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

// An image's picture in its rectangle cmd.dst: stretched over it, fitted inside it (centred)
// keeping its aspect, or covering it keeping its aspect.
void ShapePicture(DrawCmd& cmd, SpriteRef sprite, bool preserveAspect, bool cover) {
    if (!sprite || !(sprite->size.x > 0 && sprite->size.y > 0)) return;
    if (cover) {
        CropToCover(cmd, sprite->size);
    } else if (preserveAspect) {
        const Rect box = cmd.dst;
        const float k = std::min(box.w / sprite->size.x, box.h / sprite->size.y);
        const float w = sprite->size.x * k, h = sprite->size.y * k;
        cmd.dst = {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
    }
}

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

// The pictures of O and everything under it as they look at rest (shown, unscaled, opaque),
// whether or not they are shown now: what a popup will need when it opens.
void LayOutAtRest(GameObject& o, const Rect& parentRect, UiSpace space, DrawList& out) {
    Rect rect = parentRect;
    if (auto* rt = o.GetComponent<RectTransform>()) {
        rect = rt->Resolve(parentRect);
        const Rect screen = space.ToScreen(rect);
        auto add = [&](SpriteRef sprite, const Image& image) {
            if (!sprite || !(screen.w > 0 && screen.h > 0)) return;
            DrawCmd cmd;
            cmd.sprite = sprite;
            cmd.dst = screen;
            ShapePicture(cmd, sprite, image.preserveAspect, image.cover);
            out.cmds.push_back(std::move(cmd));
        };
        for (auto& c : o.components()) {
            if (auto* image = dynamic_cast<Image*>(c.get())) add(image->sprite, *image);
            if (auto* button = dynamic_cast<Button*>(c.get()); button && button->targetGraphic)
                add(button->pressedSprite, *button->targetGraphic);
        }
    }
    for (size_t i = 0; i < o.children().size(); ++i)
        LayOutAtRest(*o.children()[i], rect, space, out);
}

// The canvases of the loaded scenes in drawing order, only those shown or every one.
std::vector<GameObject*> Canvases(Engine& engine, bool shownOnly) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (const SceneSlot* slot : engine.loadedScenes())
        for (auto& root : slot->roots)
            if (auto* c = root->GetComponent<Canvas>();
                c && (!shownOnly || (c->enabled() && root->activeInHierarchy())))
                canvases.emplace_back(c->sortingOrder, root.get());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<GameObject*> roots;
    for (auto& [order, root] : canvases) roots.push_back(root);
    return roots;
}

}  // namespace

void CollectUiRestDrawing(Engine& engine, DrawList& out) {
    const Vec2 screen = engine.screenSize();
    const float scale = Canvas::ScaleFor(screen);
    const Vec2 size = Canvas::SizeFor(screen);
    for (GameObject* root : Canvases(engine, false))
        LayOutAtRest(*root, {0, 0, size.x, size.y}, {0, screen.y, scale, -scale}, out);
}

void CollectUiDrawing(Engine& engine, DrawList& out, int fromOrder, int toOrder) {
    const Vec2 screen = engine.screenSize();
    const float scale = Canvas::ScaleFor(screen);
    const Vec2 size = Canvas::SizeFor(screen);
    const UiSpace space{0, screen.y, scale, -scale};
    for (GameObject* root : Canvases(engine, true)) {
        const int order = root->GetComponent<Canvas>()->sortingOrder;
        if (order < fromOrder || order >= toOrder) continue;
        LayOut(engine, *root, {0, 0, size.x, size.y}, space, scale, out);
    }
}

// ---- images ----

void Image::Emit(Engine&, const Rect& screen, float, DrawList& out) {
    if (color.a <= 0) return;
    DrawCmd cmd;
    cmd.kind = sprite ? DrawCmd::Kind::Sprite : DrawCmd::Kind::Rect;
    cmd.sprite = sprite;
    cmd.dst = screen;
    cmd.color = color;
    cmd.staticLayer = staticLayer;
    ShapePicture(cmd, sprite, preserveAspect, cover);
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

// The laid-out label: what it was laid out for, and its pieces placed in its box.
struct Text::Layout {
    std::string text;
    float fontSize = 0, size = 0, scale = 0, w = 0, h = 0;
    TextAlign alignment{};
    VerticalAlign verticalAlignment{};
    bool wrap = false;

    // A word or an inline sprite, at `dst` from the box's top left corner.
    struct Piece {
        std::string text;
        SpriteRef sprite = nullptr;
        std::optional<Color> color;  // none: the label's own colour
        Rect dst;
        float fontPx = 0;
    };
    std::vector<Piece> pieces;
    int face = 0;

    bool Fits(const Text& t, std::string_view shown, const Rect& box, float s, float sz) const {
        return text == shown && fontSize == t.fontSize && size == sz && scale == s && w == box.w &&
               h == box.h && alignment == t.alignment && verticalAlignment == t.verticalAlignment &&
               wrap == t.wrap;
    }
};

namespace {

// A piece of text in one style: a word (or a space), a line break or an inline sprite.
struct Run {
    std::string text;
    SpriteRef sprite = nullptr;
    std::optional<Color> color;  // none: the label's own colour
    float sizeFactor = 1;        // of the label's size; negative: minus the size in reference px
    bool space = false;
    bool newline = false;
    // Japanese: no line may end between the run before and this one (the two stand in one
    // phrase), unless the phrase is too long for a whole line.
    bool joinPrev = false;
    float width = 0;
};

// Rich text sizes are held to what a label can show; a size past them (1e38, inf) would
// overflow the pixel sizes that text and sprites are drawn at.
constexpr float kMinRichSizePx = 1, kMaxRichSizePx = 512;
constexpr float kMinRichSizeFactor = 0.1f, kMaxRichSizeFactor = 10;

size_t Utf8Next(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(s.size(), i + len);
}

bool IsCjkStart(const std::string& s, size_t i) {
    // Japanese text has no spaces: a line may end between any two of its characters, except
    // where the rules below forbid it.
    return static_cast<unsigned char>(s[i]) >= 0xE3;
}

// The code point of the UTF-8 character at byte i (malformed bytes read as themselves).
uint32_t CodePoint(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (len == 1 || i + len > s.size()) return c;
    uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

uint32_t LastCodePoint(std::string_view s) {
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return CodePoint(s, i);
}

// Characters a Japanese line may not start with: closing brackets and punctuation, the
// small kana, the long-vowel and repeat marks (kinsoku).
bool NoLineStart(uint32_t cp) {
    static constexpr std::u32string_view kChars =
        U")]},.!?:;%\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\u203C\u2047\u2048"
        U"\u2049\u2026\u2025\u3005\u309D\u309E\u30FD\u30FE\u30FC\uFF5E\u301C\uFF09\uFF3D"
        U"\uFF5D\u3015\u3009\u300B\u300D\u300F\u3011\u3019\u3017\u201D\u2019\uFF60"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6";
    return kChars.find(static_cast<char32_t>(cp)) != std::u32string_view::npos ||
           (cp >= 0x31F0 && cp <= 0x31FF);
}

// Characters a line may not end with: opening brackets and quotes.
bool NoLineEnd(uint32_t cp) {
    static constexpr std::u32string_view kChars =
        U"([{\uFF08\uFF3B\uFF5B\u3014\u3008\u300A\u300C\u300E\u3010\u3018\u3016\u201C"
        U"\u2018\uFF5F";
    return kChars.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

bool IsHiragana(uint32_t cp) {
    return cp >= 0x3041 && cp <= 0x309F;
}

// Japanese punctuation and closing marks: a phrase ends after them.
bool IsJapanesePunctuation(uint32_t cp) {
    return (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF01 && cp <= 0xFF0F) ||
           (cp >= 0xFF1A && cp <= 0xFF20) || (cp >= 0xFF3B && cp <= 0xFF40) ||
           (cp >= 0xFF5B && cp <= 0xFF65) || cp == 0x2026 || cp == 0x2025;
}

// The text a label shows: at most kMaxLabelBytes, cut where a character starts.
std::string_view ShownText(const std::string& text) {
    if (text.size() <= Text::kMaxLabelBytes) return text;
    size_t end = Text::kMaxLabelBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string_view(text).substr(0, end);
}

void SplitWords(const std::string& text, std::optional<Color> color, float sizeFactor,
                std::vector<Run>& runs) {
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

// The size factor of a <size=…> tag: N reference pixels (stored negative) or N% of the label's
// size, held to the sizes a label can show; an unreadable value leaves the size as it is.
float RichSizeFactor(std::string_view v, float current) {
    const bool percent = v.ends_with("%");
    if (percent) v.remove_suffix(1);
    const std::optional<float> read =
        ParseNumber(v, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    if (!read) return current;
    const float n = *read;
    return percent ? std::clamp(n / 100.0f, kMinRichSizeFactor, kMaxRichSizeFactor)
                   : -std::clamp(n, kMinRichSizePx, kMaxRichSizePx);
}

std::vector<Run> ParseRich(Engine& engine, const std::string& text) {
    std::vector<Run> runs;
    std::vector<std::optional<Color>> colors{std::nullopt};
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
            std::optional<Color> c = colors.back();
            if (Color parsed; ParseColor(tag.substr(6), parsed)) c = parsed;
            colors.push_back(c);
        } else if (tag == "/color") {
            if (colors.size() > 1) colors.pop_back();
        } else if (tag.starts_with("size=")) {
            sizes.push_back(RichSizeFactor(tag.substr(5), sizes.back()));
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

// Joins what may not be parted at a line's end: a character that may not start a line to the
// one before it, one that may not end a line to the one after, when nothing (no space, no
// style change) stands between them.
void GlueUnbreakable(std::vector<Run>& runs) {
    std::vector<Run> glued;
    glued.reserve(runs.size());
    for (Run& run : runs) {
        const bool text = !run.sprite && !run.space && !run.newline && !run.text.empty();
        if (text && !glued.empty()) {
            Run& prev = glued.back();
            const bool prevText =
                !prev.sprite && !prev.space && !prev.newline && !prev.text.empty();
            if (prevText && prev.color == run.color && prev.sizeFactor == run.sizeFactor &&
                (NoLineStart(CodePoint(run.text, 0)) || NoLineEnd(LastCodePoint(prev.text)))) {
                prev.text += run.text;
                continue;
            }
        }
        glued.push_back(std::move(run));
    }
    runs = std::move(glued);
}

// Japanese is written without spaces, and a line broken inside a word reads badly: a line may
// end only where a phrase ends, after its closing particles (kana after a word of kanji,
// katakana, digits or a picture) or after punctuation. Runs between two such places are marked
// as one phrase.
void JoinJapanesePhrases(std::vector<Run>& runs) {
    auto ink = [](const Run& r) { return !r.space && !r.newline && (r.sprite || !r.text.empty()); };
    for (size_t i = 1; i < runs.size(); ++i) {
        const Run& prev = runs[i - 1];
        Run& run = runs[i];
        if (!ink(prev) || !ink(run)) continue;
        // Pictures stand inside a phrase, like a word of kanji.
        const uint32_t last = prev.sprite ? 0 : LastCodePoint(prev.text);
        const uint32_t first = run.sprite ? 0 : CodePoint(run.text, 0);
        // As IsCjkStart reads a character's first byte.
        if (last < 0x3000 && first < 0x3000) continue;
        const bool phraseEnds =
            IsJapanesePunctuation(last) || (IsHiragana(last) && !IsHiragana(first));
        run.joinPrev = !phraseEnds;
    }
}

// The runs of a label's text, with the unbreakable ones joined.
std::vector<Run> MakeRuns(Engine& engine, const std::string& text, bool rich) {
    std::vector<Run> runs;
    if (rich)
        runs = ParseRich(engine, text);
    else
        SplitWords(text, std::nullopt, 1, runs);
    GlueUnbreakable(runs);
    JoinJapanesePhrases(runs);
    return runs;
}

// One line of a label and the runs on it.
struct Line {
    std::vector<Run> runs;
    float width = 0, height = 0;
};

struct Lines {
    std::vector<Line> lines;
    float height = 0;  // of all lines, with their spacing
    bool fits = true;
};

constexpr float kLineSpacing = 1.15f;

bool IsCjkRun(const Run& run) {
    return !run.sprite && !run.space && !run.newline && !run.text.empty() &&
           IsCjkStart(run.text, 0);
}

// A last line holding one Japanese character (with what is glued to it) takes the character
// before it along, so no character stands alone.
void AvoidLoneCharacter(std::vector<Line>& lines) {
    if (lines.size() < 2) return;
    Line& last = lines.back();
    Line& prev = lines[lines.size() - 2];
    if (last.runs.size() != 1 || !IsCjkRun(last.runs[0]) || prev.runs.size() < 3 ||
        !IsCjkRun(prev.runs.back()))
        return;
    Run moved = std::move(prev.runs.back());
    prev.runs.pop_back();
    prev.width -= moved.width;
    last.width += moved.width;
    last.runs.insert(last.runs.begin(), std::move(moved));
}

// The runs broken into lines of at most w pixels at a base size of `base` pixels; whether they
// fit a box of w × h.
Lines BreakLines(Renderer& r, std::vector<Run>& runs, const Text& t, float w, float h, float base,
                 float scale, int face) {
    auto px = [&](const Run& run) {
        return run.sizeFactor < 0 ? -run.sizeFactor * scale : base * run.sizeFactor;
    };
    Lines out;
    out.lines.assign(1, {});
    for (Run& run : runs) {
        const float size = px(run);
        run.width =
            run.sprite
                ? size * (run.sprite->size.y > 0 ? run.sprite->size.x / run.sprite->size.y : 1)
            : run.newline ? 0
                          : r.MeasureText(run.text, size, face).x;
    }
    float phraseWidth = 0;  // of the phrase the run belongs to
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& run = runs[i];
        const float size = px(run);
        if (run.newline) {
            out.lines.push_back({});
            continue;
        }
        if (!run.joinPrev) {
            phraseWidth = run.width;
            for (size_t j = i + 1; j < runs.size() && runs[j].joinPrev; ++j)
                phraseWidth += runs[j].width;
        }
        // A phrase wider than a whole line must break inside: between its characters.
        const bool longPhrase = phraseWidth > w;
        const bool mayBreak = !run.joinPrev || longPhrase;
        const float needs = longPhrase || run.joinPrev ? run.width : phraseWidth;
        Line& line = out.lines.back();
        if (t.wrap && !run.space && mayBreak && line.width > 0 && line.width + needs > w) {
            while (!line.runs.empty() && line.runs.back().space) {
                line.width -= line.runs.back().width;
                line.runs.pop_back();
            }
            out.lines.push_back({});
        }
        Line& cur = out.lines.back();
        if (run.space && cur.runs.empty()) continue;
        cur.runs.push_back(run);
        cur.width += run.width;
        cur.height = std::max(cur.height, size);
    }
    if (t.wrap) AvoidLoneCharacter(out.lines);
    for (Line& l : out.lines) {
        while (!l.runs.empty() && l.runs.back().space) {
            l.width -= l.runs.back().width;
            l.runs.pop_back();
        }
        if (l.height == 0) l.height = base;
        out.height += l.height * kLineSpacing;
        out.fits = out.fits && l.width <= w + 0.5f;
    }
    // The letters' boxes must fit; the half spacing above the first line and below the last
    // may stand out.
    const float spacing = (kLineSpacing - 1) / 2;
    const float letters =
        out.height - spacing * (out.lines.front().height + out.lines.back().height);
    out.fits = out.fits && letters <= h + 0.5f;
    return out;
}

// The largest size (reference px, at most the label's own) at which the runs fit a box of
// w × h screen pixels at `scale`; a quarter of the label's size when even that does not fit.
float FitSize(Renderer& r, std::vector<Run>& runs, const Text& t, float w, float h, float scale,
              int face) {
    auto fits = [&](float size) {
        return BreakLines(r, runs, t, w, h, size * scale, scale, face).fits;
    };
    const float full = t.fontSize;
    if (!t.shrinkToFit || !(full > 0) || fits(full)) return full;
    float lo = full * 0.25f, hi = full;
    if (!fits(lo)) return lo;
    for (int step = 0; step < 8; ++step) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

// The lines placed in a box of w × h pixels by the label's alignment.
std::vector<Text::Layout::Piece> PlaceLines(Lines lines, const Text& t, float w, float h,
                                            float base, float scale) {
    auto px = [&](const Run& run) {
        return run.sizeFactor < 0 ? -run.sizeFactor * scale : base * run.sizeFactor;
    };
    std::vector<Text::Layout::Piece> pieces;
    float y = 0;
    if (t.verticalAlignment == VerticalAlign::Middle) y += (h - lines.height) / 2;
    if (t.verticalAlignment == VerticalAlign::Bottom) y += h - lines.height;
    for (Line& l : lines.lines) {
        float x = 0;
        if (t.alignment == TextAlign::Center) x += (w - l.width) / 2;
        if (t.alignment == TextAlign::Right) x += w - l.width;
        const float lineH = l.height * kLineSpacing;
        for (Run& run : l.runs) {
            const float size = px(run);
            if (!run.space)
                pieces.push_back({std::move(run.text), run.sprite, run.color,
                                  Rect{x, y + (lineH - size) / 2, run.width, size}, size});
            x += run.width;
        }
        y += lineH;
    }
    return pieces;
}

}  // namespace

void TextSizeGroup::Report(const Text* member, float fitted) {
    auto it = std::find_if(members_.begin(), members_.end(),
                           [&](const auto& m) { return m.first == member; });
    if (it == members_.end())
        members_.emplace_back(member, fitted);
    else
        it->second = fitted;
    size_ = 0;
    for (const auto& m : members_) size_ = size_ > 0 ? std::min(size_, m.second) : m.second;
}

void TextSizeGroup::Leave(const Text* member) {
    std::erase_if(members_, [&](const auto& m) { return m.first == member; });
    size_ = 0;
    for (const auto& m : members_) size_ = size_ > 0 ? std::min(size_, m.second) : m.second;
}

Text::~Text() {
    if (sizeGroup) sizeGroup->Leave(this);
}

float Text::shownFontSize() const {
    return layout_ ? layout_->size : 0;
}

Rect Text::shownBounds() const {
    if (!layout_ || layout_->pieces.empty()) return {};
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Layout::Piece& p : layout_->pieces) {
        x0 = std::min(x0, p.dst.x);
        y0 = std::min(y0, p.dst.y);
        x1 = std::max(x1, p.dst.x + p.dst.w);
        y1 = std::max(y1, p.dst.y + p.dst.h);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Text::Emit(Engine& engine, const Rect& screen, float scale, DrawList& out) {
    if (text.empty() || color.a <= 0) return;
    Renderer& r = engine.renderer();
    const std::string_view shown = ShownText(text);
    // The size is fitted to the box as it is at rest: the canvas's scale, not a pop-in's.
    const float rest = Canvas::ScaleFor(engine.screenSize());
    const float k = scale > 0 && rest > 0 ? rest / scale : 1;
    const float restW = screen.w * k, restH = screen.h * k;
    if (fit_.text != shown || fit_.fontSize != fontSize || fit_.scale != rest || fit_.w != restW ||
        fit_.h != restH || fit_.wrap != wrap || fit_.shrinkToFit != shrinkToFit || !layout_) {
        // Once per text, not on every step of a pop-in that resizes the label.
        if (shown.size() < text.size() && fit_.text != shown)
            Log::Warning("A label's text of " + std::to_string(text.size()) +
                         " bytes is shown cut to " + std::to_string(shown.size()));
        fit_ = {std::string(shown), fontSize, rest, restW, restH, wrap, shrinkToFit, 0, 0};
        fit_.face = r.TextFace(shown);
        std::vector<Run> runs = MakeRuns(engine, fit_.text, IsRich());
        fit_.fitted = FitSize(r, runs, *this, restW, restH, rest, fit_.face);
        if (sizeGroup) sizeGroup->Report(this, fit_.fitted);
    }
    const float size = sizeGroup && sizeGroup->size() > 0 ? sizeGroup->size() : fit_.fitted;
    if (!layout_ || !layout_->Fits(*this, shown, screen, scale, size)) {
        auto layout = std::make_shared<Layout>();
        layout->text = shown;
        layout->fontSize = fontSize;
        layout->size = size;
        layout->scale = scale;
        layout->w = screen.w;
        layout->h = screen.h;
        layout->alignment = alignment;
        layout->verticalAlignment = verticalAlignment;
        layout->wrap = wrap;
        layout->face = fit_.face;
        std::vector<Run> runs = MakeRuns(engine, layout->text, IsRich());
        Lines lines =
            BreakLines(r, runs, *this, screen.w, screen.h, size * scale, scale, fit_.face);
        layout->pieces =
            PlaceLines(std::move(lines), *this, screen.w, screen.h, size * scale, scale);
        layout_ = std::move(layout);
    }
    for (const Layout::Piece& piece : layout_->pieces) {
        DrawCmd cmd;
        cmd.dst = {screen.x + piece.dst.x, screen.y + piece.dst.y, piece.dst.w, piece.dst.h};
        if (piece.sprite) {
            cmd.kind = DrawCmd::Kind::Sprite;
            cmd.sprite = piece.sprite;
            cmd.color = kWhite.WithAlpha(color.a);
        } else {
            const Color c = piece.color.value_or(color);
            cmd.kind = DrawCmd::Kind::Text;
            cmd.text = piece.text;
            cmd.fontPx = piece.fontPx;
            cmd.face = layout_->face;
            cmd.color = c.WithAlpha(c.a * color.a);
            cmd.outline = outline;
            cmd.outlinePx = outline.a > 0 ? outlineWidth * scale : 0;
        }
        out.cmds.push_back(std::move(cmd));
    }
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
    if (interactable) Raise();
}

void Button::Click() {
    if (interactable && isActiveAndEnabled()) Raise();
}

void Button::Raise() {
    engine().buttonClicked.Raise();
    onClick.Raise();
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
    if (!interactable) return;
    engine().buttonClicked.Raise();
    setIsOn(!isOn_);
}

// ---- input fields ----

void InputField::setText(const std::string& value) {
    SetTextWithoutNotify(value);
    onValueChanged.Raise(text_);
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    text_ = value;
    if (characterLimit > 0 && static_cast<int>(text_.size()) > characterLimit)
        text_.resize(characterLimit);
    caret_ = static_cast<int>(text_.size());
    Refresh();
}

void InputField::setCaretPosition(int caret) {
    caret_ = std::clamp(caret, 0, static_cast<int>(text_.size()));
    Refresh();
}

void InputField::ActivateInputField() {
    if (!interactable) return;
    // One field has the keyboard at a time.
    engine().ForEachObject([&](GameObject& o) {
        if (auto* f = o.GetComponent<InputField>(); f && f != this) f->DeactivateInputField();
    });
    focused_ = true;
    caret_ = static_cast<int>(text_.size());
    // The caret shows at once where the player tapped, then blinks.
    blink_ = 0;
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

double InputField::SecondsToNextChange() const {
    if (!focused_) return kNoChange;
    // Shown for the first half of each second, hidden for the second.
    return blink_ < 0.5f ? 0.5f - blink_ : 1.0f - blink_;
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
