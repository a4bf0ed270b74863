#pragma once
// How a browser page shows a payment page, decided without a browser so that the desktop tests
// hold it. A page of the game's own origin goes in a frame over the game, where the game can
// watch its addresses and give it the server's scripts as an in-app web view does. A page of
// any other origin cannot be watched or scripted from the game's page, so it opens in a window
// of its own; its provider sends the payer back to a return address on the game's origin, and
// that small page tells the game, with the ticket the window was opened with and the end
// address the provider reached.
#include <optional>
#include <string>
#include <string_view>

namespace tf {

enum class PaymentPageRoute {
    InFrame,  // same origin as the game's page
    Window,   // another http(s) origin
    Refused,  // no web origin (javascript:, data:, file:, about:, a malformed address)
};

// Where the page at URL goes, seen from the game's page at GAMEORIGIN ("http://host:port").
PaymentPageRoute ChoosePaymentPageRoute(std::string_view url, std::string_view gameOrigin);

// URL with KEY=VALUE added to its query (VALUE percent-encoded), before any fragment.
std::string WithQueryParameter(std::string_view url, std::string_view key, std::string_view value);

// The query parameter under which a payment window's address names its return address.
inline constexpr char kReturnUrlParameter[] = "return_url";
// The kind a return page's message carries.
inline constexpr char kPaymentReturnKind[] = "tenfold-payment-return";

// What a return page told the game about the window it ended.
struct PaymentReturn {
    // The provider's end address, on the window's own origin; "" when the message named none
    // there (the game then asks the service how the order ended).
    std::string endUrl;
};

// The return page's message, when it is one for the window opened with TICKET on the page at
// PAGEURL: it came from the game's own origin (MESSAGEORIGIN is GAMEORIGIN exactly), MESSAGE
// is a JSON object of the return kind and carries that ticket. Anything else is none, so a
// page elsewhere, another window's return or a stale one ends nothing.
std::optional<PaymentReturn> ReadPaymentReturn(std::string_view messageOrigin,
                                               std::string_view message,
                                               std::string_view gameOrigin, std::string_view ticket,
                                               std::string_view pageUrl);

// The ticket a return page's MESSAGE names ("" when it is no such message): what a return is
// read against when no window of this page waits for it.
std::string PaymentReturnTicket(std::string_view message);

}  // namespace tf
