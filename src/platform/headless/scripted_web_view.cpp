/*
 * Acts as a browser view without showing anything: pages are fetched through the host's HTTP
 * client, and scripts are recorded and answered with preset results instead of being run. Page
 * starts and script completions wait in the host's queue until Poll, while a fetched page's finish
 * is raised straight from the HTTP callback. Views share a pointer to the host that the host's
 * destructor clears, so they check it for null before use.
 */
#include "platform/headless/scripted_web_view.h"

#include <utility>

namespace tf {
namespace {

// A browser gives up on a chain of redirects this long.
constexpr int kMaxRedirects = 10;

bool IsWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

ScriptedWebView::ScriptedWebView(std::shared_ptr<ScriptedWebViewHost*> host)
    : host_(std::move(host)) {}

ScriptedWebView::~ScriptedWebView() {
    Stop();
}

void ScriptedWebView::Later(std::function<void()> call) {
    // Once the host is gone the call is dropped, so a completion passed in then never runs.
    if (ScriptedWebViewHost* host = *host_) host->due_.Add(life_, std::move(call));
}

void ScriptedWebView::Load(const std::string& url) {
    Navigate(url, true, 0);
}

void ScriptedWebView::GoBack() {
    if (history_.size() < 2) return;
    // The last entry is the current page. With A, B the pop leaves A, which Navigate must not add
    // again.
    history_.pop_back();
    const std::string previous = history_.back();
    Navigate(previous, false, 0);
}

void ScriptedWebView::Stop() {
    ScriptedWebViewHost* host = *host_;
    if (loading_ != 0 && host && host->http_) host->http_->Abort(loading_);
    loading_ = 0;
}

void ScriptedWebView::Navigate(const std::string& url, bool remember, int hops) {
    Stop();
    url_ = url;
    pageText_.clear();
    pageScripts_.clear();
    if (remember) history_.push_back(url);
    Later([this, url] { onPageStarted.Raise(url); });
    ScriptedWebViewHost* host = *host_;
    if (!host || !host->http_ || !IsWebAddress(url)) {
        Later([this, url] { onPageFinished.Raise(0, url); });
        return;
    }
    HttpCall call;
    call.method = HttpCall::Method::Get;
    call.url = url;
    call.timeoutSeconds = 30;
    std::weak_ptr<char> life = life_;
    loading_ =
        host->http_->Send(std::move(call), [this, life, url, hops](const HttpResult& result) {
            // The life check comes first because this may already be destroyed; no member can be
            // touched before it.
            if (life.expired() || result.state == HttpState::Aborted) return;
            // Cleared before a redirect navigates on, so that Stop does not abort a request that
            // has already ended.
            loading_ = 0;
            const bool redirect = result.state == HttpState::Finished && result.status >= 300 &&
                                  result.status < 400 && !result.location.empty();
            // Hops 0 to 9 are followed, ten in all; a further redirect is reported as a finished
            // page with its 3xx status.
            if (redirect && hops < kMaxRedirects) {
                // The hop replaces the page it came from, as a browser's history keeps it.
                if (!history_.empty() && history_.back() == url) history_.pop_back();
                Navigate(result.location, true, hops + 1);
                return;
            }
            pageText_ = result.body;
            onPageFinished.Raise(result.state == HttpState::Finished ? result.status : 0, url);
        });
}

void ScriptedWebView::AddJavaScript(const std::string& script, WebViewCompletion done) {
    added_.push_back(script);
    pageScripts_.push_back(script);
    const WebViewResult answer = nextAddResult;
    // The preset answer serves one call and is taken now, not at delivery, so calls queued
    // together each keep their own.
    nextAddResult = {};
    Later([done = std::move(done), answer] {
        if (done) done(answer);
    });
}

void ScriptedWebView::EvaluateJavaScript(const std::string& script, WebViewCompletion done) {
    evaluated_.push_back(script);
    const WebViewResult answer = nextEvaluateResult;
    nextEvaluateResult = {};
    Later([done = std::move(done), answer] {
        if (done) done(answer);
    });
}

ScriptedWebViewHost::ScriptedWebViewHost(HttpClient* http)
    : http_(http), self_(std::make_shared<ScriptedWebViewHost*>(this)) {}

ScriptedWebViewHost::~ScriptedWebViewHost() {
    *self_ = nullptr;
}

std::unique_ptr<WebView> ScriptedWebViewHost::Create() {
    return std::unique_ptr<WebView>(new ScriptedWebView(self_));
}

void ScriptedWebViewHost::Poll() {
    due_.RunAll();
}

}  // namespace tf
