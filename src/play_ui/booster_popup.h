#pragma once
// Boosters: paid helps bought with coins during a game. New shapes for the tray at once, or a
// clear of board cells chosen by the next press on the board (one cell, one colour, a 5 × 5
// area). The booster table itself (kinds, prices, pictures) is scene content.
#include <array>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class Grid;

enum BoosterType : int {
    BT_CHANGE_FIGURES = 0,
    BT_CLEAR_ONE_FIELD = 1,
    BT_CLEAR_TYPE = 2,
    BT_CLEAR_AREA = 3,
};

// The kind's own name, as the log writes it ("BT_CLEAR_AREA").
std::string BoosterTypeName(int type);

// One row of the booster table. `name` and `howToUse` are not shown: the texts of the current
// language are.
struct BoosterStruct {
    int type = BT_CHANGE_FIGURES;
    int price = 0;
    SpriteRef sprite = nullptr;
    std::string name;
    std::string howToUse;
};

// The booster table of the play scene, in the order of the popup's buttons.
class BoosterDefine : public Behaviour {
  public:
    static inline Ref<BoosterDefine> instance;
    std::vector<BoosterStruct> listBoosterStruct;

    void Awake() override { instance = this; }
    // The first row of the kind: its picture (none), its price (0).
    SpriteRef GetBoosterSprite(int type) const;
    int GetBoosterPrice(int type) const;
    // The kind's name in the current language; empty for an unknown kind.
    static std::string GetBoosterName(int type);
};

// One booster button of the popup: picture, name and price of its kind.
class Booster : public Behaviour {
  public:
    Image* iBooster = nullptr;
    int price = 0;
    Text* tPrice = nullptr;
    Text* tBoosterName = nullptr;
    Button* bMoreCoin = nullptr;

    int type() const { return _type; }
    void setType(int v);
    // Too few saved coins open the coin shop; otherwise the booster is used.
    void OnClick();
    void MoreCoinClick();

  private:
    int _type = BT_CHANGE_FIGURES;
};

class BoosterPopup : public Behaviour {
  public:
    static inline Ref<BoosterPopup> instance;

    GameObject* boosterGroup = nullptr;
    Text* tHowToUse = nullptr;
    // The plate the how-to-use line sits on, shown and hidden with it; set in the scene.
    GameObject* howToUsePanel = nullptr;
    // The "No space left!" heading and the button that declines the offer, shown together on
    // the choice only when a game that ran out of room opened it; set in the scene.
    GameObject* noSpaceLeftGroup = nullptr;
    std::vector<Booster*> boostersList;
    int boosterUsingType = BT_CHANGE_FIGURES;

    void Awake() override { instance = this; }
    void OnEnable() override;
    // A game won while the popup is open takes no booster: it closes at no cost.
    void Update() override;

    bool isUsingBooster() const { return _isUsingBooster; }
    // Also arms or disarms the board; armed shows only the how-to-use line.
    void setIsUsingBooster(bool v);
    void UseBooster(int type);
    // Applies the armed booster to the pressed cell, pays and closes.
    void ApplyOnCell(Grid& cell);
    void Close();
    bool noSpaceLeft() const { return _noSpaceLeft; }
    void setNoSpaceLeft(bool v);

  private:
    void ChangeFigures();
    // Takes the booster's price from the wallet; false when the coins do not cover it.
    bool Pay(int type);
    bool _isUsingBooster = false;
    bool _noSpaceLeft = false;
    bool typed_ = false;
};

}  // namespace tf
