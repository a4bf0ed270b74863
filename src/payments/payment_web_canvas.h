#pragma once
// The payment page panel: shows a provider's page (PayPal, a card payment's page) inside the
// game, watches the addresses it visits, injects the server's scripts into the pages they are
// meant for, and when the page reaches an end address or the player closes it, confirms the
// order once with the game server or the payment centre and reports the outcome through the
// payment settings' events. Without a web view backend the page opens in the system browser
// and a development panel lets the tester commit the end address by hand.
//
// Over the page sits a slim bar with the host of the page shown (a padlock beside it when the
// page came over https) and Close. The developer bar adds the address field, Go, Back and the
// status line of the pages visited; it shows only where the settings ask for it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meta/singletons.h"
#include "payments/order_book.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "platform/web_view.h"
#include "server/charge_messages.h"
#include "server/notice_board.h"

namespace tf {

struct QueryOrderResponse;

// What the deposit and card panels hand to the page.
struct PaymentWebParams {
    std::string deposite_type;  // "paypal" or "credit_card"
    int charge_id = 0;
    std::string order_id;  // the application's order id
    std::string order_no;  // the payment centre's order number ("" on the game-server path)
    std::string channel;
    std::string url;
    std::string currency;
    std::vector<std::string> sub_string;  // end markers
    // Scripts for the pages whose address holds their marker; Base64 text until the page opens.
    std::vector<JavaScript> javascripts;

    std::string Currency() const { return currency.empty() ? "USD" : currency; }
    // The channel: `channel`, else what the order id holds before its last "_" (kept in
    // `channel`), else "".
    std::string ChannelName();
    // ADDRESS is on the payment page's own site: the scheme, host and port of `url`. Markers
    // and scripts count there only, so that a page elsewhere (another host, port or scheme, a
    // javascript:, file: or data: address) that spells a marker ends nothing and gets nothing.
    bool IsOwnOrigin(const std::string& address) const;
    // The page is finished: ADDRESS is on the page's own origin and holds one of the end
    // markers.
    bool CheckChargeEnd(const std::string& address) const;
    // The script of the first entry whose marker ADDRESS holds; "" when none does or ADDRESS is
    // not on the page's own origin.
    std::string CheckEvaluateJavaScript(const std::string& address) const;
    // Every script becomes the text its Base64 stands for; one that is not Base64 becomes empty,
    // so it is never run.
    void DeBase64JS();
    // The scripts as the development panel lists them.
    std::string JavaScriptsToString() const;
};

class PaymentWebCanvas : public InstanceMonoBase<PaymentWebCanvas> {
  public:
    static constexpr const char* kFailedNotice = "<color=#00FFDFFF>Failed</color>";
    static constexpr const char* kWaitName = "PaymentWebCanvas";
    // The card panel closes itself this way when its order is paid.
    static inline std::function<void()> closeCardPanel;

    ChargeMallResponse::Commodity commodity;
    PaymentWebParams params;
    // 0 while the page is open, 1 once the confirmation went, 2 once its reply came, 3 once
    // that reply was acted on.
    int buyStatus = 0;
    // How often a page was asked for (tests read it).
    int showCount = 0;
    // The developer bar (address, Go, Back, status line) shows over the player's bar.
    bool developerBar = false;

    // The setting that turns the developer bar on; the player's bar is the default.
    static constexpr const char* kDeveloperBarSetting = "paymentPageDeveloperBar";
    // The bars' heights (reference pixels): the player's one row, and with the developer's
    // two rows under it.
    static constexpr float kPlayerBarHeight = 150;
    static constexpr float kDeveloperBarHeight = 430;
    // The gap between the bar and the page, and between the page and the screen's foot.
    static constexpr float kPageMargin = 20;

    // Nodes.
    GameObject* mobilePlatform = nullptr;
    GameObject* webRect = nullptr;
    GameObject* devpWebRect = nullptr;
    GameObject* webViewTemplate = nullptr;
    GameObject* toolbar = nullptr;
    InputField* addressField = nullptr;
    Text* statusLabel = nullptr;
    Text* hostLabel = nullptr;
    GameObject* lockIcon = nullptr;
    GameObject* editor = nullptr;
    InputField* orderIdField = nullptr;
    InputField* endUrlField = nullptr;
    InputField* urlParamsField = nullptr;
    InputField* jsField = nullptr;

    void Show(const ChargeMallResponse::Commodity& pack, const PaymentWebParams& webParams);
    void ConfirmCommit(const std::string& orderNo, int payStatus, const std::string& endUrl,
                       const std::string& urlParams);
    void OnClose(bool destroy);
    void OnGo();
    void OnBack();
    void OnCommit();
    void SetDevp();
    // The host of ADDRESS as the bar shows it: the host alone (lower case), never the scheme,
    // user name, port, path, query or fragment, which may carry order data; "" for an address
    // with no web origin (about:, data:, javascript:, a malformed one).
    static std::string PageHost(const std::string& address);
    // The host the bar shows now.
    std::string shownHost() const { return hostLabel ? hostLabel->text : ""; }
    // The driver's web_go: the page (or, without a web view, the browser's page) moves to URL.
    void WebGo(const std::string& url);

    bool shown() const { return gameObject()->activeSelf(); }
    // The page's address now: the web view's, or on the development panel its end address.
    std::string CurrentUrl() const;
    WebView* webView() const { return webView_.get(); }
    // The scripts added to pages since the last Show.
    const std::vector<std::string>& addedScripts() const { return added_; }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    void _Awake() override;

  private:
    void MakeWebView();
    // The page of this Show in the web view (the browser path where none can be made).
    void OpenPage();
    // Opens the page of the Show numbered SERIAL once the web view is ready, unless the panel
    // closed or another Show came meanwhile.
    Routine OpenPageWhenReady(int serial);
    // Where the spinner shows while the web view starts: over the page's place.
    GameObject* StartingSpinnerPlace();
    // Shows the developer rows or not, and fits the bar and the page under it.
    void LayOutBar();
    // The bar names the site of ADDRESS (the page's first address while nothing loaded yet).
    void ShowHost(const std::string& address);
    void ShowDevelopmentPanel();
    void OnPageStarted(const std::string& url);
    void OnPageFinished(int status, const std::string& url);
    // The game server's answer to the page's commit on the order APPORDERID: the order book
    // settles it; the page shows the outcome unless a later page (SERIAL) has opened since.
    void ReplyGameServer(const ResponsePtr& reply, int serial, const std::string& appOrderId);
    // No answer came on the page's order: the player is told WHY and the failure event raised.
    void NoAnswer(Notice why);
    // The payment centre's answer, settled by the order book already.
    void ReplyPayCenter(std::optional<SettleOutcome> outcome, const std::string& appOrderId);
    // The order book's key of the page's order.
    std::string BookKey() const;
    void LogStep(const std::string& step, const WebViewResult& result);

    std::unique_ptr<WebView> webView_;
    Ref<GameObject> webViewNode_;
    std::vector<std::string> added_;
    // A confirmation's reply finds the page by this, and ignores itself once a later Show
    // started another order.
    int showSerial_ = 0;
};

}  // namespace tf
