// The audio service: the clip table, the one switch for all audio, music that never restarts,
// delayed effects on the game clock, and the switch kept across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "meta/load_scene_fading.h"
#include "platform/key_value_store.h"
#include "platform/ui.h"
#include "support/test_world.h"

namespace tf {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

// An engine with the game's scenes registered but none loaded.
testing::WorldOptions EmptyEngine() {
    testing::WorldOptions options;
    // With startGame off nothing loads a scene, so the service under test is the one the test
    // builds by hand and no home scene asks for a theme on its own.
    options.startGame = false;
    return options;
}

// An audio service of our own, with a clip table that shows the case.
AudioManager* MakeAudio(TestWorld& w, std::vector<AudioStruct> table) {
    // Builds the service the way a scene would: two players on one object, told apart by their
    // channel, then the manager that holds both. The table is handed over as given, duplicates
    // included.
    GameObject* o = w.engine().CreateObject("audio");
    auto* sound = o->AddComponent<AudioSource>();
    auto* music = o->AddComponent<AudioSource>();
    music->channel = AudioSource::Channel::Music;
    auto* audio = o->AddComponent<AudioManager>();
    audio->AS_SOUND = sound;
    audio->AS_MUSIC = music;
    audio->listAudioStruct = std::move(table);
    // The players and the table are set after AddComponent, so the manager can only read them
    // later. This frame lets it fill audioDic; callers check the dictionary and play sounds right
    // after.
    w.Frames(1);
    return audio;
}

// For moments when other sounds may be in the list too and only the number of one clip matters.
int Count(const std::vector<std::string>& played, const std::string& name) {
    return static_cast<int>(std::count(played.begin(), played.end(), name));
}

// Three entries for two types: both AC_POP entries share one slot in audioDic, so its size is 2,
// and the later entry must not replace the clip of the earlier one.
TEST(AudioManager, TheFirstEntryForATypeWins) {
    TestWorld w(EmptyEngine());
    const ClipId first = w.audio().LoadClip("pop first", {});
    // The clips carry no samples. Only their names matter, since TakePlayed reports what was
    // played by name.
    const ClipId second = w.audio().LoadClip("pop second", {});
    const ClipId coin = w.audio().LoadClip("coin", {});
    AudioManager* audio = MakeAudio(w, {{AC_POP, first}, {AC_COIN, coin}, {AC_POP, second}});
    EXPECT_EQ(audio->audioDic.size(), 2u);
    audio->PlaySound(AC_POP);
    audio->PlaySound(AC_COIN);
    EXPECT_EQ(w.audio().TakePlayed(), (std::vector<std::string>{"pop first", "coin"}));
}

// Covers each way of asking: an effect, a value outside the enum, music and a delayed effect. The
// table knows only AC_POP, so each request must end in a logged error and no sound.
TEST(AudioManager, ATypeWithoutAClipIsLoggedAndPlaysNothing) {
    TestWorld w(EmptyEngine());
    AudioManager* audio = MakeAudio(w, {{AC_POP, w.audio().LoadClip("pop", {})}});
    audio->PlaySound(AC_BUTTON);
    // 42 matches no enumerator, so the log has no name of its own for it and says AC_UNKNOWN.
    audio->PlaySound(static_cast<AudioClipType>(42));
    audio->PlayMusic(AC_MAIN_MUSIC);
    audio->PlaySoundTime(AC_LOSE, 0.1f);
    // Longer than the 0.1 second delay, so the delayed request has come due before the checks and
    // silence can't just mean it is still waiting.
    w.Step(0.2);
    EXPECT_TRUE(w.audio().played().empty());
    EXPECT_FALSE(w.audio().IsMusicPlaying());
    for (const char* name : {"AC_BUTTON", "AC_UNKNOWN", "AC_MAIN_MUSIC", "AC_LOSE"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w.log().Contains(name, LogLevel::Error));
    }
}

// Where the clips may still be in the making when the game asks for its theme (the page's sound
// thread starts after the first frames), the table waits for them frame after frame, an effect
// of that moment is not played late, and the theme asked for starts with the table.
TEST(AudioManager, ATableThatWaitsForItsClipsStartsTheMusicAskedForMeanwhile) {
    TestWorld w(EmptyEngine());
    GameObject* o = w.engine().CreateObject("audio");
    auto* sound = o->AddComponent<AudioSource>();
    auto* music = o->AddComponent<AudioSource>();
    music->channel = AudioSource::Channel::Music;
    auto* audio = o->AddComponent<AudioManager>();
    audio->AS_SOUND = sound;
    audio->AS_MUSIC = music;
    bool ready = false;
    int tables = 0;
    // Both hooks are set before the first frame runs, so the manager finds them when it first
    // looks for its table. The counter shows how often the table is made.
    audio->makeClipTable = [&] {
        ++tables;
        return std::vector<AudioStruct>{{AC_MAIN_MUSIC, w.audio().LoadClip("theme", {})},
                                        {AC_POP, w.audio().LoadClip("pop", {})}};
    };
    // Captured by reference, so flipping the local flag further down is what the manager sees on
    // its next frame.
    audio->clipTableReady = [&ready] { return ready; };
    w.Frames(5);
    audio->PlayMusic(AC_MAIN_MUSIC);
    audio->PlaySound(AC_POP);
    w.Frames(5);
    // The builder must not be called before the clips are ready, even when music and an effect
    // have been asked for in the meantime.
    EXPECT_EQ(tables, 0);
    EXPECT_FALSE(w.audio().IsMusicPlaying());

    ready = true;
    // One frame is enough: the manager asks again each frame, so the table is made and the
    // remembered theme starts within it.
    w.Frames(1);
    EXPECT_EQ(tables, 1);
    EXPECT_TRUE(w.audio().IsMusicPlaying());
    EXPECT_EQ(w.audio().ClipName(w.audio().musicClip()), "theme");
    // The AC_POP asked for during the wait is dropped, not queued. Only the music request is
    // remembered.
    EXPECT_TRUE(w.audio().played().empty());
    // A request made while the table is awaited is no missing clip, so it must not log the error
    // that a type without an entry does.
    EXPECT_FALSE(w.log().Contains("No clip", LogLevel::Error));
    audio->PlaySound(AC_POP);
    EXPECT_EQ(w.audio().TakePlayed(), (std::vector<std::string>{"pop"}));
}

// The game at its home scene.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        w.Frames(1);  // the home scene starts
        // A scene with a single bare object. Going there leaves home without anything that would
        // start the theme, so a return home is the only cause of a new start.
        w.engine().RegisterScene("scn_stub", [](Engine& e) { e.CreateObject("stub"); });
        audio = AudioManager::instance.get();
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(audio->sprSoundOn, nullptr);
        ASSERT_NE(audio->sprSoundOff, nullptr);
    }
    // Changes scene through the game's own fade, then runs another 0.1 seconds so the new scene
    // has started before the test looks at it.
    void GoTo(const std::string& scene) {
        LoadSceneFading::LoadScene(scene);
        ASSERT_TRUE(w.StepUntilScene(scene));
        w.Step(0.1);
    }
    // Gives null when the icon isn't found. SetUp has made sure both switch sprites are non-null,
    // so a missing icon fails the comparison instead of crashing.
    SpriteRef SwitchFace() {
        GameObject* icon = w.Find("bSound/icon");
        return icon ? icon->GetComponent<Image>()->sprite : nullptr;
    }
    // Reads the record back from the store, not from GameManager::dataSave, so it shows what was
    // written. With no record yet it gives the defaults.
    DataSaveModule Stored() {
        auto text = w.engine().store().GetString(GameManager::kSaveKey);
        return text ? nlohmann::json::parse(*text).get<DataSaveModule>() : DataSaveModule{};
    }

    TestWorld w;
    // Kept as a plain pointer for the whole test, also after GoTo: the service has to outlive the
    // scene it came with.
    AudioManager* audio = nullptr;
};

