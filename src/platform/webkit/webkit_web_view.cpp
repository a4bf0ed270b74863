#include "platform/webkit/webkit_web_view.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace tf {
namespace {

// Pump's bounds: GTK gets this much of a frame at most, in at most this many steps, so a page
// busy drawing or loading never holds the game's frame up.
constexpr double kPumpBudgetMs = 0.75;
constexpr int kMaxPumpSteps = 32;

// GTK starts once per process: 1 started, -1 could not, 0 not tried yet.
int gtkState = 0;

bool StartGtk() {
    if (gtkState != 0) return gtkState > 0;
    // The game formats and reads its numbers the C way; GTK must not switch the process to the
    // user's locale (a decimal comma would change every price and saved number).
    gtk_disable_setlocale();
    // A page window is placed by its desktop position over the game window, which only X11
    // allows (SDL's window is an X11 one too, under XWayland on a Wayland desktop).
    gdk_set_allowed_backends("x11");
    gtkState = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    if (gtkState < 0)
        Log::Warning(
            "No in-app web view: GTK cannot open the display; payment pages open in "
            "the system browser");
    return gtkState > 0;
}

std::string Text(const char* text) {
    return text ? text : "";
}

}  // namespace

struct WebKitWebViewHost::Gtk {
    // One context for every page of this host, kept in memory only.
    WebKitWebContext* context = nullptr;
    ~Gtk() {
        if (context) g_object_unref(context);
    }
};

class WebKitPage final : public WebView {
  public:
    // SHOWN: counted among the host's shown pages at once, as a page asked for is; a page
    // made ahead is not until it is handed out.
    WebKitPage(std::shared_ptr<WebKitWebViewHost*> host, WebKitWebContext* context, bool shown);
    ~WebKitPage() override;
    WebKitPage(const WebKitPage&) = delete;
    WebKitPage& operator=(const WebKitPage&) = delete;

    void Load(const std::string& url) override;
    void GoBack() override;
    void Stop() override;
    void ClearCache() override;
    void Show() override;
    void Hide() override;
    bool visible() const override { return visible_; }
    std::string Url() const override { return Text(webkit_web_view_get_uri(view_)); }
    void SetFrame(const Rect& screen) override;
    void SetSpinner(bool on) override;
    void SetBackgroundColor(Color color) override;
    void AddJavaScript(const std::string& script, WebViewCompletion done) override;
    void EvaluateJavaScript(const std::string& script, WebViewCompletion done) override;

  private:
    // A script call on its way: what the answer needs once GTK gives it, even after the page
    // or the host is gone.
    struct Pending {
        std::weak_ptr<char> life;
        std::shared_ptr<WebKitWebViewHost*> host;
        WebViewCompletion done;
    };

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                                 GError* error, gpointer self);
    static void OnCloseAsked(WebKitWebView* view, gpointer self);
    static gboolean OnDeleteAsked(GtkWidget* window, GdkEvent* event, gpointer self);
    static gboolean OnKey(GtkWidget* window, GdkEventKey* key, gpointer self);
    static void OnEvaluated(GObject* view, GAsyncResult* result, gpointer pending);

    void Later(std::function<void()> call);
    // The platform's close (the window's close, Escape in the page, the page's window.close):
    // the game says whether the page may go.
    void AskToClose();
    // The window over the page rectangle, shown exactly while the page is visible, has a place
    // and the game window is not minimised.
    void Place();
    // Counts the page among the host's shown pages exactly while it is visible (the host shows
    // the page it made ahead this way when it hands it out).
    void SetVisible(bool visible);
    friend class WebKitWebViewHost;

    std::shared_ptr<WebKitWebViewHost*> host_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GCancellable* calls_ = nullptr;
    GdkWindow* gameWindow_ = nullptr;
    Rect frame_;
    bool visible_;
    bool mapped_ = false;
    bool failed_ = false;
    int placed_[4] = {0, 0, 0, 0};
};

WebKitPage::WebKitPage(std::shared_ptr<WebKitWebViewHost*> host, WebKitWebContext* context,
                       bool shown)
    : host_(std::move(host)), visible_(shown) {
    WebKitWebViewHost* owner = *host_;
    if (shown) ++owner->shownPages_;
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    // Pages draw without the GPU: a GL context of WebKit's in this process would be made
    // current on the thread the game's renderer expects its own context to stay current on,
    // and a payment page needs none.
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    calls_ = g_cancellable_new();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "Tenfold payment");
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_widget_realize(window_);
    const WebViewAnchor anchor = owner->anchor_ ? owner->anchor_() : WebViewAnchor{};
    GdkDisplay* display = gtk_widget_get_display(window_);
    if (anchor.x11Window != 0 && GDK_IS_X11_DISPLAY(display)) {
        gameWindow_ = gdk_x11_window_foreign_new_for_display(display, anchor.x11Window);
        if (gameWindow_) gdk_window_set_transient_for(gtk_widget_get_window(window_), gameWindow_);
    }
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "close", G_CALLBACK(OnCloseAsked), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteAsked), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
}

