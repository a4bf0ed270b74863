#pragma once
// The SDL2 renderer: turns the frame's draw list into pixels, either on a window (accelerated,
// vsynced, presented every frame) or on an offscreen picture that needs no display at all (the
// headless build's screenshots). Sprites are rasterised from their SVG files at the size they
// are drawn at, text through SDL_ttf; both are cached, so a frame that shows the same things as
// the last one makes no new textures.
//
// Only app/ and tests include this header; game code sees the Renderer interface.
#include <memory>
#include <string>

#include "platform/draw.h"

struct SDL_Window;

namespace tf {

class TextResources;

// The typeface of every language, under the assets folders: M PLUS 1 Bold has the Latin
// letters of all the shipped languages, the Japanese kana and kanji and the digits.
inline constexpr char kMainFontFile[] = "fonts/Mplus1-Bold.otf";

class SdlRenderer : public Renderer {
  public:
    // A renderer for the window: accelerated with vsync, else SDL's software renderer. Sprite
    // files and fonts are found through `resources`, which must outlive the renderer. Null
    // (with a logged error) when SDL cannot make either.
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Window* window,
                                                        const TextResources& resources);
    // A renderer for a window still to come: its workers may rasterise what Prepare is given
    // (the first frame's pictures) while the window opens. Nothing is drawn until AttachWindow.
    static std::unique_ptr<SdlRenderer> CreateAhead(const TextResources& resources);
    // Starts drawing on the window, as CreateForWindow would; false (with a logged error) when
    // SDL can make no renderer for it. Pictures made ahead become textures as frames draw.
    bool AttachWindow(SDL_Window* window);
    // A renderer drawing into a width × height picture in memory; needs no SDL video init.
    // Null (with a logged error) for a size SDL cannot allocate.
    static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height,
                                                        const TextResources& resources);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Width of the line as drawn at this size in `face`; the height is always fontPx.
    Vec2 MeasureText(const std::string& text, float fontPx, int face = 0) override;
    // 0 (the main face) for a text it can draw whole; else the first fallback that has every
    // letter (Cyrillic: Noto Sans CJK JP Bold, sized to the main face's capitals); else 0.
    int TextFace(std::string_view text) override;
    // Window: draws the list and presents it. Offscreen: does nothing (see Capture).
    void Render(const DrawList& list) override;
    // Draws the list and reads back the whole output as RGBA.
    bool Capture(const DrawList& list, Picture& out) override;
    bool SavePng(const Picture& image, const std::string& path) override;
    bool EncodePng(const Picture& image, std::string& png) override;
    // Sprites are rasterised ahead on worker threads; their textures are made on this one as
    // frames are drawn, a few per frame. The progress counts the pictures made textures. Until a
    // sprite's picture is made, a frame draws its nearest picture of another size scaled (after a
    // resize, the old size's), if it has one.
    void Prepare(const DrawList& upcoming) override;
    float PrepareProgress() override;
    void Trim(const DrawList& keep) override;
    // Whether Prepare works ahead: on for a window; off offscreen, where a scripted run must
    // not wait on a thread's real time (its sprites are then made as they are drawn).
    void setPrepareAhead(bool on);
    // How long a frame may spend turning prepared pictures into textures (one at least, and
    // always those it draws): 3 ms on a window, no limit offscreen.
    void setTextureBudget(double seconds);
    // Sprite pictures held now, as textures or rasterised and waiting to be one (for tests of
    // the trim), and of them the textures.
    size_t CachedSprites() const;
    size_t SpriteTextures() const;
    // Sprite pictures a frame has had to make, or wait for, while drawing, since the start (for
    // tests that a frame does not stall on them).
    size_t SpritesMadeOnTheFrame() const;
    // Sprites and texts the last frame drew: 0 for a frame of plain colours (the start-up
    // measurement's test of the first frame with content).
    size_t PicturesDrawn() const;

    // The pixels the last frame drawn wrote (clears, draws and the still layers' picture, each
    // counted over the part of its box on the output), and of them those blended with what was
    // under them: the work a GPU, or a software GL on a phone's cores, does for the frame.
    struct PixelCount {
        double filled = 0, blended = 0;
        void Add(double px, bool blend) {
            filled += px;
            if (blend) blended += px;
        }
    };
    PixelCount LastFramePixels() const;
    // The still layers at the front of a frame (DrawCmd::staticLayer: a backdrop, the board's
    // frame and empty cells) are drawn into one picture of the output and shown from it while
    // they stay the same: on by default; off, every frame draws them itself (the same picture).
    void setStillLayers(bool on);
    // Times the still layers' picture has been drawn, since the start.
    size_t LayerRedraws() const;
    // The window's renderer lost the contents of its target pictures (SDL_RENDER_TARGETS_RESET)
    // or, with `allTextures`, every texture (SDL_RENDER_DEVICE_RESET): they are made again.
    void PicturesLost(bool allTextures);

    // Follows a window resize; offscreen, the picture is remade at the new size (and every
    // cached texture with it).
    void SetOutputSize(int width, int height);
    // The drawable size in pixels.
    Vec2 OutputSize() const;
    // SDL's name of the driver in use ("opengl", "software", …), for the start-up log.
    std::string DriverName() const;

  private:
    struct State;
    explicit SdlRenderer(std::unique_ptr<State> state);
    void Draw(const DrawList& list);

    std::unique_ptr<State> s_;
};

}  // namespace tf
