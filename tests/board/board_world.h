#pragma once
// A game world for board tests: a tiny level and shape pool in the assets overlay, the play
// scene started on it, and short ways to reach and read the board's cells, the tray, the
// sounds played and the saved record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "data/level_records.h"
#include "platform/key_value_store.h"
#include "play_ui/ui_top_control.h"
#include "support/test_world.h"

namespace tf::testing {

// Shapes as the pool resource writes them: groups are columns, characters rows; frame cell
// [2, 2] lands on the cell the shape is dropped on.
inline const std::string kSquare = "00000,00000,00100_1_1";
// Four squares in a row, from two cells left of the anchor to one right of it.
inline const std::string kBar4 = "00100,00100,00100,00100_4_4";
// The anchor and the cell below it.
inline const std::string kDominoDown = "00000,00000,00110_2_2";
// The anchor and the cell right of it.
inline const std::string kDominoRight = "00000,00000,00100,00100_2_2";

using Json = nlohmann::json;

// A level with one goal and no pre-set cells.
inline Json MakeLevel(int moves, int targetType, int amount, int color = 0) {
    return Json{{"elements", Json::array()},
                {"targets",
                 Json::array({Json{{"type", targetType}, {"amount", amount}, {"color", color}}})},
                {"moves", moves}};
}

inline Json Fill(int x, int y, int color = 1) {
    return Json{{"type", ET_FILL}, {"x", x}, {"y", y}, {"color", color}};
}
inline Json Blank(int x, int y) {
    return Json{{"type", ET_BLANK}, {"x", x}, {"y", y}};
}
inline Json Dirt(int x, int y, int amount) {
    return Json{{"type", ET_DIRT}, {"x", x}, {"y", y}, {"amount", amount}};
}
inline Json Ice(int x, int y, int iceType) {
    Json e = Fill(x, y, 2);
    e["ice"] = true;
    e["iceType"] = iceType;
    return e;
}
inline Json Fruit(int x, int y, int fruitColor) {
    Json e = Fill(x, y, 1);
    e["fruit"] = true;
    e["fruitColor"] = fruitColor;
    return e;
}

// Pre-set blocks on every cell of row y except the columns listed.
inline void FillRow(Json& level, int y, std::vector<int> except = {}) {
    for (int x = 0; x < 10; ++x)
        if (std::find(except.begin(), except.end(), x) == except.end())
            level["elements"].push_back(Fill(x, y));
}
inline void FillColumn(Json& level, int x, std::vector<int> except = {}) {
    for (int y = 0; y < 10; ++y)
        if (std::find(except.begin(), except.end(), y) == except.end())
            level["elements"].push_back(Fill(x, y));
}

class BoardWorld : public TestWorld {
  public:
    using TestWorld::TestWorld;

    // Puts the level in as level n and the pool in as the shape pool; start-up reads the pool,
    // so this comes before the first frame.
    void Prepare(const Json& level, const std::vector<std::string>& pool, int n = 1) {
        Overlay("LevelMap/Level_" + std::to_string(n) + ".json", level.dump());
        Overlay("BlockData.json", Json{{"blockData", pool}}.dump());
    }
    // Prepare, then play level n.
    void Play(const Json& level, const std::vector<std::string>& pool, bool closeGoal = true,
              int n = 1) {
        Prepare(level, pool, n);
        ASSERT_TRUE(StartLevel(n, closeGoal)) << "the level did not start";
    }
    // Prepare, run start-up, let `change` alter the loaded progress, then play level 1.
    template <class F>
    void PlayWithSave(const Json& level, const std::vector<std::string>& pool, F change) {
        Prepare(level, pool);
        ASSERT_TRUE(StepUntilScene("scn_home"));
        change(GameManager::dataSave);
        ASSERT_TRUE(StartLevel(1)) << "the level did not start";
    }

    Grid* Cell(int x, int y) { return Game()->GridAt(x, y); }
    bool Occupied(int x, int y) { return Cell(x, y)->haveBlockCell(); }
    // Cleared in the game's sense: waiting for its clear step, or already empty.
    bool Waiting(int x, int y) { return !Occupied(x, y) && Cell(x, y)->blockLayerShown(); }
    bool Empty(int x, int y) { return !Occupied(x, y) && !Cell(x, y)->blockLayerShown(); }

    // Puts shape `id` down with its anchor on [x, y] as a drop does, in colour `color`.
    std::array<bool, 2> Place(int id, int x, int y, int color = 1) {
        Game()->moveBlock->setBlockColor(color);
        const rules::Placement p = Game()->PlaceShape(id, *Cell(x, y));
        return {p.placed && !p.squares.empty(), p.lineCount > 0};
    }

    UITopControl* Top() { return UITopControl::instance.get(); }
    std::string GoalLabel() { return Top()->tTargetCount->text; }

    // How often a clip was played since the world began.
    int Played(const std::string& clip) {
        const auto& all = audio().played();
        return static_cast<int>(std::count(all.begin(), all.end(), clip));
    }

    // How many objects of this name exist and are not being destroyed.
    int CountObjects(const std::string& name) {
        int n = 0;
        engine().ForEachObject([&](GameObject& o) {
            if (o.name() == name && !o.destroying()) ++n;
        });
        return n;
    }

    int CountBombs() {
        int n = 0;
        for (Grid* g : Game()->listAllGrids)
            if (g->bombType() != NOONE) ++n;
        return n;
    }

    // The progress record as the store holds it.
    Json Stored() {
        auto text = engine().store().GetString(GameManager::kSaveKey);
        return text ? Json::parse(*text) : Json{};
    }

    bool Shown(const std::string& name) {
        GameObject* o = Find(name);
        return o && o->activeInHierarchy();
    }
};

}  // namespace tf::testing
