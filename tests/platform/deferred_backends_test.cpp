// The stand-ins the window starts with while its HTTP client and sound device load as modules
// after the first frame: what is asked of them meanwhile reaches the real backend when it
// arrives, in order and under the same ids, and a module that never arrives fails loudly, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/deferred_audio.h"
#include "platform/deferred_http.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/log.h"
#include "platform/sdl/audio_module.h"

// Opening a sound device has SDL ask the desktop bus for a real-time mixing thread; the bus
// connection is SDL's for the life of the process (the game never quits SDL), so the leak check
// of this program is told of libdbus, as the web view's test is.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace tf {
namespace {

// The real client's stand-in: numbers its requests its own way, ends each at the poll after
// it was sent (body: the address) unless its address holds "slow", and reports aborts likewise.
class FakeClient : public HttpClient {
  public:
    std::vector<std::string> sent;       // addresses, in the order they came
    std::vector<HttpRequestId> aborted;  // the fake's own ids

    HttpRequestId Send(HttpCall call, std::function<void(const HttpResult&)> done) override {
        const HttpRequestId id = 1000 + sent.size();
        sent.push_back(call.url);
        open_.push_back({id, call.url, std::move(done), false});
        return id;
    }
    void Abort(HttpRequestId id) override {
        aborted.push_back(id);
        for (Open& o : open_)
            if (o.id == id) o.aborted = true;
    }
    void Poll() override {
        std::vector<Open> due;
        for (auto it = open_.begin(); it != open_.end();)
            if (it->aborted || it->url.find("slow") == std::string::npos) {
                due.push_back(std::move(*it));
                it = open_.erase(it);
            } else {
                ++it;
            }
        for (Open& o : due) {
            HttpResult r;
            r.state = o.aborted ? HttpState::Aborted : HttpState::Finished;
            r.body = o.url;
            o.done(r);
        }
    }
    std::size_t InFlight() const override { return open_.size(); }

  private:
    struct Open {
        HttpRequestId id;
        std::string url;
        std::function<void(const HttpResult&)> done;
        bool aborted;
    };
    std::vector<Open> open_;
};

struct Heard {
    std::string url;
    HttpResult result;
};

class DeferredHttpTest : public ::testing::Test {
  protected:
    DeferredHttpTest() { Log::AddSink(log_); }
    ~DeferredHttpTest() override { Log::RemoveSink(log_); }

    HttpRequestId Send(const std::string& url) {
        HttpCall call;
        call.url = url;
        return client_.Send(call, [this, url](const HttpResult& r) { heard_.push_back({url, r}); });
    }
    std::vector<std::string> HeardUrls() const {
        std::vector<std::string> out;
        for (const Heard& h : heard_) out.push_back(h.url);
        return out;
    }

    std::promise<LoadedHttpClient> arrival_;
    DeferredHttpClient client_{arrival_.get_future()};
    std::vector<Heard> heard_;
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
};

TEST_F(DeferredHttpTest, WaitingRequestsGoOutInOrderUnderTheirIdsOnceTheClientArrives) {
    const HttpRequestId a = Send("http://127.0.0.1/a"), b = Send("http://127.0.0.1/b"),
                        slow = Send("http://127.0.0.1/slow"), c = Send("http://127.0.0.1/c");
    EXPECT_EQ(client_.InFlight(), 4u);
    client_.Poll();
    EXPECT_TRUE(heard_.empty()) << "nothing ends while the client is on its way";

    // An abort while waiting is reported at the next poll, like any other end.
    client_.Abort(b);
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(client_.InFlight(), 4u);
    client_.Poll();
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0].result.state, HttpState::Aborted);
    EXPECT_EQ(client_.InFlight(), 3u);

    auto real = std::make_unique<FakeClient>();
    FakeClient& fake = *real;
    std::thread([&] { arrival_.set_value({std::move(real), {}}); }).join();
    EXPECT_TRUE(fake.sent.empty()) << "the hand-over waits for the next poll";
    client_.Poll();
    EXPECT_EQ(fake.sent, (std::vector<std::string>{"http://127.0.0.1/a", "http://127.0.0.1/slow",
                                                   "http://127.0.0.1/c"}));
    EXPECT_EQ(HeardUrls(), (std::vector<std::string>{"http://127.0.0.1/b", "http://127.0.0.1/a",
                                                     "http://127.0.0.1/c"}));
    EXPECT_EQ(client_.InFlight(), 1u);

    // The id given while waiting still names the request in the real client.
    client_.Abort(slow);
    EXPECT_EQ(fake.aborted, std::vector<HttpRequestId>{1001});
    const HttpRequestId d = Send("http://127.0.0.1/d");
    client_.Poll();
    ASSERT_EQ(heard_.size(), 5u);
    EXPECT_EQ(heard_[3].url, "http://127.0.0.1/slow");
    EXPECT_EQ(heard_[3].result.state, HttpState::Aborted);
    EXPECT_EQ(heard_[4].url, "http://127.0.0.1/d");
    EXPECT_EQ(client_.InFlight(), 0u);

    std::vector<HttpRequestId> ids{a, b, slow, c, d};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "ids are unique";
}

