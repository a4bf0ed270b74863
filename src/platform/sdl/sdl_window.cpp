#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"

// Last: on X11 it brings in Xlib, whose macros (None, Status, Bool) would meet our names.
#include <SDL_syswm.h>

namespace tf {

std::string SdlWindow::NoDisplayReason() {
#if defined(__linux__) && !defined(__ANDROID__)
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
        return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)";
#endif
    return "";
}

std::unique_ptr<SdlWindow> SdlWindow::Create(int width, int height, std::string& whyNot,
                                             bool everyDevicePixel) {
    whyNot = NoDisplayReason();
    if (!whyNot.empty()) return nullptr;
    // Android sends the back button to the game instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        whyNot = std::string("cannot start video (") + SDL_GetError() + ")";
        return nullptr;
    }
    // A display named but out of reach leaves SDL on a driver that draws for nobody; the game
    // would run unseen until killed. Chosen on purpose in SDL_VIDEODRIVER, it is kept.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(chosen && *chosen)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        whyNot = "no display to open the window on (the one named cannot be reached)";
        return nullptr;
    }
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    // Made for OpenGL, which the renderer draws with: a plain window would be destroyed and
    // made again when the renderer starts (about 10 ms of the player's wait). Where GL cannot
    // load, a plain window, drawn in software.
    const Uint32 density = everyDevicePixel ? Uint32{SDL_WINDOW_ALLOW_HIGHDPI} : Uint32{0};
    for (Uint32 gl : {Uint32{SDL_WINDOW_OPENGL}, Uint32{0}}) {
        window->window_ =
            SDL_CreateWindow("Tenfold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | gl | density);
        if (window->window_) break;
    }
    if (!window->window_) {
        whyNot = std::string("cannot open the window (") + SDL_GetError() + ")";
        return nullptr;  // the destructor stops video again
    }
    return window;
}

SdlWindow::~SdlWindow() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 SdlWindow::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindow::PixelsPerPoint() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Vec2 pixels = size();
    if (w <= 0 || h <= 0 || pixels.x <= 0 || pixels.y <= 0) return {1, 1};
    return {pixels.x / static_cast<float>(w), pixels.y / static_cast<float>(h)};
}

bool SdlWindow::PumpEvents(Input& input, Engine* engineForResize) {
    bool open = true;
    // Mouse positions come in the window's points; the game's screen is in pixels.
    const Vec2 scale = PixelsPerPoint();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also reports touches as mouse clicks; the finger events below have them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    input.PushPointerDown({static_cast<float>(e.button.x) * scale.x,
                                           static_cast<float>(e.button.y) * scale.y});
                else
                    input.PushPointerUp({static_cast<float>(e.button.x) * scale.x,
                                         static_cast<float>(e.button.y) * scale.y});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.PushPointerMove({static_cast<float>(e.motion.x) * scale.x,
                                       static_cast<float>(e.motion.y) * scale.y});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Mobile SDL turns mouse clicks into touches too; the mouse events have them.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                // The first finger down drives the pointer until it lifts; the others of a
                // multi-touch are ignored.
                if (e.type == SDL_FINGERDOWN && !fingerDown_) {
                    fingerDown_ = true;
                    finger_ = e.tfinger.fingerId;
                } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                    break;
                }
                // Finger positions are fractions of the window.
                const Vec2 s = size();
                const Vec2 at{e.tfinger.x * s.x, e.tfinger.y * s.y};
                fingerAt_ = at;
                if (e.type == SDL_FINGERDOWN) {
                    input.PushPointerDown(at);
                } else if (e.type == SDL_FINGERMOTION) {
                    input.PushPointerMove(at);
                } else {
                    input.PushPointerUp(at);
                    fingerDown_ = false;
                }
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    if (!e.key.repeat) input.PushBack();
                } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    input.PushBackspace();
                }
                break;
            case SDL_TEXTINPUT:
                input.PushText(e.text.text);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_TERMINATING:
                // A phone may end the app in the background without another frame.
                if (engineForResize) engineForResize->SaveFrame();
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (renderer_) renderer_->PicturesLost(e.type == SDL_RENDER_DEVICE_RESET);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (engineForResize) engineForResize->app().onForeground.Raise();
                break;
            case SDL_WINDOWEVENT:
                // On the desktop, the window taking the focus back after losing it is the
                // return to the foreground (from the browser a payment was opened in).
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost_ = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && focusLost_) {
                    focusLost_ = false;
                    if (engineForResize) engineForResize->app().onForeground.Raise();
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The event gives points; the game lays out for the pixels.
                    const Vec2 pixels = size();
                    const int w = static_cast<int>(pixels.x), h = static_cast<int>(pixels.y);
                    if (w <= 0 || h <= 0) break;
                    if (engineForResize)
                        engineForResize->setScreenSize(
                            {static_cast<float>(w), static_cast<float>(h)});
                    if (renderer_) renderer_->SetOutputSize(w, h);
                }
                break;
            default:
                break;
        }
    }
    return open;
}

