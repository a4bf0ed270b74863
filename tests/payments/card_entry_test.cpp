// The card panel through the real scenes: what each field lets through and makes of typed
// text, the checks behind the notices and the confirm button, the CVC help's animation, every
// answer of the card launch against the local services, and the card data rules (never logged,
// stored or dumped; never sent in the clear).
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <thread>

#include "app/script_driver.h"
#include "app/state_dump.h"
#include "data/game_manager.h"
#include "payments/credit_card_ui.h"
#include "payments/deposit_info_ui.h"
#include "payments/more_coin_popup.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "platform/app_services.h"
#include "platform/crypto.h"
#include "platform/headless/scripted_web_view.h"
#include "platform/settings.h"
#include "server/function_define.h"
#include "server/server_api_manager.h"
#include "support/panel_language.h"
#include "support/services_process.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::ServicesProcess;
using testing::TestWorld;
using testing::WorldOptions;

// A card the sandbox charges, and one that passes the panel's checks but not the Luhn check.
constexpr const char* kCard = "4000056655665556";
constexpr const char* kCardGrouped = "4000 0566 5566 5556";
constexpr const char* kCvc = "9173";

TEST(CardChecks, LuhnAndLengthDecideTheNumber) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"4111 1111 1111 1111", true},
        {"4111111111111112", false},  // one digit off
        {"36000000000008", true},
        {"30569309025904", true},  // 14 digits
        {"4222222222222", false},  // 13, Luhn-valid
        {"", false},
        {"0000 0000 0000 00", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardChecks::CardNumber(c.text) == nullptr, c.valid) << c.text;
    EXPECT_TRUE(CreditCard::IsLuhnValid("4222222222222"));
}

TEST(CardChecks, ExpiryYearsFromThisYearTo2099AndAnyMonth) {
    const struct {
        const char* text;
        const char* wrong;  // nullptr: valid
    } cases[] = {
        {"05/24", "Please enter the correct year"},  // 2024 is past in 2026
        {"12/26", nullptr},
        {"12/2099", nullptr},
        {"12/2100", "Please enter the correct year"},
        {"13/30", nullptr},  // the month is not checked
        {"12/299", "Please enter 2 or 4 digit year"},
        {"1230", "Please enter the correct credit card date"},
        {"1/2", "Please enter the correct credit card date"},
        {"ab/cd", "Please enter the correct year"},
    };
    for (const auto& c : cases) {
        const char* wrong = CardChecks::DateLen7(c.text, 2026);
        EXPECT_STREQ(wrong ? wrong : "", c.wrong ? c.wrong : "") << c.text;
    }
    EXPECT_EQ(CardChecks::Email("jane.doe-1@mail.co.uk"), nullptr);
    EXPECT_NE(CardChecks::Email("jane@MAIL.com"), nullptr);
    EXPECT_NE(CardChecks::Email("jane@mail"), nullptr);
    EXPECT_NE(CardChecks::CVC("12"), nullptr);
    EXPECT_EQ(CardChecks::CVC("123"), nullptr);
}

