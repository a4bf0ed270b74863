/*
 * Carries one order from a provider's page to its outcome. Show copies the order in and opens the
 * page, Update holds the page's address against the end markers, and ConfirmCommit sends the
 * result on one of two routes, whose replies arrive in ReplyGameServer or ReplyPayCenter and
 * finish in OnClose. Two members hold this together: buyStatus lets the first confirmation after a
 * Show through and turns later ones back, and showSerial_ tells a late reply that another order's
 * page has opened since. Web view and reply callbacks hold the panel through a Ref and look it up
 * again when they run, because it may be gone by then.
 */
#include "payments/payment_web_canvas.h"

#include "payments/deposit_info_ui.h"
#include "payments/order_desk.h"
#include "payments/pay_center_messages.h"
#include "platform/app_services.h"
#include "platform/crypto.h"
#include "platform/engine.h"
#include "platform/web_origin.h"
#include "server/charge_requests.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/waitting_ui.h"

namespace tf {

// The order id is cut at its last underscore, so "shop_eu_1042" gives "shop_eu". An id with no
// underscore, or with its only one in front ("_1042"), gives "" and leaves `channel` empty. A name
// once found is kept even if order_id changes, until `channel` is cleared.
std::string PaymentWebParams::ChannelName() {
    if (!channel.empty()) return channel;
    const size_t cut = order_id.rfind('_');
    if (cut == std::string::npos || cut == 0) return "";
    channel = order_id.substr(0, cut);
    return channel;
}

bool PaymentWebParams::IsOwnOrigin(const std::string& address) const {
    return SameWebOrigin(url, address);
}

// Markers are plain, case-sensitive substrings looked for in the whole address, query included.
// With an empty marker list no address ends the page, and the order is confirmed by closing the
// panel or by a commit from the development panel.
bool PaymentWebParams::CheckChargeEnd(const std::string& address) const {
    if (!IsOwnOrigin(address)) return false;
    for (const std::string& marker : sub_string)
        if (address.find(marker) != std::string::npos) return true;
    return false;
}

std::string PaymentWebParams::CheckEvaluateJavaScript(const std::string& address) const {
    if (!IsOwnOrigin(address)) return "";
    // The first matching entry decides, even when its script is empty: an entry blanked by
    // DeBase64JS yields "" and later entries are not tried, so the order of the list matters.
    for (const JavaScript& js : javascripts)
        if (address.find(js.sub_string) != std::string::npos) return js.script;
    return "";
}

// Decodes in place and leaves no mark of having run, so it must run once per copy of the
// parameters: a second run would treat the plain script as Base64 and garble or blank it. Show
// calls it on its own copy, which leaves the caller's text encoded.
void PaymentWebParams::DeBase64JS() {
    for (JavaScript& js : javascripts) {
        const std::optional<crypto::Bytes> plain = crypto::Base64Decode(js.script);
        js.script = plain ? std::string(plain->begin(), plain->end()) : "";
    }
}

std::string PaymentWebParams::JavaScriptsToString() const {
    std::string out;
    for (const JavaScript& js : javascripts)
        out += " <size=36><color=#ff0000ff>sub_string=" + js.sub_string +
               "</color></size>\nscript=" + js.script + "\n";
    return out;
}

void PaymentWebCanvas::_Awake() {
    GameObject* o = gameObject();
    // A missing node or component gives null here, which is why the code using these fields tests
    // them before each use.
    auto field = [o](const char* path) -> InputField* {
        GameObject* node = o->Find(path);
        return node ? node->GetComponent<InputField>() : nullptr;
    };
    auto bind = [o](const char* path, std::function<void()> action) {
        if (GameObject* node = o->Find(path))
            if (Button* b = node->GetComponent<Button>()) b->onClick.Subscribe(std::move(action));
    };
    mobilePlatform = o->Find("MobilePlatform");
    toolbar = o->Find("MobilePlatform/Toolbar");
    webRect = o->Find("MobilePlatform/WebRect");
    devpWebRect = o->Find("MobilePlatform/DevpWebRect");
    webViewTemplate = o->Find("MobilePlatform/WebRect/WebViewTemplate");
    addressField = field("MobilePlatform/Toolbar/InputField");
    if (GameObject* node = o->Find("MobilePlatform/Toolbar/DescScrollView/Viewport/Content"))
        statusLabel = node->GetComponent<Text>();
    if (GameObject* node = o->Find("MobilePlatform/Toolbar/Host"))
        hostLabel = node->GetComponent<Text>();
    lockIcon = o->Find("MobilePlatform/Toolbar/Lock");
    editor = o->Find("Editor");
    orderIdField = field("Editor/Panel/order_id");
    endUrlField = field("Editor/Panel/end_url");
    urlParamsField = field("Editor/Panel/url_params");
    jsField = field("Editor/Panel/js");
    bind("MobilePlatform/Toolbar/Go", [this] { OnGo(); });
    bind("MobilePlatform/Toolbar/Back", [this] { OnBack(); });
    bind("MobilePlatform/Toolbar/Close", [this] { OnClose(true); });
    bind("Editor/Panel/Close", [this] { OnClose(true); });
    bind("Editor/Panel/Commit", [this] { OnCommit(); });
    bind("Editor/Panel/Copy", [this] {
        if (jsField) engine().app().SetClipboard(jsField->text());
    });
    o->SetActive(false);
    // A player sees the page's host and Close, on a phone and on the desktop alike; the
    // addresses the page visits are for whoever tests the payment, when the settings say so.
    developerBar = engine().settings().GetBool(kDeveloperBarSetting, false);
    LayOutBar();
}

void PaymentWebCanvas::LayOutBar() {
    if (toolbar)
        for (const char* row : {"InputField", "Go", "Back", "DescScrollView"})
            if (GameObject* node = toolbar->Find(row)) node->SetActive(developerBar);
    // The bar's centre lies half its height below its anchor: the player's bar of 150 is placed at
    // -75, the developer's of 430 at -215.
    const float bar = developerBar ? kDeveloperBarHeight : kPlayerBarHeight;
    if (auto* rect = toolbar ? toolbar->GetComponent<RectTransform>() : nullptr) {
        rect->sizeDelta.y = bar;
        rect->anchoredPosition.y = -bar / 2;
    }
    // The page takes the height the bar leaves.
    for (GameObject* page : {webRect, devpWebRect})
        if (auto* rect = page ? page->GetComponent<RectTransform>() : nullptr) {
            // The height is negative because it is taken off a stretched parent. With the bar at
            // 150 and the margin at 20 the page gives up 190 and its centre moves down by 75;
            // under a centred pivot that puts its top 170 below the parent's top (bar plus margin)
            // and its foot 20 above the parent's foot. Changing one of the two values without the
            // other breaks both gaps.
            rect->sizeDelta.y = -(bar + 2 * kPageMargin);
            rect->anchoredPosition.y = -bar / 2;
        }
}

std::string PaymentWebCanvas::PageHost(const std::string& address) {
    const std::optional<WebOrigin> origin = ParseWebOrigin(address);
    return origin ? origin->host : "";
}

// Update calls this on each run, so label and padlock are written only when they change. An empty
// address falls back to the order's own page, while one that has no web origin clears the host and
// hides the padlock.
void PaymentWebCanvas::ShowHost(const std::string& address) {
    const std::optional<WebOrigin> origin = ParseWebOrigin(address.empty() ? params.url : address);
    const std::string host = origin ? origin->host : "";
    if (hostLabel && hostLabel->text != host) hostLabel->text = host;
    // The padlock vouches for the connection only: a page that came over https.
    const bool secure = origin && origin->scheme == "https";
    if (lockIcon && lockIcon->activeSelf() != secure) lockIcon->SetActive(secure);
}

void PaymentWebCanvas::Show(const ChargeMallResponse::Commodity& pack,
                            const PaymentWebParams& webParams) {
    // Reopens the gate in ConfirmCommit for the new order; left at its old value, neither an end
    // marker nor Close would confirm anything.
    buyStatus = 0;
    ++showCount;
    // From here on, replies and waiting routines started by an earlier Show carry an older number
    // and leave this page alone.
    ++showSerial_;
    commodity = pack;
    params = webParams;
    params.DeBase64JS();
    added_.clear();
    gameObject()->SetActive(true);
    if (urlParamsField) urlParamsField->setText("");
    if (statusLabel) statusLabel->text = "";
    if (addressField) addressField->setText(params.url);
    ShowHost("");

    if (!engine().webViews()) {
        ShowDevelopmentPanel();
        return;
    }
    DebugLog::Log(gameObject()->name() + " Show");
    if (editor) editor->SetActive(false);
    if (mobilePlatform) mobilePlatform->SetActive(true);
    WebViewHost* host = engine().webViews();
    // A web view left from an earlier page is used again without waiting for the host; only the
    // first creation, or one after a close, depends on Ready.
    if (!webView_ && !host->Ready()) {
        // The web view is still starting (it began behind the deposit panel): the panel shows
        // its bar and the spinner, and the page opens once the web view can make it.
        host->Prepare();
        StartCoroutine(OpenPageWhenReady(showSerial_));
        return;
    }
    OpenPage();
}

GameObject* PaymentWebCanvas::StartingSpinnerPlace() {
    return webRect ? webRect : gameObject();
}

// The serial is compared after the wait, not before. If Show number 3 and then number 4 both wait
// for the host, both routines wake: the one holding 3 stops at the comparison, and the one holding
// 4 loads the page, so params.url is loaded once.
Routine PaymentWebCanvas::OpenPageWhenReady(int serial) {
    // The routine ends with the panel's closing, which hides the spinner (OnDisable).
    if (WaittingUI* ui = WaittingUI::Instance.get()) ui->Show(StartingSpinnerPlace(), "");
    co_await WaitUntil([this] { return engine().webViews()->Ready(); });
    if (WaittingUI* ui = WaittingUI::Instance.get()) ui->Hide(StartingSpinnerPlace()->name());
    // Another order's page asked for since opens itself.
    if (serial != showSerial_) co_return;
    OpenPage();
}

void PaymentWebCanvas::OnDisable() {
    // Closed while the web view was starting: the spinner must not greet the next page.
    if (WaittingUI* ui = WaittingUI::Instance.get()) ui->Hide(StartingSpinnerPlace()->name());
}

// MakeWebView reports failure by leaving webView_ null, hence the second test. The spinner turned
// on here is turned off by OnPageFinished.
void PaymentWebCanvas::OpenPage() {
    if (!webView_) MakeWebView();
    // The web view's backend cannot start on this display: the browser path after all.
    if (!webView_) {
        ShowDevelopmentPanel();
        return;
    }
    webView_->Show();
    webView_->SetSpinner(true);
    webView_->SetBackgroundColor(kWhite);
    webView_->Load(params.url);
}

// No web view here: the payer pays in the system browser and the tester commits the end
// address on the development panel.
void PaymentWebCanvas::ShowDevelopmentPanel() {
    engine().app().OpenUrl(params.url);
    if (editor) editor->SetActive(true);
    if (mobilePlatform) mobilePlatform->SetActive(false);
    if (orderIdField) orderIdField->setText(params.order_id);
    // Cleared so that a previous order's end address cannot be committed for this one.
    if (endUrlField) endUrlField->setText("");
    if (jsField) jsField->setText(params.JavaScriptsToString());
}

void PaymentWebCanvas::MakeWebView() {
    webView_ = engine().webViews()->Create();
    if (!webView_) return;
    // The page's node becomes a sibling of the template and fills their parent. It draws nothing
    // itself as set up here: Update reads its screen rectangle to place the web view.
    GameObject* parent = webViewTemplate ? webViewTemplate->parent() : webRect;
    GameObject* node = engine().CreateObject("WebView", parent ? parent : gameObject());
    node->AddComponent<RectTransform>()->Stretch();
    webViewNode_ = node;
    Ref<PaymentWebCanvas> self = this;
    webView_->onPageStarted.Subscribe([self](const std::string& url) {
        if (PaymentWebCanvas* page = self.get()) page->OnPageStarted(url);
    });
    webView_->onPageFinished.Subscribe([self](int status, const std::string& url) {
        if (PaymentWebCanvas* page = self.get()) page->OnPageFinished(status, url);
    });
    // Closing from the web view's side takes the same path as the Close button, so an order not
    // yet confirmed is confirmed with status 0.
    webView_->onShouldClose = [self] {
        if (PaymentWebCanvas* page = self.get()) page->OnClose(false);
        return true;
    };
    DebugLog::Log("AutoCreateWebView success");
}

void PaymentWebCanvas::Update() {
    if (!webView_) return;
    // The page sits over its rectangle wherever the layout put it this frame.
    if (GameObject* node = webViewNode_.get())
        if (auto* rect = node->GetComponent<RectTransform>()) webView_->SetFrame(rect->screenRect);
    const std::string address = webView_->Url();
    // The bar names the site the payer is on now, wherever the page led.
    ShowHost(address);
    // The address is polled here as well as reported by page events, so an end marker is noticed
    // without waiting for a page to finish loading. The current address goes along as the end
    // address.
    if (buyStatus == 0 && params.CheckChargeEnd(address))
        ConfirmCommit(params.order_no, 1, address, "");
}

void PaymentWebCanvas::OnPageStarted(const std::string& url) {
    const std::string line = gameObject()->name() + " PageStarted: " + url;
    if (statusLabel) statusLabel->text = line;
    // A reported address does not overwrite what a tester is typing.
    if (addressField && !addressField->isFocused()) addressField->setText(url);
    DebugLog::Log(line);
}

// The status is only logged; whether a script is added depends on the address alone. The spinner
// goes off for a failed load too.
void PaymentWebCanvas::OnPageFinished(int status, const std::string& url) {
    const std::string line = gameObject()->name() + " PageFinished: " + url;
    if (statusLabel) statusLabel->text = line;
    DebugLog::Log(line + " (" + std::to_string(status) + ")");
    if (webView_) webView_->SetSpinner(false);
    const std::string script = params.CheckEvaluateJavaScript(url);
    // The event reaches the game a frame after the page finished: a page that went on to
    // another site meanwhile gets no script meant for this one.
    if (script.empty() || !webView_ || !params.IsOwnOrigin(webView_->Url())) return;
    DebugLog::Log(gameObject()->name() + " AddJavaScript for " + url);
    added_.push_back(script);
    Ref<PaymentWebCanvas> self = this;
    // The steps are chained because each needs the one before: the script must be in the page
    // before its all() can be called. Each callback checks the panel and the web view afresh,
    // since either may have closed between steps.
    webView_->AddJavaScript(script, [self](const WebViewResult& added) {
        PaymentWebCanvas* page = self.get();
        if (!page) return;
        page->LogStep("AddJavaScript", added);
        if (!added.ok() || !page->webView_) return;
        // The helper's entry point runs once the page has settled.
        page->webView_->EvaluateJavaScript(
            "setTimeout(all,1000);", [self](const WebViewResult& timed) {
                PaymentWebCanvas* again = self.get();
                if (!again) return;
                again->LogStep("EvaluateJavaScript setTimeout", timed);
                // Calling all() directly is the fallback for when the timer could not be set;
                // doing it after a success as well would run the helper twice.
                if (timed.ok() || !again->webView_) return;
                again->webView_->EvaluateJavaScript("all();", [self](const WebViewResult& now) {
                    if (PaymentWebCanvas* last = self.get())
                        last->LogStep("EvaluateJavaScript all", now);
                });
            });
    });
}

void PaymentWebCanvas::LogStep(const std::string& step, const WebViewResult& result) {
    if (result.ok())
        DebugLog::Log(gameObject()->name() + " " + step + " success");
    else
        DebugLog::LogWarning(gameObject()->name() + " " + step + " failed: id=" + result.id +
                             " data=" + result.data);
}

// While buyStatus is 0 this sends the order's one confirmation, with status 0 and the address
// reached. When a reply or a commit brought us here the call returns at once and only the teardown
// runs. It has to come first, as the address is read from the web view that is released below.
void PaymentWebCanvas::OnClose(bool destroy) {
    ConfirmCommit(params.order_no, 0, webView_ ? webView_->Url() : "", "");
    if (webView_) {
        webView_->Stop();
        webView_->ClearCache();
        if (destroy) {
            webView_->Hide();
            if (GameObject* node = webViewNode_.get()) engine().Destroy(node);
        }
        webView_.reset();
        webViewNode_ = {};
    }
    gameObject()->SetActive(false);
}

// Only releases the web view; no confirmation is sent from here.
void PaymentWebCanvas::OnDestroy() {
    webView_.reset();
    webViewNode_ = {};
}

// The two routes use different arguments: the game server is sent endUrl and urlParams but not
// payStatus, while the payment centre's route uses orderNo and payStatus and ignores the
// addresses.
void PaymentWebCanvas::ConfirmCommit(const std::string& orderNo, int payStatus,
                                     const std::string& endUrl, const std::string& urlParams) {
    if (buyStatus > 0) return;
    // Set before anything is sent, so that a close or an end marker arriving before the reply
    // cannot send a second confirmation.
    buyStatus = 1;
    Ref<PaymentWebCanvas> self = this;
    const int serial = showSerial_;
    OrderDesk* desk = OrderDesk::Instance.get();
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    // A card order is always the payment centre's, whatever route PayPal takes.
    const bool payCenter = params.deposite_type == DepositInfoUI::channel_key_credit_card ||
                           !settings || settings->isPayCenter;
    if (!payCenter) {
        auto answered = std::make_shared<bool>(false);
        // The order is fixed now: a later page is another order.
        const std::string key = BookKey();
        auto request = std::make_shared<ChargeWebviewCommitRequest>(
            params.order_id, endUrl, urlParams,
            [self, serial, answered, key](const ResponsePtr& reply) {
                *answered = true;
                if (PaymentWebCanvas* page = self.get()) page->ReplyGameServer(reply, serial, key);
            });
        request->waitName = kWaitName;
        // The ceiling's callback holds the request weakly, so it does not keep a finished request
        // alive. It takes the wait display away without cancelling the request, and a reply that
        // comes later is still handled.
        std::weak_ptr<HttpRequest> weak = request;
        if (desk)
            desk->StartCeiling(
                answered,
                [weak] {
                    if (WaittingUI* ui = WaittingUI::Instance.get()) ui->Hide(kWaitName);
                    if (auto r = weak.lock()) r->waitName.clear();
                },
                nullptr);
        request->Post();
    } else if (desk) {
        const std::optional<Order> order =
            desk->book().FindByNumber(orderNo, Order::kRoutePayCenter);
        // The desk works with the application's order id, so the number is first looked up in the
        // book; an order not found there goes by the id the page was opened with.
        const std::string appOrderId = order ? order->app_order_id : params.order_id;
        desk->Confirm(
            *this, appOrderId, kWaitName, payStatus,
            [self, serial, appOrderId](std::optional<SettleOutcome> outcome) {
                // A reply for an earlier page can be dropped whole here because the desk has
                // already settled the order. The game server's route cannot do this: its reply is
                // settled inside ReplyGameServer, so it is passed on whatever the serial.
                PaymentWebCanvas* page = self.get();
                if (page && page->showSerial_ == serial) page->ReplyPayCenter(outcome, appOrderId);
            },
            nullptr);
    }
    // The panel disappears at once, but the web view is only hidden; the reply's OnClose releases
    // it.
    if (webView_) webView_->Hide();
    gameObject()->SetActive(false);
}

// Looks the order up by its number on the game server's route and returns the id the book keeps it
// under. An order the book does not know gives the page's own id, and no desk gives "".
std::string PaymentWebCanvas::BookKey() const {
    OrderDesk* desk = OrderDesk::Instance.get();
    if (!desk) return "";
    if (std::optional<Order> o =
            desk->book().FindByNumber(params.order_id, Order::kRouteGameServer))
        return o->app_order_id;
    return params.order_id;
}

void PaymentWebCanvas::ReplyGameServer(const ResponsePtr& reply, int serial,
                                       const std::string& appOrderId) {
    const auto* commit = reply ? ResponseAs<ChargeWebviewCommitResponse>(*reply) : nullptr;
    OrderDesk* desk = OrderDesk::Instance.get();
    std::optional<SettleOutcome> outcome;
    // The outcome stays empty unless there is a desk, the reply is of the commit type, its code is
    // 0 and it carries data. Each other case ends in NoAnswer with the reason drawn from the
    // reply.
    if (desk && commit && commit->code == 0 && commit->data) {
        // The commit names the server's order id, which is this order's number on its route.
        OrderAnswer answer;
        answer.order_no = commit->data->order_id;
        answer.status = commit->data->status;
        outcome = desk->Settle(appOrderId, answer);
    }
    // A later page is another order: this answer has settled its own and shows nothing.
    if (serial != showSerial_) return;
    buyStatus = 2;
    if (!outcome) return NoAnswer(DepositInfoUI::WhyRefused(reply));
    buyStatus = 3;
    OrderDesk::AnsweredPaid(outcome, appOrderId, commodity);
    OnClose(true);
}

// The panel closes before the failure event is raised. In the other order, a handler that opened a
// new page at once would have it closed again, and its fresh order confirmed with status 0.
void PaymentWebCanvas::NoAnswer(Notice why) {
    HelperFuncs::ShowNotice(why, kFailedNotice);
    OnClose(true);
    // The order stays open and is asked after at the next start.
    if (FunctionDefine* define = FunctionDefine::Instance.get()) define->OnChargeFailed(commodity);
}

void PaymentWebCanvas::ReplyPayCenter(std::optional<SettleOutcome> outcome,
                                      const std::string& appOrderId) {
    buyStatus = 2;
    if (!outcome) return NoAnswer(Notice::Failed);
    // The next ChannelName works the channel out from the order id again.
    params.channel.clear();
    buyStatus = 3;
    // Only a paid order also closes the panel it was started from, the card panel through its hook
    // and the deposit panel directly. Otherwise just this page closes and the player is back at
    // that panel.
    if (OrderDesk::AnsweredPaid(outcome, appOrderId, commodity)) {
        if (params.deposite_type == DepositInfoUI::channel_key_credit_card) {
            if (closeCardPanel) closeCardPanel();
        } else if (DepositInfoUI* deposit = DepositInfoUI::Instance.get()) {
            deposit->CloseUI();
        }
    }
    OnClose(true);
}

// Moves the page only; params.url stays, so markers and scripts still count on the original site
// alone.
void PaymentWebCanvas::OnGo() {
    if (webView_ && addressField && !addressField->text().empty())
        webView_->Load(addressField->text());
}

void PaymentWebCanvas::OnBack() {
    if (webView_) webView_->GoBack();
}

// The commit must come before OnClose: it sets buyStatus to 1, so the close sends nothing. The
// other way round, the order would go out with status 0.
void PaymentWebCanvas::OnCommit() {
    ConfirmCommit(params.order_no, 1, endUrlField ? endUrlField->text() : "",
                  urlParamsField ? urlParamsField->text() : "");
    OnClose(true);
}

// Switches the bar for this panel object only; the setting read in _Awake is not written.
void PaymentWebCanvas::SetDevp() {
    developerBar = !developerBar;
    LayOutBar();
}

void PaymentWebCanvas::WebGo(const std::string& url) {
    if (webView_) {
        webView_->MoveTo(url);
        return;
    }
    // The browser outside the game went there: the tester's end address is that page.
    engine().app().OpenUrl(url);
    if (endUrlField) endUrlField->setText(url);
}

std::string PaymentWebCanvas::CurrentUrl() const {
    if (webView_) return webView_->Url();
    return endUrlField ? endUrlField->text() : "";
}

}  // namespace tf
