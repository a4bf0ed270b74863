#pragma once
// The win popup (stars, count-ups, the result stored), the lose popup and the pause popup.
#include <array>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class WinPopupControl : public Behaviour {
  public:
    std::array<GameObject*, 3> listStars{};
    Button* bMenu = nullptr;
    Button* bReplay = nullptr;
    Button* bNext = nullptr;
    Text* tCoin = nullptr;
    Text* tScore = nullptr;
    Text* tWin = nullptr;
    int star = 3;

    void OnEnable() override;
    void OnDestroy() override;
    void GoToMenu();
    void Replay();
    void Next();

    // Stars for the moves left when the win began, out of the level's moves.
    static int StarsFor(int levelMoves, int movesLeft);

  private:
    Routine StarRoutine();
    Routine CountUpRoutine();
    // Writes the win into the stage record, gives the life back, unlocks the next level and
    // saves; once per showing of the popup.
    void StoreResult(int score);
    bool resultPending_ = false;
    int finalScore_ = 0;
};

class LosePopup : public Behaviour {
  public:
    Button* bMenu = nullptr;
    Button* bReplay = nullptr;
    Text* tLevelFailed = nullptr;

    void OnEnable() override;
    void GoToMenu();
    void Replay();

  private:
    Routine ButtonRoutine();
};

class PauseControl : public Behaviour {
  public:
    Button* bPlay = nullptr;
    Button* bMenu = nullptr;
    Button* bMoreGame = nullptr;
    Button* bReplay = nullptr;
    Button* bSound = nullptr;

    void OnEnable() override;
    void Close();
    void GotoMenu();
    void Replay();
    void ChangeSoundStatus();
    void MoreGame();
};

// Rounds to the nearest whole number, halves to the even one.
int RoundHalfEven(double v);

}  // namespace tf