// A run of the game at home with the card panel one tap away, its HTTP client aimed at the
// local services.
class CardPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::MakeTempFolder("card");
        ASSERT_TRUE(services_.Start({})) << services_.error();
    }
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    void Start(const std::string& base, HttpClientOptions http = {}) {
        world_.reset();
        WorldOptions o;
        o.startGame = false;
        o.makeHttp = [http] { return MakeCurlHttpClient(http); };
        o.scriptedWebView = scriptedWebView_;
        world_ = std::make_unique<TestWorld>(folder_, o);
        std::string problem;
        ASSERT_TRUE(world_->engine().settings().Load(
            std::string(TENFOLD_SOURCE_DIR) + "/config/settings.json", problem))
            << problem;
        world_->engine().settings().Set("payCenterUrl", base);
        world_->engine().LoadScene("scn_loading");
        ASSERT_TRUE(world_->StepUntilScene("scn_home"));
        successes_ = failures_ = 0;
        FunctionDefine::Instance->chargeSuccessCallBackParams1.Subscribe(
            [this](const ChargeMallResponse::Commodity&) { ++successes_; });
        FunctionDefine::Instance->chargeFailCallBackParams1.Subscribe(
            [this](const ChargeMallResponse::Commodity&) { ++failures_; });
    }
    void SetUpGame() { Start(services_.baseUrl()); }
    // The coin shop's pack 1, then the deposit panel's card button.
    void OpenCardPanel() {
        MoreCoinPopup::instance->BuyProdcutId(1);
        world_->Frames(2);
        world_->Tap("credit_card");
        world_->Frames(1);
    }
    bool Run(const std::string& line) { return world_->RunScriptLine(line); }
    void Type(const std::string& field, const std::string& text) {
        Run("type " + field + " " + text);
    }
    void FillCard(const std::string& number = kCard, const std::string& cvc = kCvc) {
        for (int i = 0; i < 6; ++i) Field(i).setValueNoNotify("");
        Type("InputField_Number", number);
        Type("InputField_Date", "1230");
        Type("InputField_CVC", cvc);
        Type("InputField_First", "Jane");
        Type("InputField_Last", "Doe");
        Type("InputField_Email", "jane@mail.com");
        world_->Frames(1);
    }
    void Next(const std::string& path, nlohmann::json outcome) {
        ASSERT_TRUE(services_.SetNext(path, outcome)) << outcome.dump();
    }
    std::vector<nlohmann::json> Seen(const std::string& path) { return services_.RequestsTo(path); }
    nlohmann::ordered_json Card() { return MakeStateDump(world_->engine())["shop"]["card"]; }
    NoticeInputField& Field(int i) {
        CreditCardUI* ui = CreditCardUI::Instance.get();
        NoticeInputField* fields[] = {&ui->if_cardnumber, &ui->if_carddate, &ui->if_cardcvc,
                                      &ui->if_firstname,  &ui->if_lastname, &ui->if_email};
        return *fields[i];
    }
    std::vector<std::string> OpenedUrls() {
        return dynamic_cast<DesktopAppServices&>(world_->engine().app()).openedUrls();
    }

    ServicesProcess services_;
    std::unique_ptr<TestWorld> world_;
    std::filesystem::path folder_;
    int successes_ = 0, failures_ = 0;
    bool scriptedWebView_ = false;  // pages open in the scripted web view, not the browser
};

TEST_F(CardPanelTest, FieldsFilterAndFormatAsThePlayerTypes) {
    SetUpGame();
    OpenCardPanel();
    ASSERT_TRUE(Card()["shown"]);
    const struct {
        int field;
        const char* typed;
        const char* text;
    } cases[] = {
        {0, "12345678", "1234 5678 "},  // two complete groups, each with its space
        {0, "123456789", "1234 5678 9"},
        {0, "4a0-0 0", "4000 "},  // letters and marks dropped; typed spaces regrouped
        {1, "1", "1"},            // 0 and 1 wait for the month's second digit
        {1, "2", "02/"},
        {1, "12", "12/"},
        {1, "13", "1"},  // no month 13 while typing forward
        {1, "1/", "01/"},
        {1, "0/", "0"},
        {1, "/", ""},
        {1, "123", "12/3"},
        {1, "122099", "12/2099"},
        // A slash typed after the formed one, out of habit, is swallowed.
        {1, "12/2099", "12/2099"},
        {1, "5/26", "05/26"},
        {1, "1//", "01/"},
        {1, "12/3/", "12/3"},
        {2, "1a2b34", "1234"},
        {3, "Mary-Jo 2", "MaryJo"},
        {5, "Jane.Doe@Mail.COM", "jane.doe@mail.com"},  // no upper-case domain can occur
        {5, "a b+c@d_e", "abc@d_e"},
    };
    for (const auto& c : cases) {
        NoticeInputField& f = Field(c.field);
        f.setValueNoNotify("");
        Type(CreditCardUI::kFieldNames[c.field], c.typed);
        EXPECT_EQ(f.Value(), c.text) << CreditCardUI::kFieldNames[c.field] << " " << c.typed;
        EXPECT_EQ(f.inputField->caretPosition(), static_cast<int>(f.Value().size()));
    }
    // Deleting the formed slash does not bring it back; the next digit goes after a new one.
    NoticeInputField& date = Field(1);
    date.setValueNoNotify("");
    Type("InputField_Date", "12");
    date.inputField->Backspace();
    EXPECT_EQ(date.Value(), "12");
    Type("InputField_Date", "5");
    EXPECT_EQ(date.Value(), "12/5");
    // The date typed with the player's own slash is a valid one, with its right mark.
    date.setValueNoNotify("");
    Type("InputField_Date", "12/30");
    world_->Frames(1);
    EXPECT_EQ(Card()["fields"]["InputField_Date"]["notice"], "R");

    // A field tapped again shows its caret at once, whatever its blink was doing.
    InputField& first = *Field(3).inputField;
    first.ActivateInputField();
    world_->Frames(40);  // two thirds of a second: into the blink's hidden half
    Field(4).inputField->ActivateInputField();
    first.ActivateInputField();
    EXPECT_NE(first.textComponent->text.find('|'), std::string::npos) << first.textComponent->text;
}

