#include "app/state_dump.h"

#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "meta/more_heart_popup.h"
#include "meta/select_level_controler.h"
#include "payments/credit_card_ui.h"
#include "payments/deposit_info_ui.h"
#include "payments/more_coin_popup.h"
#include "payments/order_book.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "platform/headless/logging_audio_device.h"
#include "play_ui/booster_popup.h"
#include "play_ui/tutorial_control.h"
#include "play_ui/ui_top_control.h"
#include "server/notice_board.h"
#include "server/server_api_manager.h"
#include "server/waitting_ui.h"

namespace tf {

namespace {

bool Shown(const GameObject* o) {
    return o && o->activeInHierarchy();
}

nlohmann::ordered_json PlaySection() {
    nlohmann::ordered_json play;
    GameplayControl* game = GameplayControl::instance.get();
    if (!game) return play;
    play["score"] = game->score();
    play["bestScore"] = game->bestScore();
    play["moveCount"] = game->moveCount();
    play["moveCountRemain"] = game->moveCountRemain;
    play["targetCount"] = game->targetCount();
    play["comboMatchCount"] = game->comboMatchCount();
    play["coinCount"] = game->coinCount();
    play["isWin"] = game->isWin;
    play["isFailed"] = game->isFailed;
    play["isUsingBooster"] = game->isUsingBooster;
    nlohmann::ordered_json target;
    UITopControl* top = UITopControl::instance.get();
    target["type"] = top ? top->target.type : 0;
    target["amount"] = top ? top->target.amount : 0;
    target["color"] = top ? top->target.color : 0;
    play["target"] = std::move(target);
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (int y = 0; y < GameManager::yCount; ++y)
        for (int x = 0; x < GameManager::xCount; ++x) {
            Grid* g = game->GridAt(x, y);
            if (!g) continue;
            nlohmann::ordered_json c;
            c["x"] = x;
            c["y"] = y;
            c["haveBlockCell"] = g->haveBlockCell;
            c["blockShown"] = g->blockLayerShown();
            c["isBlank"] = g->isBlank();
            c["dirAmount"] = g->dirAmount();
            c["iceLevel"] = g->iceLevel();
            c["haveFruit"] = g->haveFruit();
            c["fruitColor"] = g->fruitColor;
            c["gridCol"] = g->gridCol;
            c["bombType"] = g->bombType();
            c["hint"] = g->hintShown();
            cells.push_back(std::move(c));
        }
    play["cells"] = std::move(cells);
    nlohmann::ordered_json tray = nlohmann::ordered_json::array();
    for (Block* b : game->listStartBlock) {
        nlohmann::ordered_json t;
        t["id"] = b ? b->id : -1;
        t["blockColor"] = b ? b->blockColor() : 0;
        t["shown"] = b && b->gameObject()->activeSelf();
        t["haveMatchPos"] = b && b->haveMatchPos();
        nlohmann::ordered_json fruits = nlohmann::ordered_json::array();
        for (int i = 0; b && i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (BlockCell* cell = b->CellAt(i, j);
                    cell && cell->gameObject()->activeSelf() && cell->haveFruit())
                    fruits.push_back({i, j});
        t["fruits"] = std::move(fruits);
        tray.push_back(std::move(t));
    }
    play["tray"] = std::move(tray);
    nlohmann::ordered_json popups;
    popups["win"] = Shown(game->winPopup);
    popups["lose"] = Shown(game->losePopup);
    popups["pause"] = top && Shown(top->pausePopup);
    popups["booster"] = top && Shown(top->boosterPopup);
    popups["target"] = Shown(game->targetPopup);
    TutorialControl* tutorial = TutorialControl::instance.get();
    popups["tutorial"] = tutorial && Shown(tutorial->tutorialPopup);
    popups["coinShop"] = MoreCoinPopup::instance && MoreCoinPopup::instance->shown();
    play["popups"] = std::move(popups);
    BoosterPopup* boosters = BoosterPopup::instance.get();
    play["boosterUsingType"] = boosters ? boosters->boosterUsingType : 0;
    auto table = nlohmann::ordered_json::array();
    if (BoosterDefine* define = BoosterDefine::instance.get())
        for (const BoosterStruct& row : define->listBoosterStruct)
            table.push_back({{"type", row.type}, {"price", row.price}});
    play["boosters"] = std::move(table);
    return play;
}

nlohmann::ordered_json MapSection(Engine& engine) {
    nlohmann::ordered_json map;
    SelectLevelControler* c = SelectLevelControler::instance.get();
    if (!c) return map;
    map["coin"] = c->tCoin ? c->tCoin->text : "";
    int hearts = 0;
    for (GameObject* h : c->heartList) hearts += Shown(h) ? 1 : 0;
    map["hearts"] = hearts;
    map["heartTime"] = c->tHeartTime ? c->tHeartTime->text : "";
    map["heartTimeShown"] = c->tHeartTime && Shown(c->tHeartTime->gameObject());
    map["highlightLevel"] = c->highlightLevel;
    Camera* cam = engine.mainCamera();
    map["cameraY"] = cam ? cam->transform().position().y : 0.0f;
    map["moreHeartPopup"] = Shown(c->MoreHeartPopup);
    return map;
}

// The network as a player sees it: the API paths in flight (or waiting to retry) and the
// waiting indicators on screen.
nlohmann::ordered_json NetSection() {
    nlohmann::ordered_json net;
    net["inFlight"] = nlohmann::ordered_json::array();
    for (const std::string& api : ServerApiManager::uniqueAPIs) net["inFlight"].push_back(api);
    for (const std::string& api : PayCenterManager::uniqueAPIs) net["inFlight"].push_back(api);
    net["waiting"] = nlohmann::ordered_json::array();
    if (WaittingUI* ui = WaittingUI::Instance.get())
        for (const std::string& name : ui->VisibleNames()) net["waiting"].push_back(name);
    return net;
}

// The card panel: per field its text length and notice; the texts of the name and e-mail fields
// only, never of the card number, the expiry or the security code.
nlohmann::ordered_json CardSection() {
    nlohmann::ordered_json card;
    const CreditCardUI* panel = CreditCardUI::Instance.get();
    card["shown"] = panel && panel->shown();
    card["confirmEnabled"] = panel && panel->confirmEnabled();
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    if (panel) {
        const auto wrapped = panel->Fields();
        for (size_t i = 0; i < wrapped.size(); ++i) {
            const NoticeInputField& field = *wrapped[i];
            nlohmann::ordered_json entry;
            entry["length"] = field.Value().size();
            entry["notice"] = field.noticePanel.Mark();
            if (CreditCardUI::TextMayShow(field)) entry["text"] = field.Value();
            fields[CreditCardUI::kFieldNames[i]] = std::move(entry);
        }
    }
    card["fields"] = std::move(fields);
    return card;
}

// The coin shop and the deposit panel as the player sees them, and the orders still waiting
// for their answer (order ids only: nothing secret is kept with them).
nlohmann::ordered_json ShopSection(Engine& engine) {
    nlohmann::ordered_json shop;
    shop["shown"] = MoreCoinPopup::instance && MoreCoinPopup::instance->shown();
    nlohmann::ordered_json deposit;
    DepositInfoUI* panel = DepositInfoUI::Instance.get();
    deposit["shown"] = panel && panel->shown();
    deposit["amount"] = panel && panel->text_amount ? panel->text_amount->text : "";
    nlohmann::ordered_json commodity;
    commodity["id"] = panel ? panel->commodity.id : 0;
    commodity["amount"] = panel ? panel->commodity.amount : 0.0;
    commodity["extra_items"] = nlohmann::ordered_json::object();
    if (panel && panel->commodity.extra_items)
        for (const auto& [key, value] : *panel->commodity.extra_items)
            commodity["extra_items"][key] = value;
    deposit["commodity"] = std::move(commodity);
    shop["deposit"] = std::move(deposit);
    shop["card"] = CardSection();
    // Orders still waiting for a final answer, and those set aside without one.
    shop["pending"] = nlohmann::ordered_json::array();
    shop["unresolved"] = nlohmann::ordered_json::array();
    // Every order the book keeps, settled ones too, so that a test can hold each one against
    // what the services say about it.
    shop["orders"] = nlohmann::ordered_json::array();
    const OrderBook book(engine.store(), true);
    for (const Order& order : book.orders()) {
        nlohmann::ordered_json entry;
        entry["order_no"] = order.order_no;
        entry["app_order_id"] = order.app_order_id;
        entry["pack"] = order.pack;
        entry["route"] = order.route;
        entry["channel"] = order.channel;
        entry["state"] = OrderStateName(order.state);
        if (!order.Settled()) shop[order.Open() ? "pending" : "unresolved"].push_back(entry);
        shop["orders"].push_back(std::move(entry));
    }
    nlohmann::ordered_json web;
    const PaymentWebCanvas* page = PaymentWebCanvas::Instance.get();
    web["shown"] = page && page->shown();
    web["url"] = page ? page->CurrentUrl() : "";
    web["buyStatus"] = page ? page->buyStatus : 0;
    web["scripts"] = page ? page->addedScripts() : std::vector<std::string>{};
    shop["web"] = std::move(web);
    return shop;
}

}  // namespace

nlohmann::ordered_json MakeStateDump(Engine& engine) {
    nlohmann::ordered_json dump;
    dump["scene"] = engine.activeSceneName();
    dump["timeScale"] = engine.time().timeScale;
    dump["currentLevel"] = GameManager::currentLevel;
    dump["save"] = ToOrderedJson(GameManager::dataSave);
    nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
    if (auto* log = dynamic_cast<LoggingAudioDevice*>(&engine.audio()))
        for (auto& name : log->TakePlayed()) sounds.push_back(name);
    dump["sounds"] = std::move(sounds);
    nlohmann::ordered_json audio;
    AudioManager* manager = AudioManager::instance.get();
    audio["soundVolume"] = manager && manager->AS_SOUND ? manager->AS_SOUND->volume() : 0.0f;
    audio["musicVolume"] = manager && manager->AS_MUSIC ? manager->AS_MUSIC->volume() : 0.0f;
    audio["musicPlaying"] = manager && manager->AS_MUSIC && manager->AS_MUSIC->isPlaying();
    dump["audio"] = std::move(audio);
    if (engine.activeSceneName() == "scn_play") dump["play"] = PlaySection();
    if (engine.activeSceneName() == "scn_selectLevel") dump["map"] = MapSection(engine);
    dump["net"] = NetSection();
    dump["shop"] = ShopSection(engine);
    nlohmann::ordered_json notices = nlohmann::ordered_json::array();
    if (NoticeBoard* board = NoticeBoard::Instance.get())
        for (const std::string& text : board->Shown()) notices.push_back(text);
    dump["notices"] = std::move(notices);
    return dump;
}

}  // namespace tf
