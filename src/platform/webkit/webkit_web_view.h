#pragma once
// The desktop window's web view: real pages shown by WebKitGTK. SDL's window is no GTK widget,
// so each page is an undecorated GTK window of its own, tied to the game window as its
// transient (the window manager keeps it above the game and out of the task bar) and moved
// and sized every frame onto the page rectangle of the game's screen. GTK starts the first time
// a page is made, on X11 only (a window placed by its position needs it); where it cannot start
// there is no page and the game takes the browser path. GTK's own loop runs from Pump, which the
// window's frame loop calls once a frame and which never waits; what the pages did reaches the
// game at the next Poll, inside the frame. Pages keep nothing on disk: cookies, caches and form
// data of a payment page end with the process.
#include <functional>
#include <memory>

#include "platform/web_view.h"

namespace tf {

class WebKitPage;

// Where the game window is on the desktop, for placing a page over a rectangle of its screen.
struct WebViewAnchor {
    int x = 0, y = 0;             // the window's top left on the desktop, in desktop pixels
    float scale = 1;              // desktop pixels per pixel of the game's screen
    unsigned long x11Window = 0;  // the window's X11 id; 0: none to keep the pages above
    bool shown = true;            // false while the window is minimised: the pages hide too
};

class WebKitWebViewHost : public WebViewHost {
  public:
    // ANCHOR is asked whenever a page is placed; none: the desktop's top left.
    explicit WebKitWebViewHost(std::function<WebViewAnchor()> anchor = nullptr);
    ~WebKitWebViewHost() override;
    WebKitWebViewHost(const WebKitWebViewHost&) = delete;
    WebKitWebViewHost& operator=(const WebKitWebViewHost&) = delete;

    // A page, or null (with one warning) where GTK cannot open the display. The page made
    // ahead is handed out first; without one, whatever of the start-up is left runs here.
    std::unique_ptr<WebView> Create() override;
    // Hands the pages' events and script answers to the game; while getting ready, first takes
    // one step of the start-up.
    void Poll() override;
    // The start-up ahead of need, one step a Poll: GTK, then the pages' context, then a page
    // made hidden for the first Create. Each step is a frame's work on its own; all three in
    // one frame were what held the first page's frame up.
    void Prepare() override;
    // GTK could not start, or a page is made ahead (since the last Poll) or can be made in a
    // normal frame.
    bool Ready() const override;
    // Runs what GTK has pending (drawing, the page processes' messages) without waiting, at most
    // a bounded number of steps and a fraction of a frame.
    void Pump();
    // A page is shown, its events wait or the start-up is under way: GTK turns every frame. A
    // hidden page (kept after its purchase, or made ahead) lets the window rest.
    bool Busy() const override;
    // GTK started here and pages can be made (false before the first Create).
    bool started() const;

  private:
    friend class WebKitPage;
    struct Gtk;
    // One step of the start-up; true once none is left.
    bool StartStep();
    std::function<WebViewAnchor()> anchor_;
    std::unique_ptr<Gtk> gtk_;
    // The page made ahead, hidden, until the first Create takes it.
    std::unique_ptr<WebKitPage> spare_;
    bool preparing_ = false;
    // A page was made here (ahead or asked for): the next is a normal frame's work.
    bool madePage_ = false;
    bool ready_ = false;
    WebViewDueCalls due_;
    int shownPages_ = 0;
    // The pages' way back to this host; it reads null once the host is gone.
    std::shared_ptr<WebKitWebViewHost*> self_;
};

}  // namespace tf
