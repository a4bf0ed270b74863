#include "platform/sdl/sdl_renderer.h"
#include "platform/headless/null_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/font_face.h"

namespace tf {
namespace {

// Faces for letters and symbols the main face lacks, looked up only when a text needs one.
struct SystemFont {
    const char* path;
    int index;  // the face inside a collection
    // Draws a whole text that the faces before it cannot (a Russian label in one face, on one
    // baseline); otherwise the face lends only the letters the others lack.
    bool wholeTexts;
};
#ifdef __EMSCRIPTEN__
// A browser page has no system fonts: the web build packs one bold face that covers Cyrillic,
// Greek and the symbols into the page's files (from fonts-dejavu-core); it is read from there.
constexpr SystemFont kFallbackFonts[] = {
    {"/fallback-fonts/DejaVuSans-Bold.ttf", 0, true},
};
#else
// Where Debian installs them. The first is the Cyrillic face: a bold gothic drawn to sit with
// the main one (both are Japanese gothics), from fonts-noto-cjk; the next cover symbols.
constexpr SystemFont kFallbackFonts[] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 0, true},  // Noto Sans CJK JP Bold
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0, false},
};
#endif
constexpr int kFaceCount = 1 + static_cast<int>(std::size(kFallbackFonts));

// Enough for every label of a few screens; a scrolling level map with numbered buttons
// stays inside it, a tweened score that shows a new number each frame cycles through it.
constexpr size_t kTextCacheEntries = 512;
constexpr size_t kMeasureCacheEntries = 2048;
constexpr size_t kSpriteCacheEntries = 1024;
// Frames a popup's dim and what lies under it stay the same before they are drawn once into the
// layer picture: the game under a popup that has come to rest, not one that is still moving.
constexpr int kDimSettleFrames = 10;
// Seconds a window frame may spend turning prepared pictures into textures.
constexpr double kWindowTextureBudget = 0.003;
// Rows of a picture put into its texture at a time: some 0.5-1.5 MB on a large screen.
constexpr int kUploadBandRows = 128;
constexpr int kMaxSpritePx = 4096;
constexpr int kMaxOutputSide = 16384;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

uint32_t PackRgba(const Color& c) {
    return (uint32_t{ToByte(c.r)} << 24) | (uint32_t{ToByte(c.g)} << 16) |
           (uint32_t{ToByte(c.b)} << 8) | ToByte(c.a);
}

SDL_Color Unpack(uint32_t rgba) {
    return {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
            static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
}

// FNV-1a over bytes, then more words folded in: the cache keys.
uint64_t HashBytes(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}
uint64_t HashMix(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    return h;
}

// The character starting at byte `at` of UTF-8 text and where the next one starts. A malformed
// sequence gives U+FFFD and moves on by the bytes it used, so every string ends.
size_t NextChar(std::string_view text, size_t at, uint32_t& cp) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t len = 1;
    cp = lead;
    if (lead >= 0x80) {
        if ((lead >> 5) == 0x6) {
            cp = lead & 0x1F, len = 2;
        } else if ((lead >> 4) == 0xE) {
            cp = lead & 0x0F, len = 3;
        } else if ((lead >> 3) == 0x1E) {
            cp = lead & 0x07, len = 4;
        } else {
            cp = 0xFFFD;
            return at + 1;
        }
        for (size_t k = 1; k < len; ++k) {
            if (at + k >= text.size() ||
                (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
                cp = 0xFFFD;
                return at + k;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        }
    }
    return at + len;
}

// A wanted size held to 1 … most before it becomes an int: a size from a damaged text (1e38,
// inf, NaN) would not fit one.
float ClampedPx(float px, int most) {
    return std::isnan(px) ? 1.0f : std::clamp(px, 1.0f, static_cast<float>(most));
}

// The pixel size a sprite is rasterised at for a wanted size: multiples of 8 px up to 64,
// then steps of 1/8, so a sprite that pulses or zooms through many sizes makes few textures
// and is never drawn more than one step enlarged.
int SpriteBucket(float px) {
    px = ClampedPx(px, kMaxSpritePx);
    auto ceil8 = [](double v) { return static_cast<int>(std::ceil(v / 8.0 - 1e-6)) * 8; };
    if (px <= 64) return ceil8(px);
    const double steps = std::ceil(std::log(px / 64.0) / std::log(1.125) - 1e-6);
    return std::min(ceil8(64.0 * std::pow(1.125, steps)), kMaxSpritePx);
}

// SDL's software renderer blends a picture drawn at its own size several times faster than a
// scaled one, so there sprites are rasterised at the exact size they are drawn at.
int ExactSpriteSize(float px) {
    return static_cast<int>(std::ceil(ClampedPx(px, kMaxSpritePx) - 0.01f));
}

// The PNG file of a surface, built in memory.
bool EncodePng(SDL_Surface* surface, std::string& png) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->hidden.unknown.data1 = &png;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return IMG_SavePNG_RW(surface, rw, 1) == 0;
}

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

TexturePtr MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    TexturePtr tex(SDL_CreateTextureFromSurface(renderer, surface));
    if (tex) {
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
    }
    return tex;
}

// A bounded map from a 64-bit key to a value, dropping the least recently used. Callers keep
// the full identity in the value and check it, so a hash collision is only a miss.
template <class Value>
class LruCache {
  public:
    explicit LruCache(size_t capacity) : capacity_(capacity) {}
    // Told of each entry the cache drops to make room, before it goes.
    std::function<void(Value&)> evicted;

    Value* Find(uint64_t key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }
    Value& Insert(uint64_t key, Value value) {
        if (auto it = index_.find(key); it != index_.end()) {
            order_.erase(it->second);
            index_.erase(it);
        }
        while (!order_.empty() && order_.size() >= capacity_) {
            if (evicted) evicted(order_.back().second);
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(key, std::move(value));
        index_[key] = order_.begin();
        return order_.front().second;
    }
    void Clear() {
        index_.clear();
        order_.clear();
    }
    void Erase(uint64_t key) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        order_.erase(it->second);
        index_.erase(it);
    }
    Value* Peek(uint64_t key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    size_t size() const { return order_.size(); }
    // Visits every entry, most recently used first, without touching the order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [key, value] : order_) visit(key, value);
    }
    template <class Pred>
    void EraseIf(Pred drop) {
        for (auto it = order_.begin(); it != order_.end();) {
            if (drop(it->first, it->second)) {
                index_.erase(it->first);
                it = order_.erase(it);
            } else {
                ++it;
            }
        }
    }

  private:
    size_t capacity_;
    std::list<std::pair<uint64_t, Value>> order_;
    std::unordered_map<uint64_t, typename std::list<std::pair<uint64_t, Value>>::iterator> index_;
};

// SDL_image's rasterising of an SVG file at a width (byWidth) or height in pixels. Reads only
// the file, so it may run on any thread.
SurfacePtr RasteriseSvg(const std::string& path, bool byWidth, int px) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    SurfacePtr surface(IMG_LoadSizedSVG_RW(rw, byWidth ? px : 0, byWidth ? 0 : px));
    SDL_RWclose(rw);
    return surface;
}

// Which picture of a sprite a draw needs: the side it is rasterised along and the pixel size.
struct SpriteKey {
    const Sprite* sprite = nullptr;
    bool byWidth = true;
    int bucket = 0;
    // The cache holds one picture per hash, so two pictures drawn together must never share
    // one: they would push each other out and be remade every frame. The sprite's address is
    // mixed in whole after the size, so neighbouring sprites at nearby sizes stay apart.
    uint64_t hash() const {
        return HashMix(HashMix(HashMix(1469598103934665603ull, static_cast<uint64_t>(bucket)),
                               byWidth ? 1 : 0),
                       reinterpret_cast<uintptr_t>(sprite));
    }
};

// The workers that rasterise sprites ahead of the frames that show them. They are given only
// file paths and sizes and hand back surfaces through a locked queue; textures are made from
// them on the main thread. A few run side by side, so the loading screen's backdrop and logo
// are made together before its first frame. They stop (and are joined) with the renderer,
// mid-queue if need be.
class Rasteriser {
  public:
    struct Job {
        SpriteKey key;
        std::string path;
        uint64_t ticket = 0;  // which asking of this picture the job answers
    };
    struct Done {
        Job job;
        SurfacePtr surface;
        std::string error;
        // The texture its rows go into, a band at a time, and how many rows it has.
        TexturePtr partial;
        int rowsUploaded = 0;
    };

    Rasteriser() = default;
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;
    ~Rasteriser() { Stop(); }

