#include "play_ui/result_popups.h"

#include <cfenv>
#include <cmath>
#include <string>

#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "meta/load_scene_fading.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "play_ui/booster_popup.h"

namespace tf {
namespace {

void Show(Button* b, bool shown) {
    if (b) b->gameObject()->SetActive(shown);
}

}  // namespace

// 2.5 gives 2 and 3.5 gives 4. nearbyint follows the thread's current rounding mode, so the mode
// is set for the call and then put back for other code. The result must fit an int.
int RoundHalfEven(double v) {
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return static_cast<int>(r);
}

// ---- win ----

int WinPopupControl::StarsFor(int levelMoves, int movesLeft) {
    // Whole-number thirds: 20 moves give a = 6, so 0 to 5 left earn one star, 6 to 11 two, and 12
    // or more three. Below 3 level moves a is 0, and any count left from 0 up earns three.
    const int a = levelMoves / 3;
    if (movesLeft < a) return 1;
    if (movesLeft < 2 * a) return 2;
    return 3;
}

void WinPopupControl::OnEnable() {
    if (tWin) tWin->text = GameManager::Texts().win;
    // The win's own sound, as the lose popup has its own: it arrives with the popup, after the
    // moves turned into bombs have had theirs.
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_FANFARE);
    GameplayControl* game = GameplayControl::instance.get();
    finalScore_ = game ? game->score() : 0;
    resultPending_ = true;
    StartCoroutine(StarRoutine());
    StartCoroutine(CountUpRoutine());
}

Routine WinPopupControl::StarRoutine() {
    const LevelDataModule* level = GameManager::Level(GameManager::currentLevel);
    GameplayControl* game = GameplayControl::instance.get();
    star = StarsFor(level ? level->moves : 0, game ? game->moveCountRemain : 0);
    Log::Info("Star : " + std::to_string(star));
    for (GameObject* s : listStars)
        if (s) s->SetActive(false);
    co_await WaitRealSeconds(0.6);
    // With three stars they light at about 0.6, 1.0 and 1.4 seconds, and the save follows at about
    // 1.8. The second bound covers a star count larger than the list.
    for (int k = 0; k < star && k < static_cast<int>(listStars.size()); ++k) {
        if (listStars[k]) listStars[k]->SetActive(true);
        co_await WaitRealSeconds(0.4);
    }
    GameManager::SaveData();
}

Routine WinPopupControl::CountUpRoutine() {
    double s = 0;
    Show(bMenu, false);
    Show(bReplay, false);
    Show(bNext, false);
    co_await WaitRealSeconds(0.5);
    Show(bMenu, true);
    Show(bReplay, true);
    // The coins of the game are in the wallet as each one lands, so there is nothing left to
    // count up into the saved total.
    GameplayControl* game = GameplayControl::instance.get();
    const int score = game ? game->score() : 0;
    // One line for the count-up as a whole: a line per frame would bury the log.
    if (RoundHalfEven(s) < score) Log::Info("tang score");
    while (RoundHalfEven(s) < score) {
        s += (score - s) / 10;
        if (tScore) tScore->text = std::to_string(RoundHalfEven(s));
        co_await NextFrame();
    }
    StoreResult(RoundHalfEven(s));
    co_await WaitRealSeconds(0.5);
    Show(bNext, true);
}

void WinPopupControl::OnDestroy() {
    // The map and replay buttons show before the count-up ends: a player who leaves at once
    // keeps the win the count-up was heading for.
    GameplayControl* game = GameplayControl::instance.get();
    StoreResult(game ? game->score() : finalScore_);
}

void WinPopupControl::StoreResult(int score) {
    // A second call for the same win would give another life and could unlock another level.
    if (!resultPending_) return;
    resultPending_ = false;
    auto& save = GameManager::dataSave;
    if (StageModule* stage = GameManager::Stage(GameManager::currentLevel)) {
        // Records just go up: a replay with fewer stars or a lower score leaves the old best in
        // place.
        if (star > stage->stars) stage->stars = star;
        if (score > stage->bestScore) stage->bestScore = score;
    }
    // The life given back stops at five: 4 becomes 5, and 5 stays.
    if (save.heart <= 4) save.heart += 1;
    // Winning level 7 while 7 is the highest open level opens 8; winning level 3 again opens
    // nothing.
    if (GameManager::currentLevel == save.levelMax) save.levelMax += 1;
    GameManager::SaveData();
}