TEST_F(CardPanelTest, ConfirmWorksExactlyWhenAllSixFieldsAreValid) {
    SetUpGame();
    OpenCardPanel();
    auto card = Card();
    EXPECT_FALSE(card["confirmEnabled"]);
    for (const auto& [name, field] : card["fields"].items()) {
        EXPECT_EQ(field["length"], 0) << name;
        EXPECT_EQ(field["notice"], "") << name;
    }
    Type("InputField_Number", "4111111111111112");  // Luhn fails
    Type("InputField_Date", "1230");
    Type("InputField_CVC", "12");
    Type("InputField_First", "Jane");
    Type("InputField_Last", "Doe");
    world_->Frames(1);
    card = Card();
    EXPECT_FALSE(card["confirmEnabled"]);
    EXPECT_EQ(card["fields"]["InputField_Number"]["notice"], "W");
    EXPECT_EQ(card["fields"]["InputField_Date"]["notice"], "R");
    EXPECT_EQ(card["fields"]["InputField_CVC"]["notice"], "W");
    EXPECT_EQ(card["fields"]["InputField_Email"]["notice"], "");  // empty: no notice
    EXPECT_EQ(card["fields"]["InputField_First"]["text"], "Jane");
    EXPECT_FALSE(card["fields"]["InputField_Number"].contains("text"));
    EXPECT_FALSE(card["fields"]["InputField_CVC"].contains("text"));

    Field(0).setValueNoNotify("");
    Type("InputField_Number", "4111111111111111");
    Type("InputField_CVC", "3");
    world_->Frames(1);
    EXPECT_FALSE(Card()["confirmEnabled"]);  // the e-mail is still empty
    Type("InputField_Email", "jane@mail.com");
    world_->Frames(1);
    EXPECT_TRUE(Card()["confirmEnabled"]);

    // Closing returns to the deposit panel with the same pack; the fields went empty.
    world_->Tap("_OnClose_");
    auto shop = MakeStateDump(world_->engine())["shop"];
    EXPECT_FALSE(shop["card"]["shown"]);
    EXPECT_TRUE(shop["deposit"]["shown"]);
    EXPECT_EQ(shop["deposit"]["commodity"]["id"], 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Field(i).Value(), "") << i;
    world_->Tap("credit_card");
    EXPECT_FALSE(Card()["confirmEnabled"]);
}

TEST_F(CardPanelTest, TheCvcHelpGrowsWithOvershootAndShrinksBack) {
    SetUpGame();
    OpenCardPanel();
    world_->engine().setTimeScale(0);  // as the coin shop under the panel has it
    GameObject* help = CreditCardUI::Instance->tf_floatCVC;
    world_->Tap("HelpBtn");
    ASSERT_TRUE(help->activeSelf());
    EXPECT_TRUE(world_->Find("ClickCVC"));
    float highest = 0;
    for (int i = 0; i < 24; ++i) {  // 0.4 s: the 0.3 s growth and a little more
        world_->Frames(1);
        highest = std::max(highest, help->transform().localScale.y);
    }
    EXPECT_GT(highest, 1.02f);  // overshoots
    EXPECT_FLOAT_EQ(help->transform().localScale.y, 1);
    world_->Step(1.5);
    EXPECT_TRUE(help->activeSelf());  // held for 2 s
    world_->Step(0.75);               // the 2 s hold ends, then 0.2 s of shrinking
    EXPECT_FALSE(help->activeSelf());
    EXPECT_FALSE(world_->Find("ClickCVC"));

    // A tap on the catcher shrinks it at once: pulled back first, gone in 0.2 s.
    world_->Tap("HelpBtn");
    world_->Step(0.4);
    world_->Tap("ClickCVC");
    world_->Frames(2);
    EXPECT_GT(help->transform().localScale.y,
              1.0f);  // the ease-in pulls back past full size before it goes
    world_->Step(0.25);
    EXPECT_FALSE(help->activeSelf());
    EXPECT_FALSE(world_->Find("ClickCVC"));
}