    void Add(Job job) {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (threads_.empty())
            for (unsigned i = 0; i < WorkerCount(); ++i) threads_.emplace_back([this] { Run(); });
        queue_.push_back(std::move(job));
        wake_.notify_one();
    }
    // Takes back a job the worker has not begun; false when it is under way or done.
    bool Withdraw(uint64_t key) {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const Job& j) { return j.key.hash() == key; });
        if (it == queue_.end()) return false;
        queue_.erase(it);
        return true;
    }
    // Takes back every job not begun that `drop` picks; the keys taken back.
    template <class Pred>
    std::vector<uint64_t> WithdrawIf(Pred drop) {
        std::lock_guard lock(mutex_);
        std::vector<uint64_t> taken;
        std::erase_if(queue_, [&](const Job& j) {
            if (!drop(j.key.hash())) return false;
            taken.push_back(j.key.hash());
            return true;
        });
        return taken;
    }
    // Waits while a worker is rasterising this one.
    void WaitFor(uint64_t key) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return stop_ || !running_.count(key); });
    }
    std::vector<Done> TakeDone() {
        std::lock_guard lock(mutex_);
        std::vector<Done> out;
        out.swap(done_);
        return out;
    }
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        finished_.notify_all();
        for (std::thread& thread : threads_)
            if (thread.joinable()) thread.join();
        threads_.clear();
    }

  private:
    // Leaves a core to the main thread; three at most, as a scene has a few large pictures.
    static unsigned WorkerCount() {
        const unsigned cores = std::thread::hardware_concurrency();
        return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            Job job = std::move(queue_.front());
            queue_.pop_front();
            const uint64_t key = job.key.hash();
            running_.insert(key);
            lock.unlock();
            SurfacePtr surface = RasteriseSvg(job.path, job.key.byWidth, job.key.bucket);
            std::string error = surface ? std::string{} : std::string(SDL_GetError());
            lock.lock();
            done_.push_back({std::move(job), std::move(surface), std::move(error), nullptr, 0});
            running_.erase(running_.find(key));
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Job> queue_;
    std::vector<Done> done_;
    std::unordered_multiset<uint64_t> running_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

struct SpriteTexture {
    const Sprite* sprite = nullptr;
    std::string name;
    int bucket = 0;
    bool byWidth = true;
    TexturePtr texture;
    int w = 0, h = 0;
    // The part of the picture whose pixels are all opaque (empty when its inside is not): a draw
    // from within it covers what is under it, so it is drawn without blending. A picture edged
    // by a part of a pixel (a backdrop rasterised at a width of 1316.25 pixels) is opaque but
    // for that row or column, which a cropped draw does not show.
    SDL_Rect opaque{0, 0, 0, 0};
};

// The opaque part of a rasterised picture, read from its pixels once as it becomes a texture: the
// whole picture, or the picture less its outer rows and columns where only they hold pixels that
// are not fully opaque; else nothing (a rounded corner or a soft shadow).
SDL_Rect OpaqueRegion(SDL_Surface* surface) {
    const SDL_Rect none{0, 0, 0, 0};
    if (!surface || surface->w <= 0 || surface->h <= 0) return none;
    const SDL_PixelFormat* format = surface->format;
    if (!format || format->BytesPerPixel != 4) return none;
    const int w = surface->w, h = surface->h;
    if (!format->Amask) return {0, 0, w, h};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return none;
    bool left = false, right = false, top = false, bottom = false, inside = false;
    const auto* bytes = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < h && !inside; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(bytes + static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < w; ++x) {
            if ((row[x] & format->Amask) == format->Amask) continue;
            if (x == 0)
                left = true;
            else if (x == w - 1)
                right = true;
            else if (y == 0)
                top = true;
            else if (y == h - 1)
                bottom = true;
            else {
                inside = true;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (inside) return none;
    const int x0 = left ? 1 : 0, y0 = top ? 1 : 0;
    const SDL_Rect region{x0, y0, w - x0 - (right ? 1 : 0), h - y0 - (bottom ? 1 : 0)};
    return region.w > 0 && region.h > 0 ? region : none;
}

// Whether the part `src` of a picture shows only opaque pixels: it lies in the opaque part with
// a pixel to spare on each side that has more picture beyond, which smooth scaling reads too.
bool ShowsOpaque(const SDL_Rect& opaque, const SDL_Rect& src, int w, int h) {
    if (opaque.w <= 0 || opaque.h <= 0) return false;
    const int x0 = src.x > 0 ? src.x - 1 : src.x, y0 = src.y > 0 ? src.y - 1 : src.y;
    const int x1 = src.x + src.w < w ? src.x + src.w + 1 : src.x + src.w;
    const int y1 = src.y + src.h < h ? src.y + src.h + 1 : src.y + src.h;
    return x0 >= opaque.x && y0 >= opaque.y && x1 <= opaque.x + opaque.w &&
           y1 <= opaque.y + opaque.h;
}

struct TextTexture {
    std::string text;
    int face = 0, pt = 0, outline = 0;
    uint32_t fill = 0, line = 0;  // RGBA; fill is white when the GPU tints it while drawing
    TexturePtr texture;           // null when SDL_ttf drew nothing, so it is not retried
    int w = 0, h = 0;
};

// A piece of a text drawn with one font.
struct Run {
    FontFace* face;
    std::string text;
};

struct MeasuredText {
    std::string text;
    int face = 0, pt = 0;
    float width = 0;
};

// The picture a sprite draw needs; none for a draw that shows nothing.
std::optional<SpriteKey> KeyOf(const DrawCmd& cmd, bool software) {
    if (cmd.kind != DrawCmd::Kind::Sprite || !cmd.sprite || !(cmd.dst.w > 0 && cmd.dst.h > 0))
        return std::nullopt;
    const float du = std::abs(cmd.u1 - cmd.u0), dv = std::abs(cmd.v1 - cmd.v0);
    if (!(du > 0.001f && dv > 0.001f)) return std::nullopt;
    // The whole picture's size on screen, of which [u0,u1]×[v0,v1] is shown; it is rasterised
    // along the side that is stretched most, so neither side is blurred.
    const float fullW = cmd.dst.w / du, fullH = cmd.dst.h / dv;
    const Vec2 natural = cmd.sprite->size;
    const float natW = natural.x > 0 ? natural.x : 100;
    const float natH = natural.y > 0 ? natural.y : 100;
    const bool byWidth = fullW / natW >= fullH / natH;
    const float rest = cmd.animScale > 0.05f ? cmd.animScale : 1.0f;
    const float need =
        (byWidth ? fullW : fullH) / rest * std::clamp(cmd.sprite->detail, 0.1f, 1.0f);
    return SpriteKey{cmd.sprite, byWidth, software ? ExactSpriteSize(need) : SpriteBucket(need)};
}

// The pictures a draw needs at its size and, for one that grows while shown (growTo), at
// every size on the way: steps of 1/16 are finer than the buckets, so none is skipped.
std::vector<SpriteKey> KeysAlong(const DrawCmd& cmd, bool software) {
    std::vector<SpriteKey> keys;
    const float growTo = cmd.growTo > 1 ? std::min(cmd.growTo, 16.0f) : 1.0f;  // NaN: 1
    DrawCmd step = cmd;
    for (float k = 1;; k = std::min(k * 1.0625f, growTo)) {
        step.dst.w = cmd.dst.w * k;
        step.dst.h = cmd.dst.h * k;
        if (auto key = KeyOf(step, software);
            key && (keys.empty() || key->hash() != keys.back().hash()))
            keys.push_back(*key);
        if (k >= growTo) break;
    }
    return keys;
}

// A plain rectangle over the whole output: the fader of a scene change.
bool CoversOutput(const DrawCmd& c, int w, int h) {
    return c.kind == DrawCmd::Kind::Rect && c.color.a > 0 && c.angle == 0 && c.dst.x <= 0 &&
           c.dst.y <= 0 && c.dst.x + c.dst.w >= w && c.dst.y + c.dst.h >= h;
}

// Whether a draw covers the whole output: a plain rectangle (the fader of a scene change) or a
// sprite (a backdrop), unturned.
bool SpansOutput(const DrawCmd& c, int w, int h) {
    return (c.kind == DrawCmd::Kind::Rect || c.kind == DrawCmd::Kind::Sprite) && c.angle == 0 &&
           c.dst.x <= 0 && c.dst.y <= 0 && c.dst.x + c.dst.w >= w && c.dst.y + c.dst.h >= h;
}

// Whether any of a draw can land on the output: one wholly off it is left out. A turned draw is
// taken at the circle it turns in.
bool OnOutput(const Rect& dst, float angle, int w, int h) {
    Rect box = dst;
    if (angle != 0) {
        const float r = 0.5f * std::hypot(dst.w, dst.h);
        box = {dst.x + dst.w / 2 - r, dst.y + dst.h / 2 - r, 2 * r, 2 * r};
    }
    return box.x < w && box.y < h && box.x + box.w > 0 && box.y + box.h > 0;
}

// The pixels of a draw's box that lie on the output.
double PixelsOnOutput(const Rect& dst, int w, int h) {
    const double x0 = std::max(0.0f, dst.x), y0 = std::max(0.0f, dst.y);
    const double x1 = std::min(static_cast<float>(w), dst.x + dst.w);
    const double y1 = std::min(static_cast<float>(h), dst.y + dst.h);
    return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0;
}

uint64_t HashFloat(uint64_t h, float v) {
    // The float's bits (std::bit_cast is missing from the browser build's library).
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return HashMix(h, bits);
}

// Everything about a draw that shows in its pixels: two draws of one hash look the same.
uint64_t HashDraw(uint64_t h, const DrawCmd& c) {
    h = HashMix(h, static_cast<uint64_t>(c.kind));
    h = HashMix(h, reinterpret_cast<uintptr_t>(c.sprite));
    if (c.sprite) h = HashBytes(c.sprite->name, h);
    for (float v :
         {c.dst.x,  c.dst.y,     c.dst.w,     c.dst.h,     c.u0,        c.v0,       c.u1,
          c.v1,     c.angle,     c.animScale, c.color.r,   c.color.g,   c.color.b,  c.color.a,
          c.fontPx, c.outline.r, c.outline.g, c.outline.b, c.outline.a, c.outlinePx})
        h = HashFloat(h, v);
    h = HashMix(h, static_cast<uint64_t>(c.face));
    return HashBytes(c.text, HashMix(h, c.text.size()));
}

// A scene change's fader is over the screen.
bool Veiled(const DrawList& list, int w, int h) {
    return std::any_of(list.cmds.begin(), list.cmds.end(),
                       [&](const DrawCmd& c) { return CoversOutput(c, w, h); });
}

int PointSize(float fontPx) {
    return static_cast<int>(std::lround(ClampedPx(fontPx, kMaxFontPt)));
}

}  // namespace

struct SdlRenderer::State {
    const TextResources* resources = nullptr;
    SDL_Window* window = nullptr;    // null offscreen
    SDL_Surface* picture = nullptr;  // offscreen only: what the software renderer draws on
    SDL_Renderer* renderer = nullptr;
    bool software = false;  // SDL's software renderer: tinting and scaling are slow there
    bool ttfReady = false;

    // The main face, then the fallbacks in kFallbackFonts order; each looked up once.
    FontFace faces[kFaceCount];
    bool looked[kFaceCount] = {};

    LruCache<SpriteTexture> sprites{kSpriteCacheEntries};
    LruCache<TextTexture> texts{kTextCacheEntries};
    LruCache<MeasuredText> measures{kMeasureCacheEntries};
    std::unordered_set<std::string> badSprites;  // missing or unreadable: logged once, skipped

    // Off for offscreen pictures by default: a scripted run steps the game's clock by fixed
    // frames, and waiting on a thread's real time would make two runs differ.
    bool prepareAhead = true;
    Rasteriser raster;
    // Pictures asked for ahead and not yet textures, each with the ticket of its job: a job
    // trimmed away while under way and asked for again answers with an old ticket, and is
    // dropped, so one picture is never counted or made twice.
    std::unordered_map<uint64_t, uint64_t> preparing;
    uint64_t lastTicket = 0;
    std::deque<Rasteriser::Done> rasterised;  // back from the worker, not yet a texture
    // How long a frame may spend making textures of prepared pictures: a window's frame has
    // 16.7 ms; offscreen (tests) all are made at once.
    double textureBudget = std::numeric_limits<double>::infinity();
    double texturesMadeOnFrame = 0;  // seconds the frame's own draws spent making textures
    size_t preparedAsked = 0;        // pictures asked for since `preparing` was last empty
    // The pictures the last trim kept for what may be shown, and those asked for ahead since.
    std::unordered_set<uint64_t> wanted;
    // A picture the last trim kept only to stand in, drawn scaled, for a wanted one still being
    // made (the picture of the size before a resize): wanted picture → its stand-in. The
    // stand-in goes once the pictures it stands in for are made.
    std::unordered_map<uint64_t, uint64_t> standInFor;
    // Pictures a draw had to make or wait for on the frame.
    size_t madeOnFrame = 0;
    // A draw since this was last cleared showed a stand-in for its picture, or nothing while
    // its picture is made: what it drew is not the finished look.
    bool provisional = false;

    // The still layers of the scene (its backdrop, the board's frame and empty cells), drawn
    // once into a picture of the whole output and shown from it while they stay the same.
    struct Layer {
        TexturePtr texture;
        int w = 0, h = 0;
        bool ready = false;    // the picture holds the draws of `key`
        uint64_t key = 0;      // what the picture holds
        uint64_t lastKey = 0;  // what the still layers were on the frame before
        // What lay under the last full-screen dim (a popup's) and the dim, on the frame before,
        // and for how many frames in a row it has stayed so.
        uint64_t lastDimKey = 0;
        int dimSettled = 0;
        size_t redraws = 0;
    } layer;
    // The layers' pixels under the still draws that join them from further on, with those draws
    // on them: shown in place of that part of the layer picture.
    struct Over {
        TexturePtr texture;
        int w = 0, h = 0;
        bool ready = false;
        uint64_t key = 0, lastKey = 0;
        size_t redraws = 0;
    } over;
    bool layerOn = true;
    // SDL's GL renderers keep a target picture's rows bottom up: an edge lying exactly on a
    // pixel's centre then falls on the other side of it than on the window, so what they draw
    // into a picture is drawn upside down (and the picture shown flipped back) to land on the
    // same pixels. The rows of the picture being drawn into, 0 while drawing on the output.
    bool targetsUpsideDown = false;
    int mirrorRows = 0;
    SdlRenderer::PixelCount pixels;

    bool OpaqueCover(const DrawCmd& cmd, int w, int h);
    void DrawOne(const DrawCmd& cmd, bool veiled, int outW, int outH);
    void DrawRun(const DrawList& list, size_t from, size_t to, std::optional<Color> clear,
                 bool veiled, int outW, int outH);
    uint64_t LayerKey(const DrawList& list, size_t from, size_t to, std::optional<Color> clear,
                      int outW, int outH) const;
    bool EnsureLayer(const DrawList& list, size_t from, size_t to, uint64_t key, bool settled,
                     std::optional<Color> clear, bool veiled, int outW, int outH);
    void CopyPicture(SDL_Texture* picture, const SDL_Rect& part, const SDL_Rect& at, bool flipped);
    void ShowLayer(const SDL_Rect& hole, int outW, int outH);
    void PlanOver(const DrawList& list, size_t from, int outW, int outH,
                  std::vector<size_t>& joined, SDL_Rect& box);
    bool EnsureOver(const DrawList& list, const std::vector<size_t>& joined, const SDL_Rect& box,
                    bool veiled);
    TextTexture* PlaceText(const DrawCmd& cmd, bool& tint, SDL_FRect& dst);
    // A box on the picture being drawn into, upside down when its rows are (see mirrorRows).
    Rect Mirrored(Rect box) const {
        if (mirrorRows) box.y = static_cast<float>(mirrorRows) - box.y - box.h;
        return box;
    }
    std::optional<Rect> Footprint(const DrawCmd& cmd);
    // Textures let go of while a frame is being drawn, destroyed before the next one draws: the
    // frame's queued drawing may still use them, and destroying one there makes SDL hand the
    // whole queue to the GL driver at once (5-10 ms on a large screen in software GL).
    std::vector<TexturePtr> retired;

    State() {
        sprites.evicted = [this](SpriteTexture& t) { retired.push_back(std::move(t.texture)); };
        texts.evicted = [this](TextTexture& t) { retired.push_back(std::move(t.texture)); };
    }
    // Sprites and texts the last frame drew.
    size_t picturesDrawn = 0;

    ~State() {
        raster.Stop();
        ForgetTextures();
        for (FontFace& face : faces) face.Close();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (picture) SDL_FreeSurface(picture);
        if (ttfReady) TTF_Quit();
    }

    void ForgetTextures() {
        retired.clear();
        sprites.Clear();
        texts.Clear();
        standInFor.clear();
        layer.texture.reset();
        layer.ready = false;
        over.texture.reset();
        over.ready = false;
        for (Rasteriser::Done& done : rasterised) {
            done.partial.reset();
            done.rowsUploaded = 0;
        }
    }

    // Face i, loaded on first use; a fallback is sized to the main face's capitals.
    FontFace& Face(int i) {
        i = std::clamp(i, 0, kFaceCount - 1);
        if (looked[i]) return faces[i];
        looked[i] = true;
        if (i == 0) {
            auto file = resources ? resources->Find(kMainFontFile) : std::nullopt;
            if (!file || !faces[0].Load(*file))
                Log::Error(std::string("Font ") + kMainFontFile +
                           " is missing or unreadable; text falls back to a system font");
            return faces[0];
        }
        const SystemFont& system = kFallbackFonts[i - 1];
        std::error_code ec;
        if (!std::filesystem::is_regular_file(system.path, ec) ||
            !faces[i].Load(system.path, system.index)) {
            Log::Warning(std::string("Fallback font ") + system.path +
                         " is not installed; letters only it has are not drawn");
            return faces[i];
        }
        const int mine = faces[i].CapHeight(), main = Face(0).CapHeight();
        if (mine > 0 && main > 0) faces[i].sizeScale = static_cast<float>(main) / mine;
        return faces[i];
    }

    // The face that stands in for face `wanted` when it cannot be opened: the first that can.
    FontFace* Usable(int wanted) {
        if (Face(wanted).loaded()) return &faces[std::clamp(wanted, 0, kFaceCount - 1)];
        for (int i = 0; i < kFaceCount; ++i)
            if (Face(i).loaded()) return &faces[i];
        return nullptr;
    }

    int FaceForText(std::string_view text) {
        for (int i = 0; i < kFaceCount; ++i) {
            if (i > 0 && !kFallbackFonts[i - 1].wholeTexts) continue;
            FontFace& face = Face(i);
            if (!face.loaded()) continue;
            bool all = true;
            for (size_t at = 0; at < text.size() && all;) {
                uint32_t cp = 0;
                at = NextChar(text, at, cp);
                all = cp < 0x20 || face.Has(cp);
            }
            if (all) return i;
        }
        return 0;
    }

    // The text cut into pieces by the font that draws them: the label's face wherever it has
    // the glyph, the first other face that has it for the rest (symbols). Empty when no font
    // can be opened.
    std::vector<Run> SplitRuns(std::string_view text, int face) {
        std::vector<Run> runs;
        FontFace* primary = Usable(face);
        if (!primary) return runs;
        for (size_t i = 0; i < text.size();) {
            uint32_t cp = 0;
            const size_t next = NextChar(text, i, cp);
            FontFace* drawn = primary;
            if (cp >= 0x20 && !primary->Has(cp))
                for (int k = 0; k < kFaceCount; ++k)
                    if (&faces[k] != primary && Face(k).loaded() && faces[k].Has(cp)) {
                        drawn = &faces[k];
                        break;
                    }
            if (runs.empty() || runs.back().face != drawn) runs.push_back({drawn, {}});
            runs.back().text.append(text.substr(i, next - i));
            i = next;
        }
        return runs;
    }

    // The runs side by side on their common baseline, in one colour, each drawn with its
    // face at `outline`; x and y place each run's unoutlined glyphs.
    static SurfacePtr ComposeRuns(const std::vector<Run>& runs, const std::vector<int>& x,
                                  const std::vector<int>& y, int pt, int outline, int w, int h,
                                  SDL_Color color) {
        SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w + 2 * outline, h + 2 * outline, 32,
                                                      SDL_PIXELFORMAT_ARGB8888));
        if (!out) return out;
        // Clear pixels carry the colour too, so blended edges do not darken where runs meet.
        SDL_FillRect(out.get(), nullptr, SDL_MapRGBA(out->format, color.r, color.g, color.b, 0));
        for (size_t i = 0; i < runs.size(); ++i) {
            TTF_Font* font = runs[i].face->At(pt, outline);
            SurfacePtr piece(font ? TTF_RenderUTF8_Blended(font, runs[i].text.c_str(), color)
                                  : nullptr);
            if (!piece) continue;
            SDL_SetSurfaceBlendMode(piece.get(), SDL_BLENDMODE_BLEND);
            SDL_Rect at{x[i], y[i], piece->w, piece->h};
            SDL_BlitSurface(piece.get(), nullptr, out.get(), &at);
        }
        return out;
    }

    // The text drawn in `fill` over its outline in `line` (when outline > 0), as one picture.
    SurfacePtr RenderText(const std::string& text, int face, int pt, int outline, SDL_Color fill,
                          SDL_Color line) {
        const std::vector<Run> runs = SplitRuns(text, face);
        if (runs.empty()) return nullptr;
        if (runs.size() == 1) {
            TTF_Font* font = runs[0].face->At(pt, 0);
            SurfacePtr glyphs(font ? TTF_RenderUTF8_Blended(font, text.c_str(), fill) : nullptr);
            if (!glyphs || outline == 0) return glyphs;
            // The outline is a second, fatter rendering behind the fill; both go into one
            // picture so a fading label fades as one.
            TTF_Font* fat = runs[0].face->At(pt, outline);
            SurfacePtr behind(fat ? TTF_RenderUTF8_Blended(fat, text.c_str(), line) : nullptr);
            if (!behind) return nullptr;
            SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
            SDL_Rect at{outline, outline, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs.get(), nullptr, behind.get(), &at);
            return behind;
        }
        // Mixed fonts: runs share the tallest ascent as their baseline.
        std::vector<int> x(runs.size()), y(runs.size());
        int ascent = 0, w = 0, h = 0;
        for (const Run& run : runs) ascent = std::max(ascent, TTF_FontAscent(run.face->At(pt, 0)));
        for (size_t i = 0; i < runs.size(); ++i) {
            TTF_Font* font = runs[i].face->At(pt, 0);
            int runW = 0, runH = 0;
            TTF_SizeUTF8(font, runs[i].text.c_str(), &runW, &runH);
            x[i] = w;
            y[i] = ascent - TTF_FontAscent(font);
            w += runW;
            h = std::max(h, y[i] + TTF_FontHeight(font));
        }
        if (w <= 0 || h <= 0) return nullptr;
        SurfacePtr glyphs = ComposeRuns(runs, x, y, pt, 0, w, h, fill);
        if (!glyphs || outline == 0) return glyphs;
        SurfacePtr behind = ComposeRuns(runs, x, y, pt, outline, w, h, line);
        if (!behind) return nullptr;
        SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect at{outline, outline, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs.get(), nullptr, behind.get(), &at);
        return behind;
    }

    // Width of the text as RenderText draws it; negative when no font can be opened.
    int TextWidth(const std::string& text, int face, int pt) {
        const std::vector<Run> runs = SplitRuns(text, face);
        if (runs.empty()) return -1;
        int total = 0;
        for (const Run& run : runs) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(run.face->At(pt, 0), run.text.c_str(), &w, &h) != 0) return -1;
            total += w;
        }
        return total;
    }

    // The file of a sprite; none (logged once) when it has none.
    std::optional<std::string> SpriteFile(const Sprite& sprite) {
        if (badSprites.count(sprite.name)) return std::nullopt;
        auto file = resources ? resources->Find("sprites/" + sprite.name + ".svg") : std::nullopt;
        if (file) return file->string();
        Log::Error("Sprite \"" + sprite.name + "\" has no file sprites/" + sprite.name +
                   ".svg; it is not drawn");
        badSprites.insert(sprite.name);
        return std::nullopt;
    }

    SpriteTexture* Cached(const SpriteKey& key) {
        SpriteTexture* hit = sprites.Find(key.hash());
        return hit && hit->sprite == key.sprite && hit->bucket == key.bucket &&
                       hit->byWidth == key.byWidth && hit->name == key.sprite->name
                   ? hit
                   : nullptr;
    }

    // The texture of a rasterised surface, cached; null (the sprite then skipped) on failure.
    // `uploaded`, when given, already holds the surface's pixels.
    SpriteTexture* Keep(const SpriteKey& key, SurfacePtr surface, const std::string& error,
                        TexturePtr uploaded = nullptr) {
        TexturePtr tex = uploaded  ? std::move(uploaded)
                         : surface ? MakeTexture(renderer, surface.get())
                                   : nullptr;
        if (!tex) {
            Log::Error("Sprite \"" + key.sprite->name +
                       "\" cannot be drawn: " + (surface ? std::string(SDL_GetError()) : error));
            badSprites.insert(key.sprite->name);
            return nullptr;
        }
        SpriteTexture entry{
            key.sprite,     key.sprite->name, key.bucket, key.byWidth,
            std::move(tex), surface->w,       surface->h, OpaqueRegion(surface.get())};
        SpriteTexture& kept = sprites.Insert(key.hash(), std::move(entry));
        DropStandInFor(key.hash());
        return &kept;
    }

    // Takes in what the workers have finished, to be made a texture later. A picture no longer
    // wanted (trimmed while it was under way, perhaps asked for again since) is dropped.
    void TakeRasterised() {
        for (Rasteriser::Done& done : raster.TakeDone()) {
            auto it = preparing.find(done.job.key.hash());
            if (it != preparing.end() && it->second == done.job.ticket)
                rasterised.push_back(std::move(done));
        }
    }

    // A picture asked for ahead is a texture now, or made on the frame instead.
    void Finished(uint64_t hash) {
        preparing.erase(hash);
        if (preparing.empty()) preparedAsked = 0;
    }

    // Puts a rasterised picture's rows into its texture, a band at a time, until they are all
    // there (true) or `deadline` (a performance counter) has passed: a large picture (a
    // backdrop on a large screen is some 13 MB) would otherwise take a frame's whole share at
    // once, and more. A picture the renderer cannot take in bands is made whole.
    bool Upload(Rasteriser::Done& done, Uint64 deadline) {
        SDL_Surface* surface = done.surface.get();
        if (!surface) return true;
        if (!done.partial) {
            if (!TakesBands(surface)) return true;  // Keep makes it whole
            done.partial.reset(SDL_CreateTexture(renderer, surface->format->format,
                                                 SDL_TEXTUREACCESS_STATIC, surface->w, surface->h));
            if (!done.partial) return true;
            SDL_SetTextureBlendMode(done.partial.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(done.partial.get(), SDL_ScaleModeLinear);
        }
        while (done.rowsUploaded < surface->h) {
            const int rows = std::min(kUploadBandRows, surface->h - done.rowsUploaded);
            const SDL_Rect band{0, done.rowsUploaded, surface->w, rows};
            const auto* pixels = static_cast<const uint8_t*>(surface->pixels) +
                                 static_cast<size_t>(done.rowsUploaded) * surface->pitch;
            if (SDL_UpdateTexture(done.partial.get(), &band, pixels, surface->pitch) != 0) {
                done.partial.reset();  // Keep makes it whole
                return true;
            }
            done.rowsUploaded += rows;
            if (done.rowsUploaded < surface->h && SDL_GetPerformanceCounter() >= deadline)
                return false;
        }
        return true;
    }

    // Whether the renderer takes this surface's pixels as they are, row by row.
    bool TakesBands(SDL_Surface* surface) const {
        if (SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4) return false;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == surface->format->format) return true;
        return false;
    }

    // The picture's texture from its upload (finished now if need be), cached.
    SpriteTexture* KeepUploaded(Rasteriser::Done done) {
        Upload(done, std::numeric_limits<Uint64>::max());
        TexturePtr uploaded = done.partial && done.surface && done.rowsUploaded >= done.surface->h
                                  ? std::move(done.partial)
                                  : nullptr;
        return Keep(done.job.key, std::move(done.surface), done.error, std::move(uploaded));
    }

    // Turns rasterised pictures into textures, the earliest asked first, until `budget`
    // seconds have gone: a scene asks for dozens at once, and making them all in one frame
    // held up the first one by 10-15 ms. A large picture goes in over several frames; until it
    // is whole its sprite is drawn from its picture at another size, or made at once if it
    // has none (TakeReady, out of the same share).
    void MakePreparedTextures(double budget) {
        TakeRasterised();
        const Uint64 start = SDL_GetPerformanceCounter();
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        const double counts = std::max(budget, 0.0) * frequency;
        const Uint64 deadline =
            counts >= static_cast<double>(std::numeric_limits<Uint64>::max() - start)
                ? std::numeric_limits<Uint64>::max()
                : start + static_cast<Uint64>(counts);
        while (!rasterised.empty()) {
            // One band at least, so a frame whose draws took the whole share still moves on.
            if (!Upload(rasterised.front(), deadline)) break;
            Rasteriser::Done done = std::move(rasterised.front());
            rasterised.pop_front();
            Finished(done.job.key.hash());
            KeepUploaded(std::move(done));
            if (SDL_GetPerformanceCounter() >= deadline) break;
        }
    }

    // The texture of a picture a worker has finished, made now; null when it has not.
    SpriteTexture* TakeReady(const SpriteKey& key) {
        TakeRasterised();
        const uint64_t hash = key.hash();
        auto it = std::find_if(rasterised.begin(), rasterised.end(),
                               [&](const Rasteriser::Done& d) { return d.job.key.hash() == hash; });
        if (it == rasterised.end()) return nullptr;
        Rasteriser::Done done = std::move(*it);
        rasterised.erase(it);
        Finished(hash);
        const Uint64 start = SDL_GetPerformanceCounter();
        SpriteTexture* made = KeepUploaded(std::move(done));
        texturesMadeOnFrame += static_cast<double>(SDL_GetPerformanceCounter() - start) /
                               static_cast<double>(SDL_GetPerformanceFrequency());
        return made;
    }

    void Prepare(const SpriteKey& key) {
        const uint64_t hash = key.hash();
        wanted.insert(hash);
        if (Cached(key) || preparing.count(hash)) return;
        auto file = SpriteFile(*key.sprite);
        if (!file) return;
        preparing[hash] = ++lastTicket;
        ++preparedAsked;
        raster.Add({key, *file, lastTicket});
    }

    // The cached picture of the key's sprite nearest its size, by width; none when the
    // sprite has no other.
    std::optional<uint64_t> NearestPicture(const SpriteKey& key) const {
        const Vec2 natural = key.sprite->size;
        const float natW = natural.x > 0 ? natural.x : 100, natH = natural.y > 0 ? natural.y : 100;
        const float width = key.byWidth ? static_cast<float>(key.bucket)
                                        : static_cast<float>(key.bucket) * natW / natH;
        std::optional<uint64_t> best;
        float bestGap = 0;
        sprites.ForEach([&](uint64_t hash, const SpriteTexture& t) {
            if (t.sprite != key.sprite || t.name != key.sprite->name || !t.texture || t.w <= 0)
                return;
            const float gap = std::abs(std::log(static_cast<float>(t.w) / width));
            if (!best || gap < bestGap) best = hash, bestGap = gap;
        });
        return best;
    }

    // The picture that stands in for one still being made: the sprite's nearest, drawn scaled.
    SpriteTexture* StandIn(const SpriteKey& key) {
        const std::optional<uint64_t> near = NearestPicture(key);
        return near ? sprites.Find(*near) : nullptr;
    }

    // The wanted picture is made: its stand-in goes, unless it stands in for another too or
    // is wanted itself.
    void DropStandInFor(uint64_t made) {
        auto it = standInFor.find(made);
        if (it == standInFor.end()) return;
        const uint64_t standIn = it->second;
        standInFor.erase(it);
        if (wanted.count(standIn)) return;
        for (const auto& [other, by] : standInFor)
            if (by == standIn) return;
        if (SpriteTexture* gone = sprites.Peek(standIn))
            retired.push_back(std::move(gone->texture));
        sprites.Erase(standIn);
    }

    // Keeps the pictures of `keep` and, while one of them is still to be made ahead, the
    // nearest picture of its sprite as its stand-in; forgets the rest. Work on pictures no
    // longer wanted is taken back if not begun, and dropped when done if under way, so a drag
    // through many window sizes neither fills the cache nor queues up every size it passed.
    void Trim(const std::vector<SpriteKey>& keep) {
        wanted.clear();
        for (const SpriteKey& key : keep) wanted.insert(key.hash());
        raster.WithdrawIf([&](uint64_t hash) { return !wanted.count(hash); });
        // A picture rasterised and no longer wanted still becomes a texture where its sprite
        // has none of the wanted sizes yet: it may stand in for them.
        TakeRasterised();
        std::unordered_set<const Sprite*> uncovered;
        for (const SpriteKey& key : keep)
            if (!Cached(key)) uncovered.insert(key.sprite);
        std::erase_if(rasterised, [&](Rasteriser::Done& done) {
            if (wanted.count(done.job.key.hash())) return false;
            if (done.surface && uncovered.count(done.job.key.sprite))
                Keep(done.job.key, std::move(done.surface), done.error);
            return true;
        });
        // Those no longer wanted are no longer asked for (a job under way is dropped when done).
        std::erase_if(preparing, [&](const auto& entry) {
            if (wanted.count(entry.first)) return false;
            --preparedAsked;
            return true;
        });
        if (preparing.empty()) preparedAsked = 0;
        standInFor.clear();
        std::unordered_set<uint64_t> standIns;
        // Offscreen every picture is made as it is drawn, so none ever needs a stand-in.
        if (prepareAhead)
            for (const SpriteKey& key : keep) {
                if (Cached(key)) continue;
                const std::optional<uint64_t> near = NearestPicture(key);
                if (!near || wanted.count(*near)) continue;
                standInFor[key.hash()] = *near;
                standIns.insert(*near);
            }
        sprites.EraseIf([&](uint64_t hash, const SpriteTexture&) {
            return !wanted.count(hash) && !standIns.count(hash);
        });
    }

    // The texture for a draw, made now if need be. One the worker is still making is stood in
    // for by the sprite's picture at another size; with none, while `veiled` (a scene change's
    // fader is over the screen), it is left out of the frame instead.
    SpriteTexture* SpriteAt(const SpriteKey& key, bool veiled) {
        if (SpriteTexture* hit = Cached(key)) return hit;
        const uint64_t hash = key.hash();
        if (preparing.count(hash)) {
            // The sprite's nearest picture at another size (after a resize, the old size's) is
            // drawn scaled for the frame or two the worker and the upload take: the upload of a
            // finished picture is then spread over frames with the rest, not made on this one.
            if (SpriteTexture* near = StandIn(key)) {
                provisional = true;
                return near;
            }
            if (SpriteTexture* ready = TakeReady(key)) return ready;
            if (veiled) {
                provisional = true;
                return nullptr;
            }
            // Wanted before the worker got to it: made here, or waited for if under way.
            if (!raster.Withdraw(hash)) {
                ++madeOnFrame;
                raster.WaitFor(hash);
                if (SpriteTexture* ready = TakeReady(key)) return ready;
                if (SpriteTexture* hit = Cached(key)) return hit;
                if (preparing.count(hash)) return nullptr;  // the worker has stopped
            } else {
                Finished(hash);
            }
        }
        auto file = SpriteFile(*key.sprite);
        if (!file) return nullptr;
        ++madeOnFrame;
        return Keep(key, RasteriseSvg(*file, key.byWidth, key.bucket), SDL_GetError());
    }

    TextTexture* TextAt(const std::string& text, int face, int pt, int outline, uint32_t fill,
                        uint32_t line) {
        const uint64_t key = HashMix(
            HashMix(HashMix(HashMix(HashMix(HashBytes(text), pt), outline), fill), line), face);
        if (TextTexture* hit = texts.Find(key); hit && hit->face == face && hit->pt == pt &&
                                                hit->outline == outline && hit->fill == fill &&
                                                hit->line == line && hit->text == text)
            return hit;
        TextTexture entry{text, face, pt, outline, fill, line, nullptr, 0, 0};
        if (SurfacePtr glyphs = RenderText(text, face, pt, outline, Unpack(fill), Unpack(line))) {
            entry.texture = MakeTexture(renderer, glyphs.get());
            entry.w = glyphs->w;
            entry.h = glyphs->h;
        }
        return &texts.Insert(key, std::move(entry));
    }
};

