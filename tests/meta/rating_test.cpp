// The rating popup: when the home scene asks, what each answer does to the saved rating, the
// feedback mail and its escaping.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "data/game_manager.h"
#include "meta/home_control.h"
#include "meta/load_scene_fading.h"
#include "meta/rate_control.h"
#include "platform/app_services.h"
#include "platform/key_value_store.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::DataFolder;
using testing::TestWorld;

// RunWith puts this under the supportEmail setting, and the mail test expects it straight after
// "mailto:".
constexpr const char* kSupport = "help@tenfold.example";

// A run of the game that starts with this progress behind it, at its home scene.
std::unique_ptr<TestWorld> RunWith(const DataFolder& folder, int levelMax, bool isRate) {
    {
        // The first world sits in a block of its own, so it is gone before the second one opens
        // the same folder. The second run gets its progress from what SaveData wrote there.
        TestWorld before(folder.path, {});
        testing::ReachHome(before);
        GameManager::dataSave.levelMax = levelMax;
        // The last level played is one behind the newest open one: levelMax 6 gives lastLevel 5.
        GameManager::dataSave.lastLevel = levelMax - 1;
        GameManager::dataSave.isRate = isRate;
        GameManager::SaveData();
    }
    auto w = std::make_unique<TestWorld>(folder.path, testing::WorldOptions{});
    w->engine().settings().Set("supportEmail", kSupport);
    testing::ReachHome(*w);
    return w;
}

// Looked up through HomeControl::instance at each call, so after a trip to the map the tests look
// at the popup of the home scene that is loaded now, not at a pointer kept from before.
GameObject* RatePopup() {
    return HomeControl::instance->ratePopup;
}
RateControl* Rate() {
    return RatePopup()->GetComponent<RateControl>();
}

