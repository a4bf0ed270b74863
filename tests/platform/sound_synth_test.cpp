/*
 * Renders the game's sound recipes to 16-bit samples and measures the result instead of comparing
 * it with stored audio. Small helpers reduce a clip to its peak, its largest jump between
 * neighbours or its pitch, and the tests hold those figures against limits. The game's own recipes
 * are checked for loudness, length and total size; hand-built ones probe looping, pitch,
 * repeatability and absurd input. The last tests read a WAV encoding back byte by byte and pin the
 * clip names to their enum numbers.
 */
#include "platform/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "meta/audio_clip_type.h"
#include "scenes/audio_recipes.h"

namespace tf {
namespace {

// The largest int16_t value. Rendered clips must peak strictly below it, so a sample that reaches
// it counts as clipped.
constexpr int kFullScale = 32767;

// Widens before taking the absolute value, since 32768, the magnitude of the lowest sample, does
// not fit in int16_t. An empty clip peaks at 0.
int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

int Step(int16_t a, int16_t b) {
    return std::abs(static_cast<int>(a) - static_cast<int>(b));
}

// Looks only at neighbours inside the clip; the jump from the last sample back to the first is
// left to the loop test. Fewer than two samples give 0.
int LargestStep(const std::vector<int16_t>& samples) {
    int largest = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        largest = std::max(largest, Step(samples[i - 1], samples[i]));
    }
    return largest;
}

// Frequency from upward zero crossings between two sample positions.
double MeasuredHz(const std::vector<int16_t>& samples, size_t from, size_t to) {
    // n crossings enclose n - 1 whole periods. At 44100 samples a second, crossings at 100, 200
    // and 300 give 2 * 44100 / 200 = 441 Hz.
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to && i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    // One crossing encloses no period, and last - first would be a division by zero.
    if (crossings < 2) return 0.0;
    return (crossings - 1) * static_cast<double>(kSynthSampleRate) /
           static_cast<double>(last - first);
}

// Little-endian: 44 AC 00 00 reads as 44100. The top byte is made unsigned before its shift, which
// could otherwise reach the sign bit of an int. The caller must make sure that at + 3 is inside
// the buffer.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t ReadU16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(AudioRecipesTest, EveryClipIsAudibleUnclippedAndFitsItsUse) {
    const auto all = AllAudioRecipes();
    // Fatal on mismatch, because the loop below indexes the list by this count.
    ASSERT_EQ(all.size(), static_cast<size_t>(kAudioClipTypeCount));
    size_t totalBytes = 0;
    for (int i = 0; i < kAudioClipTypeCount; ++i) {
        const AudioClipType type = all[i].first;
        SCOPED_TRACE(AudioClipTypeName(type));
        // The list must stand in enum order, with recipe i belonging to clip number i.
        EXPECT_EQ(type, static_cast<AudioClipType>(i));
        const PcmClip clip = Synthesize(all[i].second);
        ASSERT_FALSE(clip.samples.empty());
        EXPECT_EQ(clip.sampleRate, kSynthSampleRate);
        const int peak = Peak(clip.samples);
        EXPECT_LT(peak, kFullScale);
        EXPECT_GT(peak, kFullScale / 4);
        const double seconds = static_cast<double>(clip.samples.size()) / clip.sampleRate;
        if (type == AC_MAIN_MUSIC) {
            EXPECT_TRUE(clip.loop);
            EXPECT_GE(seconds, 16.0);
            EXPECT_LE(seconds, 24.0);
        } else {
            EXPECT_FALSE(clip.loop);
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 1.5);
            // One-shots start and end at silence, so playing one never clicks.
            EXPECT_EQ(clip.samples.front(), 0);
            EXPECT_EQ(clip.samples.back(), 0);
        }
        totalBytes += clip.samples.size() * sizeof(int16_t);
    }
    // Sits above the sum of the length limits: 24 s of music and 18 one-shots of 1.5 s take
    // 4,498,200 bytes at 44100 samples a second, against 5,242,880 allowed.
    EXPECT_LT(totalBytes, 5u * 1024 * 1024);
}