WebKitPage::~WebKitPage() {
    // Answers still on their way find the page gone and are dropped.
    g_cancellable_cancel(calls_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    webkit_web_view_stop_loading(view_);
    GdkDisplay* display = gtk_widget_get_display(window_);
    gtk_widget_destroy(window_);
    // The window leaves the screen now, not at GTK's next turn.
    gdk_display_flush(display);
    if (gameWindow_) g_object_unref(gameWindow_);
    g_object_unref(calls_);
    SetVisible(false);
}

void WebKitPage::Later(std::function<void()> call) {
    if (WebKitWebViewHost* host = *host_) host->due_.Add(life_, std::move(call));
}

void WebKitPage::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<WebKitPage*>(self);
    const std::string url = Text(webkit_web_view_get_uri(view));
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
        // Each hop of a redirect is a page of its own, as the payer's address bar shows it.
        if (event == WEBKIT_LOAD_STARTED) page->failed_ = false;
        page->Later([page, url] { page->onPageStarted.Raise(url); });
    } else if (event == WEBKIT_LOAD_FINISHED) {
        int status = 0;
        if (!page->failed_)
            if (WebKitWebResource* main = webkit_web_view_get_main_resource(view))
                if (WebKitURIResponse* response = webkit_web_resource_get_response(main))
                    status = static_cast<int>(webkit_uri_response_get_status_code(response));
        page->Later([page, status, url] { page->onPageFinished.Raise(status, url); });
    }
}

gboolean WebKitPage::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
    // The page finished with no answer; WebKit shows its own error page.
    static_cast<WebKitPage*>(self)->failed_ = true;
    return FALSE;
}

void WebKitPage::OnCloseAsked(WebKitWebView*, gpointer self) {
    auto* page = static_cast<WebKitPage*>(self);
    page->Later([page] { page->AskToClose(); });
}

gboolean WebKitPage::OnDeleteAsked(GtkWidget*, GdkEvent*, gpointer self) {
    OnCloseAsked(nullptr, self);
    return TRUE;  // the game decides; the window stays until it does
}

gboolean WebKitPage::OnKey(GtkWidget*, GdkEventKey* key, gpointer self) {
    // Escape is the game's back key; in the page it asks to close the page as the back key
    // does on a phone.
    if (key->keyval != GDK_KEY_Escape) return FALSE;
    OnCloseAsked(nullptr, self);
    return TRUE;
}

void WebKitPage::AskToClose() {
    // The game's handler may close the page, and this object with it.
    std::weak_ptr<char> life = life_;
    const std::function<bool()> ask = onShouldClose;
    const bool may = !ask || ask();
    if (may && !life.expired()) Hide();
}

void WebKitPage::Load(const std::string& url) {
    webkit_web_view_load_uri(view_, url.c_str());
}

void WebKitPage::GoBack() {
    if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
}

void WebKitPage::Stop() {
    webkit_web_view_stop_loading(view_);
}

void WebKitPage::ClearCache() {
    webkit_website_data_manager_clear(
        webkit_web_view_get_website_data_manager(view_),
        static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                            WEBKIT_WEBSITE_DATA_DISK_CACHE),
        0, nullptr, nullptr, nullptr);
}

void WebKitPage::Show() {
    SetVisible(true);
    Place();
}

void WebKitPage::Hide() {
    SetVisible(false);
    Place();
}

void WebKitPage::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (WebKitWebViewHost* host = *host_) host->shownPages_ += visible ? 1 : -1;
}

void WebKitPage::SetFrame(const Rect& screen) {
    frame_ = screen;
    Place();
}

void WebKitPage::Place() {
    WebKitWebViewHost* host = *host_;
    const WebViewAnchor anchor = host && host->anchor_ ? host->anchor_() : WebViewAnchor{};
    const int at[4] = {anchor.x + static_cast<int>(std::lround(frame_.x * anchor.scale)),
                       anchor.y + static_cast<int>(std::lround(frame_.y * anchor.scale)),
                       static_cast<int>(std::lround(frame_.w * anchor.scale)),
                       static_cast<int>(std::lround(frame_.h * anchor.scale))};
    const bool show = visible_ && anchor.shown && at[2] > 0 && at[3] > 0;
    if (show && (!mapped_ || !std::equal(at, at + 4, placed_))) {
        gtk_window_move(GTK_WINDOW(window_), at[0], at[1]);
        gtk_window_resize(GTK_WINDOW(window_), at[2], at[3]);
        std::copy(at, at + 4, placed_);
    }
    if (show != mapped_) {
        mapped_ = show;
        if (show)
            gtk_widget_show(window_);
        else
            gtk_widget_hide(window_);
    }
}

