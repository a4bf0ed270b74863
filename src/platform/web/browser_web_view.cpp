#include "platform/web/browser_web_view.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/web_page_route.h"

namespace tf {
namespace {

// The window every payment window opens under: a second launch reuses it where the browser
// still lets this page reach it.
constexpr char kWindowName[] = "tenfold-payment";
// The return page, beside the game's page.
constexpr char kReturnPage[] = "pay_return.html";

// clang-format off
// The page's side: one frame or one window panel per page, laid over the canvas; the events
// wait in a list for the game's next poll, so that every one of them reaches it inside a frame.
EM_JS(void, tenfold_web_start, (), {
    if (Module.tenfoldWeb) return;
    const web = { pages: {}, events: [] };
    Module.tenfoldWeb = web;
    const push = (event) => web.events.push(event);
    // A return page's message, whatever it holds; the game reads and checks it.
    const hear = (event) => {
        let data;
        try { data = typeof event.data === "string" ? event.data : JSON.stringify(event.data); } catch (e) { return; }
        if (typeof data !== "string") return;
        push({ type: "return", origin: String(event.origin), data: data });
    };
    try {
        web.channel = new BroadcastChannel("tenfold-payment");
        web.channel.onmessage = hear;
    } catch (e) { /* a browser without channels hears the window's own message only */ }
    window.addEventListener("message", (event) => { if (event.source !== window) hear(event); });

    const frameHref = (page) => {
        try { return page.frame.contentWindow.location.href; } catch (e) { return null; }
    };
    // A page of the frame may ask to go (window.close, Escape) as the desktop's view lets it.
    const hook = (page) => {
        try {
            const win = page.frame.contentWindow;
            win.close = () => push({ type: "close", page: page.id });
            win.document.addEventListener("keydown", (event) => {
                if (event.key === "Escape") push({ type: "close", page: page.id });
            });
        } catch (e) { /* a page of another site keeps its own */ }
    };
    web.watch = (page) => {
        const href = frameHref(page);
        if (!href || href === "about:blank" || href === page.url) return;
        page.url = href;
        push({ type: "started", page: page.id, url: href });
    };
    web.make = (id, inFrame) => {
        const page = { id: id, url: "", rect: [0, 0, 0, 0], shown: true, placed: "" };
        let element;
        if (inFrame) {
            element = document.createElement("iframe");
            // Scripts, forms and the provider's own windows, as the page needs; never the game's
            // own page moved away by a page that thinks it is on top.
            element.setAttribute("sandbox", "allow-scripts allow-same-origin allow-forms allow-popups allow-popups-to-escape-sandbox");
            element.setAttribute("allow", "payment");
            element.setAttribute("title", "Payment");
            element.addEventListener("load", () => {
                const href = frameHref(page);
                // The empty page a frame starts with is no page of the payment's.
                if (href === "about:blank") return;
                web.watch(page);
                let status = href ? 200 : 0;
                try {
                    const entry = page.frame.contentWindow.performance.getEntriesByType("navigation")[0];
                    if (entry && entry.responseStatus) status = entry.responseStatus;
                } catch (e) { /* another site's page tells nothing */ }
                hook(page);
                push({ type: "finished", page: id, url: page.url, status: status });
            });
            page.frame = element;
        } else {
            element = document.createElement("div");
            element.setAttribute("role", "dialog");
            element.style.cssText = "box-sizing:border-box;display:flex;flex-direction:column;align-items:center;justify-content:center;gap:1.2em;padding:1.5em;background:#2a2260;color:#fff;font:600 18px system-ui,sans-serif;text-align:center";
            const note = document.createElement("p");
            note.style.cssText = "margin:0;max-width:26em;line-height:1.4";
            const button = document.createElement("button");
            button.type = "button";
            button.style.cssText = "font:700 20px system-ui,sans-serif;padding:.8em 1.6em;border:0;border-radius:14px;background:#009E73;color:#fff;cursor:pointer";
            // The player's own tap opens it: the browser allows a window then.
            button.addEventListener("click", () => {
                push({ type: web.open(page) ? "opened" : "blocked", page: id });
            });
            element.append(note, button);
            page.note = note;
            page.button = button;
        }
        element.id = "tenfold-web-page-" + id;
        element.style.position = "fixed";
        element.style.zIndex = "10";
        element.style.border = "0";
        element.style.display = "none";
        page.element = element;
        document.body.appendChild(element);
        web.pages[id] = page;
    };
    web.open = (page) => {
        let opened = null;
        try { opened = window.open(page.windowUrl, page.windowName, "popup=yes,width=480,height=760"); } catch (e) { opened = null; }
        if (!opened) return false;
        // The provider's pages get no hold on the game's page.
        try { opened.opener = null; } catch (e) { /* severed already */ }
        page.window = opened;
        return true;
    };
    // The page's rectangle of the game's screen (device pixels of the canvas) in the page's
    // CSS pixels, wherever the canvas sits now (a strip in a wide window moves when it resizes).
    web.place = (page) => {
        const canvas = Module.canvas;
        const box = canvas.getBoundingClientRect();
        const scale = canvas.width > 0 ? box.width / canvas.width : 1;
        const [x, y, w, h] = page.rect;
        const show = page.shown && w > 0 && h > 0;
        const placed = show ? [box.left + x * scale, box.top + y * scale, w * scale, h * scale].map((v) => Math.round(v) + "px").join(" ") : "none";
        if (placed === page.placed) return;
        page.placed = placed;
        const style = page.element.style;
        if (!show) { style.display = "none"; return; }
        const [left, top, width, height] = placed.split(" ");
        Object.assign(style, { left: left, top: top, width: width, height: height, display: page.frame ? "block" : "flex" });
    };
});

EM_JS(char*, tenfold_web_take_events, (), {
    const web = Module.tenfoldWeb;
    for (const id in web.pages) {
        const page = web.pages[id];
        if (page.frame) web.watch(page);
        web.place(page);
    }
    if (web.events.length === 0) return 0;
    const text = JSON.stringify(web.events);
    web.events = [];
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(void, tenfold_web_make, (int id, int inFrame), { Module.tenfoldWeb.make(id, !!inFrame); });

EM_JS(void, tenfold_web_remove, (int id), {
    const web = Module.tenfoldWeb;
    const page = web.pages[id];
    if (!page) return;
    try { if (page.frame) page.frame.contentWindow.stop(); } catch (e) { /* gone already */ }
    page.element.remove();
    delete web.pages[id];
});

EM_JS(void, tenfold_web_load_frame, (int id, const char* address), {
    const page = Module.tenfoldWeb.pages[id];
    const url = UTF8ToString(address);
    page.url = url;
    // In place of the page shown: the game's own page's history gets no entries from it.
    try { page.frame.contentWindow.location.replace(url); } catch (e) { page.frame.src = url; }
});

// 1: the window opened; 0: the browser blocked it.
EM_JS(int, tenfold_web_open_window, (int id, const char* address, const char* name), {
    const page = Module.tenfoldWeb.pages[id];
    page.windowUrl = UTF8ToString(address);
    page.windowName = UTF8ToString(name);
    return Module.tenfoldWeb.open(page) ? 1 : 0;
});

EM_JS(void, tenfold_web_panel, (int id, const char* note, const char* button), {
    const page = Module.tenfoldWeb.pages[id];
    if (!page.note) return;
    page.note.textContent = UTF8ToString(note);
    page.button.textContent = UTF8ToString(button);
});

EM_JS(void, tenfold_web_set_rect, (int id, float x, float y, float w, float h), {
    Module.tenfoldWeb.pages[id].rect = [x, y, w, h];
});

EM_JS(void, tenfold_web_set_shown, (int id, int shown), {
    Module.tenfoldWeb.pages[id].shown = !!shown;
});

EM_JS(void, tenfold_web_set_style, (int id, const char* name, const char* value), {
    Module.tenfoldWeb.pages[id].element.style[UTF8ToString(name)] = UTF8ToString(value);
});

EM_JS(void, tenfold_web_frame_call, (int id, const char* call), {
    const page = Module.tenfoldWeb.pages[id];
    const win = page.frame && page.frame.contentWindow;
    try { if (UTF8ToString(call) === "stop") win.stop(); else if (UTF8ToString(call) === "back") win.history.back(); } catch (e) { /* another site's page */ }
});

// The script's run in the frame's page, as JSON {code, id, data}: "0" and its value as text,
// or the error's name and message. Only a page of the game's own origin can be scripted.
EM_JS(char*, tenfold_web_evaluate, (int id, const char* source), {
    const page = Module.tenfoldWeb.pages[id];
    let answer;
    try {
        if (!page.frame) throw new DOMException("the page is in a window of its own", "SecurityError");
        const win = page.frame.contentWindow;
        void win.location.href;
        const value = win.eval(UTF8ToString(source));
        answer = { code: "0", id: "", data: value === undefined || value === null ? "" : String(value) };
    } catch (e) {
        answer = { code: "1", id: String((e && e.name) || "Error"), data: String((e && e.message) || e) };
    }
    const text = JSON.stringify(answer);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(char*, tenfold_web_locations, (const char* returnPage), {
    const text = location.origin + "\n" + new URL(UTF8ToString(returnPage), location.href).href;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::string TakeText(char* text) {
    if (!text) return {};
    std::string out = text;
    std::free(text);
    return out;
}

// A ticket no other window can guess: the return page must name it for the window to end.
std::string NewTicket() {
    std::random_device device;
    std::string out;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        out += part;
    }
    return out;
}

std::string CssColor(Color color) {
    auto channel = [](float v) {
        return std::to_string(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    };
    char alpha[16];
    std::snprintf(alpha, sizeof alpha, "%.3f", std::clamp(color.a, 0.f, 1.f));
    return "rgba(" + channel(color.r) + "," + channel(color.g) + "," + channel(color.b) + "," +
           alpha + ")";
}

}  // namespace

class BrowserPage final : public WebView {
  public:
    BrowserPage(std::shared_ptr<BrowserWebViewHost*> host, int id)
        : host_(std::move(host)), id_(id) {}
    ~BrowserPage() override;
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    void Load(const std::string& url) override;
    void GoBack() override;
    void Stop() override;
    // The browser keeps its cache to itself; a payment page sets its own rules for it.
    void ClearCache() override {}
    void Show() override { SetVisible(true); }
    void Hide() override { SetVisible(false); }
    bool visible() const override { return visible_; }
    std::string Url() const override { return url_; }
    void SetFrame(const Rect& screen) override;
    void SetSpinner(bool on) override;
    void SetBackgroundColor(Color color) override;
    void AddJavaScript(const std::string& script, WebViewCompletion done) override;
    void EvaluateJavaScript(const std::string& script, WebViewCompletion done) override;

  private:
    friend class BrowserWebViewHost;
    enum class PanelState { Opened, Blocked, BlockedAgain };

    void Later(std::function<void()> call);
    // Makes the page's element for ROUTE, replacing one of the other kind.
    void Make(PaymentPageRoute route);
    void SetVisible(bool visible);
    void ShowPanel(PanelState state);
    void AskToClose();
    // A return page's message: true when it was for this page's window.
    bool TakeReturn(const std::string& origin, const std::string& message);
    // The page's events of the page's side.
    void OnEvent(const nlohmann::json& event);

    std::shared_ptr<BrowserWebViewHost*> host_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    int id_;
    std::optional<PaymentPageRoute> made_;
    std::string url_;
    // The window's page as loaded (its own origin is where its end address must be) and the
    // ticket its return page must name.
    std::string windowPage_, ticket_;
    Rect frame_;
    bool visible_ = true;
    bool ended_ = false;
    int frameLoads_ = 0;
};

BrowserPage::~BrowserPage() {
    if (made_) tenfold_web_remove(id_);
    SetVisible(false);
    if (BrowserWebViewHost* host = *host_) std::erase(host->pages_, this);
}

void BrowserPage::Later(std::function<void()> call) {
    if (BrowserWebViewHost* host = *host_) host->due_.Add(life_, std::move(call));
}

void BrowserPage::Make(PaymentPageRoute route) {
    if (made_ == route) return;
    if (made_) tenfold_web_remove(id_);
    made_ = route;
    tenfold_web_make(id_, route == PaymentPageRoute::InFrame ? 1 : 0);
    tenfold_web_set_rect(id_, frame_.x, frame_.y, frame_.w, frame_.h);
    tenfold_web_set_shown(id_, visible_ ? 1 : 0);
}

void BrowserPage::Load(const std::string& url) {
    BrowserWebViewHost* host = *host_;
    if (!host) return;
    const PaymentPageRoute route = ChoosePaymentPageRoute(url, host->gameOrigin_);
    url_ = url;
    ended_ = false;
    Later([this, url] { onPageStarted.Raise(url); });
    if (route == PaymentPageRoute::Refused) {
        Log::Warning("The payment page's address is no web page: it is not opened");
        Later([this, url] { onPageFinished.Raise(0, url); });
        return;
    }
    Make(route);
    if (route == PaymentPageRoute::InFrame) {
        frameLoads_ = 0;
        tenfold_web_load_frame(id_, url.c_str());
        return;
    }
    // Another site: a window of its own, which comes back to the game's return page.
    windowPage_ = url;
    ticket_ = NewTicket();
    const std::string back = WithQueryParameter(host->returnPage_, "ticket", ticket_);
    const std::string address = WithQueryParameter(url, kReturnUrlParameter, back);
    const bool opened = tenfold_web_open_window(id_, address.c_str(), kWindowName) != 0;
    Log::Info(opened ? "The payment page opened in a window of its own"
                     : "The browser blocked the payment window: the player opens it with a tap");
    ShowPanel(opened ? PanelState::Opened : PanelState::Blocked);
    // As far as the game can tell, the page is there: it waits for the window's end.
    Later([this, url] { onPageFinished.Raise(200, url); });
}

void BrowserPage::ShowPanel(PanelState state) {
    BrowserWebViewHost* host = *host_;
    if (!host || !host->text_) return;
    const char* note = state == PanelState::Opened    ? "payWindowOpen"
                       : state == PanelState::Blocked ? "payWindowBlocked"
                                                      : "payWindowBlockedAgain";
    const char* button = state == PanelState::Opened ? "payWindowReopen" : "payWindowButton";
    tenfold_web_panel(id_, host->text_(note).c_str(), host->text_(button).c_str());
}

void BrowserPage::GoBack() {
    // The frame's history is the game page's too: going back from its first page would take
    // the player out of the game.
    if (made_ != PaymentPageRoute::InFrame || frameLoads_ < 2) return;
    tenfold_web_frame_call(id_, "back");
}

void BrowserPage::Stop() {
    if (made_ == PaymentPageRoute::InFrame) tenfold_web_frame_call(id_, "stop");
}

void BrowserPage::SetFrame(const Rect& screen) {
    if (screen.x == frame_.x && screen.y == frame_.y && screen.w == frame_.w &&
        screen.h == frame_.h)
        return;
    frame_ = screen;
    if (made_) tenfold_web_set_rect(id_, frame_.x, frame_.y, frame_.w, frame_.h);
}

void BrowserPage::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (BrowserWebViewHost* host = *host_) host->shownPages_ += visible ? 1 : -1;
    if (made_) tenfold_web_set_shown(id_, visible ? 1 : 0);
}

void BrowserPage::SetSpinner(bool on) {
    if (made_ == PaymentPageRoute::InFrame)
        tenfold_web_set_style(id_, "cursor", on ? "progress" : "");
}

void BrowserPage::SetBackgroundColor(Color color) {
    if (made_ == PaymentPageRoute::InFrame)
        tenfold_web_set_style(id_, "background", CssColor(color).c_str());
}

void BrowserPage::AddJavaScript(const std::string& script, WebViewCompletion done) {
    // The script's functions become the page's globals, as a script tag's would, and the next
    // page of the frame starts without them.
    EvaluateJavaScript(script, std::move(done));
}

void BrowserPage::EvaluateJavaScript(const std::string& script, WebViewCompletion done) {
    WebViewResult answer;
    if (made_ != PaymentPageRoute::InFrame) {
        answer.code = "1";
        answer.id = "SecurityError";
        answer.data = "the page is in a window of its own";
    } else {
        const nlohmann::json reply = nlohmann::json::parse(
            TakeText(tenfold_web_evaluate(id_, script.c_str())), nullptr, false);
        if (reply.is_object()) {
            answer.code = reply.value("code", "1");
            answer.id = reply.value("id", "");
            answer.data = reply.value("data", "");
        } else {
            answer.code = "1";
            answer.id = "Error";
        }
    }
    // The answer comes at the next poll, as a real page's does.
    Later([done = std::move(done), answer] {
        if (done) done(answer);
    });
}

void BrowserPage::AskToClose() {
    // The game's handler may close the page, and this object with it.
    std::weak_ptr<char> life = life_;
    const std::function<bool()> ask = onShouldClose;
    const bool may = !ask || ask();
    if (may && !life.expired()) Hide();
}

bool BrowserPage::TakeReturn(const std::string& origin, const std::string& message) {
    BrowserWebViewHost* host = *host_;
    if (!host || made_ != PaymentPageRoute::Window || ended_) return false;
    const std::optional<PaymentReturn> back =
        ReadPaymentReturn(origin, message, host->gameOrigin_, ticket_, windowPage_);
    if (!back) return false;
    ended_ = true;
    if (back->endUrl.empty()) {
        // No end the game could watch for: the page closes and the game asks how it ended.
        Log::Info("The payment window came back without an end address");
        Later([this] { AskToClose(); });
        return true;
    }
    // The window reached its end: that is the page's address now, as if it had gone there.
    Log::Info("The payment window came back to the game");
    const std::string end = back->endUrl;
    url_ = end;
    Later([this, end] {
        onPageStarted.Raise(end);
        onPageFinished.Raise(200, end);
    });
    return true;
}

void BrowserPage::OnEvent(const nlohmann::json& event) {
    const std::string type = event.value("type", "");
    if (type == "started" && made_ == PaymentPageRoute::InFrame) {
        const std::string url = event.value("url", "");
        url_ = url;
        Later([this, url] { onPageStarted.Raise(url); });
    } else if (type == "finished" && made_ == PaymentPageRoute::InFrame) {
        ++frameLoads_;
        const std::string url = event.value("url", "");
        const int status = event.value("status", 0);
        Later([this, status, url] { onPageFinished.Raise(status, url); });
    } else if (type == "close") {
        Later([this] { AskToClose(); });
    } else if (type == "opened") {
        Log::Info("The payment window opened at the player's tap");
        ShowPanel(PanelState::Opened);
    } else if (type == "blocked") {
        Log::Warning("The browser blocked the payment window again");
        ShowPanel(PanelState::BlockedAgain);
    }
}

BrowserWebViewHost::BrowserWebViewHost(std::function<std::string(const std::string&)> text)
    : text_(std::move(text)), self_(std::make_shared<BrowserWebViewHost*>(this)) {
    tenfold_web_start();
    const std::string where = TakeText(tenfold_web_locations(kReturnPage));
    const size_t cut = where.find('\n');
    gameOrigin_ = where.substr(0, cut);
    returnPage_ = cut == std::string::npos ? "" : where.substr(cut + 1);
}

BrowserWebViewHost::~BrowserWebViewHost() {
    *self_ = nullptr;
}

std::unique_ptr<WebView> BrowserWebViewHost::Create() {
    auto page = std::make_unique<BrowserPage>(self_, nextId_++);
    pages_.push_back(page.get());
    ++shownPages_;  // a page starts visible
    return page;
}

void BrowserWebViewHost::Poll() {
    const nlohmann::json events =
        nlohmann::json::parse(TakeText(tenfold_web_take_events()), nullptr, false);
    if (events.is_array()) {
        for (const nlohmann::json& event : events) {
            if (!event.is_object()) continue;
            if (event.value("type", "") == "return") {
                const std::string origin = event.value("origin", "");
                const std::string data = event.value("data", "");
                bool taken = false;
                for (BrowserPage* page : pages_)
                    if (page->TakeReturn(origin, data)) taken = true;
                // Ours, but no window here waits for it.
                if (!taken &&
                    ReadPaymentReturn(origin, data, gameOrigin_, PaymentReturnTicket(data), "")) {
                    Log::Info(
                        "A payment window of an earlier visit came back: the open orders are asked "
                        "after");
                    if (onStrayReturn) onStrayReturn();
                }
                continue;
            }
            const int id = event.value("page", 0);
            for (BrowserPage* page : pages_)
                if (page->id_ == id) page->OnEvent(event);
        }
    }
    due_.RunAll();
}

bool BrowserWebViewHost::Busy() const {
    return shownPages_ > 0 || !due_.empty();
}

}  // namespace tf