// The panels are made before the texts load and take the player's language as they show: in
// every language each label on the coin shop, the deposit panel, the card panel (its notices
// and the CVC help included) and the payment page's bar reads otherwise than in English, unless
// it is a number, a price or a name the language writes as English does.
TEST_F(CardPanelTest, ThePanelsSpeakEveryLanguage) {
    SetUpGame();
    // Each label that shows, by its place in the panels.
    auto labels = [this] {
        std::map<std::string, std::string> out;
        auto walk = [&out](GameObject* root, bool includeInactive) {
            if (!root) return;
            for (Text* label : root->GetComponentsInChildren<Text>(includeInactive)) {
                // What the player typed is theirs, not the game's.
                GameObject* owner = label->gameObject()->parent();
                auto* field = owner ? owner->GetComponent<InputField>() : nullptr;
                if (label->text.empty() || (field && field->textComponent == label)) continue;
                std::string path;
                for (GameObject* o = label->gameObject(); o; o = o->parent())
                    path = o->name() + "/" + path;
                out[path] = label->text;
            }
        };
        MoreCoinPopup::instance->ShowPopup();
        world_->Frames(2);
        walk(MoreCoinPopup::instance->gameObject(), false);
        OpenCardPanel();
        walk(DepositInfoUI::Instance->gameObject(), false);
        // A wrong entry in each field that shows one; the names show theirs only when empty.
        Type("InputField_Number", "4111");
        Type("InputField_Date", "1");
        Type("InputField_CVC", "1");
        Type("InputField_Email", "x");
        world_->Tap("HelpBtn");
        world_->Frames(2);
        walk(CreditCardUI::Instance->gameObject(), false);
        // The payment page's bar, as it stands before a page opens.
        walk(PaymentWebCanvas::Instance->gameObject()->Find("MobilePlatform"), true);
        CreditCardUI::Instance->CloseUI();
        DepositInfoUI::Instance->CloseUI();
        MoreCoinPopup::instance->Close();
        world_->Frames(2);
        return out;
    };
    const std::map<std::string, std::string> english = labels();
    const auto find = [&english](std::string_view tail) {
        for (const auto& [path, text] : english)
            if (path.ends_with(tail)) return text;
        return std::string();
    };
    EXPECT_EQ(find("InputField_Date/Title/"), "Valid Thru");
    EXPECT_EQ(find("InputField_Number/Notice/Text/"),
              "Please enter the correct credit card number");
    EXPECT_EQ(find("InputField_Email/Notice/Text/"), "Email format is not correct");
    EXPECT_EQ(find("FloatCVC/tHelp/"), "The 3 or 4 digits on the back of your card");
    EXPECT_EQ(find("Toolbar/Back/label/"), "Back");
    ASSERT_GT(english.size(), 25u);

    ASSERT_EQ(GameManager::gameTextsDic.size(), 11u);
    for (const auto& [code, texts] : GameManager::gameTextsDic) {
        if (code == "en") continue;
        ASSERT_TRUE(GameManager::SetLanguage(code)) << code;
        const std::map<std::string, std::string> shown = labels();
        EXPECT_EQ(shown.size(), english.size()) << code;
        for (const auto& [path, text] : shown) {
            const auto en = english.find(path);
            ASSERT_NE(en, english.end()) << code << " " << path;
            if (!testing::SameInEveryLanguage(text)) {
                EXPECT_NE(text, en->second) << code << " " << path;
            }
        }
    }
}