SdlRenderer::SdlRenderer(std::unique_ptr<State> state) : s_(std::move(state)) {}

SdlRenderer::~SdlRenderer() = default;

namespace {

// The parts both factories share: SDL_ttf is started here and stopped with the state.
bool StartText(bool& ready) {
    if (TTF_Init() != 0) {
        Log::Error(std::string("SDL_ttf cannot start: ") + TTF_GetError());
        return false;
    }
    ready = true;
    return true;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Window* window,
                                                          const TextResources& resources) {
    if (!window) {
        Log::Error("Cannot create a renderer without a window");
        return nullptr;
    }
    auto renderer = CreateAhead(resources);
    if (!renderer || !renderer->AttachWindow(window)) return nullptr;
    return renderer;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateAhead(const TextResources& resources) {
    auto state = std::make_unique<State>();
    state->resources = &resources;
    state->textureBudget = kWindowTextureBudget;
    if (!StartText(state->ttfReady)) return nullptr;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(state)));
}

bool SdlRenderer::AttachWindow(SDL_Window* window) {
    if (!window || s_->renderer) {
        Log::Error(window ? "The renderer already draws on a window"
                          : "Cannot create a renderer without a window");
        return false;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                     "); drawing in software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        Log::Error(std::string("Cannot create a renderer: ") + SDL_GetError());
        return false;
    }
    s_->window = window;
    s_->renderer = renderer;
    SDL_RendererInfo info{};
    s_->software =
        SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE);
    s_->targetsUpsideDown =
        !s_->software && info.name && std::string_view(info.name).rfind("opengl", 0) == 0;
    // What was made while the window opened is the first frame's: textures now, so the frame
    // draws them as they are or, where it wants another size (software draws at exact sizes),
    // scaled while that one is made.
    s_->MakePreparedTextures(s_->textureBudget);
    return true;
}

