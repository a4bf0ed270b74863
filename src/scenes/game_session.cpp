#include "scenes/game_session.h"

#include <cstdio>
#include <cstdlib>

#include "ads/admob.h"
#include "board/block_color_define.h"
#include "board/gameplay_control.h"
#include "board/play_hud.h"
#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "meta/coin_flight.h"
#include "meta/fading.h"
#include "meta/home_control.h"
#include "meta/load_scene_fading.h"
#include "meta/more_heart_popup.h"
#include "meta/player_notices.h"
#include "meta/random_center.h"
#include "meta/select_level_controler.h"
#include "meta/shop_requests.h"
#include "meta/timer_control.h"
#include "payments/credit_card_ui.h"
#include "payments/deposit_info_ui.h"
#include "payments/more_coin_popup.h"
#include "payments/order_desk.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "platform/app_services.h"
#include "platform/key_value_store.h"
#include "platform/resources.h"
#include "platform/wall_clock.h"
#include "play_ui/booster_popup.h"
#include "play_ui/tutorial_control.h"
#include "play_ui/ui_top_control.h"
#include "server/function_define.h"
#include "server/http_request.h"
#include "server/notice_board.h"
#include "server/server_api_manager.h"
#include "server/server_time_tool.h"
#include "server/waitting_ui.h"

namespace tf {

GameSession::GameSession(EngineServices services, Vec2 screenSize) {
    Open();
    ResetStatics();
    engine_ = std::make_unique<Engine>(std::move(services), screenSize);
    GameManager::Attach(&engine_->store(), &engine_->resources(), &engine_->clock(),
                        &engine_->app());
    engine_->setFrameSave(&GameManager::SaveChanged);
}

GameSession::GameSession(KeyValueStore& store, const TextResources& resources, const Clock& clock) {
    Open();
    ResetStatics();
    GameManager::Attach(&store, &resources, &clock);
}

GameSession::~GameSession() {
    // With an engine, its end stores the last changes; without one, they are stored here.
    if (!engine_) GameManager::SaveChanged();
    engine_.reset();
    ResetStatics();
    open_ = false;
}

void GameSession::Open() {
    if (open_) {
        std::fputs("tenfold: a game session is already open\n", stderr);
        std::abort();
    }
    open_ = true;
}

void GameSession::ResetStatics() {
    // The game store, with its services and its listeners (the wallet's among them).
    GameManager::Reset();

    // The screens' registrations. A Ref reads null once its object has gone with the last
    // engine; set back here as well, so no run ever sees one the last run made.
    HomeControl::instance = nullptr;
    Fading::instance = nullptr;
    TimerControl::instance = nullptr;
    AudioManager::instance = nullptr;
    CoinFlight::instance = nullptr;
    SelectLevelControler::instance = nullptr;
    LoadSceneFading::instance = nullptr;
    MoreHeartPopup::instance = nullptr;
    GameplayControl::instance = nullptr;
    BlockColorDefine::instance = nullptr;
    PlayHud::instance = nullptr;
    UITopControl::instance = nullptr;
    TutorialControl::instance = nullptr;
    BoosterDefine::instance = nullptr;
    BoosterPopup::instance = nullptr;
    Admob::instance = nullptr;
    MoreCoinPopup::instance = nullptr;
    FunctionDefine::Instance = nullptr;
    ServerApiManager::Instance = nullptr;
    WaittingUI::Instance = nullptr;
    NoticeBoard::Instance = nullptr;
    PayCenterManager::Instance = nullptr;
    OrderDesk::Instance = nullptr;
    DepositInfoUI::Instance = nullptr;
    CreditCardUI::Instance = nullptr;
    PaymentWebCanvas::Instance = nullptr;

    // The hooks the screens set when they are made: none answers before its screen exists.
    PlayerNotices::post = nullptr;
    ShopRequests::openCoinShop = nullptr;
    ShopRequests::sendServiceEmail = nullptr;
    PaymentWebCanvas::closeCardPanel = nullptr;

    // Once a run: the rating question, the shared generator's seeding from the clock.
    HomeControl::rateAskedThisRun = false;
    RandomCenter::ResetInstance();

    // The game server and the payment centre: no path in flight, the server's clock never
    // set, the local offset read again from this run's clock, no purchase under way.
    ServerApiManager::Reset();
    PayCenterManager::Reset();
    ServerTimeTool::Reset();
    HttpRequest::timezone.clear();
    DepositInfoUI::chargeCreateResponse.reset();
    CreditCardUI::IsBrowserMode = false;
    CreditCardUI::commodity = {};
}

}  // namespace tf