TEST_F(DeferredHttpTest, WithoutAClientEveryRequestEndsAsAnErrorAndTheLogSaysSoOnce) {
    struct Case {
        const char* name;
        bool broken;  // the loading ended without a word (its promise dropped)
        const char* why;
    };
    for (const Case& c : {Case{"module missing", false, "cannot load tenfold-curl.so"},
                          Case{"loading dropped", true, "ended without one"}}) {
        SCOPED_TRACE(c.name);
        std::promise<LoadedHttpClient> arrival;
        DeferredHttpClient client(arrival.get_future());
        std::vector<HttpResult> results;
        const auto send = [&] {
            HttpCall call;
            call.url = "https://pay.example.test/charge";
            client.Send(call, [&](const HttpResult& r) { results.push_back(r); });
        };
        send();
        send();
        if (c.broken)
            arrival = {};
        else
            arrival.set_value({nullptr, c.why});
        client.Poll();
        send();
        EXPECT_EQ(results.size(), 2u) << "a later request too ends only at a poll";
        EXPECT_EQ(client.InFlight(), 1u);
        client.Poll();
        ASSERT_EQ(results.size(), 3u);
        for (const HttpResult& r : results) {
            EXPECT_EQ(r.state, HttpState::Error);
            EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
        }
        EXPECT_EQ(client.InFlight(), 0u);
    }
    EXPECT_EQ(std::count_if(log_->lines().begin(), log_->lines().end(),
                            [](const CaptureSink::Line& l) { return l.level == LogLevel::Error; }),
              2)
        << "one error for each client";
}

// The real device's stand-in: each call as a line.
class RecordingDevice : public AudioDevice {
  public:
    std::vector<std::string> calls;

    ClipId LoadClip(const std::string& name, const PcmClip& pcm) override {
        calls.push_back("load " + name + " " + std::to_string(pcm.samples.size()));
        names_.push_back(name);
        return static_cast<ClipId>(names_.size() + 40);  // numbered unlike the stand-in
    }
    std::string ClipName(ClipId clip) const override {
        return clip > 40 ? names_.at(static_cast<size_t>(clip - 41)) : std::string();
    }
    void PlayEffect(ClipId clip, float volume) override {
        calls.push_back("effect " + ClipName(clip) + " " + Number(volume));
    }
    void SetEffectsVolume(float volume) override { calls.push_back("effects " + Number(volume)); }
    void PlayMusic(ClipId clip, bool loop, float volume) override {
        calls.push_back("music " + ClipName(clip) + (loop ? " loop " : " once ") + Number(volume));
        playing_ = true;
    }
    void StopMusic() override {
        calls.push_back("stop");
        playing_ = false;
    }
    void SetMusicVolume(float volume) override { calls.push_back("music " + Number(volume)); }
    bool IsMusicPlaying() const override { return playing_; }

  private:
    static std::string Number(float v) { return std::to_string(static_cast<int>(v * 100)); }
    std::vector<std::string> names_;
    bool playing_ = false;
};