namespace {

// A picture and a software renderer on it.
bool MakeOffscreen(int width, int height, SDL_Surface*& picture, SDL_Renderer*& renderer) {
    if (width <= 0 || height <= 0 || width > kMaxOutputSide || height > kMaxOutputSide) {
        Log::Error("Offscreen picture size " + std::to_string(width) + "x" +
                   std::to_string(height) + " is out of range");
        return false;
    }
    picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = picture ? SDL_CreateSoftwareRenderer(picture) : nullptr;
    if (!renderer) {
        Log::Error(std::string("Cannot create the offscreen picture: ") + SDL_GetError());
        if (picture) SDL_FreeSurface(picture);
        picture = nullptr;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height,
                                                          const TextResources& resources) {
    auto state = std::make_unique<State>();
    state->resources = &resources;
    if (!StartText(state->ttfReady)) return nullptr;
    if (!MakeOffscreen(width, height, state->picture, state->renderer)) return nullptr;
    state->software = true;
    state->prepareAhead = false;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(state)));
}

void SdlRenderer::SetOutputSize(int width, int height) {
    // A window's renderer follows the window by itself; one made ahead has none yet.
    if (s_->window || !s_->picture) return;
    if (s_->picture && s_->picture->w == width && s_->picture->h == height) return;
    SDL_Surface* picture = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!MakeOffscreen(width, height, picture, renderer)) return;
    s_->ForgetTextures();  // they belong to the old renderer
    SDL_DestroyRenderer(s_->renderer);
    SDL_FreeSurface(s_->picture);
    s_->picture = picture;
    s_->renderer = renderer;
}