void WebKitPage::SetSpinner(bool on) {
    // The pointer over the page says it is still loading.
    GdkWindow* window = gtk_widget_get_window(window_);
    if (!window) return;
    GdkCursor* cursor =
        on ? gdk_cursor_new_from_name(gtk_widget_get_display(window_), "progress") : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (cursor) g_object_unref(cursor);
}

void WebKitPage::SetBackgroundColor(Color color) {
    const GdkRGBA rgba{color.r, color.g, color.b, color.a};
    webkit_web_view_set_background_color(view_, &rgba);
}

void WebKitPage::AddJavaScript(const std::string& script, WebViewCompletion done) {
    // Run in the page shown now and nowhere else: a user script of the content manager would
    // stay for every later page, whatever its site. The script's functions become the page's
    // globals, as a script tag's do, so a later evaluation in this page can call them.
    EvaluateJavaScript(script, std::move(done));
}

void WebKitPage::EvaluateJavaScript(const std::string& script, WebViewCompletion done) {
    auto* pending = new Pending{life_, host_, std::move(done)};
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, calls_, OnEvaluated, pending);
}

void WebKitPage::OnEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    WebViewResult answer;
    if (!value) {
        answer.code = error && error->code != 0 ? std::to_string(error->code) : "-1";
        answer.id = error ? Text(g_quark_to_string(error->domain)) : "";
        answer.data = error ? Text(error->message) : "";
    } else {
        if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            gchar* text = jsc_value_to_string(value);
            answer.data = Text(text);
            g_free(text);
        }
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    WebKitWebViewHost* host = *pending->host;
    if (!host || pending->life.expired()) return;
    host->due_.Add(pending->life, [done = std::move(pending->done), answer] {
        if (done) done(answer);
    });
}

WebKitWebViewHost::WebKitWebViewHost(std::function<WebViewAnchor()> anchor)
    : anchor_(std::move(anchor)), self_(std::make_shared<WebKitWebViewHost*>(this)) {}

WebKitWebViewHost::~WebKitWebViewHost() {
    // The page made ahead goes before the context it was made in.
    spare_.reset();
    *self_ = nullptr;
}

bool WebKitWebViewHost::StartStep() {
    if (gtkState == 0) return !StartGtk();
    if (gtkState < 0) return true;
    if (!gtk_) {
        gtk_ = std::make_unique<Gtk>();
        gtk_->context = webkit_web_context_new_ephemeral();
        return false;
    }
    if (!madePage_) {
        spare_ = std::make_unique<WebKitPage>(self_, gtk_->context, false);
        madePage_ = true;
        return false;
    }
    // Ready a frame after the page was made: a page waiting for it then opens in a frame of
    // its own.
    ready_ = true;
    return true;
}

void WebKitWebViewHost::Prepare() {
    preparing_ = true;
}

bool WebKitWebViewHost::Ready() const {
    return gtkState < 0 || ready_;
}

std::unique_ptr<WebView> WebKitWebViewHost::Create() {
    // Whatever is left of the start-up, at once: the caller could not wait for it.
    while (!StartStep()) {
    }
    if (gtkState < 0) return nullptr;
    if (spare_) {
        std::unique_ptr<WebKitPage> page = std::move(spare_);
        page->SetVisible(true);
        return page;
    }
    madePage_ = true;
    return std::make_unique<WebKitPage>(self_, gtk_->context, true);
}

void WebKitWebViewHost::Poll() {
    if (preparing_ && !Ready()) StartStep();
    due_.RunAll();
}

void WebKitWebViewHost::Pump() {
    if (!gtk_) return;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double, std::milli>(kPumpBudgetMs);
    for (int step = 0; step < kMaxPumpSteps; ++step) {
        if (!g_main_context_iteration(nullptr, FALSE)) break;
        if (Clock::now() >= until) break;
    }
}

bool WebKitWebViewHost::Busy() const {
    return shownPages_ > 0 || !due_.empty() || (preparing_ && !Ready());
}

bool WebKitWebViewHost::started() const {
    return gtk_ != nullptr;
}

}  // namespace tf