TEST_F(CardPanelTest, ACompletePaymentCreditsTheCoinsAndClosesThePanel) {
    SetUpGame();
    const int before = GameManager::dataSave.coin;
    OpenCardPanel();
    FillCard(kCard);
    world_->Tap("OnConfirm");
    // The card number and security code left the panel as the request was built.
    EXPECT_EQ(Field(0).Value(), "");
    EXPECT_EQ(Field(2).Value(), "");
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_EQ(successes_, 1);
    EXPECT_EQ(GameManager::dataSave.coin, before + 500);
    auto shop = MakeStateDump(world_->engine())["shop"];
    EXPECT_FALSE(shop["card"]["shown"]);
    EXPECT_FALSE(shop["deposit"]["shown"]);  // a paid order does not return to the deposit
    EXPECT_EQ(shop["pending"].size(), 0u);

    const auto launches = Seen("v1/payments/credit_card");
    ASSERT_EQ(launches.size(), 1u);
    const auto& p = launches[0]["params"];
    EXPECT_EQ(launches[0]["body"], "form");
    EXPECT_TRUE(launches[0]["signatureOk"]);
    EXPECT_EQ(p["country"], "US");
    EXPECT_EQ(p["year"], "2030");
    EXPECT_EQ(p["month"], "12");
    EXPECT_EQ(p["first_name"], "Jane");
    EXPECT_EQ(p["email"], "jane@mail.com");
    EXPECT_EQ(p["white_list"], "");
    EXPECT_EQ(p["card_number"], "************5556");  // the sandbox keeps no card data either
    EXPECT_EQ(p["cvc"], "***");
    ASSERT_EQ(Seen("v1/client/orders/query").size(), 1u);
}

TEST_F(CardPanelTest, EveryLaunchStepLeadsWhereItShould) {
    SetUpGame();
    // "webview": the page opens with the centre's helper script: deciphered to the script's
    // Base64, handed over as it is, and decoded by the page.
    OpenCardPanel();
    FillCard();
    Next("v1/payments/credit_card", {{"outcome", "webview"}});
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    PaymentWebCanvas* page = PaymentWebCanvas::Instance.get();
    ASSERT_EQ(page->showCount, 1);
    EXPECT_EQ(page->params.deposite_type, "credit_card");
    EXPECT_FALSE(page->params.order_no.empty());
    EXPECT_EQ(page->params.url,
              services_.baseUrl() + "/sandbox/paycentre/" + page->params.order_no);
    EXPECT_EQ(page->params.sub_string, std::vector<std::string>{"/sandbox/paycentre/end"});
    EXPECT_EQ(page->params.currency, "USD");
    ASSERT_EQ(page->params.javascripts.size(), 1u);
    EXPECT_EQ(page->params.javascripts[0].sub_string,
              "/sandbox/paycentre/" + page->params.order_no);
    // The page decoded the Base64 it was handed into the script it will run.
    EXPECT_EQ(page->params.javascripts[0].script.rfind("function all(){", 0), 0u)
        << page->params.javascripts[0].script;
    EXPECT_TRUE(Seen("v1/client/orders/query").empty());

    // "browser": the system opens the page; coming back to the foreground asks after the
    // order once. (The page's own outcomes are the page's tests: here it is put away unanswered.)
    page->gameObject()->SetActive(false);
    world_->Tap("_OnClose_");
    world_->Tap("credit_card");
    FillCard();
    Next("v1/payments/credit_card", {{"outcome", "browser"}});
    Next("v1/client/orders/query", {{"outcome", "state"}, {"state", 3}});
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    ASSERT_FALSE(OpenedUrls().empty());
    EXPECT_NE(OpenedUrls().back().find("/sandbox/paycentre/PC"), std::string::npos);
    EXPECT_TRUE(Seen("v1/client/orders/query").empty());
    ASSERT_TRUE(Run("foreground"));
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_EQ(Seen("v1/client/orders/query").size(), 1u);
    EXPECT_EQ(successes_, 1);
    ASSERT_TRUE(Run("foreground"));  // a second return asks nothing more
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_EQ(Seen("v1/client/orders/query").size(), 1u);

    // "wait_form": a failure notice; nothing is confirmed and the panel stays.
    OpenCardPanel();
    FillCard();
    Next("v1/payments/credit_card", {{"outcome", "wait_form"}});
    world_->log().Clear();
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_TRUE(world_->log().Contains("ShowNotification = Failed"));
    EXPECT_EQ(Seen("v1/client/orders/query").size(), 1u);
    EXPECT_TRUE(Card()["shown"]);
    EXPECT_EQ(successes_ + failures_, 1);
}