Vec2 SdlRenderer::OutputSize() const {
    int w = 0, h = 0;
    if (s_->renderer) SDL_GetRendererOutputSize(s_->renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::string SdlRenderer::DriverName() const {
    SDL_RendererInfo info{};
    if (!s_->renderer || SDL_GetRendererInfo(s_->renderer, &info) != 0 || !info.name)
        return "unknown";
    return info.name;
}

Vec2 SdlRenderer::MeasureText(const std::string& text, float fontPx, int face) {
    if (text.empty() || !(fontPx > 0)) return {0, std::max(fontPx, 0.0f)};
    const int pt = PointSize(fontPx);
    const uint64_t key = HashMix(HashMix(HashBytes(text), pt), face);
    if (MeasuredText* hit = s_->measures.Find(key);
        hit && hit->face == face && hit->pt == pt && hit->text == text)
        return {hit->width, fontPx};
    const int w = s_->TextWidth(text, face, pt);
    if (w < 0) return NullRenderer().MeasureText(text, fontPx);
    s_->measures.Insert(key, MeasuredText{text, face, pt, static_cast<float>(w)});
    return {static_cast<float>(w), fontPx};
}

int SdlRenderer::TextFace(std::string_view text) {
    return s_->FaceForText(text);
}

namespace {

// The part of a sprite's picture a draw shows, in the picture's pixels.
SDL_Rect SourceRect(const DrawCmd& cmd, const SpriteTexture& tex) {
    const float du = std::abs(cmd.u1 - cmd.u0), dv = std::abs(cmd.v1 - cmd.v0);
    const float lo = std::clamp(std::min(cmd.u0, cmd.u1), 0.0f, 1.0f);
    const float top = std::clamp(std::min(cmd.v0, cmd.v1), 0.0f, 1.0f);
    SDL_Rect src{
        static_cast<int>(std::lround(lo * tex.w)), static_cast<int>(std::lround(top * tex.h)),
        static_cast<int>(std::lround(du * tex.w)), static_cast<int>(std::lround(dv * tex.h))};
    src.w = std::clamp(src.w, 1, std::max(1, tex.w - src.x));
    src.h = std::clamp(src.h, 1, std::max(1, tex.h - src.y));
    return src;
}

// Where a draw's blending goes: on unless the draw lays opaque pixels over the whole of its box.
SDL_BlendMode BlendFor(bool opaque) {
    return opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

}  // namespace

// Whether a draw lays opaque pixels over the whole output: a plain rectangle, or an unturned
// sprite whose picture is opaque, neither faded.
bool SdlRenderer::State::OpaqueCover(const DrawCmd& cmd, int w, int h) {
    if (!SpansOutput(cmd, w, h) || ToByte(cmd.color.a) < 255) return false;
    if (cmd.kind == DrawCmd::Kind::Rect) return true;
    if (cmd.u0 > cmd.u1 || cmd.v0 > cmd.v1) return false;
    const std::optional<SpriteKey> key = KeyOf(cmd, software);
    const SpriteTexture* tex = key ? Cached(*key) : nullptr;
    return tex && tex->texture && ShowsOpaque(tex->opaque, SourceRect(cmd, *tex), tex->w, tex->h);
}

// The picture of a text draw and where it goes, and whether the GPU tints it; null when it shows
// nothing.
TextTexture* SdlRenderer::State::PlaceText(const DrawCmd& cmd, bool& tint, SDL_FRect& dst) {
    if (cmd.text.empty() || !(cmd.fontPx > 0)) return nullptr;
    const int pt = PointSize(cmd.fontPx);
    const bool outlined = cmd.outlinePx > 0 && cmd.outline.a > 0;
    const int outline = outlined ? static_cast<int>(std::lround(ClampedPx(cmd.outlinePx, pt))) : 0;
    // On a GPU plain text is cached white and tinted when drawn, so a colour change costs
    // nothing; outlined text, and all text in software (where tinting is slow), has its colours
    // baked in. A fade is the alpha either way.
    tint = !outline && !software;
    const uint32_t fill = tint ? 0xFFFFFFFFu : (PackRgba(cmd.color) | 0xFF);
    const uint32_t line = outline ? PackRgba(cmd.outline) : 0;
    TextTexture* tex = TextAt(cmd.text, cmd.face, pt, outline, fill, line);
    if (!tex || !tex->texture) return nullptr;
    // The font's line box (ascent to descent) is centred on the fontPx-high box the layout
    // reserved; whole pixels keep the glyphs sharp.
    const float lineH = static_cast<float>(tex->h - 2 * tex->outline);
    dst = {std::round(cmd.dst.x) - tex->outline,
           std::round(cmd.dst.y + (cmd.fontPx - lineH) / 2) - tex->outline,
           static_cast<float>(tex->w), static_cast<float>(tex->h)};
    return tex;
}

// The pixels a draw may touch, a pixel to spare around them; none for a draw that shows nothing.
std::optional<Rect> SdlRenderer::State::Footprint(const DrawCmd& cmd) {
    if (!(cmd.color.a > 0) || ToByte(cmd.color.a) == 0) return std::nullopt;
    Rect box = cmd.dst;
    if (cmd.kind == DrawCmd::Kind::Text) {
        bool tint = false;
        SDL_FRect dst{};
        if (!PlaceText(cmd, tint, dst)) return std::nullopt;
        box = {dst.x, dst.y, dst.w, dst.h};
    }
    if (!(box.w > 0 && box.h > 0)) return std::nullopt;
    if (cmd.angle != 0) {
        const float r = 0.5f * std::hypot(box.w, box.h);
        box = {box.x + box.w / 2 - r, box.y + box.h / 2 - r, 2 * r, 2 * r};
    }
    return Rect{box.x - 1, box.y - 1, box.w + 2, box.h + 2};
}

void SdlRenderer::State::DrawOne(const DrawCmd& cmd, bool veiled, int outW, int outH) {
    SDL_Renderer* r = renderer;
    // A draw faded to nothing leaves every pixel as it was.
    if (!(cmd.color.a > 0) || ToByte(cmd.color.a) == 0) return;
    switch (cmd.kind) {
        case DrawCmd::Kind::Rect: {
            if (!(cmd.dst.w > 0 && cmd.dst.h > 0) || !OnOutput(cmd.dst, 0, outW, outH)) break;
            const bool opaque = ToByte(cmd.color.a) == 255;
            SDL_SetRenderDrawBlendMode(r, BlendFor(opaque));
            SDL_SetRenderDrawColor(r, ToByte(cmd.color.r), ToByte(cmd.color.g), ToByte(cmd.color.b),
                                   ToByte(cmd.color.a));
            const Rect at = Mirrored(cmd.dst);
            const SDL_FRect rect{at.x, at.y, at.w, at.h};
            SDL_RenderFillRectF(r, &rect);
            pixels.Add(PixelsOnOutput(cmd.dst, outW, outH), !opaque);
            break;
        }
        case DrawCmd::Kind::Sprite: {
            if (!OnOutput(cmd.dst, cmd.angle, outW, outH)) break;
            const std::optional<SpriteKey> key = KeyOf(cmd, software);
            SpriteTexture* tex = key ? SpriteAt(*key, veiled) : nullptr;
            if (!tex || !tex->texture) break;
            ++picturesDrawn;
            const SDL_Rect src = SourceRect(cmd, *tex);
            const int flip = (cmd.u0 > cmd.u1 ? SDL_FLIP_HORIZONTAL : 0) |
                             (cmd.v0 > cmd.v1 ? SDL_FLIP_VERTICAL : 0);
            SDL_Texture* t = tex->texture.get();
            SDL_SetTextureColorMod(t, ToByte(cmd.color.r), ToByte(cmd.color.g),
                                   ToByte(cmd.color.b));
            SDL_SetTextureAlphaMod(t, ToByte(cmd.color.a));
            // Turned or flipped, SDL's software renderer draws through a picture with clear
            // corners, so only a plain draw of an opaque picture goes unblended.
            const bool plain = cmd.angle == 0 && flip == 0;
            const bool opaque = plain && ToByte(cmd.color.a) == 255 &&
                                ShowsOpaque(tex->opaque, src, tex->w, tex->h);
            SDL_SetTextureBlendMode(t, BlendFor(opaque));
            const Rect at = Mirrored(cmd.dst);
            const SDL_FRect dst{at.x, at.y, at.w, at.h};
            if (plain && !mirrorRows)
                SDL_RenderCopyF(r, t, &src, &dst);
            else
                SDL_RenderCopyExF(
                    r, t, &src, &dst, mirrorRows ? -cmd.angle : cmd.angle, nullptr,
                    static_cast<SDL_RendererFlip>(flip ^ (mirrorRows ? SDL_FLIP_VERTICAL : 0)));
            pixels.Add(PixelsOnOutput(cmd.dst, outW, outH), !opaque);
            break;
        }
        case DrawCmd::Kind::Text: {
            bool tint = false;
            SDL_FRect dst{};
            TextTexture* tex = PlaceText(cmd, tint, dst);
            if (!tex) break;
            SDL_Texture* t = tex->texture.get();
            if (tint)
                SDL_SetTextureColorMod(t, ToByte(cmd.color.r), ToByte(cmd.color.g),
                                       ToByte(cmd.color.b));
            else
                SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, ToByte(cmd.color.a));
            const Rect box = Mirrored({dst.x, dst.y, dst.w, dst.h});
            if (!OnOutput(box, cmd.angle, outW, outH)) break;
            dst.y = box.y;
            ++picturesDrawn;
            if (cmd.angle == 0 && !mirrorRows)
                SDL_RenderCopyF(r, t, nullptr, &dst);
            else
                SDL_RenderCopyExF(r, t, nullptr, &dst, mirrorRows ? -cmd.angle : cmd.angle, nullptr,
                                  mirrorRows ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            pixels.Add(PixelsOnOutput(box, outW, outH), true);
            break;
        }
    }
}

// The draws [from, to) after a clear to `clear` (none when the first of them is an opaque
// cover of the whole output).
void SdlRenderer::State::DrawRun(const DrawList& list, size_t from, size_t to,
                                 std::optional<Color> clear, bool veiled, int outW, int outH) {
    if (clear) {
        // Screenshots are opaque whatever the camera's alpha.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, ToByte(clear->r), ToByte(clear->g), ToByte(clear->b), 255);
        SDL_RenderClear(renderer);
        pixels.Add(static_cast<double>(outW) * outH, false);
    }
    for (size_t i = from; i < to; ++i) DrawOne(list.cmds[i], veiled, outW, outH);
}

// What the draws [from, to) after the clear show, on this output.
uint64_t SdlRenderer::State::LayerKey(const DrawList& list, size_t from, size_t to,
                                      std::optional<Color> clear, int outW, int outH) const {
    uint64_t key = HashMix(HashMix(HashMix(1469598103934665603ull, outW), outH), software);
    key = clear ? HashFloat(HashFloat(HashFloat(HashMix(key, 1), clear->r), clear->g), clear->b)
                : HashMix(key, 2);
    for (size_t i = from; i < to; ++i) key = HashDraw(key, list.cmds[i]);
    return key;
}

// Makes the layer picture hold the draws [from, to) at the front of the frame, whose look is
// `key`: drawn into it if it holds something else and they have `settled` (the same as on the
// frame before, so a board that pops in is not drawn twice a frame while it moves). False when
// the frame is to draw them itself.
bool SdlRenderer::State::EnsureLayer(const DrawList& list, size_t from, size_t to, uint64_t key,
                                     bool settled, std::optional<Color> clear, bool veiled,
                                     int outW, int outH) {
    const bool same = layer.ready && layer.key == key;
    if (!same && !settled) return false;
    if (!same) {
        if (!layer.texture || layer.w != outW || layer.h != outH) {
            layer.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_TARGET, outW, outH));
            layer.w = outW;
            layer.h = outH;
            if (!layer.texture) {
                // A renderer without target pictures draws its layers every frame.
                Log::Warning(std::string("No picture for the still layers (") + SDL_GetError() +
                             "); they are drawn every frame");
                layerOn = false;
                return false;
            }
            SDL_SetTextureScaleMode(layer.texture.get(), SDL_ScaleModeNearest);
        }
        if (SDL_SetRenderTarget(renderer, layer.texture.get()) != 0) {
            Log::Warning(std::string("Cannot draw the still layers ahead (") + SDL_GetError() +
                         "); they are drawn every frame");
            layerOn = false;
            layer.texture.reset();
            return false;
        }
        provisional = false;
        // A cover at the front is the layers' first draw: without a clear the picture's own
        // start is undefined, so it is cleared whatever comes.
        if (targetsUpsideDown) mirrorRows = outH;
        DrawRun(list, from, to, clear ? clear : std::optional<Color>(list.clearColor), veiled, outW,
                outH);
        mirrorRows = 0;
        SDL_SetRenderTarget(renderer, nullptr);
        // A stand-in drawn into the picture is replaced once its own picture is made.
        layer.ready = !provisional;
        layer.key = key;
        ++layer.redraws;
    }
    return true;
}

// The part `part` of a target picture copied unblended, one to one, to `at` on the current
// target.
void SdlRenderer::State::CopyPicture(SDL_Texture* picture, const SDL_Rect& part, const SDL_Rect& at,
                                     bool flipped) {
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture, 255);
    if (flipped)
        SDL_RenderCopyEx(renderer, picture, &part, &at, 0, nullptr, SDL_FLIP_VERTICAL);
    else
        SDL_RenderCopy(renderer, picture, &part, &at);
    pixels.Add(static_cast<double>(at.w) * at.h, false);
}

