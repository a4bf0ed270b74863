#pragma once
// One cell of the 10×10 board as the player sees it: its base tile (chequer, hole, dirt), the
// block layer, fruit, hint marker, landing preview, ice overlay and bomb. What the cell holds
// is the board's rules' (board_rules.h), which the play scene's controller keeps and applies.
#include <array>
#include <functional>

#include "board/board_rules.h"
#include "platform/components.h"
#include "platform/game_object.h"

namespace tf {

enum BombType : int { NOONE = 0, HORIZONTAL = 1, VERTICAL = 2, SQUAREBOMB = 3 };

using Prefab = std::function<GameObject*(Engine&, GameObject* parent)>;

class Grid : public Behaviour {
  public:
    int X = 0;
    int Y = 0;
    SpriteRenderer* render = nullptr;
    GameObject* subGrid = nullptr;
    GameObject* hintGrid = nullptr;
    // The bright rim around a landing preview square, so the preview reads on the dark board.
    GameObject* ghostRim = nullptr;
    Prefab icePrefap;
    Prefab clearEffectPrefap, bombEffectPrefap, iceBreackEffectPrefap, bombLineEffectPrefap;
    GameObject* putDownEffect = nullptr;
    Prefab bombArrowPrefap;
    GameObject* bombArrow = nullptr;
    Color col1{1, 1, 1, 1};
    Color col2{1, 1, 1, 0.3f};
    // The colour of the fruit picture this cell showed last (a preview's included).
    int fruitColor = 0;
    SpriteRenderer* subRender = nullptr;
    SpriteRenderer* fruitRender = nullptr;
    SpriteRef beforeBlockSprite = nullptr;
    GameObject* iceObject = nullptr;
    int SubRenderSoftLayer = 0;

    void Awake() override;
    void Start() override;
    // Applies an armed booster to this cell; otherwise a press on the board does nothing.
    void OnPointerDown() override;

    SpriteRef sprCell() const;
    // What the board's rules hold for this cell (GameplayControl keeps the board).
    bool haveBlockCell() const;
    int iceLevel() const;
    bool haveFruit() const;
    bool isBlank() const;
    int dirAmount() const;
    int bombType() const;
    // The colour of the last square put here; 0 for a pre-set block.
    int gridCol() const;

    // Puts a pre-set cell of the level here.
    void SetGrid(int _type, int _color, int _fruitColor, bool _haveFruit, bool _haveIce,
                 int _iceType, int _dirtAmount);
    // Removes the landing preview drawn around this cell.
    void ClearInit();
    void ClearGrid();
    void ChangeSortLayer();
    void AppearEffect();
    void SetGridLose();
    void CheckHaveStartBlockMatch();
    // Starts this cell's clear, `time` seconds from now: nothing when it holds no block or
    // already waits.
    void Clear(float time);
    void CreateBomb(int _type);
    void CreateScoreEffect(int scoreAdd);

    // The block layer is shown (a block, a bomb, a ghost or a square waiting to be cleared).
    bool blockLayerShown() const { return subGrid && subGrid->activeSelf(); }
    bool hintShown() const { return hintGrid && hintGrid->activeSelf(); }

    // ---- what the cell shows, as the board's rules change it ----
    void ShowBlockLayer(bool shown);
    void ShowFruit(bool shown, int color);
    void ShowIce(int layers);
    void ShowBlank();
    void ShowDirt(int layers);
    void ShowBomb(int type);
    void ShowHint(bool shown);
    // A landing preview square of this sprite, with its fruit.
    void ShowGhost(SpriteRef sprite, bool fruit, int color);
    // A square put down here: it lands over its neighbours for a second and flashes.
    void ShowPlaced(SpriteRef sprite, bool fruit, int color);
    // The pictures of one clear step on this cell: the ice breaking, the burst or the bomb
    // going off, the dirt cleaned, the block and its fruit gone.
    void ShowStep(const rules::ClearStep& step);

  private:
    Routine AppearRoutine();
    Routine LoseRoutine();
    GameObject* Spawn(const Prefab& prefab, float angle = 0);
    const rules::BoardCell* State() const;
};

}  // namespace tf