TEST_F(AudioTest, TheHomeSceneStartsTheThemeAndTheSwitchMutesBothPlayersWithoutStoppingIt) {
    EXPECT_TRUE(w.audio().IsMusicPlaying());
    EXPECT_EQ(w.audio().ClipName(w.audio().musicClip()), "AC_MAIN_MUSIC");
    EXPECT_EQ(w.audio().musicStarts(), 1);
    EXPECT_EQ(audio->AS_SOUND->volume(), 1);
    EXPECT_EQ(audio->AS_MUSIC->volume(), 1);
    EXPECT_EQ(SwitchFace(), audio->sprSoundOn);

    w.Tap("bSound");
    EXPECT_EQ(audio->AS_SOUND->volume(), 0);
    EXPECT_EQ(audio->AS_MUSIC->volume(), 0);
    EXPECT_FALSE(GameManager::dataSave.isSoundOn);
    EXPECT_FALSE(GameManager::dataSave.isMusicOn);
    EXPECT_FALSE(Stored().isSoundOn) << "the switch is saved at once";
    EXPECT_FALSE(Stored().isMusicOn);
    EXPECT_EQ(SwitchFace(), audio->sprSoundOff);
    // Muted, not stopped: the theme runs on silently and effects still play.
    EXPECT_TRUE(w.audio().IsMusicPlaying());
    // Empties the list first, since the tap on the switch makes a sound of its own.
    w.audio().TakePlayed();
    audio->PlaySound(AC_POP);
    EXPECT_EQ(w.audio().TakePlayed(), (std::vector<std::string>{"AC_POP"}));

    w.Tap("bSound");
    EXPECT_EQ(audio->AS_SOUND->volume(), 1);
    EXPECT_EQ(audio->AS_MUSIC->volume(), 1);
    EXPECT_TRUE(Stored().isSoundOn);
    EXPECT_TRUE(Stored().isMusicOn);
    EXPECT_EQ(SwitchFace(), audio->sprSoundOn);
    EXPECT_EQ(w.audio().musicStarts(), 1) << "the theme was never restarted";
}

