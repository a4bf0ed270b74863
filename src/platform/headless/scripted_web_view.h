#pragma once
// The web view of headless runs and tests: it fetches each page over the game's HTTP client
// (following redirects the way a browser would, each hop a page of its own), reports page
// started from the host's poll and page finished when the page's reply arrives, both inside the
// frame, and records the scripts a page was given instead of running them. It runs no page
// script, so a page moves on only when it is loaded or the driver moves it (web_go). A script
// added belongs to the page shown then, as in a real view: the next page starts without it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/web_view.h"

namespace tf {

class ScriptedWebViewHost;

class ScriptedWebView : public WebView {
  public:
    ~ScriptedWebView() override;

    void Load(const std::string& url) override;
    void GoBack() override;
    void Stop() override;
    void ClearCache() override { ++cacheClears_; }
    void Show() override { visible_ = true; }
    void Hide() override { visible_ = false; }
    bool visible() const override { return visible_; }
    std::string Url() const override { return url_; }
    void SetFrame(const Rect& screen) override { frame_ = screen; }
    void SetSpinner(bool on) override { spinner_ = on; }
    void SetBackgroundColor(Color color) override { background_ = color; }
    void AddJavaScript(const std::string& script, WebViewCompletion done) override;
    void EvaluateJavaScript(const std::string& script, WebViewCompletion done) override;

    // The text of the page shown now, as its server sent it.
    const std::string& pageText() const { return pageText_; }
    // Every script added, on whatever page.
    const std::vector<std::string>& addedScripts() const { return added_; }
    // The scripts the page shown now was given; a page loaded after them has none.
    const std::vector<std::string>& pageScripts() const { return pageScripts_; }
    const std::vector<std::string>& evaluatedScripts() const { return evaluated_; }
    const Rect& frame() const { return frame_; }
    int cacheClears() const { return cacheClears_; }
    // A test's say on what the next script calls answer; "0" (success) by default.
    WebViewResult nextAddResult, nextEvaluateResult;

  private:
    friend class ScriptedWebViewHost;
    explicit ScriptedWebView(std::shared_ptr<ScriptedWebViewHost*> host);
    void Navigate(const std::string& url, bool remember, int hops);
    void Later(std::function<void()> call);

    std::shared_ptr<ScriptedWebViewHost*> host_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    std::string url_, pageText_;
    std::vector<std::string> history_, added_, pageScripts_, evaluated_;
    HttpRequestId loading_ = 0;
    bool visible_ = true;
    bool spinner_ = false;
    Color background_;
    Rect frame_;
    int cacheClears_ = 0;
};

class ScriptedWebViewHost : public WebViewHost {
  public:
    // HTTP is the engine's client, which outlives every page; none: every page fails to load.
    explicit ScriptedWebViewHost(HttpClient* http);
    ~ScriptedWebViewHost() override;
    std::unique_ptr<WebView> Create() override;
    void Poll() override;
    bool Busy() const override { return !due_.empty(); }

  private:
    friend class ScriptedWebView;
    HttpClient* http_;
    // What the pages' calls answer, delivered at the next poll.
    WebViewDueCalls due_;
    // The pages' way back to this host; it reads null once the host is gone.
    std::shared_ptr<ScriptedWebViewHost*> self_;
};

}  // namespace tf
