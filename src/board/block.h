#pragma once
// A shape of the tray (and the dragged copy): 25 squares in a 5×5 frame, of which the shape's
// own are shown, in one colour, dimmed when it fits nowhere on the board.
#include <array>
#include <functional>
#include <vector>

#include "platform/components.h"
#include "platform/game_object.h"

namespace tf {

class Grid;

// One square of a shape, with the fruit it may carry.
class BlockCell : public Behaviour {
  public:
    SpriteRenderer* cellRender = nullptr;
    SpriteRenderer* fruitRender = nullptr;
    int fruitColor = 0;

    bool haveFruit() const { return _isFruit; }
    // true: a fruit of the goal's colour; false: none.
    void setHaveFruit(bool value);

  private:
    bool _isFruit = false;
};

class Block : public Behaviour {
  public:
    // Makes one square; set by the scene.
    std::function<GameObject*(Engine&, GameObject* parent)> blockCellPrefap;
    std::array<std::array<BlockCell*, 5>, 5> listBlockCell{};
    Color col1{1, 1, 1, 1};
    Color col2{1, 1, 1, 0.4f};
    std::vector<Grid*> listGridsCanMatch;
    int id = 0;
    // A shape's scale resting in the tray, and the dragged copy's once it is in the hand.
    static constexpr float kTrayScale = 0.5f, kInHandScale = 0.9f;
    // The tray place's scale; the dragged copy has its own.
    float restScale = kTrayScale;

    void Awake() override;
    void OnEnable() override;
    void InitBlock(int _id);
    int blockColor() const { return _blockColor; }
    void setBlockColor(int c);
    bool haveMatchPos() const { return _haveMatchPos; }
    void setHaveMatchPos(bool v);
    void NewBlockEffect();
    void OnPointerDown() override;
    // The shown squares, i outer, j inner.
    std::vector<BlockCell*> ShownCells() const;
    BlockCell* CellAt(int i, int j) const;

  private:
    Routine PopIn();
    int _blockColor = 0;
    bool _haveMatchPos = true;
};

}  // namespace tf
