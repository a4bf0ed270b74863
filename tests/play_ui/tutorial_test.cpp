// The tutorial: the one-time text of a tutorial level with the goal's icon inline, when it
// shows and when not, the touch that closes it, and the hand that acts out the first move.
#include <gtest/gtest.h>

#include <string>

#include "board/block_color_define.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "play_ui/tutorial_control.h"
#include "play_ui/ui_top_control.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;

// One square: any drop on an empty board fits.
constexpr const char* kSquarePool = R"({"blockData": ["00000,00000,00100_1_1"]})";

// Reads the popup through the singleton at each call instead of keeping a pointer, because several
// tests build a new world per loop pass and a kept pointer would belong to an earlier world. The
// instance is dereferenced unchecked, so a level has to be started first.
GameObject* Popup() {
    return TutorialControl::instance->tutorialPopup;
}
std::string PopupText() {
    return TutorialControl::instance->tTutorial->text;
}
// Builds the tag from the icon the top bar shows at this moment, so the expected text follows the
// goal of whichever level was started.
std::string IconTag() {
    return "<sprite name=" + UITopControl::instance->iTargetIcon->sprite->name + ">";
}

TEST(Tutorial, AFirstPlayShowsTheTextWithTheGoalIconAndTheNextTouchClosesItAndPlays) {
    TestWorld w;
    w.Overlay("BlockData.json", kSquarePool);
    // Starting the level taps the goal line away: a touch within the first 2.5 seconds.
    ASSERT_TRUE(w.StartLevel(9));
    // 2.2 seconds stays short of the 2.5 second mark and the further 0.4 makes 2.6, so the two
    // checks bracket the moment of opening.
    w.Step(2.2);
    EXPECT_FALSE(Popup()->activeSelf()) << "not before 2.5 seconds";
    w.Step(0.4);
    ASSERT_TRUE(Popup()->activeSelf());

    // Level 9's goal is a colour: its icon is that colour's square.
    ASSERT_EQ(w.Game()->target().type, TGT_COLOR);
    EXPECT_EQ(UITopControl::instance->iTargetIcon->sprite,
              BlockColorDefine::instance->GetBlockSpriteByColor(w.Game()->target().color));
    const std::string text = GameManager::Texts().tutorial_color;
    // Without a placeholder in the shipped text, the comparison below would hold without proving
    // that the icon was filled in.
    ASSERT_NE(text.find("{ICON}"), std::string::npos);
    EXPECT_EQ(PopupText(), ReplacePlaceholder(text, "{ICON}", IconTag()));

    w.Step(3);
    EXPECT_TRUE(Popup()->activeSelf()) << "it waits for a touch";
    // The counter runs down, so one placed shape gives moves - 1. It is read before the drag, and
    // the second stepped afterwards lets the drop finish before the count is compared.
    const int moves = w.Game()->moveCount();
    w.DragShape(0, 4, 4);
    EXPECT_FALSE(Popup()->activeSelf());
    w.Step(1);
    EXPECT_EQ(w.Game()->moveCount(), moves - 1) << "the closing touch also moved a shape";
}

TEST(Tutorial, WithTheGoalPopupStillUpTheTextWaitsAndTheTapThatClosesThePopupLeavesItOpen) {
    TestWorld w;
    w.Overlay("BlockData.json", kSquarePool);
    // Passing false leaves the goal popup standing, which the plain call taps away. Three seconds
    // is past the 2.5 second mark, so what still holds the text back is the popup.
    ASSERT_TRUE(w.StartLevel(9, false));
    w.Step(3);
    EXPECT_FALSE(Popup()->activeSelf()) << "opened under the goal popup";

    w.Tap("targetPopup");
    ASSERT_FALSE(w.Find("targetPopup"));
    w.Frames(2);
    ASSERT_TRUE(Popup()->activeSelf()) << "it opens once the goal popup has closed";
    EXPECT_NE(PopupText(), "");
    w.Step(1);
    EXPECT_TRUE(Popup()->activeSelf()) << "the closing tap also closed the text";

    w.Tap("bPause");
    EXPECT_FALSE(Popup()->activeSelf()) << "the next touch closes it";
}

TEST(Tutorial, WhileTheWindowRestsUnderTheGoalPopupTheTextStillOpensWhenThePopupCloses) {
    TestWorld w;
    w.Overlay("BlockData.json", kSquarePool);
    ASSERT_TRUE(w.StartLevel(9, false));
    w.Rest(2);  // the board and the popup come in
    // The number compared is a count of frames: fewer than 10 in 3 seconds means the waiting popup
    // does not keep the window drawing.
    EXPECT_LT(w.Rest(3), 10) << "the goal popup waits for its touch at rest";
    EXPECT_FALSE(Popup()->activeSelf());
    w.Tap("targetPopup");
    const int frames = w.Rest(1, [] { return Popup()->activeSelf(); });
    EXPECT_TRUE(Popup()->activeSelf());
    EXPECT_LE(frames, 2);
}

