#pragma once
// One cell of the 10×10 board: its base tile (chequer, hole, dirt), the block layer, fruit,
// hint marker, ice overlay and bomb, and the operations that put a dragged shape on the board
// and clear the cell again.
#include <array>
#include <functional>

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
    bool haveBlockCell = false;
    Prefab clearEffectPrefap, bombEffectPrefap, iceBreackEffectPrefap, bombLineEffectPrefap;
    GameObject* putDownEffect = nullptr;
    Prefab bombArrowPrefap;
    GameObject* bombArrow = nullptr;
    Color col1{1, 1, 1, 1};
    Color col2{1, 1, 1, 0.3f};
    int gridCol = 0;
    int fruitColor = 0;
    SpriteRenderer* subRender = nullptr;
    SpriteRenderer* fruitRender = nullptr;
    SpriteRef beforeBlockSprite = nullptr;
    GameObject* iceObject = nullptr;
    int SubRenderSoftLayer = 0;
    RoutineHandle clearCoroutine;

    void Awake() override;
    void Start() override;
    // Applies an armed booster to this cell; otherwise a press on the board does nothing.
    void OnPointerDown() override;

    SpriteRef sprCell() const;
    int iceLevel() const { return _iceLevel; }
    void setIceLevel(int v);
    bool haveFruit() const { return _haveFruit; }
    void setHaveFruit(bool v);
    bool isBlank() const { return _isBlank; }
    void setIsBlank(bool v);
    int dirAmount() const { return _dirtAmount; }
    void setDirAmount(int v);
    int bombType() const { return _bombType; }
    void setBombType(int v);

    void SetGrid(int _type, int _color, int _fruitColor, bool _haveFruit, bool _haveIce,
                 int _iceType, int _dirtAmount);
    // Puts shape _id here as anchor: check mode (isCheck), hint mode (isCreateHint), preview
    // mode (neither) or create mode (_createCell). Returns [placed, lines completed].
    std::array<bool, 2> Init(int _id, bool _createCell, bool isCheck, bool isCreateHint);
    void ClearInit();
    void ClearGrid();
    void ChangeSortLayer();
    void AppearEffect();
    void SetGridLose();
    void CheckHaveStartBlockMatch();
    void Clear(float time);
    void CreateBomb(int _type);
    void CreateScoreEffect(int scoreAdd);

    // The block layer is shown (a block, a bomb, a ghost or a square waiting to be cleared).
    bool blockLayerShown() const { return subGrid && subGrid->activeSelf(); }
    bool hintShown() const { return hintGrid && hintGrid->activeSelf(); }

  private:
    Routine ClearRoutine(float time);
    Routine AppearRoutine();
    Routine LoseRoutine();
    void AddTarget(int type);
    void ShowBlockLayer(bool shown);
    void SetFruitPicture(bool shown, int color);
    GameObject* Spawn(const Prefab& prefab, float angle = 0);

    int _bombType = NOONE;
    int _iceLevel = 0;
    bool _haveFruit = false;
    bool _isBlank = false;
    int _dirtAmount = 0;
    // The player put a square on this cell while it waited for its clear step.
    bool refilledWhileWaiting_ = false;
};

}  // namespace tf