// AC_TAP is the answer of a button whose press asks for no sound. The lists are compared whole, so
// a tap added to a button's own sound would fail as much as a missing one.
TEST_F(AudioTest, AButtonAnswersWithATapUnlessItsPressSoundsOnItsOwn) {
    GameObject* canvas = w.engine().CreateObject("testCanvas");
    canvas->AddComponent<Canvas>();
    auto makeButton = [&](const std::string& name) {
        GameObject* o = w.engine().CreateObject(name, canvas);
        o->AddComponent<RectTransform>();
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    };
    Button* plain = makeButton("plain");
    Button* sounding = makeButton("sounding");
    sounding->onClick.Subscribe([this] { audio->PlaySound(AC_POP); });
    Button* later = makeButton("later");
    later->onClick.Subscribe([this] { audio->PlaySoundTime(AC_COIN, 0.5f); });
    w.Frames(1);
    w.audio().TakePlayed();

    const struct {
        Button* button;
        std::vector<std::string> heard;
    } cases[] = {
        {plain, {"AC_TAP"}},
        {sounding, {"AC_POP"}},
        {later, {"AC_COIN"}},  // a sound it asks for later is its answer too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->gameObject()->name());
        c.button->Click();
        // Outlasts the 0.5 second delay of the third button, so one wait serves all three cases.
        w.Step(0.6);
        EXPECT_EQ(w.audio().TakePlayed(), c.heard);
    }

    // The audio switch answers at the volume it has just set: silent going off, heard going on.
    w.Tap("bSound");
    w.Frames(2);
    EXPECT_EQ(w.audio().TakePlayed(), (std::vector<std::string>{"AC_TAP"}));
    // The played list also names effects that were muted, so the volume is what tells whether the
    // tap could be heard.
    EXPECT_EQ(audio->AS_SOUND->volume(), 0);
    w.Tap("bSound");
    w.Frames(2);
    EXPECT_EQ(w.audio().TakePlayed(), (std::vector<std::string>{"AC_TAP"}));
    EXPECT_EQ(audio->AS_SOUND->volume(), 1);
}

