#pragma once
// The sandbox pay pages both local services serve: the order, what it buys, and a Pay and a
// Cancel button, whose actions lead on to the end page the game watches for.
#include <string>

namespace tf::services {

// TEXT safe inside HTML text and attribute values.
std::string HtmlEscape(const std::string& text);
// A price with two decimals ("4.99").
std::string Money(double amount);

// The page of order ORDERID: PRICELINE under it ("$4.99 for 500 coins"), a note when it is
// SETTLED, and the buttons posting to ACTIONBASE + "/pay" and ACTIONBASE + "/cancel"; both
// carry RETURNURL on ("" none), where a window of another site goes back to the game.
std::string PayPageHtml(const std::string& orderId, const std::string& priceLine, bool settled,
                        const std::string& actionBase, const std::string& returnUrl = "");
// The page a finished payment ends on.
std::string FinishedPageHtml();

}  // namespace tf::services
