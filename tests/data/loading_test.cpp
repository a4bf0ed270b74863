// The start-up loader: the bar fills for about a second, then everything loads in one frame and
// the home scene opens, also when a resource is missing or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The window's first frame shows the loading backdrop alone (its picture is made while the
// window opens); the logo, the title and the bar fade in over it in the next quarter second of
// real time and then stand exactly as the scene set them.
TEST(Loading, TheFirstFrameIsTheBackdropAloneAndTheRestFadesInOverAQuarterSecond) {
    TestWorld w;
    const Vec2 screen = w.engine().screenSize();
    auto shown = [&] {
        std::vector<const DrawCmd*> out;
        for (const DrawCmd& cmd : w.engine().lastDrawList().cmds)
            if (cmd.color.a > 0) out.push_back(&cmd);
        return out;
    };
    auto alphaOf = [&](const std::string& name) {
        for (const DrawCmd* cmd : shown())
            if (cmd->sprite && cmd->sprite->name == name) return cmd->color.a;
        return 0.0f;
    };
    w.Frames(1);
    const std::vector<const DrawCmd*> first = shown();
    ASSERT_EQ(first.size(), 1u) << "the first frame draws the backdrop and nothing else";
    ASSERT_NE(first[0]->sprite, nullptr);
    EXPECT_EQ(first[0]->sprite->name, "bg_loading");
    EXPECT_EQ(first[0]->color.a, 1);
    EXPECT_TRUE(first[0]->dst.x <= 0 && first[0]->dst.y <= 0 &&
                first[0]->dst.x + first[0]->dst.w >= screen.x &&
                first[0]->dst.y + first[0]->dst.h >= screen.y);
    // The opening picture rasterised ahead is the very picture this frame draws.
    const DrawList opening = OpeningPictures(w.engine().sprites(), w.engine().resources(), screen);
    ASSERT_FALSE(opening.cmds.empty());
    EXPECT_EQ(opening.cmds[0].sprite, first[0]->sprite);
    EXPECT_EQ(opening.cmds[0].dst.w, first[0]->dst.w);
    EXPECT_EQ(opening.cmds[0].dst.h, first[0]->dst.h);
    EXPECT_EQ(opening.cmds[0].u0, first[0]->u0);
    EXPECT_EQ(opening.cmds[0].v0, first[0]->v0);

    // The fade's first frame draws only pictures made while the window opened, at their size.
    w.Frames(1);
    for (const DrawCmd* cmd : shown()) {
        if (!cmd->sprite) continue;
        // The whole picture's size at rest, of which a bar shows its filled part.
        const float rest = cmd->animScale > 0 ? cmd->animScale : 1;
        const float w = cmd->dst.w / std::abs(cmd->u1 - cmd->u0) / rest;
        const float h = cmd->dst.h / std::abs(cmd->v1 - cmd->v0) / rest;
        const bool made = std::any_of(opening.cmds.begin(), opening.cmds.end(), [&](auto& o) {
            return o.sprite == cmd->sprite &&
                   std::abs(o.dst.w / std::abs(o.u1 - o.u0) - w) < 0.5f &&
                   std::abs(o.dst.h / std::abs(o.v1 - o.v0) - h) < 0.5f;
        });
        EXPECT_TRUE(made) << cmd->sprite->name << " at " << cmd->dst.w << "x" << cmd->dst.h;
    }
    w.Frames(7);
    EXPECT_GT(alphaOf("logo"), 0);
    EXPECT_LT(alphaOf("logo"), 1);
    w.Frames(8);
    EXPECT_EQ(w.Find("OpeningCurtain"), nullptr) << "gone a quarter second after the first frame";
    EXPECT_EQ(alphaOf("logo"), 1);
    EXPECT_EQ(alphaOf("bar_back"), 1);
    const Text* title = w.Find("title")->GetComponent<Text>();
    EXPECT_EQ(title->color.a, 1);
    EXPECT_EQ(title->outline.a, Color::Hex(0x2A1B5E, 0.85f).a)
        << "the title's outline is back as the scene set it";
}

// The home scene opens without a fader, so the loading screen has its backdrop made first: the
// picture it asks for is exactly the one the home scene's first frame draws.
TEST(Loading, TheHomeBackdropIsAskedForAtTheSizeTheHomeSceneDrawsIt) {
    TestWorld w;
    w.Frames(1);
    auto backdrop = [](const DrawList& list) -> std::optional<DrawCmd> {
        for (const DrawCmd& cmd : list.cmds)
            if (cmd.sprite && cmd.sprite->name == kHomeBackdrop) return cmd;
        return std::nullopt;
    };
    const std::optional<DrawCmd> asked = backdrop(w.engine().BuildRestDrawList());
    ASSERT_TRUE(asked) << "the loading screen asks for the home backdrop";
    while (w.engine().activeSceneName() == kLoadingScene) w.Frames(1);
    w.Frames(1);
    const std::optional<DrawCmd> drawn = backdrop(w.engine().lastDrawList());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(asked->sprite, drawn->sprite);
    for (auto [a, b] : {std::pair{asked->dst.w, drawn->dst.w},
                        {asked->dst.h, drawn->dst.h},
                        {asked->u0, drawn->u0},
                        {asked->u1, drawn->u1},
                        {asked->v0, drawn->v0},
                        {asked->v1, drawn->v1}})
        EXPECT_FLOAT_EQ(a, b);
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
    // The window's first frame (the backdrop alone), then one long one.
    w.Frames(1);
    w.engine().Tick(1.5);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.5f + 1 / 60.0f);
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