TEST_F(AudioTest, ComingBackHomeKeepsTheRunningThemeAndRestartsAStoppedOne) {
    GoTo("scn_stub");
    GoTo("scn_home");
    EXPECT_TRUE(w.audio().IsMusicPlaying());
    // The count is still the one start from SetUp: the home scene found the theme running and left
    // it alone.
    EXPECT_EQ(w.audio().musicStarts(), 1);

    GoTo("scn_stub");
    // Stopped while away, so the return home has to start it again and the count goes from 1 to 2.
    audio->AS_MUSIC->Stop();
    GoTo("scn_home");
    EXPECT_TRUE(w.audio().IsMusicPlaying());
    EXPECT_EQ(w.audio().musicStarts(), 2);
    EXPECT_EQ(w.audio().ClipName(w.audio().musicClip()), "AC_MAIN_MUSIC");
}

// The effects are asked for in the reverse of the order they are due. In game time: 0.1 passes,
// the clock stops, 0.1 more brings AC_POP at 0.2, and 0.3 more brings AC_COIN at 0.5.
TEST_F(AudioTest, DelayedEffectsWaitOnTheGameClockAndOutliveTheScene) {
    w.audio().TakePlayed();
    audio->PlaySoundTime(AC_COIN, 0.5f);
    audio->PlaySoundTime(AC_POP, 0.2f);
    w.Step(0.1);
    w.engine().setTimeScale(0);
    w.Step(2);
    EXPECT_TRUE(w.audio().played().empty()) << "the game clock is stopped";
    w.engine().setTimeScale(1);
    w.Step(0.1);
    EXPECT_EQ(w.audio().TakePlayed(), (std::vector<std::string>{"AC_POP"}));
    w.Step(0.3);
    EXPECT_EQ(w.audio().TakePlayed(), (std::vector<std::string>{"AC_COIN"}));

    audio->PlaySoundTime(AC_BONUS, 0.3f);
    // The scene that was up at the request is gone when the effect comes due, yet it must sound,
    // and once only.
    GoTo("scn_stub");
    EXPECT_EQ(Count(w.audio().TakePlayed(), "AC_BONUS"), 1);
}

TEST(AudioSwitch, StaysOffAcrossARestart) {
    // Declared before the worlds, so it is destroyed after them and the folder goes only once
    // nothing uses it. The error_code form keeps remove_all from throwing out of a destructor.
    struct Folder {
        fs::path path = testing::MakeTempFolder("audio");
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } folder;
    {
        // The inner scope ends this game before the second one opens the same folder, which makes
        // it a real restart from the saved record.
        TestWorld w(folder.path, {});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        w.Tap("bSound");
        ASSERT_FALSE(GameManager::dataSave.isSoundOn);
    }
    TestWorld w(folder.path, {});
    // Neither is a volume the checks accept, so a handler that never ran fails them instead of
    // passing as silent.
    float soundAtHome = -1, musicAtHome = -1;
    // Takes the volumes at the moment the home scene is loaded. Read only at the end, a theme that
    // began loud and was muted a little later would go unnoticed.
    w.engine().sceneLoaded.Subscribe([&](const std::string& scene) {
        if (scene != "scn_home" || !AudioManager::instance) return;
        soundAtHome = AudioManager::instance->AS_SOUND->volume();
        musicAtHome = AudioManager::instance->AS_MUSIC->volume();
    });
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    w.Step(0.1);
    EXPECT_FALSE(GameManager::dataSave.isSoundOn);
    EXPECT_FALSE(GameManager::dataSave.isMusicOn);
    EXPECT_EQ(soundAtHome, 0) << "silent from the start";
    EXPECT_EQ(musicAtHome, 0);
    EXPECT_TRUE(w.audio().IsMusicPlaying()) << "the theme runs, muted";
    EXPECT_EQ(AudioManager::instance->AS_MUSIC->volume(), 0);
    EXPECT_EQ(AudioManager::instance->GetSoundStatus(), AudioManager::instance->sprSoundOff);
}

}  // namespace
}  // namespace tf
