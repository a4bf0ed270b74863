#pragma once
// The browser page's web view. A payment page of the game's own origin shows in a frame laid
// over the canvas at the page's rectangle: its addresses are read every frame, its loads
// finish with their HTTP status, and the server's scripts run in it, as in the desktop's view.
// A page of another origin cannot be watched or scripted from here, so it opens in a window of
// its own, opened while the player's tap still counts for the browser (or from a button in the
// page's rectangle when the browser blocked it); its provider sends the payer back to a return
// page on the game's origin, which tells this page over a broadcast channel. Its end address
// then becomes the page's address, so the game confirms the order as on the desktop; a return
// that names no end closes the page and the game asks the service how the order ended. What the
// pages did reaches the game at the host's Poll, inside the frame. Only app/ includes this.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web_view.h"

namespace tf {

class BrowserPage;

class BrowserWebViewHost : public WebViewHost {
  public:
    // TEXT gives the player's text of a key in the game's language (the payment window's
    // notes and button).
    explicit BrowserWebViewHost(std::function<std::string(const std::string& key)> text);
    ~BrowserWebViewHost() override;
    BrowserWebViewHost(const BrowserWebViewHost&) = delete;
    BrowserWebViewHost& operator=(const BrowserWebViewHost&) = delete;

    std::unique_ptr<WebView> Create() override;
    // Reads the frames' addresses and loads, places them over the canvas, takes the return
    // pages' messages, and hands all of it to the game.
    void Poll() override;
    bool Busy() const override;

    // A return page spoke for a window no page here opened (this tab was reloaded while the
    // payer paid in it, or the page was closed before): the app asks after the open orders.
    std::function<void()> onStrayReturn;

  private:
    friend class BrowserPage;
    std::function<std::string(const std::string&)> text_;
    std::string gameOrigin_, returnPage_;
    std::vector<BrowserPage*> pages_;
    WebViewDueCalls due_;
    int nextId_ = 1;
    int shownPages_ = 0;
    // The pages' way back to this host; it reads null once the host is gone.
    std::shared_ptr<BrowserWebViewHost*> self_;
};

}  // namespace tf
