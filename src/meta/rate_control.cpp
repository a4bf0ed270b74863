/*
 * Runs the rating popup and the feedback popup it can hand over to. Enable stops the game clock,
 * and Rate, NotNow and EmailUs finish through Close, which starts it again. The saved isRate flag
 * is set by rating or by closing with the toggle on.
 */
#include "meta/rate_control.h"

#include "data/game_manager.h"
#include "meta/player_notices.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/key_value_store.h"

namespace tf {

void RateControl::Enable() {
    engine().setTimeScale(0);
    // Cleared at each opening, because NotNow leaves the toggle on and a later plain Close would
    // save that old choice.
    if (tgNeverShowAgain) tgNeverShowAgain->setIsOn(false);
}

void RateControl::Close() {
    // Closing from the feedback popup comes through here too; it hides both.
    if (tgNeverShowAgain && tgNeverShowAgain->isOn()) {
        GameManager::dataSave.isRate = true;
        GameManager::SaveData();
    }
    engine().setTimeScale(1);
    if (ratePopup2 && ratePopup2->activeSelf()) ratePopup2->SetActive(false);
    gameObject()->SetActive(false);
}

void RateControl::Rate() {
    // Where the device has no store to rate in, the player is told rather than left wondering.
    if (!engine().app().OpenStorePage()) PlayerNotices::Post(GameManager::UiText("noStorePage"));
    GameManager::dataSave.isRate = true;
    GameManager::SaveData();
    Close();
}

void RateControl::NotNow() {
    // Close reads the toggle, so switching it on first makes this refusal a lasting one.
    if (tgNeverShowAgain) tgNeverShowAgain->setIsOn(true);
    Close();
}

// The clock stays stopped through the handover; Close restarts it.
void RateControl::FeedBack() {
    if (ratePopup2) ratePopup2->SetActive(true);
    gameObject()->SetActive(false);
}

std::string RateControl::MyEscapeURL(const std::string& url) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 positive, so both shifts index within kHex. A
    // newline, byte 10, gives digits 0 and A: "%0A".
    for (unsigned char c : url) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string RateControl::FeedbackLink() const {
    AppServices& app = engine().app();
    const std::string subject = MyEscapeURL("FEEDBACK");
    const std::string body = MyEscapeURL(
        "Please leave your feedback here: \n\n\n\n\n_____________________\n\nPlease Do Not Modify "
        "This:\n\nModel: " +
        app.DeviceModel() + "\nOS: " + app.OperatingSystem() + "\n_____________________");
    return "mailto:" + supportAddress + "?subject=" + subject + "&body=" + body;
}

void RateControl::EmailUs() {
    if (!engine().app().OpenUrl(FeedbackLink()))
        PlayerNotices::Post(GameManager::UiText("noMailApp"));
    engine().store().SetInt("Rate", 1);
    engine().store().Flush();
    Close();
}

}  // namespace tf