void WinPopupControl::GoToMenu() {
    LoadSceneFading::LoadScene("scn_selectLevel");
}
void WinPopupControl::Replay() {
    LoadSceneFading::LoadScene("scn_play");
}

void WinPopupControl::Next() {
    // Without this, a second tap during the fade would raise currentLevel again and skip a level.
    if (LoadSceneFading::Busy()) return;
    const int current = GameManager::currentLevel;
    const int next = current < kStageRecordCount ? current + 1 : kStageRecordCount;
    // Past the last level there is no record to play into: the map shows the way on.
    if (!GameManager::Stage(next) || !GameManager::LevelExists(next)) {
        LoadSceneFading::LoadScene("scn_selectLevel");
        return;
    }
    GameManager::currentLevel = next;
    LoadSceneFading::LoadScene("scn_play");
}

// ---- lose ----

void LosePopup::OnEnable() {
    GameplayControl* game = GameplayControl::instance.get();
    // Moves left means the board had no room: the title says so, as the booster offer over it
    // does, instead of a "no moves" that contradicts the move counter.
    const bool noRoom = game && game->moveCount() > 0;
    if (tLevelFailed) {
        const std::string noSpace = noRoom ? GameManager::UiText("noSpaceLeft") : std::string();
        tLevelFailed->text = noSpace.empty() ? GameManager::Texts().noMoves : noSpace;
    }
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_LOSE);
    StartCoroutine(ButtonRoutine());
    if (noRoom) {
        // A booster armed from the top bar but never tapped goes back to the choice, which
        // now opens over this popup.
        if (BoosterPopup* boosters = BoosterPopup::instance.get())
            boosters->setIsUsingBooster(false);
        game->ShowBooster(true);
    }
}

Routine LosePopup::ButtonRoutine() {
    Show(bMenu, false);
    Show(bReplay, false);
    // The menu button appears after half a second and replay a full second later, at 1.5.
    co_await WaitRealSeconds(0.5);
    Show(bMenu, true);
    co_await WaitRealSeconds(1);
    Show(bReplay, true);
}

void LosePopup::GoToMenu() {
    LoadSceneFading::LoadScene("scn_selectLevel");
}

void LosePopup::Replay() {
    // With no lives left, replay leads to the map instead of a new game.
    LoadSceneFading::LoadScene(GameManager::dataSave.heart <= 0 ? "scn_selectLevel" : "scn_play");
}

// ---- pause ----

void PauseControl::OnEnable() {
    // The time scale belongs to the engine and outlasts this popup, so Close, GotoMenu and Replay
    // each set it back to 1; a new way out must do the same or the next scene starts frozen.
    engine().setTimeScale(0);
    if (AudioManager* audio = AudioManager::instance.get(); audio && bSound)
        bSound->SetIcon(audio->GetSoundStatus());
}

void PauseControl::Close() {
    if (LoadSceneFading::Busy()) return;
    engine().setTimeScale(1);
    gameObject()->SetActive(false);
}

void PauseControl::GotoMenu() {
    engine().setTimeScale(1);
    LoadSceneFading::LoadScene("scn_selectLevel");
}

void PauseControl::Replay() {
    engine().setTimeScale(1);
    LoadSceneFading::LoadScene("scn_play");
}

void PauseControl::ChangeSoundStatus() {
    AudioManager* audio = AudioManager::instance.get();
    // The call both switches the sound and returns the state the icon shows, so without a button
    // to draw on the sound is not switched either.
    if (audio && bSound) bSound->SetIcon(audio->ChangeSoundStatus());
}

void PauseControl::MoreGame() {
    Log::Info("MoreGame clicked");
}

}  // namespace tf