// The layer picture on the output, less `hole` (where the picture over it goes).
void SdlRenderer::State::ShowLayer(const SDL_Rect& hole, int outW, int outH) {
    ++picturesDrawn;  // the still layers' picture holds the pictures drawn into it
    const SDL_Rect bands[] = {
        {0, 0, outW, hole.y},
        {0, hole.y + hole.h, outW, outH - hole.y - hole.h},
        {0, hole.y, hole.x, hole.h},
        {hole.x + hole.w, hole.y, outW - hole.x - hole.w, hole.h},
    };
    for (const SDL_Rect& band : bands)
        if (band.w > 0 && band.h > 0) {
            SDL_Rect part = band;
            if (targetsUpsideDown) part.y = layer.h - band.y - band.h;
            CopyPicture(layer.texture.get(), part, band, targetsUpsideDown);
        }
}

// The still draws later in the frame that can join the layers: those no draw before them (and
// after the layers) touches, so drawing them first changes no pixel. The rest are drawn in
// their places. `box` is where the joined draws lie, in whole pixels on the output.
void SdlRenderer::State::PlanOver(const DrawList& list, size_t from, int outW, int outH,
                                  std::vector<size_t>& joined, SDL_Rect& box) {
    joined.clear();
    std::vector<Rect> before;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = from; i < list.cmds.size(); ++i) {
        const DrawCmd& cmd = list.cmds[i];
        const std::optional<Rect> at = Footprint(cmd);
        if (!at) continue;
        const bool touched = std::any_of(before.begin(), before.end(), [&](const Rect& r) {
            return r.x < at->x + at->w && at->x < r.x + r.w && r.y < at->y + at->h &&
                   at->y < r.y + r.h;
        });
        if (!(cmd.staticLayer || cmd.settles) || touched) {
            before.push_back(*at);
            continue;
        }
        if (joined.empty()) x0 = at->x, y0 = at->y, x1 = at->x + at->w, y1 = at->y + at->h;
        x0 = std::min(x0, at->x), y0 = std::min(y0, at->y);
        x1 = std::max(x1, at->x + at->w), y1 = std::max(y1, at->y + at->h);
        joined.push_back(i);
    }
    const int left = std::clamp(static_cast<int>(std::floor(x0)), 0, outW);
    const int top = std::clamp(static_cast<int>(std::floor(y0)), 0, outH);
    const int right = std::clamp(static_cast<int>(std::ceil(x1)), 0, outW);
    const int bottom = std::clamp(static_cast<int>(std::ceil(y1)), 0, outH);
    box = {left, top, right - left, bottom - top};
    if (box.w <= 0 || box.h <= 0) joined.clear();
}

