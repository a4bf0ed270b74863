/*
 * Filters, formats and checks what is typed into a payment form field. Wrap binds a node and Init
 * installs the mode's filter, which sees each character before it is inserted; the change listener
 * then runs OnValueChanged, which reshapes card numbers and dates. The Check methods pass the
 * current text to the plain functions in CardChecks, and Show turns their answer into a notice and
 * a bool. The formatters share lastLength, the length after the previous change, to tell typing
 * from deleting, so whatever sets the text silently must update it too.
 */
#include "payments/notice_input_field.h"

#include <cctype>
#include <cstdlib>
#include <regex>
#include <utility>

#include "data/game_manager.h"
#include "payments/pay_center_request.h"

namespace tf {
namespace {

// Compares plain ASCII ranges, so the locale has no say and the bytes of accented letters never
// pass.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string WithoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// The year of an expiry's part after "/" as a number, or -1 when it is not one.
int YearOf(const std::string& part) {
    // The limit of four characters also keeps atoi far from overflow.
    if (part.empty() || part.size() > 4) return -1;
    for (char c : part)
        if (!IsDigit(c)) return -1;
    const int year = std::atoi(part.c_str());
    // "27" becomes 2027, while "2027" stays as it is.
    return year < 100 ? year + 2000 : year;
}

}  // namespace

// Each part may be missing. Without a node the panel does nothing and Mark gives an empty text.
NoticePanel::NoticePanel(GameObject* node) : node_(node) {
    if (!node_) return;
    w_ = node_->Find("W");
    r_ = node_->Find("R");
    if (GameObject* t = node_->Find("Text")) text_ = t->GetComponent<Text>();
}

// W and R are switched together, so one call never leaves both marks showing.
void NoticePanel::Set(bool right, const std::string& text) {
    if (!node_) return;
    node_->SetActive(true);
    if (w_) w_->SetActive(!right);
    if (r_) r_->SetActive(right);
    if (text_) text_->text = text;
}

void NoticePanel::Clear() {
    if (node_) node_->SetActive(false);
}

// Reads the marks from the scene objects themselves and keeps no state of its own.
const char* NoticePanel::Mark() const {
    if (!node_ || !node_->activeSelf()) return "";
    if (r_ && r_->activeSelf()) return "R";
    if (w_ && w_->activeSelf()) return "W";
    return "";
}

// Goes from the last digit to the first and doubles every second one. For "59" the 9 counts as it
// is, the 5 doubles to 10 and drops to 1, and the sum 10 passes.
bool CreditCard::IsLuhnValid(const std::string& digits) {
    if (digits.empty()) return false;
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (!IsDigit(*it)) return false;
        int d = *it - '0';
        if (twice) {
            d *= 2;
            // Taking 9 off a two-digit product equals adding its digits: 16 gives 7, as 1 + 6
            // does.
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

namespace CardChecks {

const char* CardNumber(const std::string& text) {
    // Spaces go first, so the grouping added while typing does not count towards the 14 digits.
    const std::string digits = WithoutSpaces(text);
    if (digits.size() >= 14 && CreditCard::IsLuhnValid(digits)) return nullptr;
    return "Please enter the correct credit card number";
}

const char* DateLen7(const std::string& text, int currentYear) {
    const size_t slash = text.find('/');
    if (text.size() < 4 || slash == std::string::npos)
        return "Please enter the correct credit card date";
    // "12/27" has 5 characters and "12/2027" has 7. "12/202" has 6 and gets the message about the
    // number of digits before its year is looked at.
    if (text.size() != 5 && text.size() != 7) return "Please enter 2 or 4 digit year";
    const int year = YearOf(text.substr(slash + 1));
    // YearOf gives -1 for a part that is no number, so that case and a year gone by share one
    // message.
    if (year < 0 || year > 2099 || year < currentYear) return "Please enter the correct year";
    return nullptr;
}

const char* DateLen5(const std::string& text) {
    if (text.size() >= 5 && text.find('/') != std::string::npos) return nullptr;
    return "Please enter the correct credit card date";
}

const char* CVC(const std::string& text) {
    return text.size() >= 3 ? nullptr : "Please enter the correct credit card CVC";
}

const char* FirstName(const std::string& text) {
    return text.empty() ? "Please enter the correct First Name" : nullptr;
}

const char* LastName(const std::string& text) {
    return text.empty() ? "Please enter the correct Last Name" : nullptr;
}

const char* Email(const std::string& text) {
    // Built once and reused on later calls. The domain part takes only lower-case letters, which
    // suits the Email filter, since that lowers letters as they are typed.
    static const std::regex kEmail(R"(^([0-9A-Za-z\-_\.]+)@([0-9a-z]+\.[a-z]{2,3}(\.[a-z]{2})?)$)");
    return std::regex_match(text, kEmail) ? nullptr : "Email format is not correct";
}

}  // namespace CardChecks

namespace {

// The game's text keys of the field titles and of the checks' wrong texts. The English names and
// wrong texts stay the fields' identifiers and what the checks return; the player reads these.
constexpr std::pair<const char*, const char*> kTitleKeys[] = {
    {"Card Number", "cardNumber"},   {"Vaild Thru", "cardValidThru"}, {"CVC", "cardCvc"},
    {"First Name", "cardFirstName"}, {"Last Name", "cardLastName"},   {"Email", "cardEmail"},
};
// These must match the texts returned by CardChecks character for character. A text changed in one
// place only is no longer found here and shows in English.
constexpr std::pair<const char*, const char*> kWrongKeys[] = {
    {"Please enter the correct credit card number", "wrongCardNumber"},
    {"Please enter the correct credit card date", "wrongCardDate"},
    {"Please enter 2 or 4 digit year", "wrongYearDigits"},
    {"Please enter the correct year", "wrongYear"},
    {"Please enter the correct credit card CVC", "wrongCvc"},
    {"Please enter the correct First Name", "wrongFirstName"},
    {"Please enter the correct Last Name", "wrongLastName"},
    {"Email format is not correct", "wrongEmail"},
};

// Falls back to the English text in two cases: it is not in the table, or the game has no text for
// its key.
template <size_t N>
std::string Shown(const std::pair<const char*, const char*> (&keys)[N],
                  const std::string& english) {
    for (const auto& [text, key] : keys)
        if (english == text) {
            std::string shown = GameManager::UiText(key);
            return shown.empty() ? english : shown;
        }
    return english;
}

}  // namespace

std::string NoticeInputField::ShownTitle(const std::string& title) {
    return Shown(kTitleKeys, title);
}

std::string NoticeInputField::ShownWrong(const char* wrong) {
    // The null test has to come first, because Shown takes a std::string and one cannot be built
    // from a null pointer.
    return wrong ? Shown(kWrongKeys, wrong) : std::string();
}

void NoticeInputField::ShowTitle() {
    if (titleLabel_ && !title_.empty()) titleLabel_->text = ShownTitle(title_);
}

void NoticeInputField::Wrap(GameObject* node, const std::string& title, NIFType mode) {
    if (!node) return;
    title_ = title;
    titleLabel_ = nullptr;
    if (GameObject* t = node->Find("Title")) titleLabel_ = t->GetComponent<Text>();
    ShowTitle();
    inputField = node->GetComponent<InputField>();
    if (inputField) {
        // Without this, wrapping the same node twice would run the formatter twice for each
        // change.
        inputField->onValueChanged.Clear();
        inputField->onValueChanged.Subscribe([this](const std::string& t) { OnValueChanged(t); });
    }
    if (GameObject* notice = node->Find("Notice")) {
        noticePanel = NoticePanel(notice);
        noticePanel.Clear();
    }
    Init(mode);
}

void NoticeInputField::Init(NIFType mode) {
    Mode = mode;
    if (!inputField) return;
    if (mode == NIFType::ZipCodeUS) {
        // Switched to whole numbers of at most five digits instead of a filter.
        inputField->characterLimit = 5;
        inputField->onValidateInput = [](const std::string&, int, char c) {
            return IsDigit(c) ? c : '\0';
        };
        return;
    }
    // The filter holds its own copy of the mode, so setting Mode alone does not change what may be
    // typed; call Init for that.
    inputField->onValidateInput = [mode](const std::string& text, int, char c) {
        return FilterChar(mode, text, c);
    };
}

char NoticeInputField::FilterChar(NIFType mode, const std::string& text, char c) {
    const bool letter = IsAsciiLetter(c), digit = IsDigit(c);
    switch (mode) {
        case NIFType::Email:
            if (letter) return Lower(c);
            return digit || c == '.' || c == '@' || c == '_' || c == '-' ? c : '\0';
        case NIFType::CardNumber:
            return digit || c == ' ' ? c : '\0';
        case NIFType::CreditDate:
            // The month's "/" comes by itself as the month is typed; one the player types after
            // it (out of habit) is swallowed, not doubled.
            if (digit) return c;
            return c == '/' && text.find('/') == std::string::npos ? c : '\0';
        case NIFType::EnName:
        case NIFType::CountryCode:
            return letter ? c : '\0';
        case NIFType::CVC:
        case NIFType::Numbers:
            return digit ? c : '\0';
        case NIFType::Cash:
            if (digit) return c;
            // Each of the two signs may appear once: after "$5.5" another "." or "$" is dropped.
            return (c == '.' || c == '$') && text.find(c) == std::string::npos ? c : '\0';
        case NIFType::CashNoMark:
            if (digit) return c;
            return c == '.' && text.find(c) == std::string::npos ? c : '\0';
        case NIFType::InviteCode:
            if (letter) return Upper(c);
            return digit ? c : '\0';
        case NIFType::PhoneNumber:
            return digit || c == '+' ? c : '\0';
        case NIFType::ZipCode:
            return letter || digit ? c : '\0';
        case NIFType::State:
        case NIFType::City:
            return letter || c == ' ' ? c : '\0';
        // ZipCodeUS passes everything here because Init gives that mode its own digit filter.
        case NIFType::ZipCodeUS:
        case NIFType::Null:
        case NIFType::MMDDYYYY:
        case NIFType::Password:
            return c;
    }
    return c;
}

const std::string& NoticeInputField::Value() const {
    // The result is a reference, so the empty text needs a lifetime beyond the call.
    static const std::string kEmpty;
    return inputField ? inputField->text() : kEmpty;
}

void NoticeInputField::setValue(const std::string& value) {
    if (inputField) inputField->setText(value);
}

void NoticeInputField::setValueNoNotify(const std::string& value) {
    if (inputField) inputField->SetTextWithoutNotify(value);
    // OnValueChanged does not run for a silent change, so the length is recorded by hand. With a
    // stale one the formatters would mistake the next key for a deletion or the reverse.
    lastLength = static_cast<int>(Value().size());
}

// A pass without showRight returns true and leaves the panel as it was.
bool NoticeInputField::Show(const char* wrong, bool showRight) {
    if (wrong) {
        noticePanel.SetW(ShownWrong(wrong));
        return false;
    }
    if (showRight) noticePanel.SetR("");
    return true;
}

bool NoticeInputField::CheckCardNumber(bool showRight) {
    return Show(CardChecks::CardNumber(Value()), showRight);
}
bool NoticeInputField::CheckDateLen7(bool showRight, int currentYear) {
    return Show(CardChecks::DateLen7(Value(), currentYear), showRight);
}
bool NoticeInputField::CheckDateLen5(bool showRight) {
    return Show(CardChecks::DateLen5(Value()), showRight);
}
bool NoticeInputField::CheckCVC(bool showRight) {
    return Show(CardChecks::CVC(Value()), showRight);
}
bool NoticeInputField::CheckFirstName(bool showRight) {
    return Show(CardChecks::FirstName(Value()), showRight);
}
bool NoticeInputField::CheckLastName(bool showRight) {
    return Show(CardChecks::LastName(Value()), showRight);
}
bool NoticeInputField::CheckEmail(bool showRight) {
    return Show(CardChecks::Email(Value()), showRight);
}

std::string NoticeInputField::ToCardNumber() const {
    return WithoutSpaces(Value());
}

// The formatters write back with SetTextWithoutNotify, so their own changes do not come round to
// this listener again. They also set lastLength themselves, since formatting can change the
// length.
void NoticeInputField::OnValueChanged(const std::string& text) {
    if (InputClearNotice) noticePanel.Clear();
    if (Mode == NIFType::CardNumber) {
        FormatCardNumber(text);
    } else if (Mode == NIFType::CreditDate) {
        FormatCreditDate(text);
    } else {
        lastLength = static_cast<int>(text.size());
    }
}

void NoticeInputField::FormatCardNumber(const std::string& text) {
    // Only a longer text is regrouped. Deleting the space from "1234 " leaves "1234"; regrouping
    // would put the space straight back and the player could not delete past it.
    if (!text.empty() && static_cast<int>(text.size()) > lastLength) {
        // The caret is kept by its distance from the end, as spaces may be added before it. Typing
        // the 4 of "1234" gives distance 0, and after the text becomes "1234 " the caret lands
        // behind the space.
        const int fromEnd = static_cast<int>(text.size()) - inputField->caretPosition();
        const std::string digits = WithoutSpaces(text);
        temp_value.clear();
        for (size_t i = 0; i < digits.size(); ++i) {
            temp_value += digits[i];
            if (i % 4 == 3) temp_value += ' ';
        }
        inputField->SetTextWithoutNotify(temp_value);
        inputField->setCaretPosition(static_cast<int>(inputField->text().size()) - fromEnd);
        // The formatting buffer holds a card number: it is not kept past the change.
        WipeSecret(temp_value);
    }
    lastLength = static_cast<int>(inputField->text().size());
}

// Works by length. A first digit of 2 to 9 can only be a whole month, so "5" becomes "05/", while
// "0" and "1" wait for a second digit.
void NoticeInputField::FormatCreditDate(const std::string& text) {
    std::string t = text;
    if (t.size() == 1) {
        if (t == "/")
            t.clear();
        else if (t[0] >= '2' && t[0] <= '9')
            t = "0" + t + "/";
    } else if (t.size() == 2) {
        if (t[1] == '/') {
            // A slash typed early closes a one-digit month: "1/" becomes "01/". After a lone 0 the
            // slash is taken away.
            t = t == "0/" ? "0" : "0" + t;
        } else if (lastLength == 1 && IsDigit(t[0]) && IsDigit(t[1])) {
            // A previous length of 1 means the second digit was just typed. Deleting the slash of
            // "12/" also leaves "12", but from length 3, so the slash is not forced back. A typed
            // "13" loses its 3.
            if (std::atoi(t.c_str()) <= 12)
                t += '/';
            else
                t.pop_back();
        }
    } else if (t.size() == 3 && t[2] != '/' && t[1] != '/') {
        // Covers typing on after the slash was deleted: "123" becomes "12/3". A text such as "1/2"
        // is left alone.
        t.insert(2, "/");
    }
    if (t != text) inputField->SetTextWithoutNotify(t);
    // The caret goes to the end after every change, also an edit in the middle, so that typing
    // continues behind an inserted slash.
    inputField->setCaretPosition(static_cast<int>(inputField->text().size()));
    lastLength = static_cast<int>(inputField->text().size());
}

}  // namespace tf
