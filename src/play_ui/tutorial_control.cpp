#include "play_ui/tutorial_control.h"

#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "platform/engine.h"
#include "play_ui/ui_top_control.h"

namespace tf {

Routine TutorialHand::HandRoutine(Vec3 start, Vec3 end) {
    // One round is a drag of about a second with the pressed picture, a rest of half a second, and
    // a return in half the time with the released picture. The condition is tested once per round,
    // and a hand found inactive there ends the routine, so showing it again needs a new Move.
    while (gameObject()->activeInHierarchy()) {
        float t = 0;
        if (render) render->sprite = sprClick;
        while (t < 1) {
            transform().setPosition(Vec3::Lerp(start, end, t));
            t += engine().time().deltaTime;
            co_await NextFrame();
        }
        co_await WaitSeconds(0.5);
        if (render) render->sprite = sprRelease;
        t = 0;
        do {
            transform().setPosition(Vec3::Lerp(end, start, Clamp01(t)));
            t += 2 * engine().time().deltaTime;
            co_await NextFrame();
        } while (t < 1);
    }
}

// The pointer leads into the table returned by GameManager::Texts(), so the caller does not own
// it. Init copies the text while filling in the icon.
const std::string* TutorialControl::TutorialText(int level) {
    const GameTextElement& t = GameManager::Texts();
    switch (level) {
        case 1:
            return &t.tutorial_score;
        case 2:
            return &t.tutorial_boosters;
        case 9:
            return &t.tutorial_color;
        case 17:
            return &t.tutorial_dirt;
        case 25:
            return &t.tutorial_double;
        case 32:
            return &t.tutorial_fruit;
        case 41:
            return &t.tutorial_ice;
        case 54:
            return &t.tutorial_combo;
        default:
            return nullptr;
    }
}

void TutorialControl::Awake() {
    instance = this;
    StartCoroutine(OpenWhenUncovered());
}

bool TutorialControl::PopupShown() {
    // A popup not set in the scene counts as not shown, so it cannot hold the lesson back.
    auto shown = [](GameObject* o) { return o && o->activeInHierarchy(); };
    GameplayControl* game = GameplayControl::instance.get();
    UITopControl* top = UITopControl::instance.get();
    return (game && shown(game->targetPopup)) ||
           (top && (shown(top->pausePopup) || shown(top->boosterPopup)));
}

Routine TutorialControl::OpenWhenUncovered() {
    co_await WaitSeconds(2.5);
    // Opened under the goal popup the text would be hidden, and the tap that closes that popup
    // would close it unread: it waits until the board is uncovered.
    co_await WaitUntil([] { return !PopupShown(); });
    GameplayControl* game = GameplayControl::instance.get();
    // The wait has no upper limit, and the game may have ended meanwhile; a lesson would then open
    // over its result.
    if (game && (game->isWin || game->isFailed)) co_return;
    Init();
}

void TutorialControl::Init() {
    const StageModule* stage = GameManager::Stage(GameManager::currentLevel);
    // A win stores at least one star, so a single win on the level ends its lesson for good; a
    // lost level shows it again.
    if (!stage || stage->stars != 0) return;
    const std::string* text = TutorialText(GameManager::currentLevel);
    if (!text || text->empty()) return;
    UITopControl* top = UITopControl::instance.get();
    // Takes the picture now in the top bar, which UITopControl::Init sets from the level's goal,
    // so that must have run earlier for the text to name the right icon.
    const std::string icon =
        top && top->iTargetIcon && top->iTargetIcon->sprite ? top->iTargetIcon->sprite->name : "";
    ShowTutorial(ReplacePlaceholder(*text, "{ICON}", "<sprite name=" + icon + ">"));
    // On the very first level the hand shows the move: from the middle shape to the board.
    GameplayControl* game = GameplayControl::instance.get();
    if (GameManager::currentLevel == 1 && tutorialHand && game && game->listStartBlock[1]) {
        isShowingTutorial = true;
        tutorialHand->gameObject()->SetActive(true);
        const Vec3 from = game->listStartBlock[1]->transform().position();
        Grid* middle = game->GridAt(4, 5);
        // Without that cell the hand simply moves 6 units up: from y = -5 to y = 1.
        const Vec3 to = middle ? middle->transform().position() : from + Vec3{0, 6, 0};
        // Both ends get the same offset, so the path keeps its direction and length.
        tutorialHand->Move(from + Vec3{0.4f, -0.6f, -3}, to + Vec3{0.4f, -0.6f, -3});
    }
}

void TutorialControl::ShowTutorial(const std::string& str) {
    if (tutorialPopup) tutorialPopup->SetActive(true);
    if (tTutorial) tTutorial->text = str;
}

void TutorialControl::ShowHand(bool shown) {
    if (!isShowingTutorial || !tutorialHand) return;
    if (!tutorialHand->gameObject()->activeSelf()) return;
    // Only the picture is switched. Deactivating the object would end HandRoutine, and the hand
    // would stand still when shown again.
    if (SpriteRenderer* hand = tutorialHand->render) hand->setEnabled(shown);
}

bool TutorialControl::TouchOnPopup() const {
    const Input& input = engine().input();
    GameObject* o = engine().PointerTargetAt(input.pressPosition());
    while (o && o->parent()) o = o->parent();
    const Canvas* canvas = o ? o->GetComponent<Canvas>() : nullptr;
    return canvas && canvas->sortingOrder >= kPopupCanvasOrder;
}

void TutorialControl::Update() {
    // The touch that closes the text still acts on what is under it. A touch on a popup over
    // it (the pause popup the back key opened, the coin shop) answers that popup: the text
    // waits under it and is there again when the game resumes.
    if (engine().input().GetMouseButtonDown() && tutorialPopup && tutorialPopup->activeSelf() &&
        !TouchOnPopup())
        tutorialPopup->SetActive(false);
    // The hand has done its work once the player has placed a shape.
    GameplayControl* game = GameplayControl::instance.get();
    const LevelDataModule* level = GameManager::Level(GameManager::currentLevel);
    if (isShowingTutorial && game && level && game->moveCount() < level->moves && tutorialHand) {
        isShowingTutorial = false;
        tutorialHand->gameObject()->SetActive(false);
    }
}

}  // namespace tf
