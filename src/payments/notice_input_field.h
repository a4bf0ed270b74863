#pragma once
// One entry field of the payment forms with its notice underneath: the field filters what the
// player types by its input mode, formats card numbers and expiry dates while they are typed,
// and each check shows a right mark or the wrong text under the field.
#include <string>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

// How a field filters and formats what is typed into it.
enum class NIFType : int {
    Null = 0,
    Email = 1,
    CardNumber = 2,
    CreditDate = 3,
    EnName = 4,
    CVC = 5,
    Cash = 6,
    CashNoMark = 7,
    MMDDYYYY = 8,
    Numbers = 9,
    InviteCode = 10,
    PhoneNumber = 11,
    Password = 12,
    ZipCode = 13,
    ZipCodeUS = 14,
    CountryCode = 15,
    State = 16,
    City = 17,
};

// The notice under a field: a wrong mark "W" or a right mark "R" and the label "Text".
class NoticePanel {
  public:
    NoticePanel() = default;
    explicit NoticePanel(GameObject* node);
    void SetW(const std::string& text) { Set(false, text); }
    void SetR(const std::string& text) { Set(true, text); }
    void Clear();
    // "R", "W" or "" (hidden), as the state dump reports it.
    const char* Mark() const;

  private:
    void Set(bool right, const std::string& text);
    GameObject* node_ = nullptr;
    GameObject* w_ = nullptr;
    GameObject* r_ = nullptr;
    Text* text_ = nullptr;
};

// The card checks on plain texts; each gives the wrong text, or nullptr when the text passes.
namespace CardChecks {
const char* CardNumber(const std::string& text);
// MM/YY or MM/YYYY whose year is from CURRENTYEAR up to 2099; the month is not checked.
const char* DateLen7(const std::string& text, int currentYear);
const char* DateLen5(const std::string& text);
const char* CVC(const std::string& text);
const char* FirstName(const std::string& text);
const char* LastName(const std::string& text);
const char* Email(const std::string& text);
}  // namespace CardChecks

namespace CreditCard {
// The standard Luhn mod-10 check over the digits of DIGITS (anything else fails).
bool IsLuhnValid(const std::string& digits);
}  // namespace CreditCard

class NoticeInputField {
  public:
    NoticeInputField() = default;
    // Wraps the input field on NODE: TITLE names the field, and its "Title" label shows it in
    // the player's language when not empty; the mode's filter installed, the change listeners
    // replaced by the formatter, the notice cleared.
    NoticeInputField(GameObject* node, const std::string& title, NIFType mode) {
        Wrap(node, title, mode);
    }
    // The field's listener points back at this wrapper, which therefore stays where it is.
    NoticeInputField(const NoticeInputField&) = delete;
    NoticeInputField& operator=(const NoticeInputField&) = delete;
    void Wrap(GameObject* node, const std::string& title, NIFType mode);
    void Init(NIFType mode);
    // Puts the title in the player's language on the "Title" label again (after a change of
    // language, or texts read after the field was wrapped).
    void ShowTitle();
    // What the player reads for the field titled TITLE, and for the wrong text WRONG of a check:
    // the game's own text in the player's language, or the English as it stands when the texts
    // have none.
    static std::string ShownTitle(const std::string& title);
    static std::string ShownWrong(const char* wrong);

    // The character filter of MODE for C typed into TEXT: the character to insert, or 0.
    static char FilterChar(NIFType mode, const std::string& text, char c);

    InputField* inputField = nullptr;
    NoticePanel noticePanel;
    NIFType Mode = NIFType::Null;
    int lastLength = 0;
    bool AlwaysCheckError = false;
    bool InputClearNotice = true;

    const std::string& Value() const;
    void setValue(const std::string& value);  // listeners hear of it
    void setValueNoNotify(const std::string& value);
    int LimitLength() const { return inputField ? inputField->characterLimit : 0; }
    void setLimitLength(int limit) {
        if (inputField) inputField->characterLimit = limit;
    }
    bool ReadOnly() const { return inputField && !inputField->interactable; }
    void setReadOnly(bool readOnly) {
        if (inputField) inputField->interactable = !readOnly;
    }

    // Each check shows the wrong text on failure and, when SHOWRIGHT, the right mark on success.
    bool CheckCardNumber(bool showRight);
    bool CheckDateLen7(bool showRight, int currentYear);
    bool CheckDateLen5(bool showRight);
    bool CheckCVC(bool showRight);
    bool CheckFirstName(bool showRight);
    bool CheckLastName(bool showRight);
    bool CheckEmail(bool showRight);
    // The card number as sent: the field text without spaces.
    std::string ToCardNumber() const;

    void OnValueChanged(const std::string& text);

  private:
    bool Show(const char* wrong, bool showRight);
    void FormatCardNumber(const std::string& text);
    void FormatCreditDate(const std::string& text);

    std::string temp_value;
    std::string title_;
    Text* titleLabel_ = nullptr;
};

}  // namespace tf
