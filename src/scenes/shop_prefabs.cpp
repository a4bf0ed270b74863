#include "scenes/shop_prefabs.h"

#include "ads/admob.h"
#include "data/game_manager.h"
#include "meta/coin_flight.h"
#include "meta/player_notices.h"
#include "meta/scene_components.h"
#include "payments/credit_card_ui.h"
#include "payments/deposit_info_ui.h"
#include "payments/more_coin_popup.h"
#include "payments/order_desk.h"
#include "payments/payment_web_canvas.h"
#include "platform/sprites.h"
#include "scenes/back_key.h"
#include "scenes/ui_kit.h"
#include "server/helper_funcs.h"
#include "server/notice_board.h"

namespace tf {
namespace {

using namespace ui_kit;

// Above the scenes' popups (10), below the waiting indicators (30).
constexpr int kShopCanvasOrder = 20;
constexpr int kDepositCanvasOrder = 22;
constexpr int kCardCanvasOrder = 23;
// The payment page covers the deposit panel that opened it.
constexpr int kWebCanvasOrder = 24;
// The player's notices draw above every panel and popup, the waiting indicators (30) included.
constexpr int kNoticeCanvasOrder = 40;
// Coins of a purchase fly above the panels and the waiting indicators, under the notices.
constexpr int kCoinFlightCanvasOrder = 35;
constexpr Vec2 kToastSize{900, 150};
constexpr Vec2 kConfirmBox{760, 520};
constexpr Vec2 kEditorPanel{960, 1360};
constexpr Color kPageBackdrop = Color::Hex(0x241A5C);
constexpr Color kFieldText = Color::Hex(0xFFFFFF);
constexpr Color kFieldHint = Color::Hex(0xFFFFFF, 0.45f);
constexpr Color kPageHint = Color::Hex(0x3B2A7A, 0.35f);
constexpr Vec2 kShopPanel{960, 1480};
constexpr Vec2 kPackCard{400, 250};
constexpr float kPackColumnX = 215;
constexpr float kPackTopY = 360;
constexpr float kPackRowStep = 285;
// The video offer sits in the strip between the last pack and the panel's foot.
constexpr Vec2 kWatchAt{0, -682};
constexpr Vec2 kWatchSize{460, 96};
constexpr Vec2 kDepositPanel{880, 1100};
constexpr Vec2 kDepositPackAt{0, 295};
constexpr Vec2 kDepositContactAt{0, -kDepositPanel.y / 2 + 125};
constexpr Vec2 kCardPanel{960, 1560};
constexpr Vec2 kCardContent{840, 1160};
constexpr float kFieldHeight = 104;
constexpr float kFieldRowStep = 262;
constexpr float kNoticeHeight = 72;  // two lines of the notices' text
constexpr float kFieldTopY = -90;    // the first field's centre below the content's top
constexpr float kFullField = 840;
constexpr float kHalfField = 400;
constexpr Color kPlaceholder = Color::Hex(0x3B2A7A, 0.4f);
constexpr Color kWrongText = Color::Hex(0xB04A00);
// Prices read in gold on the dark plates.
constexpr Color kPriceText = Color::Hex(0xFFD95A);

// A pack's picture: PILE coins of SIDE reference pixels, side by side and rising a little, centred
// on AT.
GameObject* MakeCoinPile(GameObject* parent, const std::string& name, int pile, Vec2 anchor,
                         Vec2 at, float side) {
    GameObject* o = MakeRect(parent, name, anchor, at, {side * 2, side * 1.3f});
    for (int k = 0; k < pile; ++k) {
        const float dx = (static_cast<float>(k) - (pile - 1) / 2.0f) * side * 0.4f;
        MakeImage(o, "coin" + std::to_string(k), "sprCoin", kCentre,
                  {dx, side * 0.08f * (k - (pile - 1) / 2.0f)}, {side, side})
            ->preserveAspect = true;
    }
    return o;
}

// One pack: a card with a pile of coins (more coins for bigger packs), the coin amount and the
// price on a plate along its bottom.
Button* MakePackCard(GameObject* parent, const ProductData& pack, Vec2 at) {
    const std::string name = "Pack_" + std::to_string(pack.index);
    Button* card = MakeButton(parent, name, pack.index >= 5 ? "btn_orange" : "btn_blue", kCentre,
                              at, kPackCard);
    GameObject* o = card->gameObject();
    MakeCoinPile(o, "pile", CoinPileSize(pack), {0, 0.5f}, {74, 30}, 76);
    // 50000 → "50,000": large numbers a player reads at a glance, as the language writes them.
    Localize(MakeLabel(o, "tCoinCount", "", kCentre, {62, 34}, {250, 90}, 58),
             [coins = pack.coinCount] { return GameManager::FormatCount(coins); });
    Image* plate = MakeImage(o, "pricePlate", "pill", kBottom, {0, 44}, {250, 70});
    MakeLabel(plate->gameObject(), "tPrice", "$" + DepositInfoUI::PriceText(pack.amount), kCentre,
              {0, 2}, {230, 58}, 46, kPriceText);
    return card;
}

void MakeShopPopup(Engine& engine) {
    GameObject* canvas = MakeCanvas(engine, "MoreCoinPopup", kShopCanvasOrder);
    canvas->AddComponent<DontDestroyOnLoad>();
    const Popup p = MakePopup(canvas, "moreCoinPopup", kShopPanel);
    LocalizeUi(MakeTitle(p, "tTitle", 76), "shopTitle");
    Text* description = MakeLabel(p.panel, "tDescription", "100 coins for every dollar", kCentre,
                                  {0, 560}, {800, 70}, 44, kTextOnPanel);
    description->outline = kClear;
    LocalizeUi(description, "shopDescription");
    std::vector<Button*> packs;
    for (const auto& [index, pack] : MoreCoinPopup::ProductDataDict) {
        const int slot = index - 1;
        const bool last = index == static_cast<int>(MoreCoinPopup::ProductDataDict.size());
        const float x = last && slot % 2 == 0 ? 0 : (slot % 2 == 0 ? -kPackColumnX : kPackColumnX);
        packs.push_back(MakePackCard(p.panel, pack, {x, kPackTopY - kPackRowStep * (slot / 2)}));
    }
    Button* close = MakeButton(p.panel, "bClose", "btn_round", kTopRight, {-40, -40}, {120, 120},
                               "", "icon_close");
    // Free coins for a video, under the packs; shown only while a video is ready to play.
    Button* watch = MakeButton(p.panel, "bWatchAds", "btn_green", kCentre, kWatchAt, kWatchSize,
                               " ", "icon_play");
    Text* watchText = watch->gameObject()->Find("label")->GetComponent<Text>();
    Localize(watchText, [] { return GameManager::Texts().watch; });
    watch->gameObject()->SetActive(false);
    p.root->AddComponent<VideoOfferShown>()->offer = watch->gameObject();

    auto* shop = canvas->AddComponent<MoreCoinPopup>();
    shop->popup = p.root;
    shop->tDescription = description;
    shop->bWatchAds = watch;
    shop->tWatchAds = watchText;
    watch->onClick.Subscribe([shop] { shop->WatchAds(); });
    for (Button* b : packs) {
        const int index = std::stoi(b->gameObject()->name().substr(5));
        b->onClick.Subscribe([shop, index] { shop->BuyProdcutId(index); });
        shop->packButtons[index] = b->gameObject();
    }
    close->onClick.Subscribe([shop] { shop->Close(); });
    OnBack(p.root, [shop] { shop->Close(); });
}

// The deposit panel, with the node names its class looks up.
void MakeDepositPanel(Engine& engine) {
    GameObject* canvas = MakeCanvas(engine, "DepositInfoUI", kDepositCanvasOrder);
    GameObject* main = MakeStretched(canvas, "No_Main");
    auto* dim = main->AddComponent<Image>();
    dim->color = Color::Hex(0x0B0820, 0.6f);
    dim->raycastTarget = true;

    Image* info = MakeImage(main, "Info", "panel", kCentre, {0, 0}, kDepositPanel);
    GameObject* panel = info->gameObject();
    auto* pop = panel->AddComponent<Animator>();
    pop->useRealTime = true;
    pop->clips["open"] = PopInClip(0.6f, 0.25f);
    canvas->AddComponent<PlayOnShow>()->target = panel;
    Image* header = MakeImage(panel, "header", "panel_header", kTop, {0, 10}, {740, 170});
    LocalizeUi(
        MakeLabel(header->gameObject(), "tTitle", "Payment", kCentre, {0, 6}, {660, 120}, 76),
        "depositTitle");

    // What the money buys, under the title: the pack's picture and its coins, one pile per
    // pack size (the panel shows the one of the pack being bought).
    GameObject* pack = MakeRect(panel, "Pack", kCentre, kDepositPackAt, {700, 150});
    // Each pile ends at the same place, just before the number.
    constexpr float kPileCoin = 110, kPileEnd = -128;
    for (int pile = 1; pile <= kLargestCoinPile; ++pile) {
        const float width = kPileCoin * (1 + 0.4f * static_cast<float>(pile - 1));
        MakeCoinPile(pack, "Pile_" + std::to_string(pile), pile, kCentre, {kPileEnd - width / 2, 0},
                     kPileCoin);
    }
    Text* coins = MakeLabel(pack, "Coins", "0", kCentre, {85, 4}, {390, 120}, 92, kTextOnPanel);
    coins->outline = kClear;
    coins->alignment = TextAlign::Left;

    Text* hint = MakeLabel(panel, "tAmountTitle", "Amount to pay", kCentre, {0, 180}, {700, 64}, 44,
                           kTextOnPanel);
    hint->outline = kClear;
    LocalizeUi(hint, "amountToPay");
    GameObject* amount =
        MakeImage(panel, "Amount", "pill", kCentre, {0, 85}, {460, 120})->gameObject();
    MakeLabel(amount, "Value", "$0", kCentre, {0, 4}, {420, 104}, 80, kPriceText);

    GameObject* channels = MakeRect(panel, "Channels", kCentre, {0, -150}, {700, 340});
    MakeButton(channels, "OnPaypal", "btn_blue", kCentre, {0, 82}, {620, 144}, "PayPal");
    LocalizeUi(ButtonLabel(MakeButton(channels, "OnCredit", "btn_green", kCentre, {0, -82},
                                      {620, 144}, "Card")),
               "payByCard");

    MakeButton(main, "OnClose", "btn_round", kCentre,
               {kDepositPanel.x / 2 - 60, kDepositPanel.y / 2 - 60}, {120, 120}, "", "icon_close");
    // The contact link sits on the panel's foot, inside its frame, so it reads as part of the
    // panel on every screen (the node keeps its place beside the panel's other parts).
    GameObject* contact = MakeRect(main, "Contact", kCentre, kDepositContactAt, {460, 96});
    LocalizeUi(ButtonLabel(MakeButton(contact, "Button", "btn_round", kCentre, {0, 0}, {460, 96},
                                      "Contact us", "icon_mail")),
               "contactUs");

    // The large packs' question, over the panel; it takes every press while it shows.
    GameObject* confirm = MakeStretched(main, "Confirm");
    auto* cover = confirm->AddComponent<Image>();
    cover->color = Color::Hex(0x0B0820, 0.5f);
    cover->raycastTarget = true;
    GameObject* box =
        MakeImage(confirm, "Box", "panel", kCentre, {0, 0}, kConfirmBox)->gameObject();
    Text* question =
        MakeLabel(box, "Text", "", kCentre, {0, 90}, {kConfirmBox.x - 100, 220}, 56, kTextOnPanel);
    question->outline = kClear;
    Button* yes =
        MakeButton(box, "bConfirmYes", "btn_green", kCentre, {-170, -150}, {300, 130}, "Yes");
    Button* no =
        MakeButton(box, "bConfirmNo", "btn_orange", kCentre, {170, -150}, {300, 130}, "No");
    ShareSize({ButtonLabel(yes), ButtonLabel(no)});

    auto* deposit = canvas->AddComponent<DepositInfoUI>();
    // Back answers the large packs' question with No before it closes the panel.
    OnBack(canvas, [deposit] {
        if (deposit->confirming())
            deposit->OnConfirmNo();
        else
            deposit->OnCloseBtn();
    });
}

// One entry field of the card panel: its title above, the box the player types into, and the
// notice under it (a right or wrong mark with its text).
GameObject* MakeCardField(GameObject* content, const std::string& name, Vec2 at, float width,
                          const std::string& hint, int limit, const std::string& hintKey = "") {
    Image* box = MakeImage(content, name, "field_box", kTop, at, {width, kFieldHeight});
    box->raycastTarget = true;
    GameObject* o = box->gameObject();
    auto* field = o->AddComponent<InputField>();
    field->characterLimit = limit;
    Text* text = MakeLabel(o, "Text", "", kCentre, {0, 0}, {width - 60, kFieldHeight - 24}, 48,
                           kTextOnPanel);
    text->alignment = TextAlign::Left;
    text->outline = kClear;
    text->wrap = false;
    field->textComponent = text;
    Text* placeholder = MakeLabel(o, "Placeholder", hint, kCentre, {0, 0},
                                  {width - 60, kFieldHeight - 24}, 44, kPlaceholder);
    placeholder->alignment = TextAlign::Left;
    placeholder->outline = kClear;
    // Digits read the same everywhere; the date's and the names' examples follow the language.
    if (!hintKey.empty()) LocalizeUi(placeholder, hintKey);
    field->placeholder = placeholder;

    Text* title = MakeLabel(o, "Title", "", kTopLeft, {width / 2 - 10, 36}, {width - 20, 56}, 40,
                            kTextOnPanel);
    title->alignment = TextAlign::Left;
    title->outline = kClear;

    GameObject* notice = MakeRect(o, "Notice", kBottomLeft, {width / 2, -44}, {width, 72});
    MakeImage(notice, "W", "mark_wrong", kTopLeft, {22, -24}, {40, 40});
    MakeImage(notice, "R", "mark_right", kTopLeft, {22, -24}, {40, 40});
    // A long wrong text (Russian, German) wraps and, past two lines, shrinks: it always stays
    // under its own field, clear of the next row's titles.
    Text* says = MakeLabel(notice, "Text", "", kTopLeft, {width / 2 + 26, -36},
                           {width - 60, kNoticeHeight}, 30, kWrongText);
    says->verticalAlignment = VerticalAlign::Top;
    says->wrap = true;
    says->shrinkToFit = true;
    says->alignment = TextAlign::Left;
    says->outline = kClear;
    return o;
}

// The card panel, with the node names its class looks up: the six fields in a scroll view's
// content, the confirm and close buttons, the CVC help bubble and the catcher that closes it.
void MakeCreditCardPanel(Engine& engine) {
    GameObject* canvas = MakeCanvas(engine, "CreditCardUI", kCardCanvasOrder);
    GameObject* main = MakeStretched(canvas, "No_Main");
    auto* dim = main->AddComponent<Image>();
    dim->color = Color::Hex(0x0B0820, 0.6f);
    dim->raycastTarget = true;

    Image* back = MakeImage(main, "Panel", "panel", kCentre, {0, 0}, kCardPanel);
    GameObject* panel = back->gameObject();
    auto* pop = panel->AddComponent<Animator>();
    pop->useRealTime = true;
    pop->clips["open"] = PopInClip(0.6f, 0.25f);
    canvas->AddComponent<PlayOnShow>()->target = panel;
    Image* header = MakeImage(panel, "header", "panel_header", kTop, {0, 10}, {740, 170});
    LocalizeUi(
        MakeLabel(header->gameObject(), "tTitle", "Card Payment", kCentre, {0, 6}, {660, 120}, 72),
        "cardPaymentTitle");

    GameObject* scroll = MakeRect(main, "ScrollView", kCentre, {0, 20}, kCardContent);
    GameObject* viewport = MakeStretched(scroll, "Viewport");
    GameObject* content =
        MakeRect(viewport, "Content", kTop, {0, -kCardContent.y / 2}, kCardContent);
    const float half = (kFullField - kHalfField) / 2;
    MakeCardField(content, CreditCardUI::kFieldNames[0], {0, kFieldTopY}, kFullField,
                  "1234 5678 9012 3456", 23);
    MakeCardField(content, CreditCardUI::kFieldNames[1], {-half, kFieldTopY - kFieldRowStep},
                  kHalfField, "MM/YY", 7, "cardDateHint");
    GameObject* cvc = MakeCardField(content, CreditCardUI::kFieldNames[2],
                                    {half, kFieldTopY - kFieldRowStep}, kHalfField, "123", 4);
    MakeCardField(content, CreditCardUI::kFieldNames[3], {-half, kFieldTopY - 2 * kFieldRowStep},
                  kHalfField, "Jane", 32, "cardFirstNameHint");
    MakeCardField(content, CreditCardUI::kFieldNames[4], {half, kFieldTopY - 2 * kFieldRowStep},
                  kHalfField, "Doe", 32, "cardLastNameHint");
    MakeCardField(content, CreditCardUI::kFieldNames[5], {0, kFieldTopY - 3 * kFieldRowStep},
                  kFullField, "you@example.com", 64, "cardEmailHint");

    // The CVC help: a "?" beside the CVC title, and a card back that grows out of the field.
    GameObject* cvcTitle = cvc->Find("Title");
    MakeButton(cvcTitle, "HelpBtn", "btn_round", kCentre, {-kHalfField / 2 + 150, 0}, {64, 64}, "",
               "icon_help");
    Image* help = MakeImage(cvc, "FloatCVC", "panel", kTop, {-half / 2, 70}, {560, 400});
    GameObject* bubble = help->gameObject();
    // It grows upwards from its bottom edge.
    if (auto* rect = bubble->GetComponent<RectTransform>()) rect->pivot = {0.5f, 0};
    MakeImage(bubble, "card", "card_cvc", kCentre, {0, 40}, {400, 240})->preserveAspect = true;
    Text* helpText = MakeLabel(bubble, "tHelp", "The 3 or 4 digits on the back of your card",
                               kBottom, {0, 62}, {480, 80}, 32, kTextOnPanel);
    helpText->outline = kClear;
    LocalizeUi(helpText, "cvcHelp");

    LocalizeUi(ButtonLabel(MakeButton(main, "OnConfirm", "btn_green", kCentre,
                                      {0, -kCardPanel.y / 2 + 130}, {620, 150}, "Pay")),
               "pay");
    MakeButton(main, "_OnClose_", "btn_round", kCentre,
               {kCardPanel.x / 2 - 60, kCardPanel.y / 2 - 60}, {120, 120}, "", "icon_close");
    // Above everything on the panel: any tap closes the help.
    GameObject* catcher = MakeStretched(canvas, "ClickCVC");
    auto* catcherImage = catcher->AddComponent<Image>();
    catcherImage->color = kClear;
    catcherImage->raycastTarget = true;
    catcher->AddComponent<Button>()->targetGraphic = catcherImage;

    auto* card = canvas->AddComponent<CreditCardUI>();
    OnBack(canvas, [card] { card->OnCloseBtn(); });
}

// A one-line text field on a light pill: what is typed in dark text, a faint hint when empty.
InputField* MakeField(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 position,
                      Vec2 size, float fontSize, const std::string& hint) {
    Image* face = MakeImage(parent, name, "pill", anchor, position, size);
    face->raycastTarget = true;
    GameObject* o = face->gameObject();
    // Text and hint share this inset rectangle and the font size, so typing starts where the hint
    // stood.
    const Vec2 inner{size.x - 50, size.y - 16};
    Text* text = MakeLabel(o, "Text", "", kCentre, {0, 0}, inner, fontSize, kFieldText);
    text->outline = kClear;
    text->alignment = TextAlign::Left;
    Text* placeholder =
        MakeLabel(o, "Placeholder", hint, kCentre, {0, 0}, inner, fontSize, kFieldHint);
    placeholder->outline = kClear;
    placeholder->alignment = TextAlign::Left;
    auto* field = o->AddComponent<InputField>();
    field->textComponent = text;
    field->placeholder = placeholder;
    return field;
}

// The page's rectangle under the bar, down to the screen's foot (the page sets its height to
// what its bar leaves).
GameObject* MakePageRect(GameObject* parent, const std::string& name) {
    GameObject* o = MakeRect(parent, name, kCentre, {0, 0}, {1040, 0});
    auto* rect = o->GetComponent<RectTransform>();
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 1};
    return o;
}

// The payment page: the bar over the page's rectangle (the page's host with a padlock for
// https, and Close; with the developer bar also the address, Go, Back and the status line), and
// the development panel used where the page opens in the system browser.
void MakePaymentWebCanvas(Engine& engine) {
    GameObject* canvas = MakeCanvas(engine, "PaymentWebCanvas", kWebCanvasOrder);
    auto* backdrop = MakeStretched(canvas, "Backdrop")->AddComponent<Image>();
    backdrop->color = kPageBackdrop;
    backdrop->raycastTarget = true;

    GameObject* mobile = MakeStretched(canvas, "MobilePlatform");
    constexpr float kRow = PaymentWebCanvas::kPlayerBarHeight;
    Image* bar = MakeImage(mobile, "Toolbar", "topbar", kTop, {0, -kRow / 2}, {1080, kRow});
    GameObject* toolbar = bar->gameObject();
    // The player's row, along the bar's top: where the page is, and the way out of it.
    const float rowY = -kRow / 2;
    MakeImage(toolbar, "Lock", "icon_lock", kTop, {-478, rowY}, {56, 56})->preserveAspect = true;
    Text* host = MakeLabel(toolbar, "Host", "", kTop, {-150, rowY}, {580, 80}, 44);
    host->alignment = TextAlign::Left;
    host->wrap = false;
    Button* close = MakeButton(toolbar, "Close", "btn_blue", kTop, {370, rowY}, {300, 104}, "Close",
                               "icon_close");
    LocalizeUi(ButtonLabel(close), "pageClose");
    // The developer's rows under it.
    const float addressY = -kRow - 65, statusY = addressY - 130;
    LocalizeUi(MakeField(toolbar, "InputField", kTop, {-110, addressY}, {780, 110}, 40, "Address")
                   ->placeholder,
               "pageAddress");
    LocalizeUi(ButtonLabel(
                   MakeButton(toolbar, "Go", "btn_green", kTop, {420, addressY}, {190, 110}, "Go")),
               "pageGo");
    LocalizeUi(ButtonLabel(MakeButton(toolbar, "Back", "btn_blue", kTop, {-420, statusY},
                                      {190, 100}, "Back")),
               "pageBack");
    GameObject* scroll = MakeRect(toolbar, "DescScrollView", kTop, {95, statusY}, {790, 90});
    GameObject* viewport = MakeStretched(scroll, "Viewport");
    Text* status = MakeLabel(viewport, "Content", "", kCentre, {0, 0}, {790, 90}, 30);
    status->alignment = TextAlign::Left;

    GameObject* pageRect = MakePageRect(mobile, "WebRect");
    Image* page = pageRect->AddComponent<Image>();
    page->color = kWhite;
    Text* loading = MakeLabel(page->gameObject(), "tPageHint", "Secure payment page", kCentre,
                              {0, 0}, {900, 80}, 44, kPageHint);
    loading->outline = kClear;
    LocalizeUi(loading, "pageHint");
    MakeStretched(page->gameObject(), "WebViewTemplate")->SetActive(false);
    MakePageRect(mobile, "DevpWebRect")->SetActive(false);

    GameObject* editor = MakeStretched(canvas, "Editor");
    GameObject* panel =
        MakeImage(editor, "Panel", "panel", kCentre, {0, 0}, kEditorPanel)->gameObject();
    Image* header = MakeImage(panel, "header", "panel_header", kTop, {0, 10}, {740, 170});
    MakeLabel(header->gameObject(), "tTitle", "Payment page", kCentre, {0, 6}, {660, 120}, 64);
    Text* note = MakeLabel(panel, "tNote", "The page is open in your browser", kCentre, {0, 470},
                           {820, 60}, 38, kTextOnPanel);
    note->outline = kClear;
    float y = 360;
    for (const char* name : {"order_id", "end_url", "url_params"}) {
        Text* label = MakeLabel(panel, std::string("t_") + name, name, kCentre, {-300, y},
                                {240, 60}, 34, kTextOnPanel);
        label->outline = kClear;
        label->alignment = TextAlign::Left;
        MakeField(panel, name, kCentre, {110, y}, {560, 96}, 34, name);
        y -= 130;
    }
    InputField* js = MakeField(panel, "js", kCentre, {0, -150}, {820, 300}, 28, "js");
    js->textComponent->verticalAlignment = VerticalAlign::Top;
    MakeButton(panel, "Copy", "btn_blue", kCentre, {300, -360}, {220, 96}, "Copy");
    MakeButton(panel, "Commit", "btn_green", kCentre, {0, -540}, {520, 140}, "Commit");
    MakeButton(panel, "Close", "btn_round", kTopRight, {-60, -60}, {120, 120}, "", "icon_close");

    // Back leaves the page as its Close button does: the order is asked about, paid or not.
    auto* web = canvas->AddComponent<PaymentWebCanvas>();
    OnBack(canvas, [web] { web->OnClose(true); });
}

// One toast: the game's dark rounded plate with a light line of text.
GameObject* MakeToast(Engine& engine, GameObject* parent) {
    Image* plate = MakeImage(parent, "Toast", "pill", kTop, {0, 0}, kToastSize);
    Text* text = MakeLabel(plate->gameObject(), "Text", "", kCentre, {0, 4},
                           {kToastSize.x - 90, kToastSize.y - 30}, 44);
    text->outline = kClear;
    (void)engine;
    return plate->gameObject();
}

void MakeNoticeBoard(Engine& engine) {
    GameObject* canvas = MakeCanvas(engine, "NoticeBoard", kNoticeCanvasOrder);
    auto* board = canvas->AddComponent<NoticeBoard>();
    board->toastPrefab = MakeToast;
    // Under the top bars, clear of the panels' headers.
    board->firstPosition = {0, -320};
    board->rowStep = kToastSize.y + 20;
    PlayerNotices::post = [](const std::string& text) { HelperFuncs::ShowNotification(text); };
}

// The coins of a purchase in flight, and the copy of the coin count they land on, drawn above
// the shop's dimmed cover while they land. The copy takes its look from the count it covers.
void MakeCoinFlight(Engine& engine) {
    GameObject* canvas = MakeCanvas(engine, "CoinFlight", kCoinFlightCanvasOrder);
    canvas->AddComponent<DontDestroyOnLoad>();
    auto* flight = canvas->AddComponent<CoinFlight>();
    flight->sprCoin = engine.sprites().Get("sprCoin");
    flight->liftPill = MakeImage(canvas, "liftPill", "pill", kCentre, {0, 0}, {1, 1});
    flight->liftIcon = MakeImage(canvas, "liftIcon", "sprCoin", kCentre, {0, 0}, {1, 1});
    flight->liftLabel = MakeLabel(canvas, "liftLabel", "", kCentre, {0, 0}, {1, 1}, 54);
    for (Graphic* g :
         {static_cast<Graphic*>(flight->liftPill), static_cast<Graphic*>(flight->liftIcon),
          static_cast<Graphic*>(flight->liftLabel)})
        g->gameObject()->SetActive(false);
}

}  // namespace

void MakeShopObjects(Engine& engine) {
    MakeNoticeBoard(engine);
    MakeCoinFlight(engine);
    engine.CreateObject("OrderDesk")->AddComponent<OrderDesk>();
    MakeShopPopup(engine);
    MakeDepositPanel(engine);
    MakeCreditCardPanel(engine);
    MakePaymentWebCanvas(engine);
}

}  // namespace tf
