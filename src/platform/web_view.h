#pragma once
// The in-app web view: a page shown over a rectangle of the game's screen. Its events (page
// started, page finished, should close) and the completions of its script calls arrive on the
// main thread inside the frame, from the host's Poll or the HTTP client's. The app picks the
// backend: the scripted one for headless runs and tests (platform/headless/); a build without a
// web view gives the engine no host, and the game falls back to the system browser; the desktop
// window shows real pages with WebKitGTK (platform/webkit/), the browser page in a frame over
// its canvas or in a window of its own (platform/web/).
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/event.h"
#include "platform/math.h"

namespace tf {

// What a script call answered: `code` "0" is success; otherwise `id` names the failure and
// `data` is whatever the page returned.
struct WebViewResult {
    std::string code = "0";
    std::string id;
    std::string data;
    bool ok() const { return code == "0"; }
};
using WebViewCompletion = std::function<void(const WebViewResult&)>;

class WebView {
  public:
    virtual ~WebView() = default;

    // A page began loading at the address.
    Event<const std::string&> onPageStarted;
    // A page finished loading: its HTTP status (0 when none came) and its address.
    Event<int, const std::string&> onPageFinished;
    // The platform asks to close the page (the system back action); the handler answers
    // whether it may. No handler: it may.
    std::function<bool()> onShouldClose;

    virtual void Load(const std::string& url) = 0;
    virtual void GoBack() = 0;
    virtual void Stop() = 0;
    virtual void ClearCache() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool visible() const = 0;
    // The address of the page shown now ("" before the first one).
    virtual std::string Url() const = 0;
    // Where on the screen the page goes, in pixels from the top left.
    virtual void SetFrame(const Rect& screen) = 0;
    virtual void SetSpinner(bool on) = 0;
    virtual void SetBackgroundColor(Color color) = 0;
    // Adds a script to the page shown now, and to that page only: the pages that load after it
    // (a link followed, a redirect, a page of another site) start without it. DONE has the
    // answer of the script's run in this page.
    virtual void AddJavaScript(const std::string& script, WebViewCompletion done) = 0;
    // Runs a script in the current page.
    virtual void EvaluateJavaScript(const std::string& script, WebViewCompletion done) = 0;
    // The automation driver's web_go: the page moves to URL as if the payer's page went there.
    virtual void MoveTo(const std::string& url) { Load(url); }
};

// Makes the web views of one backend and moves them on once per frame, never blocking it.
class WebViewHost {
  public:
    virtual ~WebViewHost() = default;
    virtual std::unique_ptr<WebView> Create() = 0;
    virtual void Poll() = 0;
    // A page is likely soon (the player is choosing how to pay): the backend starts getting
    // ready now, over the frames that follow, never holding one of them up. Asked again, it
    // does nothing.
    virtual void Prepare() {}
    // Create answers within a normal frame: the backend is ready, or known to have no pages
    // here. Until then a page waits (Prepare first); a caller that cannot wait gets the long
    // start-up inside its Create.
    virtual bool Ready() const { return true; }
    // A page is shown or its events wait for the game: the next frame has work, so the window
    // does not rest meanwhile.
    virtual bool Busy() const { return false; }
};

// What a backend's pages did since the last poll, held for the host's next Poll so that it
// reaches the game inside the frame. A call whose page is gone by then is dropped.
class WebViewDueCalls {
  public:
    void Add(const std::weak_ptr<char>& pageLife, std::function<void()> call) {
        due_.push_back([pageLife, call = std::move(call)] {
            if (!pageLife.expired()) call();
        });
    }
    // Calls added while these run wait for the next poll, as a real page's would.
    void RunAll() {
        std::deque<std::function<void()>> due;
        due.swap(due_);
        for (auto& call : due) call();
    }
    bool empty() const { return due_.empty(); }

  private:
    std::deque<std::function<void()>> due_;
};

}  // namespace tf
