// The start-up loader: the bar fills for about a second, then everything loads in one frame and
// the home scene opens, also when a resource is missing or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "data/game_manager.h"
#include "platform/components.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"
#include "support/test_world.h"

namespace tf {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

bool EverythingLoaded() {
    return GameManager::dataSave.heart == 5 && !GameManager::listBlockData.empty() &&
           GameManager::gameTextsDic.count("en") && GameManager::gameTextsDic["en"].has_value();
}

Ref<Image> LoadingBar(TestWorld& w) {
    GameObject* bar = w.Find("loadingBar");
    return Ref<Image>(bar ? bar->GetComponent<Image>() : nullptr);
}

TEST(Loading, TheBarFollowsTimeAndTheLoadsRunInTheFrameAfterItIsFull) {
    TestWorld w;
    Ref<Image> bar = LoadingBar(w);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->fillAmount, 0);

    int frame = 0;
    float lastFill = 0;
    int fullAt = -1;
    while (w.engine().activeSceneName() == kLoadingScene && frame < 120) {
        ++frame;
        w.Frames(1);
        if (w.engine().activeSceneName() != kLoadingScene) break;
        ASSERT_TRUE(bar);
        EXPECT_FALSE(EverythingLoaded()) << "frame " << frame;
        EXPECT_NEAR(bar->fillAmount, frame / 60.0, 1e-4) << "frame " << frame;
        lastFill = bar->fillAmount;
        if (fullAt < 0 && lastFill >= 1) fullAt = frame;
    }
    ASSERT_EQ(w.engine().activeSceneName(), "scn_home");
    EXPECT_TRUE(EverythingLoaded()) << "the loads and the switch share one frame";
    ASSERT_GT(fullAt, 0);
    EXPECT_EQ(frame, fullAt + 1);
    EXPECT_FALSE(bar) << "the loading scene is gone";
}

// The window opens in the camera's colour, the loading screen fading in from it for a quarter
// second of real time: the first frame is one colour over the whole screen.
TEST(Loading, TheWindowOpensInOneColourAndTheScreenFadesInOverAQuarterSecond) {
    TestWorld w;
    const Vec2 screen = w.engine().screenSize();
    auto cover = [&]() -> std::optional<Color> {
        std::optional<Color> last;
        for (const DrawCmd& cmd : w.engine().lastDrawList().cmds)
            if (cmd.kind == DrawCmd::Kind::Rect && cmd.dst.x <= 0 && cmd.dst.y <= 0 &&
                cmd.dst.w >= screen.x && cmd.dst.h >= screen.y)
                last = cmd.color;
        return last;
    };
    w.Frames(1);
    const Color dark = w.Find("Main Camera")->GetComponent<Camera>()->backgroundColor;
    ASSERT_TRUE(cover());
    EXPECT_EQ(cover()->a, 1) << "the first frame shows the cover alone";
    EXPECT_EQ(cover()->WithAlpha(1), dark.WithAlpha(1));
    w.Frames(8);
    ASSERT_TRUE(cover());
    EXPECT_GT(cover()->a, 0);
    EXPECT_LT(cover()->a, 1);
    w.Frames(8);
    EXPECT_FALSE(cover()) << "clear a quarter second after the first frame";
    EXPECT_EQ(w.Find("OpeningCurtain"), nullptr);
}

// The mixer takes the clips (over a million samples of music) in the frame after the loading
// screen is first on screen, not in the frame the player waits for.
TEST(Loading, TheSoundClipsAreHandedOverOnlyAfterTheFirstFrameIsDrawn) {
    TestWorld w;
    w.Frames(1);
    EXPECT_EQ(w.audio().ClipName(1), "") << "a clip was made before the first frame was drawn";
    w.Frames(1);
    EXPECT_NE(w.audio().ClipName(1), "");
}

TEST(Loading, AFrameLongerThanASecondFillsTheBarOnceAndLoadsOnTheNextFrame) {
    TestWorld w;
    Ref<Image> bar = LoadingBar(w);
    ASSERT_TRUE(bar);
    w.engine().Tick(1.5);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.5f);
    EXPECT_EQ(w.engine().activeSceneName(), kLoadingScene);
    EXPECT_FALSE(EverythingLoaded());
    // Shown full: the fill is drawn over the whole bar and no further.
    const Rect barRect = bar->gameObject()->GetComponent<RectTransform>()->screenRect;
    int fills = 0;
    for (const DrawCmd& cmd : w.engine().lastDrawList().cmds) {
        if (!cmd.sprite || cmd.sprite->name != "bar_fill") continue;
        ++fills;
        EXPECT_FLOAT_EQ(cmd.dst.w, barRect.w);
        EXPECT_FLOAT_EQ(cmd.u1, 1);
    }
    EXPECT_EQ(fills, 1);

    w.Frames(1);
    EXPECT_EQ(w.engine().activeSceneName(), "scn_home");
    EXPECT_TRUE(EverythingLoaded());
}

TEST(Loading, TextsWithOnlyEnglishStillLoad) {
    TestWorld w;
    w.Overlay("texts.json", R"({"en": {"win": "Well done!", "noMoves": "Out of moves"}})");
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    EXPECT_FALSE(w.log().Contains("texts", LogLevel::Error));
    EXPECT_EQ(GameManager::gameTextsDic.size(), 11u);
    for (const char* code : {"ru", "de", "es", "fr", "it", "pt", "tr", "nl", "pl", "ja"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(GameManager::gameTextsDic.count(code));
        EXPECT_FALSE(GameManager::gameTextsDic[code].has_value());
    }
    EXPECT_EQ(GameManager::Texts().win, "Well done!");
    EXPECT_EQ(GameManager::Texts().noMoves, "Out of moves");
    EXPECT_EQ(GameManager::Texts().taskScore, "") << "a key the resource lacks is empty";
}

TEST(Loading, AMissingOrDamagedResourceIsNamedAndTheGameStillOpens) {
    struct Case {
        const char* resource;
        const char* text;  // null: the resource is missing
    };
    const Case cases[] = {
        {"texts", nullptr},
        {"texts", "{\"en\": {\"win\": "},
        {"texts", "[\"en\"]"},
        {"BlockData", nullptr},
        {"BlockData", "{\"blockData\": \"1_1_1\"}"},
        {"BlockData", "{\"blockData\": [1, 2]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resource) + " " + (c.text ? c.text : "missing"));
        TestWorld w;
        const std::string file = std::string(c.resource) + ".json";
        if (c.text) {
            w.Overlay(file, c.text);
        } else {
            // Only the overlay is read from now on; it mirrors the shipped assets but one file.
            for (const auto& entry : fs::directory_iterator(testing::ShippedAssets()))
                if (entry.path().filename() != file)
                    fs::create_symlink(entry.path(), w.overlay() / entry.path().filename());
            w.engine().resources() = TextResources({w.overlay()});
        }
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        EXPECT_TRUE(w.log().Contains("\"" + std::string(c.resource) + "\"", LogLevel::Error));
        if (std::string(c.resource) == "texts") {
            EXPECT_FALSE(GameManager::gameTextsDic["en"].has_value());
            EXPECT_EQ(GameManager::Texts().win, "");
            EXPECT_FALSE(GameManager::listBlockData.empty());
        } else {
            EXPECT_TRUE(GameManager::listBlockData.empty());
            EXPECT_TRUE(GameManager::gameTextsDic["en"].has_value());
        }
        EXPECT_EQ(GameManager::dataSave.heart, 5) << "the progress loads all the same";
    }
}

}  // namespace
}  // namespace tf