TEST(AudioRecipesTest, TheTapIsShortAndSoftAndTheFanfareBrief) {
    // The tap answers every button, so it must stay a quiet tick; the fanfare must not outlast
    // the win popup's opening.
    const struct {
        AudioClipType type;
        double minSeconds, maxSeconds;
        double maxPeak;  // fraction of full scale
    } cases[] = {
        {AC_TAP, 0.04, 0.06, 0.32},
        {AC_FANFARE, 0.8, 1.5, 0.62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AudioClipTypeName(c.type));
        const PcmClip clip = Synthesize(AudioRecipe(c.type));
        const double seconds = static_cast<double>(clip.samples.size()) / clip.sampleRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        // For the tap this means at most 0.32 * 32767, or 10485, while the test above wants more
        // than 8191, which leaves it a narrow band.
        EXPECT_LE(Peak(clip.samples), c.maxPeak * kFullScale);
    }
    const int tap = Peak(Synthesize(AudioRecipe(AC_TAP)).samples);
    for (AudioClipType louder : {AC_PUT_BLOCK, AC_TAKE_BLOCK, AC_POP, AC_COIN})
        EXPECT_LT(tap, Peak(Synthesize(AudioRecipe(louder)).samples)) << AudioClipTypeName(louder);
}

TEST(SoundSynthTest, LoopJoinsItsEndToItsStart) {
    // A note still ringing at the loop's end must carry on at its start, not be cut off.
    SoundRecipe ringing;
    ringing.loop = true;
    ringing.length = 1.0f;
    Voice held;
    held.envelope = {0.01f, 0.1f, 1.0f, 0.1f};
    // Starts at 0.8 s and lasts 0.5 s, so it runs about 0.3 s past the end of the one-second loop.
    ringing.AddTone(held, 0.8f, 0.5f, 440.0f, 440.0f);
    const PcmClip wrapped = Synthesize(ringing);
    // The tail is folded into the loop and must not lengthen it.
    ASSERT_EQ(wrapped.samples.size(), static_cast<size_t>(kSynthSampleRate));
    // No note begins near the start, so loudness in the first 2000 samples can only be the wrapped
    // tail.
    EXPECT_GT(Peak({wrapped.samples.begin(), wrapped.samples.begin() + 2000}), kFullScale / 4);

    // The seam may jump no further than the wave already does between neighbours, or it would be
    // heard as a click.
    EXPECT_LE(Step(wrapped.samples.back(), wrapped.samples.front()), LargestStep(wrapped.samples));

    const PcmClip music = Synthesize(AudioRecipe(AC_MAIN_MUSIC));
    EXPECT_LT(Step(music.samples.back(), music.samples.front()), kFullScale / 30);
}

