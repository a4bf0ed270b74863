#pragma once
// The game's texts in every language it ships, read from the "texts" resource.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tf {

// Every text key, in resource order.
#define TF_GAME_TEXT_KEYS(X)                                                                       \
    X(tutorial_score)                                                                              \
    X(tutorial_boosters) X(tutorial_color) X(tutorial_dirt) X(tutorial_double) X(tutorial_combo)   \
        X(tutorial_fruit) X(tutorial_ice) X(taskCommon) X(taskIce) X(taskScore) X(taskColor)       \
            X(taskDouble) X(taskCombo) X(taskDirt) X(win) X(extra) X(noLives) X(payLives)          \
                X(getLife) X(lastBonus) X(buy2) X(noMoves) X(blockSets) X(changeFigures)           \
                    X(clearOne) X(clearSame) X(clearArea) X(tapContinue) X(good) X(fine) X(cool)   \
                        X(great) X(excellent) X(perfect) X(amazing) X(awesome) X(godlike) X(boom)  \
                            X(watch) X(claim) X(thanks4watch) X(earnCoins) X(getCoins) X(addCoins) \
                                X(buyCoins) X(thanks) X(noVideo) X(comeBack) X(close)              \
                                    X(levelLocked) X(wantCoins) X(enterCode) X(ok) X(cancel)       \
                                        X(playDemo) X(back) X(tryAgain) X(confirm) X(buy)          \
                                            X(paymentProgress) X(paymentSuccess) X(paymentFailed)  \
                                                X(paymentCantAfford) X(paymentThanks)              \
                                                    X(wantUnlock)

// Every language code, in resource order.
#define TF_GAME_TEXT_LANGUAGES(X) X(en) X(ru) X(de) X(es) X(fr) X(it) X(pt) X(tr) X(nl) X(pl) X(ja)

// The texts of one language; a key the resource lacks stays empty.
struct GameTextElement {
#define X(key) std::string key;
    TF_GAME_TEXT_KEYS(X)
#undef X
};

// One element per language; a language the resource lacks is absent.
struct GameText {
#define X(code) std::optional<GameTextElement> code;
    TF_GAME_TEXT_LANGUAGES(X)
#undef X
};

void from_json(const nlohmann::json& j, GameTextElement& e);
void to_json(nlohmann::json& j, const GameTextElement& e);
void from_json(const nlohmann::json& j, GameText& t);

// Replaces every "{AMOUNT}" (or any other placeholder) in text.
std::string ReplacePlaceholder(std::string text, const std::string& placeholder,
                               const std::string& value);

}  // namespace tf