TEST_F(CardPanelTest, FailuresKeepThePanelForAnotherTry) {
    SetUpGame();
    // Returning to the foreground with no launch reply does nothing.
    ASSERT_TRUE(Run("foreground"));
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_TRUE(services_.Requests().empty());

    // A declined card: the launch fails with no order, so nothing is asked after.
    OpenCardPanel();
    FillCard("4111111111111111", "000");
    Next("v1/payments/credit_card", {{"outcome", "code"}, {"code", 402}});
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_TRUE(world_->log().Contains("OnConfirm_PayC: status=0 error_code=402"));
    EXPECT_TRUE(Seen("v1/client/orders/query").empty());
    EXPECT_TRUE(Card()["shown"]);

    // A payment the order query reports failed: failure event, the panel stays.
    FillCard();
    Next("v1/client/orders/query", {{"outcome", "state"}, {"state", 2}});
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_EQ(failures_, 1);
    EXPECT_EQ(successes_, 0);
    EXPECT_TRUE(Card()["shown"]);
    EXPECT_TRUE(world_->log().Contains("ConfirmResult: status=2"));
}

TEST_F(CardPanelTest, CardDataNeverTravelsInTheClearEvenWhereCleartextIsAllowed) {
    // The services under a name that is not loopback, reached in plain http by permission.
    HttpClientOptions http;
    http.allowCleartext = true;
    http.pinnedHosts = {"pay.example:" + std::to_string(services_.port()) + ":127.0.0.1"};
    Start("http://pay.example:" + std::to_string(services_.port()), http);
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Run("net_idle"));
    ASSERT_EQ(Seen("v1/payments/paypal").size(), 1u);  // plain http is allowed here

    OpenCardPanel();
    FillCard();
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    EXPECT_TRUE(Seen("v1/payments/credit_card").empty());
    EXPECT_TRUE(world_->log().Contains("card data goes only over TLS or to a loopback host"));
}

// A payment centre built to the wire alone, on a loopback port of its own: a card launch
// answers "webview" with its page and one helper for that page, the Base64 of SCRIPT enciphered
// with AES-CBC under the app secret, the IV as the first part (what `HelperToJavaScript`
// deciphers and `DeBase64JS` decodes).
class WireOnlyPayCentre {
  public:
    WireOnlyPayCentre(const std::string& secret, const std::string& script) {
        const std::string iv = "parts-centre-iv!";
        const auto cipher =
            crypto::AesCbcEncrypt(crypto::ToBytes(secret), crypto::ToBytes(iv),
                                  crypto::ToBytes(crypto::Base64Encode(crypto::ToBytes(script))));
        helper_ = iv + "#" + (cipher ? crypto::Base64Encode(*cipher) : "");
        server_.Post("/api/v1/payments/credit_card", [this](const httplib::Request&,
                                                            httplib::Response& res) {
            const nlohmann::json reply = {
                {"info", ""},
                {"status", 1},
                {"data",
                 {{"step", "webview"},
                  {"order_no", "PC-parts"},
                  {"url", base() + "/card/PC-parts"},
                  {"status", 1},
                  {"monitor", {{"sub_string", {"/card/end"}}}},
                  {"helpers", {{{"sub_string", "/card/PC-parts"}, {"content", helper_}}}}}}};
            res.set_content(reply.dump(), "application/json");
        });
        server_.Get("/card/PC-parts", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><p id=\"payer\"></p></body></html>", "text/html");
        });
        server_.set_keep_alive_timeout(1);  // stopping waits on idle connections
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~WireOnlyPayCentre() {
        while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
        server_.stop();
        thread_.join();
    }
    bool ok() const { return port_ > 0 && helper_.size() > 17; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server server_;
    std::string helper_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(CardPanelTest, AHelperMadeToTheWireIsInjectedAsThePlainScript) {
    const std::string script = "function all(){document.getElementById('payer').textContent='x';}";
    std::string secret;
    {
        // The app secret the game deciphers with: the shipped settings'.
        Settings shipped;
        std::string problem;
        ASSERT_TRUE(
            shipped.Load(std::string(TENFOLD_SOURCE_DIR) + "/config/settings.json", problem))
            << problem;
        secret = shipped.Get("payCenterAppSecret");
    }
    WireOnlyPayCentre centre(secret, script);
    ASSERT_TRUE(centre.ok());
    scriptedWebView_ = true;
    Start(centre.base());
    OpenCardPanel();
    FillCard();
    world_->Tap("OnConfirm");
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Run("net_idle"));
        world_->Frames(3);
    }
    PaymentWebCanvas* page = PaymentWebCanvas::Instance.get();
    ASSERT_EQ(page->showCount, 1);
    auto* view = dynamic_cast<ScriptedWebView*>(page->webView());
    ASSERT_NE(view, nullptr) << "the page did not open in the web view";
    EXPECT_EQ(view->addedScripts(), std::vector<std::string>{script});
    EXPECT_EQ(view->evaluatedScripts(), std::vector<std::string>{"setTimeout(all,1000);"});
}