// Makes the picture over the layers hold the layers' pixels in `box` with the joined draws on
// them, once the joined draws have settled; false while they have not (the frame then draws
// them in their places over the whole layer picture).
bool SdlRenderer::State::EnsureOver(const DrawList& list, const std::vector<size_t>& joined,
                                    const SDL_Rect& box, bool veiled) {
    uint64_t key = HashMix(HashMix(HashMix(HashMix(layer.key, box.x), box.y), box.w), box.h);
    for (size_t i : joined) key = HashDraw(key, list.cmds[i]);
    const bool same = over.ready && over.key == key;
    const bool settled = key == over.lastKey;
    over.lastKey = key;
    if (!same && !settled) return false;
    if (same) return true;
    if (!over.texture || over.w != box.w || over.h != box.h) {
        over.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, box.w, box.h));
        over.w = box.w;
        over.h = box.h;
        if (!over.texture) return false;
        SDL_SetTextureScaleMode(over.texture.get(), SDL_ScaleModeNearest);
    }
    if (SDL_SetRenderTarget(renderer, over.texture.get()) != 0) return false;
    provisional = false;
    // Both pictures upside down, or neither: copied as they are.
    SDL_Rect part = box;
    if (targetsUpsideDown) part.y = layer.h - box.y - box.h;
    CopyPicture(layer.texture.get(), part, {0, 0, box.w, box.h}, false);
    // In the picture's own pixels: moved by whole pixels, every draw lands on the same pixels.
    if (targetsUpsideDown) mirrorRows = box.h;
    for (size_t i : joined) {
        DrawCmd moved = list.cmds[i];
        moved.dst.x -= static_cast<float>(box.x);
        moved.dst.y -= static_cast<float>(box.y);
        DrawOne(moved, veiled, box.w, box.h);
    }
    mirrorRows = 0;
    SDL_SetRenderTarget(renderer, nullptr);
    over.ready = !provisional;
    over.key = key;
    ++over.redraws;
    return true;
}

