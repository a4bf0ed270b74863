#include "app/state_dump.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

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
#include "platform/components.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/ui.h"
#include "play_ui/booster_popup.h"
#include "play_ui/tutorial_control.h"
#include "play_ui/ui_top_control.h"
#include "scenes/back_key.h"
#include "server/notice_board.h"
#include "server/server_api_manager.h"
#include "server/waitting_ui.h"

namespace tf {

namespace {

// A null pointer counts as hidden, so callers can pass popups that were never set. An object that
// is active itself but sits under an inactive parent is hidden as well.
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
    target["type"] = game->target().type;
    target["amount"] = game->target().amount;
    target["color"] = game->target().color;
    play["target"] = std::move(target);
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (int y = 0; y < GameManager::yCount; ++y)
        for (int x = 0; x < GameManager::xCount; ++x) {
            Grid* g = game->GridAt(x, y);
            if (!g) continue;
            nlohmann::ordered_json c;
            c["x"] = x;
            c["y"] = y;
            c["haveBlockCell"] = g->haveBlockCell();
            c["blockShown"] = g->blockLayerShown();
            c["isBlank"] = g->isBlank();
            c["dirAmount"] = g->dirAmount();
            c["iceLevel"] = g->iceLevel();
            c["haveFruit"] = g->haveFruit();
            c["fruitColor"] = g->fruitColor;
            c["gridCol"] = g->gridCol();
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
        nlohmann::ordered_json squares = nlohmann::ordered_json::array();
        for (int i = 0; b && i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (BlockCell* cell = b->CellAt(i, j); cell && cell->gameObject()->activeSelf()) {
                    squares.push_back({i, j});
                    if (cell->haveFruit()) fruits.push_back({i, j});
                }
        t["fruits"] = std::move(fruits);
        // The shape itself, so that a player from outside can choose where it fits.
        t["squares"] = std::move(squares);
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
    // A missing label gives an empty string, so the key keeps its type for whoever reads the dump.
    map["coin"] = c->tCoin ? c->tCoin->text : "";
    int hearts = 0;
    // Counts the heart icons that are visible, not a stored number of lives, so it shows what the
    // player sees.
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
    // Made an array up front, so an idle network prints as [] and not as null.
    net["inFlight"] = nlohmann::ordered_json::array();
    for (const std::string& api : ServerApiManager::uniqueAPIs) net["inFlight"].push_back(api);
    // Joins the payment calls to the same list, after the game server's, without marking which
    // side a path came from.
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
        // Fields() and kFieldNames are matched by index, so both must keep the same order and the
        // name list must not be shorter. Otherwise a value would appear under another field's
        // name.
        const auto wrapped = panel->Fields();
        for (size_t i = 0; i < wrapped.size(); ++i) {
            const NoticeInputField& field = *wrapped[i];
            nlohmann::ordered_json entry;
            entry["length"] = field.Value().size();
            entry["notice"] = field.noticePanel.Mark();
            // The length and notice are written for each field, but the text passes through
            // TextMayShow. A new field with private content has to be refused there, or its text
            // would land in the dump.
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

// One label of a panel: its component and the names from its own node up to the panel's root
// (the root left out), its own name first.
struct PanelLabel {
    const Text* label;
    std::vector<std::string> names;
};

// The last `count` names of a label's path, top first: "bNext/label".
std::string PathTail(const PanelLabel& l, size_t count) {
    std::string tail;
    for (size_t k = count; k-- > 0;) tail += l.names[k] + (k > 0 ? "/" : "");
    return tail;
}

// A panel's labels as a player reads them: only the shown ones with something to read, keyed by
// their node name, or where the panel has several labels of that name (shown or not, so that a
// key stays the same while the panel changes) by the shortest path ending in it that is theirs
// alone. What is typed into an input field is the player's and never a label: the card number
// and the security code stay out of the dump.
nlohmann::ordered_json PanelLabels(GameObject& root) {
    std::set<const Text*> typed;
    for (const InputField* field : root.GetComponentsInChildren<InputField>(true))
        if (field->textComponent) typed.insert(field->textComponent);
    std::vector<PanelLabel> all;
    for (const Text* label : root.GetComponentsInChildren<Text>(true)) {
        if (typed.contains(label)) continue;
        PanelLabel l{label, {}};
        for (const GameObject* o = label->gameObject(); o && o != &root; o = o->parent())
            l.names.push_back(o->name());
        if (l.names.empty()) l.names.push_back(root.name());
        all.push_back(std::move(l));
    }
    nlohmann::ordered_json labels = nlohmann::ordered_json::object();
    for (size_t at = 0; at < all.size(); ++at) {
        const PanelLabel& l = all[at];
        const std::string& text = l.label->text;
        if (!l.label->enabled() || !l.label->gameObject()->activeInHierarchy() ||
            text.find_first_not_of(" \t\n") == std::string::npos)
            continue;
        std::string key;
        for (size_t count = 1; key.empty() && count <= l.names.size(); ++count) {
            const std::string tail = PathTail(l, count);
            const bool alone = std::none_of(all.begin(), all.end(), [&](const PanelLabel& other) {
                return &other != &l && other.names.size() >= count &&
                       PathTail(other, count) == tail;
            });
            if (alone) key = tail;
        }
        // Labels on the very same path: the second and later ones by their place among them.
        if (key.empty()) {
            key = PathTail(l, l.names.size());
            const auto before = std::count_if(all.begin(), all.begin() + static_cast<long>(at),
                                              [&](const PanelLabel& other) {
                                                  return other.names.size() == l.names.size() &&
                                                         PathTail(other, other.names.size()) == key;
                                              });
            if (before > 0) key += "#" + std::to_string(before + 1);
        }
        labels[key] = text;
    }
    return labels;
}

// The popups and panels in front of the scene, back to front as they are drawn: every one the
// back key closes (its root carries the back action) and the tutorial's bubble, which takes no
// presses; each by its root's name, with its labels.
nlohmann::ordered_json LabelsSection(Engine& engine) {
    const TutorialControl* tutorial = TutorialControl::instance.get();
    const GameObject* bubble = tutorial ? tutorial->tutorialPopup : nullptr;
    std::vector<std::pair<int, GameObject*>> canvases;
    for (const SceneSlot* slot : engine.loadedScenes())
        for (const auto& root : slot->roots)
            if (const auto* c = root->GetComponent<Canvas>(); c && c->enabled())
                canvases.emplace_back(c->sortingOrder, root.get());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    nlohmann::ordered_json panels = nlohmann::ordered_json::object();
    const std::function<void(GameObject&)> visit = [&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroying()) return;
        const auto* action = o.GetComponent<BackAction>();
        if ((action && action->enabled()) || &o == bubble) {
            panels[o.name()] = PanelLabels(o);
            return;
        }
        for (const auto& child : o.children()) visit(*child);
    };
    for (const auto& [order, canvas] : canvases) visit(*canvas);
    return panels;
}

// Where a finger finds each thing it can press now, in screen pixels from the top left: every
// active button, toggle and input field and every shown popup or panel (the goal popup is one
// button as a whole) by its rectangle, every world object that takes presses
// (a board cell, a tray shape, a level on the map) by its collider's box through the camera.
// A name in several places is the first active one, the one `tap NAME` presses.
nlohmann::ordered_json RectsSection(Engine& engine) {
    nlohmann::ordered_json rects = nlohmann::ordered_json::object();
    const Camera* camera = engine.mainCamera();
    const auto put = [&rects](const std::string& name, const Rect& r) {
        rects[name] = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
    };
    engine.ForEachObject([&](GameObject& o) {
        if (o.name().empty() || !o.activeInHierarchy() || o.destroying() ||
            rects.contains(o.name()))
            return;
        const auto* back = o.GetComponent<BackAction>();
        if (o.GetComponent<Button>() || o.GetComponent<Toggle>() || o.GetComponent<InputField>() ||
            (back && back->enabled())) {
            if (const auto* rt = o.GetComponent<RectTransform>()) put(o.name(), rt->screenRect);
            return;
        }
        const auto* collider = o.GetComponent<BoxCollider2D>();
        if (!collider || !collider->enabled() || !camera) return;
        const Vec3 scale = o.transform().lossyScale();
        const Vec3 centre =
            o.transform().TransformPoint({collider->offset.x, collider->offset.y, 0});
        const Vec3 half{std::abs(collider->size.x * scale.x) / 2,
                        std::abs(collider->size.y * scale.y) / 2, 0};
        // World y runs up, the screen's down: the top left corner is the box's upper left.
        const Vec2 topLeft = camera->WorldToScreenPoint({centre.x - half.x, centre.y + half.y, 0});
        const Vec2 bottomRight =
            camera->WorldToScreenPoint({centre.x + half.x, centre.y - half.y, 0});
        put(o.name(), {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y});
    });
    return rects;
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
    dump["labels"] = LabelsSection(engine);
    dump["screen"] = {{"width", engine.screenSize().x}, {"height", engine.screenSize().y}};
    dump["rects"] = RectsSection(engine);
    return dump;
}

}  // namespace tf