// Every file under FOLDER, read as bytes.
std::string AllBytesUnder(const std::filesystem::path& folder) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

TEST_F(CardPanelTest, AFullCardPaymentLeavesNoCardDataInTheLogTheDataFolderOrTheDump) {
    SetUpGame();
    OpenCardPanel();
    FillCard();
    const std::string typedDump = MakeStateDump(world_->engine()).dump();
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    ASSERT_EQ(successes_, 1);
    world_->engine().store().Flush();

    std::string log;
    for (const auto& line : world_->log().lines()) log += line.text + "\n";
    const std::string dump = typedDump + MakeStateDump(world_->engine()).dump();
    const std::string data = AllBytesUnder(folder_);
    // The security code's digits may occur by chance (a nonce, a signature); next to its key
    // or as a value of its own they may not.
    const std::regex cvc(std::string("cvc.{0,6}") + kCvc + "|\"" + kCvc + "\"");
    for (const auto& [where, text] :
         {std::pair{"log", log}, std::pair{"dump", dump}, std::pair{"data folder", data}}) {
        EXPECT_EQ(text.find(kCard), std::string::npos) << where;
        EXPECT_EQ(text.find(kCardGrouped), std::string::npos) << where;
        EXPECT_FALSE(std::regex_search(text, cvc)) << where;
    }
    EXPECT_FALSE(log.empty());
}

TEST_F(CardPanelTest, ACentreThatEchoesTheCardStillLeavesNoCardDataInTheLog) {
    SetUpGame();
    const auto logFolder = testing::MakeTempFolder("card-log");
    const auto logFile = logFolder / "run.log";
    auto fileSink = MakeFileSink(logFile.string());  // as --log FILE writes it
    ASSERT_NE(fileSink, nullptr);
    Log::AddSink(fileSink);
    OpenCardPanel();
    FillCard();
    Next("v1/payments/credit_card", {{"outcome", "echo"}});
    world_->Tap("OnConfirm");
    ASSERT_TRUE(Run("net_idle"));
    Log::RemoveSink(fileSink);
    fileSink.reset();
    ASSERT_EQ(successes_, 1);

    std::string log;
    for (const auto& line : world_->log().lines()) log += line.text + "\n";
    std::ifstream in(logFile);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove_all(logFolder);
    // The echo reached the log, with the card's last four digits and no security code.
    const std::string response = "【PayCenter Response payments/credit_card】";
    const size_t at = log.find(response);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(R"("card_number":"************5556")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("cvc":"***")"), std::string::npos) << line;
    EXPECT_NE(line.find("card_number=************5556&"), std::string::npos) << line;
    EXPECT_NE(line.find("cvc=***"), std::string::npos) << line;
    const std::regex cvc(std::string("cvc.{0,6}") + kCvc + "|\"" + kCvc + "\"");
    for (const auto& [where, text] : {std::pair{"log", log}, std::pair{"log file", file}}) {
        EXPECT_NE(text.find(response), std::string::npos) << where;
        EXPECT_EQ(text.find(kCard), std::string::npos) << where;
        EXPECT_EQ(text.find(kCardGrouped), std::string::npos) << where;
        EXPECT_FALSE(std::regex_search(text, cvc)) << where;
    }
}

}  // namespace
}  // namespace tf
