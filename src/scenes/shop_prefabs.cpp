#include "scenes/shop_prefabs.h"

#include "payments/more_coin_popup.h"
#include "meta/scene_components.h"
#include "payments/deposit_info_ui.h"
#include "payments/payment_web_canvas.h"
#include "scenes/ui_kit.h"

namespace tf {
namespace {

using namespace ui_kit;

// Above the scenes' popups (10), below the waiting indicators (30).
constexpr int kShopCanvasOrder = 20;
constexpr int kDepositCanvasOrder = 22;
constexpr Vec2 kShopPanel{960, 1480};
constexpr Vec2 kPackCard{400, 250};
constexpr float kPackColumnX = 215;
constexpr float kPackTopY = 360;
constexpr float kPackRowStep = 285;
constexpr Vec2 kDepositPanel{880, 1000};
// Prices read in gold on the dark plates.
constexpr Color kPriceText = Color::Hex(0xFFD95A);

// 50000 → "50,000": large numbers a player reads at a glance.
std::string Grouped(int value) {
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// One pack: a card with a pile of coins (more coins for bigger packs), the coin amount and the
// price on a plate along its bottom.
Button* MakePackCard(GameObject* parent, const ProductData& pack, Vec2 at) {
    const std::string name = "Pack_" + std::to_string(pack.index);
    Button* card = MakeButton(parent, name, pack.index >= 5 ? "btn_orange" : "btn_blue", kCentre,
                              at, kPackCard);
    GameObject* o = card->gameObject();
    const int pile = pack.index <= 2 ? 1 : pack.index <= 4 ? 2 : 3;
    for (int k = 0; k < pile; ++k) {
        const float dx = (static_cast<float>(k) - (pile - 1) / 2.0f) * 30;
        MakeImage(o, "coin" + std::to_string(k), "sprCoin", {0, 0.5f}, {74 + dx, 30 + 6.0f * k},
                  {76, 76})
            ->preserveAspect = true;
    }
    MakeLabel(o, "tCoinCount", Grouped(pack.coinCount), kCentre, {62, 34}, {250, 90}, 58);
    Image* plate = MakeImage(o, "pricePlate", "pill", kBottom, {0, 44}, {250, 70});
    MakeLabel(plate->gameObject(), "tPrice", "$" + DepositInfoUI::PriceText(pack.amount), kCentre,
              {0, 2}, {230, 58}, 46, kPriceText);
    return card;
}

void MakeShopPopup(Engine& engine) {
    GameObject* canvas = MakeCanvas(engine, "MoreCoinPopup", kShopCanvasOrder);
    canvas->AddComponent<DontDestroyOnLoad>();
    const Popup p = MakePopup(canvas, "moreCoinPopup", kShopPanel);
    MakeTitle(p, "tTitle", 76)->text = "Coin Shop";
    Text* description = MakeLabel(p.panel, "tDescription", "100 coins for every dollar", kCentre,
                                  {0, 560}, {800, 70}, 44, kTextOnPanel);
    description->outline = kClear;
    std::vector<Button*> packs;
    for (const auto& [index, pack] : MoreCoinPopup::ProductDataDict) {
        const int slot = index - 1;
        const bool last = index == static_cast<int>(MoreCoinPopup::ProductDataDict.size());
        const float x = last && slot % 2 == 0 ? 0 : (slot % 2 == 0 ? -kPackColumnX : kPackColumnX);
        packs.push_back(MakePackCard(p.panel, pack, {x, kPackTopY - kPackRowStep * (slot / 2)}));
    }
    Button* close = MakeButton(p.panel, "bClose", "btn_round", kTopRight, {-40, -40}, {120, 120},
                               "", "icon_close");

    auto* shop = canvas->AddComponent<MoreCoinPopup>();
    shop->popup = p.root;
    shop->tDescription = description;
    for (Button* b : packs) {
        const int index = std::stoi(b->gameObject()->name().substr(5));
        b->onClick.Subscribe([shop, index] { shop->BuyProdcutId(index); });
    }
    close->onClick.Subscribe([shop] { shop->Close(); });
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
    MakeLabel(header->gameObject(), "tTitle", "Payment", kCentre, {0, 6}, {660, 120}, 76);

    Text* hint = MakeLabel(panel, "tAmountTitle", "Amount to pay", kCentre, {0, 250}, {700, 70}, 44,
                           kTextOnPanel);
    hint->outline = kClear;
    GameObject* amount =
        MakeImage(panel, "Amount", "pill", kCentre, {0, 140}, {460, 130})->gameObject();
    MakeLabel(amount, "Value", "$0", kCentre, {0, 4}, {420, 110}, 84, kPriceText);

    GameObject* channels = MakeRect(panel, "Channels", kCentre, {0, -140}, {700, 380});
    MakeButton(channels, "OnPaypal", "btn_blue", kCentre, {0, 90}, {620, 150}, "PayPal");
    MakeButton(channels, "OnCredit", "btn_green", kCentre, {0, -90}, {620, 150}, "Card");

    MakeButton(main, "OnClose", "btn_round", kCentre,
               {kDepositPanel.x / 2 - 60, kDepositPanel.y / 2 - 60}, {120, 120}, "", "icon_close");
    GameObject* contact =
        MakeRect(main, "Contact", kCentre, {0, -kDepositPanel.y / 2 - 110}, {520, 110});
    Button* mail =
        MakeButton(contact, "Button", "btn_round", kCentre, {0, 0}, {520, 110}, "Contact us");
    (void)mail;

    canvas->AddComponent<DepositInfoUI>();
}

}  // namespace

void MakeShopObjects(Engine& engine) {
    MakeShopPopup(engine);
    MakeDepositPanel(engine);
    engine.CreateObject("PaymentWebCanvas")->AddComponent<PaymentWebCanvas>();
}

}  // namespace tf
