#include "platform/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tf {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kLn1000 = 6.907755278982137;  // an exponential fall to -60 dB
constexpr float kMinEnvelopeSeconds = 0.001f;
constexpr float kFadeInSeconds = 0.002f;
constexpr float kFadeOutSeconds = 0.005f;
constexpr float kTailSeconds = 0.01f;
constexpr float kMaxLevel = 0.98f;
// How hard the normalised mix is pushed into the limiter's curve: loud peaks are rounded off
// a little, so a single transient does not make the rest of the sound quiet.
constexpr float kLimiterDrive = 1.2f;
constexpr double kMaxHz = 0.45 * kSynthSampleRate;

// NaN and infinities from a malformed recipe fall to `lo`.
float Clamp(float v, float lo, float hi) {
    if (!std::isfinite(v)) return lo;
    return std::min(std::max(v, lo), hi);
}

int SecondsToSamples(float seconds) {
    return static_cast<int>(std::lround(Clamp(seconds, 0.0f, kMaxClipSeconds) * kSynthSampleRate));
}

// sin(2π·phase) for phase in [0, 1): folded to a quarter turn, then a Taylor series whose error
// (under 4e-6) is far below what 16-bit samples can show, and far cheaper than std::sin.
float SineTurn(float phase) {
    float t = phase;
    if (t > 0.75f) {
        t -= 1.0f;
    } else if (t > 0.25f) {
        t = 0.5f - t;
    }
    const float x = t * static_cast<float>(kTwoPi);
    const float x2 = x * x;
    return x * (1.0f +
                x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
}

// A sine-like wobble from two parabolas: near enough for vibrato, where only the depth and the
// smoothness are heard, and cheap enough to run every sample.
float WobbleTurn(float phase) {
    const float u = phase < 0.5f ? 2.0f * phase : 2.0f * phase - 1.0f;
    const float v = 4.0f * u * (1.0f - u);
    return phase < 0.5f ? v : -v;
}

// Smooths the jump of a saw or pulse edge over one sample either side, which removes most of
// the aliasing that makes high naive square waves sound harsh.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Soft limiter curve (a rational fit of tanh): slope 1 at 0, rising smoothly, exactly 1 at 3.
float SoftClip(float x) {
    x = std::min(std::max(x, -3.0f), 3.0f);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Noise generator of the synthesiser's own (xorshift32), so clips never depend on global state.
class NoiseSource {
  public:
    explicit NoiseSource(uint32_t seed) : state_(seed != 0 ? seed : 0x2545F491u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) * (2.0f / 4294967295.0f) - 1.0f;
    }

  private:
    uint32_t state_;
};

// A note with its values checked and turned into per-sample steps.
struct PreparedNote {
    Waveform wave = Waveform::kSine;
    float duty = 0.5f;
    int startSample = 0;
    int gateSamples = 0;
    int releaseSamples = 1;
    int attackSamples = 1;
    float sustain = 1.0f;
    float decayFactor = 0.0f;
    float releaseFactor = 0.0f;
    float releaseEnd = 0.0f;
    float volume = 0.0f;
    float increment = 0.0f;  // cycles per sample
    float sweepRatio = 1.0f;
    float vibratoIncrement = 0.0f;
    float vibratoDepth = 0.0f;
    bool lowPass = false;
    float lowPassW = 0.0f;  // angular cut-off per sample
    float lowPassRatio = 1.0f;
    float highPassA = 0.0f;

    int TotalSamples() const { return gateSamples + releaseSamples; }

    // Whether the two notes give the same samples wherever they start. Noise never repeats.
    bool SoundsLike(const PreparedNote& o) const {
        return wave != Waveform::kNoise && wave == o.wave && duty == o.duty &&
               gateSamples == o.gateSamples && releaseSamples == o.releaseSamples &&
               attackSamples == o.attackSamples && sustain == o.sustain &&
               decayFactor == o.decayFactor && releaseFactor == o.releaseFactor &&
               volume == o.volume && increment == o.increment && sweepRatio == o.sweepRatio &&
               vibratoIncrement == o.vibratoIncrement && vibratoDepth == o.vibratoDepth &&
               lowPass == o.lowPass && lowPassW == o.lowPassW && lowPassRatio == o.lowPassRatio &&
               highPassA == o.highPassA;
    }
};

PreparedNote Prepare(const Note& note) {
    const Voice& v = note.voice;
    PreparedNote p;
    p.wave = v.wave;
    p.duty = Clamp(v.duty, 0.01f, 0.99f);
    p.startSample = SecondsToSamples(note.start);
    p.gateSamples = SecondsToSamples(note.duration);
    auto envelopeSamples = [](float seconds) {
        return std::max(1, SecondsToSamples(std::max(Clamp(seconds, 0.0f, kMaxClipSeconds),
                                                     kMinEnvelopeSeconds)));
    };
    p.attackSamples = envelopeSamples(v.envelope.attack);
    const int decaySamples = envelopeSamples(v.envelope.decay);
    p.releaseSamples = envelopeSamples(v.envelope.release);
    p.sustain = Clamp(v.envelope.sustain, 0.0f, 1.0f);
    p.decayFactor = static_cast<float>(std::exp(-kLn1000 / decaySamples));
    p.releaseFactor = static_cast<float>(std::exp(-kLn1000 / p.releaseSamples));
    p.releaseEnd = std::pow(p.releaseFactor, static_cast<float>(p.releaseSamples));
    p.volume = Clamp(v.volume, 0.0f, 4.0f);

    const double detune = std::pow(2.0, Clamp(v.detuneCents, -1200.0f, 1200.0f) / 1200.0);
    const double f0 = std::clamp(Clamp(note.startHz, 1.0f, 1e6f) * detune, 1.0, kMaxHz);
    const double f1 = std::clamp(Clamp(note.endHz, 1.0f, 1e6f) * detune, 1.0, kMaxHz);
    p.increment = static_cast<float>(f0 / kSynthSampleRate);
    p.sweepRatio = static_cast<float>(std::pow(f1 / f0, 1.0 / std::max(1, p.gateSamples)));

    const float vibratoSemitones = Clamp(v.vibratoSemitones, 0.0f, 12.0f);
    if (vibratoSemitones > 0.0f) {
        p.vibratoIncrement = Clamp(v.vibratoHz, 0.0f, 100.0f) / kSynthSampleRate;
        p.vibratoDepth = std::pow(2.0f, vibratoSemitones / 12.0f) - 1.0f;
    }

    const float lp0 = Clamp(v.lowPassHz, 0.0f, static_cast<float>(kMaxHz));
    if (lp0 > 0.0f) {
        const float from = std::max(lp0, 1.0f);
        const float lpEnd = Clamp(v.lowPassEndHz, 0.0f, static_cast<float>(kMaxHz));
        const double to = lpEnd > 0.0f ? std::max(lpEnd, 1.0f) : from;
        p.lowPass = true;
        p.lowPassW = static_cast<float>(kTwoPi * from / kSynthSampleRate);
        p.lowPassRatio = static_cast<float>(std::pow(to / from, 1.0 / std::max(1, p.gateSamples)));
    }
    const float hp = Clamp(v.highPassHz, 0.0f, static_cast<float>(kMaxHz));
    if (hp > 0.0f) {
        const double w = kTwoPi * hp / kSynthSampleRate;
        p.highPassA = static_cast<float>(w / (1.0 + w));
    }
    return p;
}

// One note's oscillator and filters, sample by sample. One instance per wave and per filter
// choice keeps the per-sample work free of branches on the voice's settings.
template <Waveform kWave, bool kVibrato, bool kLowPass, bool kHighPass>
class NoteSignal {
  public:
    NoteSignal(const PreparedNote& p, NoiseSource& noise)
        : p_(p),
          noise_(noise),
          phase_(p.wave == Waveform::kSaw ? 0.5f : 0.0f),  // every wave starts at a zero crossing
          increment_(p.increment),
          lowPassW_(p.lowPassW) {
        noiseTo_ = noise_.Next();
        SetLowPass();
    }

    // The next sample; while `kGlide` the pitch and the cut-off move towards their end values.
    template <bool kGlide>
    float Next() {
        float dt = increment_;
        if constexpr (kVibrato) {
            dt *= 1.0f + p_.vibratoDepth * WobbleTurn(vibratoPhase_);
            vibratoPhase_ += p_.vibratoIncrement;
            if (vibratoPhase_ >= 1.0f) vibratoPhase_ -= 1.0f;
        }
        float s;
        if constexpr (kWave == Waveform::kSine) {
            s = SineTurn(phase_);
        } else if constexpr (kWave == Waveform::kTriangle) {
            // Shifted a quarter cycle so it starts at zero, rising.
            float t = phase_ + 0.25f;
            if (t >= 1.0f) t -= 1.0f;
            s = 1.0f - 4.0f * std::abs(t - 0.5f);
        } else if constexpr (kWave == Waveform::kSquare) {
            float falling = phase_ + 1.0f - p_.duty;
            if (falling >= 1.0f) falling -= 1.0f;
            s = (phase_ < p_.duty ? 1.0f : -1.0f) + PolyBlep(phase_, dt) - PolyBlep(falling, dt);
            s -= 2.0f * p_.duty - 1.0f;  // a narrow pulse sits off centre; keep it free of DC
        } else if constexpr (kWave == Waveform::kSaw) {
            s = 2.0f * phase_ - 1.0f - PolyBlep(phase_, dt);
        } else {
            s = noiseFrom_ + (noiseTo_ - noiseFrom_) * phase_;
        }
        phase_ += dt;
        if (phase_ >= 1.0f) {
            phase_ -= 1.0f;  // dt stays under half a cycle, so one turn is all there is
            if constexpr (kWave == Waveform::kNoise) {
                noiseFrom_ = noiseTo_;
                noiseTo_ = noise_.Next();
            }
        }
        if constexpr (kGlide) increment_ *= p_.sweepRatio;
        if constexpr (kLowPass) {
            lowPass_ = s * lowPassA_ + lowPass_ * (1.0f - lowPassA_);
            s = lowPass_;
            if constexpr (kGlide) {
                if (p_.lowPassRatio != 1.0f) {
                    lowPassW_ *= p_.lowPassRatio;
                    SetLowPass();
                }
            }
        }
        if constexpr (kHighPass) {
            highPass_ = s * p_.highPassA + highPass_ * (1.0f - p_.highPassA);
            s -= highPass_;
        }
        return s;
    }

  private:
    void SetLowPass() { lowPassA_ = lowPassW_ / (1.0f + lowPassW_); }

    const PreparedNote& p_;
    NoiseSource& noise_;
    float phase_;
    float increment_;
    float vibratoPhase_ = 0.0f;
    float noiseFrom_ = 0.0f;
    float noiseTo_ = 0.0f;
    float lowPassW_;
    float lowPassA_ = 0.0f;
    float lowPass_ = 0.0f;
    float highPass_ = 0.0f;
};

// Adds the note's TotalSamples() samples, envelope and volume applied, to `out`.
template <Waveform kWave, bool kVibrato, bool kLowPass, bool kHighPass>
void RenderSignal(const PreparedNote& p, NoiseSource& noise, float* out) {
    NoteSignal<kWave, kVibrato, kLowPass, kHighPass> signal(p, noise);
    const int gate = p.gateSamples;
    const int attack = std::min(p.attackSamples, gate);
    const float attackStep = p.volume / static_cast<float>(p.attackSamples);
    float env = 0.0f;
    int i = 0;
    for (; i < attack; ++i) {
        env = static_cast<float>(i + 1) * attackStep;
        out[i] += signal.template Next<true>() * env;
    }
    const float sustain = p.sustain * p.volume;
    const float fall = (1.0f - p.sustain) * p.volume;
    float decay = 1.0f;
    for (; i < gate; ++i) {
        env = sustain + fall * decay;
        decay *= p.decayFactor;
        out[i] += signal.template Next<true>() * env;
    }
    // The release starts from wherever the gate left the level and ends exactly at silence.
    const float held = env / (1.0f - p.releaseEnd);
    float release = 1.0f;
    const int total = p.TotalSamples();
    for (; i < total; ++i) {
        out[i] += signal.template Next<false>() * (held * (release - p.releaseEnd));
        release *= p.releaseFactor;
    }
}

using RenderSignalFn = void (*)(const PreparedNote&, NoiseSource&, float*);

template <Waveform kWave>
RenderSignalFn PickRenderer(bool vibrato, bool lowPass, bool highPass) {
    const RenderSignalFn table[8] = {
        &RenderSignal<kWave, false, false, false>, &RenderSignal<kWave, false, false, true>,
        &RenderSignal<kWave, false, true, false>,  &RenderSignal<kWave, false, true, true>,
        &RenderSignal<kWave, true, false, false>,  &RenderSignal<kWave, true, false, true>,
        &RenderSignal<kWave, true, true, false>,   &RenderSignal<kWave, true, true, true>,
    };
    return table[(vibrato ? 4 : 0) + (lowPass ? 2 : 0) + (highPass ? 1 : 0)];
}

RenderSignalFn PickRenderer(const PreparedNote& p) {
    const bool vibrato = p.vibratoDepth > 0.0f;
    const bool highPass = p.highPassA > 0.0f;
    switch (p.wave) {
        case Waveform::kSine:
            return PickRenderer<Waveform::kSine>(vibrato, p.lowPass, highPass);
        case Waveform::kTriangle:
            return PickRenderer<Waveform::kTriangle>(vibrato, p.lowPass, highPass);
        case Waveform::kSquare:
            return PickRenderer<Waveform::kSquare>(vibrato, p.lowPass, highPass);
        case Waveform::kSaw:
            return PickRenderer<Waveform::kSaw>(vibrato, p.lowPass, highPass);
        case Waveform::kNoise:
            break;
    }
    return PickRenderer<Waveform::kNoise>(vibrato, p.lowPass, highPass);
}

// Adds `count` rendered samples to the mix from `start` on. In a loop the samples wrap past the
// end back to the start; otherwise what falls past the end is dropped.
void AddToMix(const float* src, size_t count, size_t start, std::vector<float>& mix, bool wrap) {
    const size_t n = mix.size();
    size_t index = start;
    if (wrap) {
        index %= n;
    } else if (index >= n) {
        return;
    }
    size_t done = 0;
    while (done < count) {
        const size_t run = std::min(count - done, n - index);
        float* dst = mix.data() + index;
        const float* from = src + done;
        // Four at a time: all loads of a group come before its stores, which lets the compiler
        // use vector instructions although it cannot tell the two buffers apart.
        size_t i = 0;
        for (; i + 4 <= run; i += 4) {
            const float a = dst[i] + from[i];
            const float b = dst[i + 1] + from[i + 1];
            const float c = dst[i + 2] + from[i + 2];
            const float d = dst[i + 3] + from[i + 3];
            dst[i] = a;
            dst[i + 1] = b;
            dst[i + 2] = c;
            dst[i + 3] = d;
        }
        for (; i < run; ++i) dst[i] += from[i];
        done += run;
        index += run;
        if (index == n) {
            if (!wrap) return;
            index = 0;
        }
    }
}

// The largest magnitude in the mix. Four running maxima instead of one keep the loop from
// waiting on itself.
float Peak(const std::vector<float>& mix) {
    float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const size_t n = mix.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (size_t k = 0; k < 4; ++k) {
            const float a = std::abs(mix[i + k]);
            lanes[k] = a > lanes[k] ? a : lanes[k];
        }
    }
    for (; i < n; ++i) lanes[0] = std::max(lanes[0], std::abs(mix[i]));
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

}  // namespace