void SdlWindow::DesktopPosition(int& x, int& y) const {
    SDL_GetWindowPosition(window_, &x, &y);
}

unsigned long SdlWindow::X11Window() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        return static_cast<unsigned long>(info.info.x11.window);
#endif
    return 0;
}

bool SdlWindow::minimized() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlWindow::OpenUrl(const std::string& address) {
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    Log::Warning(std::string("Cannot open the address: ") + SDL_GetError());
    return false;
}

void SdlWindow::SetClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warning(std::string("Cannot set the clipboard: ") + SDL_GetError());
}

std::vector<std::string> SdlWindow::PreferredLanguages() {
    std::vector<std::string> codes;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return codes;
    for (const SDL_Locale* l = locales; l->language; ++l)
        if (std::string code = LanguageOfLocale(l->language); !code.empty()) codes.push_back(code);
    SDL_free(locales);
    return codes;
}

std::string SdlWindow::Clipboard() const {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

namespace {

// The frame loop's time: each frame's share of real time, the wait to the frame rate and the
// rest between frames.
class FrameClock {
  public:
    // Real seconds since the last frame began. A rest counts whole, so game clocks and timers
    // run on as they would have frame by frame; a stall beyond it (a dragged window, a
    // debugger) counts as at most half a second of play.
    double NextFrame() {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = std::min(Seconds(now - frameStart_), rested_ + kLongestStall);
        frameStart_ = now;
        rested_ = 0;
        return dt;
    }
    // Frame periods of this length since the last frame began: one, or as many as passed
    // before a rest after it ended.
    long PeriodsPassed(double period) const { return std::max(1L, std::lround(rested_ / period)); }
    // Waits out the frame period begun with the frame.
    void WaitOut(double period) const {
        const double left = period - Seconds(SDL_GetPerformanceCounter() - frameStart_);
        if (left > 0) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
    // Waits until an event comes or `seconds` from the frame's start have passed, at most a
    // second so the loop's own ends (a frame limit) are seen.
    void Rest(double seconds) {
        const double left =
            std::min(seconds, kLongestRest) - Seconds(SDL_GetPerformanceCounter() - frameStart_);
        // Rounded up a millisecond: waking just before a due time would find nothing due.
        if (left > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000)) + 1);
        rested_ = Seconds(SDL_GetPerformanceCounter() - frameStart_);
    }

  private:
    static constexpr double kLongestStall = 0.5;
    static constexpr double kLongestRest = 1.0;
    static double Seconds(Uint64 counts) {
        return static_cast<double>(counts) / static_cast<double>(SDL_GetPerformanceFrequency());
    }
    Uint64 frameStart_ = SDL_GetPerformanceCounter();
    double rested_ = 0;
};

}  // namespace

void SdlWindow::RunFrames(Engine& engine, const std::function<bool(long frames)>& afterFrame) {
    FrameClock clock;
    long frames = 0;
    while (!engine.app().quitRequested()) {
        // 1. A riding library's turn; the player's input, resizes, the window being closed.
        if (framePump_) framePump_();
        if (!PumpEvents(engine.input(), &engine)) break;
        // 2. One frame with the real time since the last.
        const double period = 1.0 / std::max(1, engine.time().targetFrameRate);
        frames += clock.PeriodsPassed(period);
        engine.Tick(clock.NextFrame());
        if (!afterFrame(frames)) break;
        // 3. The wait: to the frame rate while the game needs frames; else a rest until an
        // event or the game's next change.
        const double rest = engine.SecondsToNextFrame();
        if (rest < period)
            clock.WaitOut(period);
        else
            clock.Rest(rest);
    }
}

}  // namespace tf
