#pragma once
// Steps shared by the tests of the level map, the lives and the rating popup: a data folder
// that outlives one run of the game, the progress as it is stored, the way from the home scene
// to the map, and a finger drag.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "data/game_manager.h"
#include "platform/key_value_store.h"
#include "support/test_world.h"

namespace tf::testing {

// The device's storage: kept across the worlds that stand for runs of the game.
struct DataFolder {
    std::filesystem::path path = MakeTempFolder("runs");
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The progress as the store holds it, not as the game holds it in memory.
inline DataSaveModule StoredProgress(TestWorld& w) {
    auto text = w.engine().store().GetString(GameManager::kSaveKey);
    return text ? nlohmann::json::parse(*text).get<DataSaveModule>() : DataSaveModule{};
}

// Waits for the home scene and lets its objects start, so the progress can be changed before
// the player moves on.
inline void ReachHome(TestWorld& w) {
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    w.Frames(2);
}

// From the home scene through its play button to the map, with the map's buttons started.
inline void OpenMapFromHome(TestWorld& w) {
    w.Tap("bPlay");
    ASSERT_TRUE(w.StepUntilScene("scn_selectLevel"));
    w.Frames(2);
}

// A finger pressed at `from`, moved to `to` over a few frames, held still a moment (so the
// map's fixed step sees the last move) and lifted.
inline void Drag(TestWorld& w, Vec2 from, Vec2 to, int steps = 8) {
    Input& input = w.engine().input();
    input.PushPointerDown(from);
    w.Frames(1);
    for (int i = 1; i <= steps; ++i) {
        input.PushPointerMove(from + (to - from) * (static_cast<float>(i) / steps));
        w.Frames(1);
    }
    w.Frames(3);
    input.PushPointerUp(to);
    w.Frames(2);
}

}  // namespace tf::testing
