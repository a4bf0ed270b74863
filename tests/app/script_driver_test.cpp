// The driver's command table: every command refuses a line that does not fit its row with the
// row's own usage, the command list in the README is the table's, and a name that is not on
// screen is answered with the names that are. The dump tells a player from outside (the browser
// test's finger) where each thing is and what each tray shape is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/script_driver.h"
#include "app/state_dump.h"
#include "board/gameplay_control.h"
#include "platform/ui.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;

TEST(ScriptCommands, ALineThatDoesNotFitItsCommandIsRefusedWithTheCommandsUsage) {
    TestWorld w;
    ScriptDriver driver(w.engine(), &w.clock());
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"frames", "frames wants N"},
        {"frames 1.9", "frames wants N: N is a whole number from 0 to 1000000, not \"1.9\""},
        {"wait 86401", "wait wants S: S is seconds from 0 to 86400, not \"86401\""},
        {"move 10 nan", "move wants X Y: Y is screen pixels from -1000000 to 1000000, not \"nan\""},
        {"drag_shape 0 4", "drag_shape wants K X Y"},
        {"drag_shape 0 4 x", "drag_shape wants K X Y: Y is a whole number, not \"x\""},
        {"level 101", "level wants N: N is a whole number from 1 to 100, not \"101\""},
        {"clock 5", "clock wants +S: S is seconds from 0 to 1000000 after a +, not \"5\""},
        {"key front", "key wants back, not \"front\""},
        {"tap a b", "tap wants NAME, not 2 values"},
        {"up 5", "up wants no values, not 1 value"},
        {"type", "type wants NAME TEXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(driver.Execute(c.line, error));
        EXPECT_EQ(error, c.error);
    }
    // One word too many, for every row that does not take the rest of the line.
    for (const ScriptDriver::Command& command : ScriptDriver::Commands()) {
        SCOPED_TRACE(command.name);
        EXPECT_FALSE(command.help.empty());
        if (!command.args.empty() && command.args.back().kind == ScriptDriver::Arg::Kind::Rest)
            continue;
        std::string line(command.name);
        for (size_t i = 0; i <= command.args.size(); ++i) line += " x";
        std::string error;
        EXPECT_FALSE(driver.Execute(line, error));
        EXPECT_TRUE(error.ends_with(", not " + std::to_string(command.args.size() + 1) +
                                    (command.args.empty() ? " value" : " values")))
            << error;
    }
    std::string error;
    EXPECT_FALSE(driver.Execute("frobnicate 3", error));
    EXPECT_TRUE(error.starts_with("unknown command \"frobnicate\" (the commands are frames, "))
        << error;
    for (const ScriptDriver::Command& command : ScriptDriver::Commands())
        EXPECT_NE(error.find(std::string(command.name)), std::string::npos) << command.name;
}

