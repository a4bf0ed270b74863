#pragma once
// What the language checks of the popups and panels share: the texts every language writes as
// English does, and the labels of the panels on screen as the automation driver's dump gives
// them.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "app/state_dump.h"
#include "platform/engine.h"

namespace tf::testing {

// True for a text a translation rightly leaves as English has it: a count however the language
// groups its digits, a price, and the names of the game, the payment service and the card's
// fields that every language writes the same.
inline bool SameInEveryLanguage(const std::string& text) {
    if (text.starts_with("$") || text == "PayPal" || text == "CVC" || text == "Email" ||
        text == "Tenfold")
        return true;
    std::string rest = text;
    for (const char* mark : {"\u00a0", "\u202f", " ", ",", ".", "'", "+"})
        for (size_t at; (at = rest.find(mark)) != std::string::npos;)
            rest.erase(at, std::string_view(mark).size());
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The dump's labels: for each popup or panel shown, its labels' texts by their keys.
using PanelLabels = std::map<std::string, std::map<std::string, std::string>>;

inline PanelLabels ShownPanelLabels(Engine& engine) {
    PanelLabels out;
    const nlohmann::ordered_json dump = MakeStateDump(engine);
    for (const auto& [panel, labels] : dump.at("labels").items()) {
        auto& texts = out[panel];
        for (const auto& [key, text] : labels.items()) texts[key] = text.get<std::string>();
    }
    return out;
}

}  // namespace tf::testing