void SoundRecipe::AddTone(const Voice& voice, float start, float duration, float startHz,
                          float endHz) {
    Note note;
    note.voice = voice;
    note.start = start;
    note.duration = duration;
    note.startHz = startHz;
    note.endHz = endHz;
    notes.push_back(note);
}

void SoundRecipe::AddNote(float beat, float lengthInBeats, int midiNote, const Voice& voice) {
    const float hz = MidiToHz(static_cast<float>(midiNote));
    AddTone(voice, beat * BeatSeconds(), lengthInBeats * BeatSeconds(), hz, hz);
}

float SoundRecipe::BeatSeconds() const {
    return 60.0f / Clamp(bpm, 1.0f, 1000.0f);
}

void SoundRecipe::SetLengthInBeats(float beats) {
    length = beats * BeatSeconds();
}

float MidiToHz(float midiNote) {
    return 440.0f * std::pow(2.0f, (Clamp(midiNote, -64.0f, 192.0f) - 69.0f) / 12.0f);
}

PcmClip Synthesize(const SoundRecipe& recipe) {
    PcmClip clip;
    clip.loop = recipe.loop;
    if (recipe.notes.empty()) return clip;

    std::vector<PreparedNote> prepared;
    prepared.reserve(recipe.notes.size());
    int64_t lastEnd = 0;
    for (const Note& note : recipe.notes) {
        prepared.push_back(Prepare(note));
        lastEnd = std::max<int64_t>(
            lastEnd, int64_t{prepared.back().startSample} + prepared.back().TotalSamples());
    }

    int64_t length = SecondsToSamples(recipe.length);
    if (length == 0) length = recipe.loop ? lastEnd : lastEnd + SecondsToSamples(kTailSeconds);
    length = std::clamp<int64_t>(length, 1, SecondsToSamples(kMaxClipSeconds));

    std::vector<float> mix(static_cast<size_t>(length), 0.0f);
    NoiseSource noise(recipe.noiseSeed);
    std::vector<float> scratch;
    std::vector<bool> rendered(prepared.size(), false);
    std::vector<size_t> starts;
    for (size_t i = 0; i < prepared.size(); ++i) {
        const PreparedNote& p = prepared[i];
        if (rendered[i] || (!recipe.loop && static_cast<size_t>(p.startSample) >= mix.size())) {
            continue;
        }
        const size_t total = static_cast<size_t>(p.TotalSamples());
        // A chord that comes back every bar or a drum hit on every beat is rendered once.
        starts.assign(1, static_cast<size_t>(p.startSample));
        for (size_t j = i + 1; j < prepared.size(); ++j) {
            if (!rendered[j] && prepared[j].SoundsLike(p)) {
                rendered[j] = true;
                starts.push_back(static_cast<size_t>(prepared[j].startSample));
            }
        }
        if (starts.size() == 1 && starts[0] + total <= mix.size()) {
            PickRenderer(p)(p, noise, mix.data() + starts[0]);
            continue;
        }
        scratch.assign(total, 0.0f);
        PickRenderer(p)(p, noise, scratch.data());
        for (size_t start : starts) AddToMix(scratch.data(), total, start, mix, recipe.loop);
    }

    const float peak = Peak(mix);
    clip.samples.assign(mix.size(), 0);
    if (peak <= 1e-9f) return clip;

    // The limiter and the scaling act sample by sample, so a seamless loop stays seamless.
    const float pre = kLimiterDrive / peak;
    const float post = Clamp(recipe.level, 0.0f, kMaxLevel) * 32767.0f / SoftClip(kLimiterDrive);
    const size_t n = mix.size();
    if (!recipe.loop) {
        // Short fades make sure a one-shot starts and ends at silence.
        const size_t fadeIn = std::min(n, static_cast<size_t>(SecondsToSamples(kFadeInSeconds)));
        const size_t fadeOut = std::min(n, static_cast<size_t>(SecondsToSamples(kFadeOutSeconds)));
        for (size_t i = 0; i < fadeIn; ++i) mix[i] *= static_cast<float>(i) / fadeIn;
        for (size_t i = 0; i < fadeOut; ++i) mix[n - 1 - i] *= static_cast<float>(i) / fadeOut;
    }
    for (size_t i = 0; i < n; ++i) {
        const float y = std::min(std::max(SoftClip(mix[i] * pre) * post, -32767.0f), 32767.0f);
        clip.samples[i] = static_cast<int16_t>(y + std::copysign(0.5f, y));
    }
    return clip;
}

std::vector<uint8_t> EncodeWav(const PcmClip& clip) {
    constexpr uint32_t kHeaderBytes = 44;
    constexpr uint16_t kChannels = 1;
    constexpr uint16_t kBitsPerSample = 16;
    constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size()) * kBlockAlign;
    const uint32_t rate = static_cast<uint32_t>(std::max(clip.sampleRate, 1));

    std::vector<uint8_t> out(kHeaderBytes + dataBytes);
    size_t at = 0;
    auto text = [&out, &at](const char* s) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(s[i]);
    };
    auto u16 = [&out, &at](uint32_t v) {
        out[at++] = static_cast<uint8_t>(v & 0xFF);
        out[at++] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };

    text("RIFF");
    u32(kHeaderBytes - 8 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);  // size of the PCM format block
    u16(1);   // uncompressed PCM
    u16(kChannels);
    u32(rate);
    u32(rate * kBlockAlign);
    u16(kBlockAlign);
    u16(kBitsPerSample);
    text("data");
    u32(dataBytes);
    for (int16_t s : clip.samples) u16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace tf