TEST(DeferredAudioTest, WhatWasAskedBeforeTheDeviceOpenedReachesIt) {
    PcmClip pop, theme;
    pop.samples.assign(10, 1);
    theme.samples.assign(500, 2);
    struct Case {
        const char* name;
        bool stopBeforeArrival;
        std::vector<std::string> replayed;
    };
    const std::vector<Case> cases = {
        {"music asked for",
         false,
         {"load pop 10", "load theme 500", "effects 50", "music 60", "music theme loop 60"}},
        {"music stopped again", true, {"load pop 10", "load theme 500", "effects 50", "music 60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeferredAudioDevice device;
        const ClipId popId = device.LoadClip("pop", pop);
        const ClipId themeId = device.LoadClip("theme", theme);
        EXPECT_EQ(device.ClipName(themeId), "theme");
        device.SetEffectsVolume(0.5f);
        device.PlayEffect(popId, 1);  // its moment passes before the device is there
        device.PlayMusic(themeId, true, 0.8f);
        device.SetMusicVolume(0.6f);
        if (c.stopBeforeArrival) device.StopMusic();
        EXPECT_EQ(device.IsMusicPlaying(), !c.stopBeforeArrival);

        auto real = std::make_unique<RecordingDevice>();
        RecordingDevice& recorded = *real;
        std::thread([hand = device.handOver(), &real] { hand(std::move(real)); }).join();
        EXPECT_EQ(recorded.calls, c.replayed);
        EXPECT_EQ(device.IsMusicPlaying(), !c.stopBeforeArrival);

        // From now on every call goes straight through, under the device's own clip ids.
        recorded.calls.clear();
        device.PlayEffect(popId, 1);
        device.PlayMusic(themeId, false, 1);
        device.LoadClip("coin", pop);
        EXPECT_EQ(recorded.calls, (std::vector<std::string>{
                                      "effect pop 100", "music theme once 100", "load coin 10"}));
    }
}

// The clips go to the device on the worker while the game plays on: a frame's calls meanwhile
// answer at once, and a clip made during the hand-over still reaches the device.
TEST(DeferredAudioTest, AFrameNeverWaitsWhileTheClipsGoToTheDevice) {
    class SlowDevice : public RecordingDevice {
      public:
        std::promise<void> entered;
        std::shared_future<void> release;
        ClipId LoadClip(const std::string& name, const PcmClip& pcm) override {
            if (name == "theme") {
                entered.set_value();
                release.wait();
            }
            return RecordingDevice::LoadClip(name, pcm);
        }
    };
    PcmClip pcm;
    pcm.samples.assign(8, 1);
    DeferredAudioDevice device;
    const ClipId theme = device.LoadClip("theme", pcm);
    device.PlayMusic(theme, true, 1);

    std::promise<void> gate;
    auto real = std::make_unique<SlowDevice>();
    SlowDevice& slow = *real;
    slow.release = gate.get_future().share();
    std::future<void> inside = slow.entered.get_future();
    std::thread worker([hand = device.handOver(), &real] { hand(std::move(real)); });
    inside.wait();  // the worker is handing the theme over
    auto frame = std::async(std::launch::async, [&] {
        device.PlayEffect(theme, 1);
        const ClipId coin = device.LoadClip("coin", pcm);
        return device.ClipName(coin) + (device.IsMusicPlaying() ? " music" : "");
    });
    const bool answered = frame.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    gate.set_value();
    worker.join();
    ASSERT_TRUE(answered) << "a frame waited for the clips' hand-over";
    EXPECT_EQ(frame.get(), "coin music");
    EXPECT_EQ(slow.calls,
              (std::vector<std::string>{"load theme 8", "load coin 8", "music theme loop 100"}));
}

// The clip table frees the synthesised samples once the device has them: the device must play
// from its own copy (the samples are overwritten and freed first; under the sanitizer a read of
// them from the mixer's thread would be reported).
TEST(AudioModuleTest, AClipStillPlaysAfterTheSynthesisedSamplesAreFreed) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DeferredAudioDevice audio;
    ClipId clip = 0;
    {
        PcmClip pcm;
        pcm.samples.assign(kSynthSampleRate * 2, 1000);  // two seconds
        clip = audio.LoadClip("theme", pcm);
        audio.handOver()(OpenAudioModule(TENFOLD_AUDIO_MODULE));
        std::fill(pcm.samples.begin(), pcm.samples.end(), int16_t{0x7A7A});
    }
    audio.PlayMusic(clip, true, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(audio.IsMusicPlaying());
    audio.StopMusic();
}

TEST(AudioModuleTest, OpensTheMixerFromTheBuildFolderOrPlaysSilently) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto log = std::make_shared<CaptureSink>();
    Log::AddSink(log);
    auto mixer = OpenAudioModule(TENFOLD_AUDIO_MODULE);
    EXPECT_EQ(dynamic_cast<LoggingAudioDevice*>(mixer.get()), nullptr) << "the mixer's device";
    EXPECT_FALSE(log->Contains("No sound device"));
    mixer.reset();

    auto silent = OpenAudioModule("/nonexistent/tenfold-audio.so");
    EXPECT_NE(dynamic_cast<LoggingAudioDevice*>(silent.get()), nullptr);
    EXPECT_EQ(log->lines().size(), 1u);
    EXPECT_TRUE(log->Contains("No sound device (cannot load /nonexistent/tenfold-audio.so",
                              LogLevel::Warning));
    Log::RemoveSink(log);
}

}  // namespace
}  // namespace tf
