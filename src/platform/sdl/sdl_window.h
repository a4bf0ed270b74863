#pragma once
// The desktop (and later Android) window: SDL's video and event set-up, and the translation of
// SDL's events into the engine's input. Mouse and touch become the one pointer path; Escape and
// the Android back key are the back key. Only app/ includes this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

struct SDL_Window;

namespace tf {

class Engine;
class Input;
class SdlRenderer;

class SdlWindow {
  public:
    // Why no window can be shown here, or empty when one may be: a Linux desktop session
    // names its display in DISPLAY or WAYLAND_DISPLAY, and without either (and no video
    // driver chosen in SDL_VIDEODRIVER) SDL would fall back to drawing where nobody sees it.
    static std::string NoDisplayReason();
    // Starts SDL's video and events and opens a resizable window titled "Tenfold" of this size
    // in the display's points. Null when there is no display, with the reason in WHY_NOT.
    // EVERY_DEVICE_PIXEL: the game draws on all of a high-density display's pixels (a phone's
    // browser has 2 or 3 to a point), sharp instead of enlarged; its screen is then that many
    // pixels, and pointer positions are turned from points into them.
    static std::unique_ptr<SdlWindow> Create(int width, int height, std::string& whyNot,
                                             bool everyDevicePixel = false);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return window_; }
    // The window's size in pixels (the screen size the game lays out for).
    Vec2 size() const;
    // Pixels to a point of the window's coordinates (1 unless made with every device pixel).
    Vec2 PixelsPerPoint() const;
    // The renderer told about resizes; it must outlive the window or be detached with null.
    void SetRenderer(SdlRenderer* renderer) { renderer_ = renderer; }

    // Takes every pending SDL event into `input`; a resize also goes to `engineForResize` (when
    // given) and the renderer, and the app leaving the foreground runs its frame save. False
    // once the user closes the window.
    bool PumpEvents(Input& input, Engine* engineForResize);

    // The window's frame loop: events, one engine frame, then a wait: to the engine's target
    // frame rate (when vsync does not pace it) while the game needs frames, else a rest until
    // an event comes or the game next needs a frame. Runs until the player closes the window,
    // the game asks to quit, or `afterFrame` says stop; it is told how many frame periods of the
    // target rate have passed, drawn or rested through (1 after the first frame).
    void RunFrames(Engine& engine, const std::function<bool(long frames)>& afterFrame);

    // Where the window's top left is on the desktop, its X11 id (0 when it is not an X11
    // window) and whether it is minimised: what a native window kept over it needs.
    void DesktopPosition(int& x, int& y) const;
    unsigned long X11Window() const;
    bool minimized() const;

    // A library whose own main loop rides on the window's (the web view's GTK) gets one turn
    // per frame from RunFrames, before the window's events; the turn must never wait. While it
    // needs every frame, its service tells the engine (a shown page keeps the window awake).
    void SetFramePump(std::function<void()> pump) { framePump_ = std::move(pump); }

    // The system's handling of an address (the browser) and the system clipboard.
    bool OpenUrl(const std::string& address);
    void SetClipboard(const std::string& text);
    std::string Clipboard() const;
    // The languages the system's user prefers, most wanted first, as lowercase codes.
    static std::vector<std::string> PreferredLanguages();

  private:
    SdlWindow() = default;

    SDL_Window* window_ = nullptr;
    SdlRenderer* renderer_ = nullptr;
    std::function<void()> framePump_;
    // The window lost the focus: taking it back is the return to the foreground.
    bool focusLost_ = false;
    // The finger that drives the pointer, and where it was last.
    bool fingerDown_ = false;
    int64_t finger_ = 0;
    Vec2 fingerAt_;
};

}  // namespace tf