TEST(ScriptCommands, TheReadmesCommandListIsTheTables) {
    std::ifstream in(std::filesystem::path(TENFOLD_SOURCE_DIR) / "README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    const std::string text = readme.str();
    const size_t from = text.find("--headless --script FILE");
    const size_t to = text.find("For example", from);
    ASSERT_NE(to, std::string::npos);
    const std::string list = text.substr(from, to - from);
    for (const ScriptDriver::Command& command : ScriptDriver::Commands())
        EXPECT_NE(list.find("`" + ScriptDriver::Usage(command) + "`"), std::string::npos)
            << ScriptDriver::Usage(command) << " is not in the README's command list";
}

TEST(ScriptCommands, ANameThatIsNotThereIsAnsweredWithTheNamesThatAre) {
    TestWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    w.Step(1);
    ScriptDriver driver(w.engine(), &w.clock());
    std::string error;
    EXPECT_FALSE(driver.Execute("tap bPlya", error));
    // Only what shows answers: the hidden quit question and language chooser are not listed.
    EXPECT_EQ(error,
              "no active object \"bPlya\"; tappable now: bLanguage, bMail, bPlay, bSound, "
              "bSymbols");
    EXPECT_FALSE(driver.Execute("type InputField_Email jane@mail.com", error));
    EXPECT_EQ(error, "no active input field named \"InputField_Email\"; input fields now: none");

    // A screen full of buttons lists the first 30 by name and counts the rest, on one line.
    for (int i = 0; i < 40; ++i) {
        std::string name = std::to_string(i);
        name = "A" + std::string(2 - name.size(), '0') + name;
        w.engine().CreateObject(name)->AddComponent<Button>();
    }
    w.engine().CreateObject("AAhidden")->AddComponent<Toggle>();
    w.engine().FindObject("AAhidden")->SetActive(false);
    EXPECT_FALSE(driver.Execute("press bPlya", error));
    EXPECT_TRUE(error.starts_with("no active object \"bPlya\"; tappable now: A00, A01, ")) << error;
    EXPECT_NE(error.find("A29, …and 15 more"), std::string::npos) << error;
    EXPECT_EQ(error.find("A30"), std::string::npos) << error;
    EXPECT_EQ(error.find("AAhidden"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// A press at the centre of a dumped rectangle reaches the object of that name (or a part of it):
// buttons on the screen, and board cells and tray shapes through the camera, whose y runs the
// other way.
TEST(StateDump, ARectanglesCentreIsWhereAFingerReachesItsObject) {
    TestWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    w.Step(1);
    const auto reaches = [&w](const std::vector<std::string>& names) {
        const nlohmann::ordered_json dump = MakeStateDump(w.engine());
        const Vec2 screen = w.engine().screenSize();
        EXPECT_EQ(dump["screen"]["width"], screen.x);
        EXPECT_EQ(dump["screen"]["height"], screen.y);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(dump["rects"].contains(name));
            const auto& r = dump["rects"][name];
            const Rect rect{r["x"], r["y"], r["w"], r["h"]};
            EXPECT_GT(rect.w, 0);
            EXPECT_GT(rect.h, 0);
            const GameObject* want = w.Find(name);
            const GameObject* hit = w.engine().PointerTargetAt(rect.Center());
            while (hit && hit != want) hit = hit->parent();
            EXPECT_EQ(hit, want);
        }
    };
    reaches({"bPlay", "bSound", "bLanguage"});
    ASSERT_TRUE(w.StartLevel(1));
    reaches({"Gird_X0_Y0", "Gird_X9_Y0", "Gird_X0_Y9", "Gird_X7_Y2", "startBlock0", "startBlock2",
             "bPause"});
}

// A tray shape's dumped squares [i, j] land on cells [X + i - 2, Y + j - 2] when the shape is
// dragged onto [X, Y]: what the browser test relies on to choose its moves.
TEST(StateDump, ATrayShapesSquaresAreTheCellsItCovers) {
    TestWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    ASSERT_TRUE(w.StartLevel(1));
    constexpr int kAnchors[] = {2, 5, 7};
    w.Step(3);  // past the tutorial's text, which the drag's press closes anyway
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const nlohmann::ordered_json before = MakeStateDump(w.engine());
        const auto& squares = before["play"]["tray"][k]["squares"];
        ASSERT_FALSE(squares.empty());
        const int X = kAnchors[k], Y = kAnchors[k];
        w.DragShape(k, X, Y);
        w.Step(1);
        std::set<std::pair<int, int>> want, got;
        for (const auto& square : squares)
            want.insert({X + square[0].get<int>() - 2, Y + square[1].get<int>() - 2});
        const nlohmann::ordered_json after = MakeStateDump(w.engine());
        for (const auto& cell : after["play"]["cells"])
            if (cell["haveBlockCell"] &&
                !(before["play"]["cells"][cell["y"].get<int>() * 10 + cell["x"].get<int>()]
                        ["haveBlockCell"]))
                got.insert({cell["x"].get<int>(), cell["y"].get<int>()});
        EXPECT_EQ(after["play"]["moveCount"], before["play"]["moveCount"].get<int>() - 1);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace tf
