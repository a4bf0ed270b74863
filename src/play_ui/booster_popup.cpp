/*
 * Sells and applies the boosters a player can use during a game. On its first opening the popup
 * gives each button a type from the booster table, and a tap on a button the player can afford
 * comes back to the popup as UseBooster. One booster acts on the tray at once; the others are
 * armed and wait until ApplyOnCell is given a cell. Coins leave the wallet only in Pay, right
 * before a booster acts, so arming one and dropping it costs nothing. The armed state is shared
 * with GameplayControl through setIsUsingBooster.
 */
#include "play_ui/booster_popup.h"

#include "board/gameplay_control.h"
#include "board/play_timings.h"
#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/shop_requests.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tf {

// For the log line in UseBooster; a type without a case shows as its number.
std::string BoosterTypeName(int type) {
    switch (type) {
        case BT_CHANGE_FIGURES:
            return "BT_CHANGE_FIGURES";
        case BT_CLEAR_ONE_FIELD:
            return "BT_CLEAR_ONE_FIELD";
        case BT_CLEAR_TYPE:
            return "BT_CLEAR_TYPE";
        case BT_CLEAR_AREA:
            return "BT_CLEAR_AREA";
        default:
            return std::to_string(type);
    }
}

// ---- the table ----

SpriteRef BoosterDefine::GetBoosterSprite(int type) const {
    // The first row of a type wins if the table holds two.
    for (const BoosterStruct& row : listBoosterStruct)
        if (row.type == type) return row.sprite;
    return nullptr;
}

int BoosterDefine::GetBoosterPrice(int type) const {
    for (const BoosterStruct& row : listBoosterStruct)
        if (row.type == type) return row.price;
    // A type with no row is priced 0.
    return 0;
}

std::string BoosterDefine::GetBoosterName(int type) {
    const GameTextElement& texts = GameManager::Texts();
    switch (type) {
        case BT_CHANGE_FIGURES:
            return texts.changeFigures;
        case BT_CLEAR_ONE_FIELD:
            return texts.clearOne;
        case BT_CLEAR_TYPE:
            return texts.clearSame;
        case BT_CLEAR_AREA:
            return texts.clearArea;
        default:
            return "";
    }
}

// ---- one button ----

void Booster::setType(int v) {
    _type = v;
    BoosterDefine* table = BoosterDefine::instance.get();
    if (iBooster) iBooster->sprite = table ? table->GetBoosterSprite(v) : nullptr;
    // A copy for the label and for OnClick's coin test. Pay reads the table again, so a price
    // changed later needs another setType to show here.
    price = table ? table->GetBoosterPrice(v) : 0;
    if (tPrice) tPrice->text = std::to_string(price);
    if (tBoosterName) tBoosterName->text = BoosterDefine::GetBoosterName(v);
}

void Booster::OnClick() {
    // Coins equal to the price are enough. This only picks between shop and booster; nothing is
    // spent yet.
    if (Wallet::Coins() < price) {
        MoreCoinClick();
        return;
    }
    if (BoosterPopup* popup = BoosterPopup::instance.get()) popup->UseBooster(_type);
}

void Booster::MoreCoinClick() {
    ShopRequests::OpenCoinShop();
}

// ---- the popup ----

void BoosterPopup::OnEnable() {
    // Types are given once, by position: button i takes row i, and with four buttons and three
    // rows the fourth is left as it was. The table must exist before the first opening, as typed_
    // is set either way.
    if (!typed_) {
        const BoosterDefine* table = BoosterDefine::instance.get();
        const size_t rows = table ? table->listBoosterStruct.size() : 0;
        for (size_t i = 0; i < boostersList.size() && i < rows; ++i)
            if (boostersList[i]) boostersList[i]->setType(table->listBoosterStruct[i].type);
        typed_ = true;
    }
    setIsUsingBooster(false);
}

void BoosterPopup::Update() {
    GameplayControl* game = GameplayControl::instance.get();
    if (game && game->isWin) Close();
}

// Changes the flag, GameplayControl's copy and the panels together, so the buttons show exactly
// while the how-to-use hint does not.
void BoosterPopup::setIsUsingBooster(bool v) {
    _isUsingBooster = v;
    if (GameplayControl* game = GameplayControl::instance.get()) game->isUsingBooster = v;
    if (boosterGroup) boosterGroup->SetActive(!v);
    if (howToUsePanel) howToUsePanel->SetActive(v);
    if (tHowToUse) tHowToUse->gameObject()->SetActive(v);
}