TEST(SoundSynthTest, PitchFollowsTheNote) {
    struct Case {
        const char* name;
        float startHz;
        float endHz;
    };
    const Case cases[] = {
        {"A 440", MidiToHz(69), MidiToHz(69)},
        {"A 880", MidiToHz(81), MidiToHz(81)},
        {"two-octave glide up", 220.0f, 880.0f},
        {"glide down", 1000.0f, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRecipe r;
        Voice v;
        v.envelope = {0.005f, 0.1f, 1.0f, 0.05f};
        r.AddTone(v, 0.0f, 1.0f, c.startHz, c.endHz);
        const PcmClip clip = Synthesize(r);
        const size_t window = kSynthSampleRate / 20;
        // Over a short window the glide is nearly flat, so the measure sits at its middle.
        const double near = std::pow(c.endHz / c.startHz, 0.025);
        EXPECT_NEAR(MeasuredHz(clip.samples, 0, window), c.startHz * near, c.startHz * 0.005);
        const size_t end = kSynthSampleRate;
        EXPECT_NEAR(MeasuredHz(clip.samples, end - window, end), c.endHz / near, c.endHz * 0.005);
    }
    EXPECT_NEAR(MidiToHz(60), 261.63f, 0.01f);
}

TEST(SoundSynthTest, SameRecipeGivesSameSamples) {
    SoundRecipe hiss;
    Voice noise;
    noise.wave = Waveform::kNoise;
    hiss.AddTone(noise, 0.0f, 0.2f, 44100.0f, 44100.0f);
    const PcmClip first = Synthesize(hiss);
    Synthesize(AudioRecipe(AC_LOSE_EFFECT));  // other noise in between must not leak in
    EXPECT_EQ(Synthesize(hiss).samples, first.samples);

    // Only the seed differs, so a changed result shows that the noise is drawn from it.
    SoundRecipe reseeded = hiss;
    reseeded.noiseSeed += 1;
    EXPECT_NE(Synthesize(reseeded).samples, first.samples);

    EXPECT_EQ(Synthesize(AudioRecipe(AC_MAIN_MUSIC)).samples,
              Synthesize(AudioRecipe(AC_MAIN_MUSIC)).samples);
}

TEST(SoundSynthTest, MalformedRecipesStayBoundedAndUnclipped) {
    // NaN compares false with every number, so a plain range check can let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SoundRecipe r;
    r.level = 5.0f;
    Voice loud;
    loud.volume = 100.0f;
    loud.envelope = {-1.0f, nan, 7.0f, inf};
    loud.lowPassHz = -3.0f;
    // Forty loud tones at the same moment, starting from 300 up to 690 Hz, push the mix far beyond
    // full scale.
    for (int i = 0; i < 40; ++i) r.AddTone(loud, 0.0f, 0.1f, 300.0f + 10.0f * i, 300.0f);
    r.AddTone(loud, -5.0f, nan, inf, -20.0f);
    // A start a billion seconds in must not size the buffer; the length check below holds the clip
    // to kMaxClipSeconds.
    r.AddTone(loud, 1e9f, 1e9f, 440.0f, 440.0f);
    const PcmClip clip = Synthesize(r);
    EXPECT_LE(clip.samples.size(), static_cast<size_t>(kMaxClipSeconds * kSynthSampleRate));
    EXPECT_LT(Peak(clip.samples), kFullScale);
    EXPECT_TRUE(Synthesize(SoundRecipe{}).samples.empty());
}

TEST(SoundSynthTest, WavHeaderDescribesTheClip) {
    PcmClip clip;
    // Both signs and near-extreme values, so a lost high byte or sign shows up when the samples
    // are read back.
    clip.samples = {0, 1, -1, 32767, -32767, 1234};
    const std::vector<uint8_t> wav = EncodeWav(clip);
    ASSERT_EQ(wav.size(), 44u + 2 * clip.samples.size());
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 + 12 makes a 56-byte file, and the field
    // holds 48.
    EXPECT_EQ(ReadU32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(ReadU32(wav, 16), 16u);
    EXPECT_EQ(ReadU16(wav, 20), 1);  // PCM
    EXPECT_EQ(ReadU16(wav, 22), 1);  // mono
    EXPECT_EQ(ReadU32(wav, 24), 44100u);
    // Bytes per second: 44100 samples of 2 bytes on one channel.
    EXPECT_EQ(ReadU32(wav, 28), 88200u);
    EXPECT_EQ(ReadU16(wav, 32), 2);
    EXPECT_EQ(ReadU16(wav, 34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(ReadU32(wav, 40), 2 * clip.samples.size());
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        // The cast restores the sign: -1 is stored as FF FF, read as 65535 and turned back into
        // -1.
        EXPECT_EQ(static_cast<int16_t>(ReadU16(wav, 44 + 2 * i)), clip.samples[i]);
    }
}

TEST(AudioClipTypeTest, NamesFollowTheEnum) {
    struct Case {
        int value;
        const char* name;
    };
    // The last row lies outside the enum on both sides; 19 is the first number past AC_FANFARE.
    const Case cases[] = {
        {0, "AC_MAIN_MUSIC"}, {1, "AC_MATCH_1"},  {5, "AC_MATCH_5"},     {6, "AC_TAKE_BLOCK"},
        {7, "AC_PUT_BLOCK"},  {8, "AC_BUTTON"},   {9, "AC_LOSE_EFFECT"}, {10, "AC_LOSE"},
        {11, "AC_COOL"},      {12, "AC_GOOD"},    {13, "AC_EXCELENT"},   {14, "AC_COIN"},
        {15, "AC_BONUS"},     {16, "AC_POP"},     {17, "AC_TAP"},        {18, "AC_FANFARE"},
        {19, "AC_UNKNOWN"},   {-1, "AC_UNKNOWN"}, {1000, "AC_UNKNOWN"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(AudioClipTypeName(static_cast<AudioClipType>(c.value)), c.name) << c.value;
    }
    EXPECT_EQ(AC_POP, 16);
    EXPECT_EQ(AC_FANFARE, 18);
    // The count must follow the last clip, since the recipe test loops up to it; a clip added
    // after AC_FANFARE has to change this line too.
    EXPECT_EQ(kAudioClipTypeCount, AC_FANFARE + 1);
}

}  // namespace
}  // namespace tf
