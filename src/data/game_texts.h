#pragma once
// The game's texts in every language it ships, read from the "texts" resource.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json_fields.h"

namespace tf {

// Every text key, in resource order.
#define TF_GAME_TEXT_KEYS(X)                                                                       \
    X(tutorial_score)                                                                              \
    X(tutorial_boosters)                                                                           \
    X(tutorial_color)                                                                              \
    X(tutorial_dirt) X(tutorial_double) X(tutorial_combo) X(tutorial_fruit) X(tutorial_ice)        \
        X(taskCommon) X(taskIce) X(taskScore) X(taskColor) X(taskDouble) X(taskCombo) X(taskDirt)  \
            X(win) X(extra) X(noLives) X(payLives) X(getLife) X(lastBonus) X(buy2) X(noMoves)      \
                X(blockSets) X(changeFigures) X(clearOne) X(clearSame) X(clearArea) X(tapContinue) \
                    X(good) X(fine) X(cool) X(great) X(excellent) X(perfect) X(amazing) X(awesome) \
                        X(godlike) X(boom) X(watch) X(claim) X(thanks4watch) X(earnCoins)          \
                            X(getCoins) X(addCoins) X(buyCoins) X(thanks) X(noVideo) X(comeBack)   \
                                X(close) X(levelLocked) X(wantCoins) X(enterCode) X(ok) X(cancel)  \
                                    X(playDemo) X(back) X(tryAgain) X(confirm) X(buy)              \
                                        X(paymentProgress) X(paymentSuccess) X(paymentFailed)      \
                                            X(paymentCantAfford) X(paymentThanks) X(wantUnlock)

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

// The game's own texts beside the shipped ones (resource "texts_ui"): per language code, text
// by key. The shipped keys are fixed, so every text added since lives here.
using UiTexts = std::map<std::string, std::map<std::string, std::string>>;

// A language the game ships, under its own name as the language chooser lists it.
struct LanguageName {
    const char* code;
    const char* name;
};
inline constexpr LanguageName kLanguageNames[] = {
    {"en", "English"},    {"ru", "Русский"},  {"de", "Deutsch"},   {"es", "Español"},
    {"fr", "Français"},   {"it", "Italiano"}, {"pt", "Português"}, {"tr", "Türkçe"},
    {"nl", "Nederlands"}, {"pl", "Polski"},   {"ja", "日本語"}};
// Whether CODE is one of the shipped language codes.
bool IsLanguageCode(const std::string& code);

// The texts are read with json_fields::ReadSalvaging: a text that is no string, or a language
// that is no object, is left out (it stays empty) and named; the rest of the resource is kept.
void VisitFields(json_fields::RecordOf<GameTextElement> auto& e, auto&& visit) {
#define X(key) visit(#key, e.key);
    TF_GAME_TEXT_KEYS(X)
#undef X
}
void VisitFields(json_fields::RecordOf<GameText> auto& t, auto&& visit) {
#define X(code) visit(#code, t.code);
    TF_GAME_TEXT_LANGUAGES(X)
#undef X
}
// Reads "texts_ui": entries that are not an object of strings are left out.
UiTexts ParseUiTexts(const nlohmann::json& j);

// VALUE in decimal with its digits grouped by threes under SEPARATOR ("1,234,567"), once it
// has GROUP_FROM digits or more (Spanish and Polish write "1234" but "12.345").
std::string GroupDigits(long long value, const std::string& separator, int groupFrom = 4);

// Replaces every "{AMOUNT}" (or any other placeholder) in text.
std::string ReplacePlaceholder(std::string text, const std::string& placeholder,
                               const std::string& value);

}  // namespace tf