void BoosterPopup::UseBooster(int type) {
    // A second tap that lands after the choice was made, or on a closed popup, buys nothing.
    if (_isUsingBooster || !gameObject()->activeInHierarchy()) return;
    GameplayControl* game = GameplayControl::instance.get();
    if (game && game->losePopup && game->losePopup->activeSelf()) {
        game->losePopup->SetActive(false);
        game->isFailed = false;
    }
    Log::Info("Use booster " + BoosterTypeName(type));
    // The other types need a target cell, so they are only armed here; ApplyOnCell pays and
    // clears.
    if (type != BT_CHANGE_FIGURES) {
        setIsUsingBooster(true);
        boosterUsingType = type;
        if (tHowToUse) tHowToUse->text = GameManager::Texts().tapContinue;
        return;
    }
    ChangeFigures();
}

void BoosterPopup::ChangeFigures() {
    GameplayControl* game = GameplayControl::instance.get();
    if (!game) return;
    // Paid before it acts: coins short by now buy nothing.
    if (!Pay(BT_CHANGE_FIGURES)) {
        Close();
        return;
    }
    // Unlike the tray's own refill, the new set never carries a fruit.
    for (Block* place : game->listStartBlock) {
        if (!place) continue;
        place->gameObject()->SetActive(true);
        place->InitBlock(GameManager::GetRandomBlockId(engine().random()));
        place->NewBlockEffect();
    }
    // Tested once the whole tray is replaced, since the new blocks may not fit either.
    game->CheckHaveStartBlockMatch();
    Close();
}

void BoosterPopup::ApplyOnCell(Grid& cell) {
    GameplayControl* game = GameplayControl::instance.get();
    if (!_isUsingBooster || !game) return;
    const int kind = boosterUsingType;
    constexpr double kDelay = timing::kBoosterClearDelay;
    if (!Pay(kind)) {
        setIsUsingBooster(false);
        Close();
        return;
    }
    if (kind == BT_CLEAR_ONE_FIELD) {
        game->StartClear(cell, kDelay);
    } else if (kind == BT_CLEAR_TYPE) {
        // Read once: the pressed cell may itself be among those cleared.
        const int colour = cell.gridCol();
        for (Grid* g : game->listAllGrids)
            if (g && g->haveBlockCell() && g->gridCol() == colour) game->StartClear(*g, kDelay);
    } else if (kind == BT_CLEAR_AREA) {
        // A square of five by five around the pressed cell: X = 4 covers columns 2 to 6. Places
        // where GridAt gives no cell are skipped.
        for (int c = cell.X - 2; c <= cell.X + 2; ++c)
            for (int r = cell.Y - 2; r <= cell.Y + 2; ++r)
                if (Grid* g = game->GridAt(c, r)) game->StartClear(*g, kDelay);
    }
    // Disarmed before Close, which would otherwise take the booster for dropped and test the tray
    // at once; that test comes from the delayed call below.
    setIsUsingBooster(false);
    Close();
    // The call runs later, when the cell may be gone, so it holds a Ref and checks it first.
    Ref<Grid> pressed(&cell);
    cell.Invoke(
        [pressed] {
            if (pressed) pressed->CheckHaveStartBlockMatch();
        },
        0.2);
}

// Callers pay before they touch the board and must stop on false.
bool BoosterPopup::Pay(int type) {
    const BoosterDefine* table = BoosterDefine::instance.get();
    return Wallet::Spend(table ? table->GetBoosterPrice(type) : 0);
}

void BoosterPopup::setNoSpaceLeft(bool v) {
    _noSpaceLeft = v;
    if (noSpaceLeftGroup) noSpaceLeftGroup->SetActive(v);
}

void BoosterPopup::Close() {
    // Read before the next line clears it.
    const bool dropped = _isUsingBooster;
    setIsUsingBooster(false);
    setNoSpaceLeft(false);
    gameObject()->SetActive(false);
    // A booster armed from the lose popup took the lost game back; dropped unused, the tray
    // is tested again so a board with no room still ends the game instead of standing still.
    if (dropped)
        if (GameplayControl* game = GameplayControl::instance.get())
            game->CheckHaveStartBlockMatch();
}

}  // namespace tf