TEST(Tutorial, TheBackKeyPausesOverTheTextAndTheGameResumesWithTheTextStillThere) {
    // The two ways back into the game from the pause popup: its play button and the back key.
    for (const char* resume : {"tap pausePopup/bPlay", "key back"}) {
        SCOPED_TRACE(resume);
        // Each way of resuming gets its own world, so the second pass begins again with an
        // unplayed level and its text.
        TestWorld w;
        w.Overlay("BlockData.json", kSquarePool);
        ASSERT_TRUE(w.StartLevel(9));
        w.Step(3);
        ASSERT_TRUE(Popup()->activeSelf());

        ASSERT_TRUE(w.RunScriptLine("key back"));
        w.Frames(1);
        EXPECT_TRUE(w.Find("pausePopup")) << "the back key pauses the game";
        // Scale 0 stops game time under the pause popup. It must be back at 1 after resuming,
        // since the Step(1) at the end relies on game time to finish the drop.
        EXPECT_EQ(w.engine().time().timeScale, 0);
        EXPECT_TRUE(Popup()->activeSelf()) << "the text waits under the pause popup";

        ASSERT_TRUE(w.RunScriptLine(resume));
        w.Frames(1);
        EXPECT_FALSE(w.Find("pausePopup"));
        EXPECT_EQ(w.engine().time().timeScale, 1);
        EXPECT_TRUE(Popup()->activeSelf()) << "the text is there again after the pause";

        // The next touch on the board closes it, as before the pause.
        const int moves = w.Game()->moveCount();
        w.DragShape(0, 4, 4);
        EXPECT_FALSE(Popup()->activeSelf());
        w.Step(1);
        EXPECT_EQ(w.Game()->moveCount(), moves - 1);
    }
}

TEST(Tutorial, AWonLevelOrALevelWithoutATutorialShowsNothing) {
    struct Case {
        int level, stars;
    };
    // Level 9 has a text, but one star is already enough to count as won. Level 3 has no stars, so
    // there it is the missing tutorial that keeps the popup shut.
    for (const Case c : {Case{9, 1}, Case{9, 3}, Case{3, 0}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", " << c.stars << " stars");
        TestWorld w;
        testing::ReachHome(w);
        // The list is indexed by the level number itself, with no minus one, and is changed before
        // the level starts so that the start sees the stars.
        GameManager::dataSave.stagesList[static_cast<size_t>(c.level)].stars = c.stars;
        ASSERT_TRUE(w.StartLevel(c.level));
        w.Step(4);
        EXPECT_FALSE(Popup()->activeSelf());
        EXPECT_EQ(PopupText(), "");
    }
}

TEST(Tutorial, EveryIconPlaceholderIsFilledAndAnEmptyTextShowsNothing) {
    struct Case {
        int level;
        bool shown;
        std::string expected;  // "#" stands for the icon tag
    };
    // The rows cover a text with two placeholders, one with none and an empty one, which must keep
    // the popup closed.
    const Case cases[] = {
        {9, true, "# or #?"},
        {17, true, "Wipe the board"},
        {41, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TestWorld w;
        w.Overlay(
            "texts.json",
            R"({"en": {"tutorial_color": "{ICON} or {ICON}?", "tutorial_dirt": "Wipe the board",
                             "tutorial_ice": ""}})");
        ASSERT_TRUE(w.StartLevel(c.level));
        w.Step(3);
        EXPECT_EQ(Popup()->activeSelf(), c.shown);
        std::string expected = c.expected;
        // Each pass replaces the first "#" left, so "# or #?" takes two passes. The loop ends
        // because the tag that goes in holds no "#" itself.
        for (size_t at = expected.find('#'); at != std::string::npos; at = expected.find('#'))
            expected.replace(at, 1, IconTag());
        EXPECT_EQ(PopupText(), expected);
    }
}

TEST(Tutorial, OnTheFirstLevelTheHandActsOutTheMoveUntilAShapeIsPlaced) {
    TestWorld w;
    w.Overlay("BlockData.json", kSquarePool);
    ASSERT_TRUE(w.StartLevel(1));
    TutorialHand* hand = TutorialControl::instance->tutorialHand;
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    while (!Popup()->activeSelf()) w.Frames(1);
    ASSERT_TRUE(hand->gameObject()->activeSelf());
    EXPECT_EQ(hand->render->sprite, hand->sprClick);

    // From the middle shape of the tray up to the board, over one second.
    const Vec3 from = w.Game()->listStartBlock[1]->transform().position();
    const Vec3 to = w.Game()->GridAt(4, 5)->transform().position();
    const Vec3 start = hand->transform().position();
    // The hand is drawn 0.6 below the point it indicates. The tolerance leaves room for the little
    // way it may already have moved in the frame that showed it.
    EXPECT_NEAR(start.y, from.y - 0.6f, 0.2f);
    w.Step(0.5);
    const Vec3 middle = hand->transform().position();
    // Half a second is half the way: with from.y = -4 and to.y = 2 the hand would be near -1 - 0.6
    // = -1.6.
    EXPECT_NEAR(middle.y, (from.y + to.y) / 2 - 0.6f, 0.3f);
    // This brings the total to 1.3 seconds, past the one second of travel; 1.8 falls in the way
    // back and 3.3 in the next round.
    w.Step(0.8);
    EXPECT_NEAR(hand->transform().position().y, to.y - 0.6f, 0.25f) << "held at the end";
    EXPECT_EQ(hand->render->sprite, hand->sprClick);
    w.Step(0.5);
    EXPECT_EQ(hand->render->sprite, hand->sprRelease) << "lifted for the way back";
    EXPECT_LT(hand->transform().position().y, to.y - 0.6f);
    w.Step(1.5);
    EXPECT_EQ(hand->render->sprite, hand->sprClick) << "and round again";

    w.DragShape(0, 4, 4);
    w.Step(1);
    EXPECT_FALSE(hand->gameObject()->activeSelf()) << "its work is done once a shape is placed";
}

}  // namespace
}  // namespace tf
