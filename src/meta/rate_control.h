#pragma once
// The rating popup and the feedback popup behind it; the feedback mail goes to the support
// address of the settings.
#include <string>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class RateControl : public Behaviour {
  public:
    Toggle* tgNeverShowAgain = nullptr;
    GameObject* ratePopup2 = nullptr;
    std::string supportAddress;

    void Enable();
    void Close();
    void Rate();
    void FeedBack();
    void NotNow();
    void EmailUs();
    // Form-style percent-encoding with spaces as "%20".
    static std::string MyEscapeURL(const std::string& url);
    // The mailto link of the feedback mail.
    std::string FeedbackLink() const;
};

// Keeps an image turning: speed × 0.01 degrees each frame.
class ImageSpiner : public Behaviour {
  public:
    float speed = -200;
    RectTransform* rtf = nullptr;
    void Start() override { rtf = gameObject()->GetComponent<RectTransform>(); }
    void Update() override { transform().localRotation += speed * 0.01f; }
    double SecondsToNextChange() const override { return EveryFrameWhile(true, true); }
};

}  // namespace tf