// Percent-decoding, to read back what the mail application receives.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A percent sign counts as an escape only with two hex digits behind it; a cut-off "%2" is
        // copied as it stands. A plus is copied too, so an encoder that wrote spaces as plus signs
        // would fail the comparison.
        if (s[i] == '%' && i + 2 < s.size() &&
            std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            // "2B" read in base 16 is 43, the plus sign. The loop's own step then passes the
            // percent sign, and the 2 added below passes the digits.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Lets "%2b" and "%2B" compare equal. It also hides the case of ordinary letters, which is why the
// tests check the text through Unescape as well.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(Rating, TheHomeSceneAsksOnceARunOnceSixLevelsAreOpenAndNoRatingWasGiven) {
    struct Case {
        int levelMax;
        bool isRate, asked;
    };
    // Six is the lowest levelMax that brings up the popup and five lies just below it; the last
    // case has enough levels but is already rated.
    for (const Case c : {Case{6, false, true}, Case{40, false, true}, Case{5, false, false},
                         Case{6, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "levelMax " << c.levelMax << ", isRate " << c.isRate);
        DataFolder folder;
        auto w = RunWith(folder, c.levelMax, c.isRate);
        EXPECT_EQ(RatePopup()->activeSelf(), c.asked);
        if (!c.asked) continue;

        w->Tap("ratePopup/panel/bClose");
        EXPECT_FALSE(RatePopup()->activeSelf());
        testing::OpenMapFromHome(*w);
        // The untouched tick box left isRate false, so the rebuilt home scene meets the same
        // conditions as before. Only the memory of having asked in this run can keep the popup
        // closed.
        LoadSceneFading::LoadScene("scn_home");
        testing::ReachHome(*w);
        EXPECT_FALSE(RatePopup()->activeSelf()) << "not a second time in the run";
    }
}

TEST(Rating, EachAnswerClosesThePopupAndOnlyAnUntickedCloseLeavesTheRatingOpen) {
    struct Case {
        const char* button;
        bool tick, rated;
    };
    // Closing is the one answer whose result depends on the tick box, so it appears both ways.
    for (const Case c : {Case{"bClose", false, false}, Case{"bClose", true, true},
                         Case{"bNotNow", false, true}, Case{"bRate", false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.button << (c.tick ? " ticked" : ""));
        DataFolder folder;
        auto w = RunWith(folder, 6, false);
        ASSERT_TRUE(RatePopup()->activeSelf());
        // Opened the way that stops the game clock: closing always restarts it.
        Rate()->Enable();
        // Without a stopped clock here, the later check for a time scale of 1 would prove nothing.
        ASSERT_EQ(w->engine().time().timeScale, 0);
        if (c.tick) w->Tap("ratePopup/panel/tgNeverShowAgain");
        EXPECT_EQ(Rate()->tgNeverShowAgain->isOn(), c.tick);

        w->Tap(std::string("ratePopup/panel/") + c.button);
        EXPECT_FALSE(RatePopup()->activeSelf());
        EXPECT_EQ(w->engine().time().timeScale, 1);
        EXPECT_EQ(GameManager::dataSave.isRate, c.rated);
        EXPECT_EQ(testing::StoredProgress(*w).isRate, c.rated) << "saved at once";
        // The "Rate" key belongs to the mail path, which sets it to 1; these answers go into the
        // saved progress alone.
        EXPECT_FALSE(w->engine().store().HasKey("Rate"));
    }
}

TEST(Rating, TheFeedbackMailGoesToTheSupportAddressWithTheDeviceInItsBody) {
    DataFolder folder;
    auto w = RunWith(folder, 6, false);
    GameObject* feedback = Rate()->ratePopup2;
    w->Tap("ratePopup/panel/bFeedBack");
    EXPECT_TRUE(feedback->activeSelf());
    EXPECT_FALSE(RatePopup()->activeSelf());
    EXPECT_EQ(w->engine().time().timeScale, 1);

    w->Tap("ratePopup2/panel/bEmailUs");
    // The cast to a reference throws if the world runs on other app services, so the test cannot
    // go on with a wrong type.
    auto& app = dynamic_cast<DesktopAppServices&>(w->engine().app());
    ASSERT_EQ(app.openedUrls().size(), 1u);
    const std::string link = app.openedUrls().back();
    const std::string head = std::string("mailto:") + kSupport + "?subject=FEEDBACK&body=";
    ASSERT_EQ(link.substr(0, head.size()), head);
    const std::string body = link.substr(head.size());
    // Spaces and line breaks must all be escaped. A bare plus is refused too, as some mail
    // applications would show it literally.
    EXPECT_EQ(body.find_first_of(" +\n"), std::string::npos);
    EXPECT_NE(Upper(body).find("LEAVE%20YOUR%20FEEDBACK"), std::string::npos);
    EXPECT_NE(Upper(body).find("%0A%0A%0A%0A%0A"), std::string::npos);
    EXPECT_EQ(
        Unescape(body),
        "Please leave your feedback here: \n\n\n\n\n_____________________\n\nPlease Do Not Modify "
        "This:\n\nModel: " +
            app.DeviceModel() + "\nOS: " + app.OperatingSystem() + "\n_____________________");

    // Writing in is noted in the key-value store, apart from dataSave.isRate, which stays false
    // below.
    EXPECT_EQ(w->engine().store().GetInt("Rate"), 1);
    EXPECT_FALSE(feedback->activeSelf());
    EXPECT_FALSE(RatePopup()->activeSelf());
    EXPECT_FALSE(GameManager::dataSave.isRate) << "writing in is no rating";
}

TEST(Rating, MyEscapeURLKeepsLettersAndDigitsAndSendsSpacesAsPercentTwenty) {
    struct Case {
        std::string in, out;  // hex digits compared without regard to case
    };
    // The accented letter is two bytes in UTF-8 and each becomes its own triplet. The percent sign
    // must be escaped as well, or "50%" could not be told from the start of an escape.
    const Case cases[] = {
        {"FEEDBACK", "FEEDBACK"}, {"Model 7", "Model%207"},     {"1+1", "1%2B1"}, {"a\nb", "a%0Ab"},
        {"50%", "50%25"},         {"caf\xC3\xA9", "caf%C3%A9"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string escaped = RateControl::MyEscapeURL(c.in);
        EXPECT_EQ(Upper(escaped), Upper(c.out));
        EXPECT_EQ(Unescape(escaped), c.in);
    }
    // Whatever else a mail link would trip on comes out as a %XX triplet.
    const std::string escaped = RateControl::MyEscapeURL("a?b&c=d#e/f:g@h");
    // This shows that no delimiter is left bare; the decoding below shows that none was simply
    // dropped.
    EXPECT_EQ(escaped.find_first_of("?&=#/:@"), std::string::npos);
    EXPECT_EQ(Unescape(escaped), "a?b&c=d#e/f:g@h");
}

}  // namespace
}  // namespace tf
