/*
 * Builds the sandbox's payment pages as plain strings. PayPageHtml escapes the texts it is given
 * and sets them into one fixed page with two forms, one posting to pay and one to cancel; what a
 * press does is up to the service that receives it. No state is kept here.
 */
#include "pay_page.h"

#include <cstdio>

namespace tf::services {

// Works in a single pass, so the "&" of an added entity is not escaped again. A second call on the
// result would do just that, so callers of PayPageHtml hand over raw text.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Rounds to two places: 5 gives "5.00". snprintf cuts a text too long for the buffer and still
// ends it properly.
std::string Money(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

std::string PayPageHtml(const std::string& orderId, const std::string& priceLine, bool settled,
                        const std::string& actionBase, const std::string& returnUrl) {
    const std::string id = HtmlEscape(orderId);
    const std::string action = HtmlEscape(actionBase);
    // The same hidden field goes into both forms, so Pay and Cancel carry the return address
    // alike; an empty one adds no field.
    const std::string back =
        returnUrl.empty()
            ? ""
            : "<input type=\"hidden\" name=\"return_url\" value=\"" + HtmlEscape(returnUrl) + "\">";
    // Being settled only adds a note: both buttons stay, and PayCentre::FinishOnPage is what keeps
    // a settled order as it is when one is pressed.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           // No icon of its own: a browser window would otherwise ask for /favicon.ico.
           "<link rel=\"icon\" href=\"data:,\">"
           "<title>Tenfold sandbox payment</title><style>"
           "body{font-family:sans-serif;background:#2b2d6e;color:#fff;text-align:center;"
           "padding:2em}button{font-size:1.4em;padding:.6em 2.4em;margin:.4em;border:0;"
           "border-radius:.6em}#pay{background:#009E73;color:#fff}#cancel{background:#ddd}"
           "</style></head><body><h1>Sandbox payment</h1><p>Order " +
           id + "</p><p class=\"amount\">" + HtmlEscape(priceLine) + "</p>" +
           (settled ? "<p>This order is settled.</p>" : "") + "<form method=\"post\" action=\"" +
           action + "/pay\">" + back + "<button id=\"pay\" type=\"submit\">Pay</button></form>" +
           "<form method=\"post\" action=\"" + action + "/cancel\">" + back +
           "<button id=\"cancel\" type=\"submit\">Cancel</button></form>"
           "<p><small>No money moves: this is the local sandbox.</small></p></body></html>";
}

std::string FinishedPageHtml() {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
           "<link rel=\"icon\" href=\"data:,\"><title>Payment finished"
           "</title></head><body style=\"font-family:sans-serif;text-align:center\">"
           "<h1>Payment finished</h1><p>You can go back to the game.</p></body></html>";
}

}  // namespace tf::services