void SdlRenderer::Draw(const DrawList& list) {
    // Nothing of the last frame is queued any more.
    s_->retired.clear();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(s_->renderer, &outW, &outH);
    s_->pixels = {};
    s_->texturesMadeOnFrame = 0;
    s_->picturesDrawn = 0;
    const size_t count = list.cmds.size();
    // Drawing starts at the last opaque cover of the whole output, since nothing before it can
    // be seen. A plain cover is drawn as the clear colour: the same pixels, and a frame of one
    // colour (the window's first) then needs no draw at all, which on a software GL spares it
    // compiling a shader. A sprite cover (a backdrop) makes the clear needless.
    size_t first = 0;
    for (size_t i = count; i-- > 0;)
        if (s_->OpaqueCover(list.cmds[i], outW, outH)) {
            first = i;
            break;
        }
    std::optional<Color> clear = list.clearColor;
    if (first < count && s_->OpaqueCover(list.cmds[first], outW, outH)) {
        if (list.cmds[first].kind == DrawCmd::Kind::Rect)
            clear = list.cmds[first++].color;
        else
            clear.reset();
    }
    const bool veiled = Veiled(list, outW, outH);
    // What goes into the layer picture: the still layers at the front; or, once a popup's dim
    // and all under it have stayed the same for a while, everything up to the dim, so the dim
    // and the game under it are drawn once while the popup is up.
    State::Layer& layer = s_->layer;
    size_t cut = first;
    while (cut < count && list.cmds[cut].staticLayer) ++cut;
    uint64_t key = s_->layerOn ? s_->LayerKey(list, first, cut, clear, outW, outH) : 0;
    bool settled = key == layer.lastKey;
    layer.lastKey = key;
    size_t dim = count;
    bool underDim = false;
    for (size_t i = count; s_->layerOn && i-- > first;)
        if (CoversOutput(list.cmds[i], outW, outH)) {
            if (ToByte(list.cmds[i].color.a) < 255) dim = i;
            break;
        }
    if (dim < count) {
        const uint64_t dimKey = s_->LayerKey(list, first, dim + 1, clear, outW, outH);
        layer.dimSettled = dimKey == layer.lastDimKey ? layer.dimSettled + 1 : 0;
        layer.lastDimKey = dimKey;
        if (layer.dimSettled >= kDimSettleFrames) {
            underDim = true;
            cut = dim + 1;
            key = dimKey;
            settled = true;
        }
    } else {
        layer.lastDimKey = 0;
        layer.dimSettled = 0;
    }
    // A single draw costs no more than showing its picture would.
    if (!s_->layerOn || cut - first < 2 ||
        !s_->EnsureLayer(list, first, cut, key, settled, clear, veiled, outW, outH)) {
        s_->DrawRun(list, first, count, clear, veiled, outW, outH);
    } else {
        // Still draws further on (the top bar's plate and buttons) join the layers where nothing
        // between is drawn over them: shown from a picture of their part of the screen.
        std::vector<size_t> joined;
        SDL_Rect box{0, 0, 0, 0};
        if (!underDim) s_->PlanOver(list, cut, outW, outH, joined, box);
        if (!joined.empty() && s_->EnsureOver(list, joined, box, veiled)) {
            s_->ShowLayer(box, outW, outH);
            s_->CopyPicture(s_->over.texture.get(), {0, 0, box.w, box.h}, box,
                            s_->targetsUpsideDown);
            for (size_t i = cut, next = 0; i < count; ++i) {
                if (next < joined.size() && joined[next] == i) {
                    ++next;
                    continue;
                }
                s_->DrawOne(list.cmds[i], veiled, outW, outH);
            }
        } else {
            s_->ShowLayer({0, 0, 0, 0}, outW, outH);
            s_->DrawRun(list, cut, count, std::nullopt, veiled, outW, outH);
        }
    }
    // What the draws left of the frame's share goes on pictures made ahead for later frames.
    s_->MakePreparedTextures(s_->textureBudget - s_->texturesMadeOnFrame);
}

void SdlRenderer::setPrepareAhead(bool on) {
    s_->prepareAhead = on;
}

void SdlRenderer::setTextureBudget(double seconds) {
    s_->textureBudget = seconds;
}

void SdlRenderer::Prepare(const DrawList& upcoming) {
    if (!s_->prepareAhead) return;
    for (const DrawCmd& cmd : upcoming.cmds)
        for (const SpriteKey& key : KeysAlong(cmd, s_->software)) s_->Prepare(key);
}

float SdlRenderer::PrepareProgress() {
    // A picture counts once it is a texture: while any waits, frames must come to make it
    // (and to replace a stand-in drawn for it).
    if (s_->preparing.empty() || s_->preparedAsked == 0) return 1;
    const size_t done = s_->preparedAsked - std::min(s_->preparing.size(), s_->preparedAsked);
    return static_cast<float>(done) / static_cast<float>(s_->preparedAsked);
}

void SdlRenderer::Trim(const DrawList& keep) {
    std::vector<SpriteKey> keys;
    for (const DrawCmd& cmd : keep.cmds)
        for (const SpriteKey& key : KeysAlong(cmd, s_->software)) keys.push_back(key);
    s_->Trim(keys);
    // Labels are cheap to remake and the new scene's (or size's) are mostly new.
    s_->texts.Clear();
}

size_t SdlRenderer::CachedSprites() const {
    s_->TakeRasterised();
    return s_->sprites.size() + s_->rasterised.size();
}

size_t SdlRenderer::SpriteTextures() const {
    return s_->sprites.size();
}

size_t SdlRenderer::SpritesMadeOnTheFrame() const {
    return s_->madeOnFrame;
}

SdlRenderer::PixelCount SdlRenderer::LastFramePixels() const {
    return s_->pixels;
}

size_t SdlRenderer::LayerRedraws() const {
    return s_->layer.redraws;
}

void SdlRenderer::setStillLayers(bool on) {
    s_->layerOn = on;
    s_->layer.texture.reset();
    s_->layer.ready = false;
    s_->layer.lastKey = 0;
    s_->layer.lastDimKey = 0;
    s_->layer.dimSettled = 0;
    s_->over = {};
}

void SdlRenderer::PicturesLost(bool allTextures) {
    // Lost textures are made again as they are drawn.
    if (allTextures) s_->ForgetTextures();
    s_->layer.ready = false;
    s_->over.ready = false;
}

size_t SdlRenderer::PicturesDrawn() const {
    return s_->picturesDrawn;
}

void SdlRenderer::Render(const DrawList& list) {
    if (!s_->window || !s_->renderer) return;
    Draw(list);
    SDL_RenderPresent(s_->renderer);
}

bool SdlRenderer::Capture(const DrawList& list, Picture& out) {
    if (!s_->renderer) return false;
    Draw(list);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(s_->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (SDL_RenderReadPixels(s_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                             w * 4) != 0) {
        Log::Error(std::string("Cannot read the frame back: ") + SDL_GetError());
        out = {};
        return false;
    }
    return true;
}

bool SdlRenderer::EncodePng(const Picture& image, std::string& png) {
    png.clear();
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        SDL_SetError("the picture is empty or malformed");
        return false;
    }
    // IMG_SavePNG only reads the pixels.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()),
                                                          image.width, image.height, 32,
                                                          image.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (surface && tf::EncodePng(surface.get(), png)) return true;
    png.clear();
    return false;
}

bool SdlRenderer::SavePng(const Picture& image, const std::string& path) {
    // The picture is encoded in memory and then written and closed here, where a failed write
    // (a full disk, a folder) is seen; SDL's own file writing does not report one.
    std::string png;
    if (!EncodePng(image, png)) {
        Log::Error("Cannot save " + path + ": " + IMG_GetError());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
        Log::Error("Cannot save " + path + ": the file cannot be written");
        return false;
    }
    return true;
}

}  // namespace tf
