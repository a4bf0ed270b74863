#include "scenes/audio_recipes.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace tf {

namespace {

// The game's sounds stay in C major, the bright ones in its pentatonic (C D E G A), so any clip
// may ring over the music, or over another clip, without a sour note. MIDI pitches.
constexpr int kA3 = 57, kB3 = 59;
constexpr int kC4 = 60, kD4 = 62, kE4 = 64, kG4 = 67, kA4 = 69, kB4 = 71;
constexpr int kC5 = 72, kD5 = 74, kE5 = 76, kG5 = 79, kA5 = 81, kB5 = 83;
constexpr int kC6 = 84, kE6 = 88, kG6 = 91, kA6 = 93, kC7 = 96, kE7 = 100, kG7 = 103;
constexpr int kA7 = 105, kC8 = 108;

// Effects sit a little above the music, which stays in the background.
constexpr float kEffectLevel = 0.7f;
constexpr float kSoftEffectLevel = 0.6f;  // the sounds of every drag, heard hundreds of times
constexpr float kMusicLevel = 0.5f;
// A button's tap sits well under the effects: it answers every press of every screen.
constexpr float kTapLevel = 0.3f;

Voice MakeVoice(Waveform wave, float volume, float attack, float decay, float sustain,
                float release) {
    Voice v;
    v.wave = wave;
    v.volume = volume;
    v.envelope = {attack, decay, sustain, release};
    return v;
}

float Hz(int midi) {
    return MidiToHz(static_cast<float>(midi));
}

// A soft bell: a sine, its octave and a faint inharmonic partial for the shimmer. `ring` is
// how long it takes to die away.
void AddChime(SoundRecipe& r, float start, int midi, float ring, float volume) {
    const float hz = Hz(midi);
    r.AddTone(MakeVoice(Waveform::kSine, volume, 0.002f, ring, 0.0f, 0.05f), start, ring, hz, hz);
    r.AddTone(MakeVoice(Waveform::kTriangle, volume * 0.3f, 0.002f, ring * 0.5f, 0.0f, 0.03f),
              start, ring * 0.5f, hz * 2.0f, hz * 2.0f);
    r.AddTone(MakeVoice(Waveform::kSine, volume * 0.12f, 0.001f, ring * 0.25f, 0.0f, 0.02f), start,
              ring * 0.25f, hz * 2.76f, hz * 2.76f);
}

// A bright plucked square whose tone closes as it fades, for the praise stingers.
Voice BrightPluck(float volume, float ring) {
    Voice v = MakeVoice(Waveform::kSquare, volume, 0.004f, ring, 0.25f, 0.12f);
    v.duty = 0.3f;
    v.lowPassHz = 4500.0f;
    v.lowPassEndHz = 1200.0f;
    return v;
}

// A run of chimes rising through `notes`, `step` seconds apart; the last one rings longest.
void AddRun(SoundRecipe& r, std::initializer_list<int> notes, float step, float ring,
            float lastRing, float volume) {
    float t = 0.0f;
    size_t i = 0;
    for (int midi : notes) {
        const bool last = ++i == notes.size();
        AddChime(r, t, midi, last ? lastRing : ring, volume);
        t += step;
    }
}

SoundRecipe TakeBlock() {
    // A light upward blip: the shape leaves the tray.
    SoundRecipe r;
    r.level = kSoftEffectLevel;
    r.AddTone(MakeVoice(Waveform::kSine, 0.6f, 0.002f, 0.05f, 0.0f, 0.02f), 0.0f, 0.04f, 520.0f,
              880.0f);
    r.AddTone(MakeVoice(Waveform::kTriangle, 0.12f, 0.002f, 0.03f, 0.0f, 0.015f), 0.0f, 0.03f,
              1040.0f, 1760.0f);
    return r;
}

SoundRecipe PutBlock() {
    // A soft wooden tock: a short falling body, a hollow knock above it and a tiny contact click.
    SoundRecipe r;
    r.level = kSoftEffectLevel;
    r.AddTone(MakeVoice(Waveform::kSine, 0.7f, 0.001f, 0.09f, 0.0f, 0.02f), 0.0f, 0.09f, 240.0f,
              150.0f);
    r.AddTone(MakeVoice(Waveform::kTriangle, 0.3f, 0.001f, 0.035f, 0.0f, 0.015f), 0.0f, 0.04f,
              780.0f, 700.0f);
    Voice click = MakeVoice(Waveform::kNoise, 0.25f, 0.001f, 0.01f, 0.0f, 0.005f);
    click.lowPassHz = 3000.0f;
    r.AddTone(click, 0.0f, 0.012f, 44100.0f, 44100.0f);
    return r;
}

SoundRecipe Pop() {
    // A bubble: a quick upward chirp. It repeats every 0.2 s along a cleared line, so it is
    // over well inside that.
    SoundRecipe r;
    r.level = kSoftEffectLevel;
    r.AddTone(MakeVoice(Waveform::kSine, 0.7f, 0.001f, 0.05f, 0.0f, 0.015f), 0.0f, 0.05f, 350.0f,
              1100.0f);
    r.AddTone(MakeVoice(Waveform::kSine, 0.15f, 0.001f, 0.025f, 0.0f, 0.01f), 0.0f, 0.025f, 700.0f,
              2200.0f);
    Voice click = MakeVoice(Waveform::kNoise, 0.12f, 0.001f, 0.006f, 0.0f, 0.004f);
    click.lowPassHz = 4000.0f;
    r.AddTone(click, 0.0f, 0.006f, 44100.0f, 44100.0f);
    return r;
}

SoundRecipe Match(int lines) {
    // More lines: more notes, higher, quicker.
    SoundRecipe r;
    r.level = kEffectLevel;
    switch (lines) {
        case 1:
            AddRun(r, {kE5, kG5}, 0.07f, 0.3f, 0.45f, 0.5f);
            break;
        case 2:
            AddRun(r, {kE5, kG5, kC6}, 0.065f, 0.3f, 0.5f, 0.5f);
            break;
        case 3:
            AddRun(r, {kG5, kA5, kC6, kE6}, 0.06f, 0.3f, 0.55f, 0.5f);
            AddChime(r, 0.18f, kC6, 0.5f, 0.2f);
            break;
        case 4:
            AddRun(r, {kA5, kC6, kE6, kG6, kA6}, 0.055f, 0.3f, 0.6f, 0.5f);
            AddChime(r, 0.22f, kE6, 0.55f, 0.2f);
            break;
        default: {
            // A little fanfare: a rising call over a warm brass chord, then sparkles on top.
            AddRun(r, {kC6, kE6, kG6}, 0.09f, 0.25f, 0.25f, 0.45f);
            AddChime(r, 0.27f, kC7, 0.8f, 0.5f);
            Voice brass = MakeVoice(Waveform::kSaw, 0.16f, 0.03f, 0.4f, 0.7f, 0.3f);
            brass.lowPassHz = 900.0f;
            brass.lowPassEndHz = 2600.0f;
            brass.vibratoHz = 5.5f;
            brass.vibratoSemitones = 0.08f;
            for (int midi : {kC4, kE4, kG4, kC5}) {
                r.AddTone(brass, 0.27f, 0.5f, Hz(midi), Hz(midi));
            }
            const std::array<int, 4> sparkles = {kE7, kG7, kA7, kC8};
            for (size_t i = 0; i < sparkles.size(); ++i) {
                AddChime(r, 0.42f + 0.06f * static_cast<float>(i), sparkles[i], 0.25f, 0.15f);
            }
            break;
        }
    }
    return r;
}

SoundRecipe Coin() {
    // The classic two-note ding: a short low note, then a ringing one a fourth above.
    SoundRecipe r;
    r.level = kEffectLevel;
    Voice first = MakeVoice(Waveform::kSquare, 0.35f, 0.002f, 0.2f, 0.8f, 0.01f);
    first.lowPassHz = 6000.0f;
    Voice second = MakeVoice(Waveform::kSquare, 0.35f, 0.002f, 0.45f, 0.0f, 0.05f);
    second.lowPassHz = 6000.0f;
    second.lowPassEndHz = 2500.0f;
    r.AddTone(first, 0.0f, 0.075f, Hz(kB5), Hz(kB5));
    r.AddTone(second, 0.075f, 0.45f, Hz(kE6), Hz(kE6));
    r.AddTone(MakeVoice(Waveform::kSine, 0.15f, 0.002f, 0.3f, 0.0f, 0.05f), 0.075f, 0.3f,
              Hz(kE6) * 2.0f, Hz(kE6) * 2.0f);
    return r;
}

SoundRecipe Bonus() {
    // A rising, wobbling zap that bursts into sparkles: a move turning into a bomb.
    SoundRecipe r;
    r.level = kEffectLevel;
    Voice zap = MakeVoice(Waveform::kSaw, 0.35f, 0.01f, 0.3f, 0.6f, 0.08f);
    zap.lowPassHz = 1500.0f;
    zap.lowPassEndHz = 8000.0f;
    zap.vibratoHz = 18.0f;
    zap.vibratoSemitones = 0.5f;
    r.AddTone(zap, 0.0f, 0.3f, 220.0f, 1760.0f);
    Voice edge = zap;
    edge.wave = Waveform::kSquare;
    edge.duty = 0.25f;
    edge.volume = 0.12f;
    r.AddTone(edge, 0.0f, 0.3f, 440.0f, 3520.0f);
    const std::array<int, 5> sparkles = {kC7, kE7, kG7, kA7, kC8};
    for (size_t i = 0; i < sparkles.size(); ++i) {
        AddChime(r, 0.12f + 0.06f * static_cast<float>(i), sparkles[i], 0.12f, 0.25f);
    }
    return r;
}

SoundRecipe Lose() {
    // A gentle falling A minor phrase that settles on a low, wavering note over a soft chord.
    SoundRecipe r;
    r.level = kEffectLevel;
    Voice lead = MakeVoice(Waveform::kTriangle, 0.5f, 0.02f, 0.3f, 0.6f, 0.12f);
    lead.lowPassHz = 2500.0f;
    Voice air = MakeVoice(Waveform::kSine, 0.12f, 0.02f, 0.3f, 0.5f, 0.12f);
    const float step = 0.24f;
    const std::array<int, 3> fall = {kE5, kC5, kA4};
    for (size_t i = 0; i < fall.size(); ++i) {
        const float t = step * static_cast<float>(i);
        r.AddTone(lead, t, step * 0.9f, Hz(fall[i]), Hz(fall[i]));
        r.AddTone(air, t, step * 0.9f, Hz(fall[i]) * 2.0f, Hz(fall[i]) * 2.0f);
    }
    Voice last = lead;
    last.envelope = {0.03f, 0.5f, 0.5f, 0.25f};
    last.vibratoHz = 5.0f;
    last.vibratoSemitones = 0.15f;
    const float end = step * 3.0f;
    r.AddTone(last, end, 0.4f, Hz(kE4), MidiToHz(kE4 - 0.5f));
    Voice pad = MakeVoice(Waveform::kTriangle, 0.12f, 0.15f, 0.5f, 0.6f, 0.25f);
    pad.lowPassHz = 1200.0f;
    for (int midi : {kA3, kC4, kE4}) r.AddTone(pad, end, 0.4f, Hz(midi), Hz(midi));
    return r;
}

SoundRecipe LoseEffect() {
    // A soft whoosh falling away: noise that darkens, with a faint falling tone inside it.
    SoundRecipe r;
    r.level = kEffectLevel;
    Voice air = MakeVoice(Waveform::kNoise, 0.6f, 0.12f, 0.5f, 0.5f, 0.25f);
    air.lowPassHz = 5000.0f;
    air.lowPassEndHz = 400.0f;
    air.highPassHz = 80.0f;  // slow noise wanders; keep it centred
    r.AddTone(air, 0.0f, 0.5f, 6000.0f, 500.0f);
    r.AddTone(MakeVoice(Waveform::kSine, 0.15f, 0.05f, 0.5f, 0.7f, 0.25f), 0.0f, 0.5f, 700.0f,
              180.0f);
    return r;
}

SoundRecipe Button() {
    // A short, dry tap.
    SoundRecipe r;
    r.level = 0.55f;
    r.AddTone(MakeVoice(Waveform::kSine, 0.5f, 0.001f, 0.03f, 0.0f, 0.015f), 0.0f, 0.03f, 1200.0f,
              800.0f);
    r.AddTone(MakeVoice(Waveform::kTriangle, 0.1f, 0.001f, 0.012f, 0.0f, 0.006f), 0.0f, 0.012f,
              2400.0f, 2400.0f);
    return r;
}

SoundRecipe Tap() {
    // Every button's answer: a soft, muted tick, heard hundreds of times, so it is short, low
    // and round (a falling sine with a faint felt-covered click), and quieter than any effect.
    SoundRecipe r;
    r.level = kTapLevel;
    r.AddTone(MakeVoice(Waveform::kSine, 0.6f, 0.001f, 0.03f, 0.0f, 0.012f), 0.0f, 0.035f, 900.0f,
              620.0f);
    r.AddTone(MakeVoice(Waveform::kTriangle, 0.12f, 0.001f, 0.012f, 0.0f, 0.006f), 0.0f, 0.012f,
              1800.0f, 1500.0f);
    Voice felt = MakeVoice(Waveform::kNoise, 0.1f, 0.001f, 0.005f, 0.0f, 0.003f);
    felt.lowPassHz = 2500.0f;
    r.AddTone(felt, 0.0f, 0.005f, 44100.0f, 44100.0f);
    return r;
}

SoundRecipe Fanfare() {
    // The win: a short rising call that lands on a warm major chord with a bell on top, over in
    // well under a second and a half so the win popup's stars and count-up are heard too.
    SoundRecipe r;
    r.level = kSoftEffectLevel;
    Voice call = MakeVoice(Waveform::kSaw, 0.22f, 0.01f, 0.15f, 0.6f, 0.05f);
    call.lowPassHz = 2200.0f;
    call.lowPassEndHz = 3200.0f;
    const std::array<int, 3> rise = {kG4, kC5, kE5};
    constexpr float kStep = 0.11f;
    for (size_t i = 0; i < rise.size(); ++i)
        r.AddTone(call, kStep * static_cast<float>(i), kStep * 0.8f, Hz(rise[i]), Hz(rise[i]));
    const float chordAt = kStep * static_cast<float>(rise.size());
    Voice brass = MakeVoice(Waveform::kSaw, 0.14f, 0.03f, 0.5f, 0.6f, 0.3f);
    brass.lowPassHz = 1400.0f;
    brass.lowPassEndHz = 2600.0f;
    brass.vibratoHz = 5.5f;
    brass.vibratoSemitones = 0.06f;
    for (int midi : {kC4, kE4, kG4, kC5}) r.AddTone(brass, chordAt, 0.55f, Hz(midi), Hz(midi));
    AddChime(r, chordAt, kG5, 0.7f, 0.35f);
    AddChime(r, chordAt + 0.08f, kC6, 0.6f, 0.3f);
    const std::array<int, 3> sparkles = {kE6, kG6, kC7};
    for (size_t i = 0; i < sparkles.size(); ++i)
        AddChime(r, chordAt + 0.2f + 0.07f * static_cast<float>(i), sparkles[i], 0.25f, 0.12f);
    return r;
}

// Praise stingers, each a step more excited than the last.
SoundRecipe Cool() {
    SoundRecipe r;
    r.level = kEffectLevel;
    r.AddTone(BrightPluck(0.3f, 0.15f), 0.0f, 0.08f, Hz(kG5), Hz(kG5));
    r.AddTone(BrightPluck(0.3f, 0.35f), 0.09f, 0.3f, Hz(kC6), Hz(kC6));
    AddChime(r, 0.09f, kC6, 0.35f, 0.3f);
    return r;
}

SoundRecipe Good() {
    SoundRecipe r;
    r.level = kEffectLevel;
    const std::array<int, 3> notes = {kE5, kG5, kC6};
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        r.AddTone(BrightPluck(0.3f, last ? 0.4f : 0.15f), 0.08f * static_cast<float>(i),
                  last ? 0.35f : 0.07f, Hz(notes[i]), Hz(notes[i]));
    }
    AddChime(r, 0.16f, kC6, 0.4f, 0.3f);
    AddChime(r, 0.22f, kC7, 0.25f, 0.12f);
    return r;
}

SoundRecipe Excelent() {
    SoundRecipe r;
    r.level = kEffectLevel;
    const std::array<int, 4> notes = {kC5, kE5, kG5, kC6};
    for (size_t i = 0; i < notes.size(); ++i) {
        r.AddTone(BrightPluck(0.28f, 0.15f), 0.07f * static_cast<float>(i), 0.06f, Hz(notes[i]),
                  Hz(notes[i]));
    }
    const float chordAt = 0.28f;
    Voice chord = BrightPluck(0.18f, 0.6f);
    chord.vibratoHz = 6.0f;
    chord.vibratoSemitones = 0.1f;
    for (int midi : {kC6, kE6, kG6}) r.AddTone(chord, chordAt, 0.5f, Hz(midi), Hz(midi));
    AddChime(r, chordAt, kC7, 0.6f, 0.3f);
    const std::array<int, 3> sparkles = {kE7, kG7, kC8};
    for (size_t i = 0; i < sparkles.size(); ++i) {
        AddChime(r, chordAt + 0.12f + 0.07f * static_cast<float>(i), sparkles[i], 0.2f, 0.12f);
    }
    return r;
}

SoundRecipe MainMusic() {
    // Eight bars at 100 BPM (19.2 s): a I-vi-IV-V progression in C played twice, a soft pad and
    // a plucked bass under a pentatonic melody that answers itself higher the second time, with
    // light percussion. Everything stays soft and round so the loop wears well.
    SoundRecipe r;
    r.bpm = 100.0f;
    r.loop = true;
    r.level = kMusicLevel;
    constexpr int kBars = 8;
    constexpr float kBeatsPerBar = 4.0f;
    r.SetLengthInBeats(kBars * kBeatsPerBar);

    // The pad leaves the root to the bass: the three notes above it move by small steps from
    // chord to chord, which keeps the harmony smooth.
    struct Chord {
        int bass;
        std::array<int, 3> pad;
    };
    const std::array<Chord, 4> progression = {{
        {48, {kE4, kG4, kB4}},  // Cmaj7
        {45, {kC4, kE4, kG4}},  // Am7
        {41, {kC4, kE4, kA4}},  // Fmaj7
        {43, {kB3, kD4, kE4}},  // G6
    }};

    Voice pad = MakeVoice(Waveform::kSaw, 0.06f, 0.35f, 1.0f, 0.8f, 0.6f);
    pad.lowPassHz = 1100.0f;
    pad.vibratoHz = 0.4f;
    pad.vibratoSemitones = 0.05f;
    Voice bass = MakeVoice(Waveform::kSquare, 0.3f, 0.004f, 0.8f, 0.4f, 0.08f);
    bass.lowPassHz = 700.0f;
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = progression[static_cast<size_t>(bar) % progression.size()];
        const float b = kBeatsPerBar * static_cast<float>(bar);
        for (int midi : chord.pad) r.AddNote(b, kBeatsPerBar - 0.3f, midi, pad);
        r.AddNote(b, 1.4f, chord.bass, bass);
        r.AddNote(b + 1.5f, 0.4f, chord.bass, bass);
        r.AddNote(b + 2.0f, 1.4f, chord.bass + 7, bass);
        r.AddNote(b + 3.5f, 0.4f, chord.bass + 12, bass);
    }

    // The melody as {beat, beats, pitch}; an echo a dotted eighth later makes it airy.
    struct Step {
        float beat;
        float beats;
        int midi;
    };
    // A bar a line; long bars carry on indented.
    // clang-format off
    const Step melody[] = {
        // First half: the tune.
        {0, 1.5, kE5}, {1.5, 0.5, kD5}, {2, 1, kC5}, {3, 0.5, kG4}, {3.5, 0.5, kA4},
        {4, 1.5, kC5}, {5.5, 0.5, kE5}, {6, 1.5, kA5}, {7.5, 0.5, kG5},
        {8, 1, kA5}, {9, 0.5, kG5}, {9.5, 0.5, kE5}, {10, 1, kC5}, {11, 1, kD5},
        {12, 1.5, kD5}, {13.5, 0.5, kE5}, {14, 1, kD5}, {15, 1, kG4},
        // Second half: the answer, higher, falling back to where the tune starts.
        {16, 1.5, kG5}, {17.5, 0.5, kA5}, {18, 0.5, kG5}, {18.5, 0.5, kE5},
            {19, 0.5, kD5}, {19.5, 0.5, kE5},
        {20, 1.5, kC6}, {21.5, 0.5, kA5}, {22, 1, kG5}, {23, 1, kE5},
        {24, 1, kA5}, {25, 0.5, kC6}, {25.5, 0.5, kA5}, {26, 1, kG5},
            {27, 0.5, kE5}, {27.5, 0.5, kD5},
        {28, 1.5, kD5}, {29.5, 0.5, kB4}, {30, 1, kD5}, {31, 0.5, kG4}, {31.5, 0.5, kB4},
    };
    // clang-format on
    // A mellow plucked tine: a triangle with a short, quiet octave on top for the pluck.
    Voice pluck = MakeVoice(Waveform::kTriangle, 0.26f, 0.003f, 0.7f, 0.1f, 0.2f);
    Voice tine = MakeVoice(Waveform::kSine, 0.08f, 0.001f, 0.2f, 0.0f, 0.03f);
    Voice echo = pluck;
    echo.volume = 0.08f;
    echo.lowPassHz = 1500.0f;
    const float beatSeconds = r.BeatSeconds();
    for (const Step& s : melody) {
        r.AddNote(s.beat, s.beats * 0.9f, s.midi, pluck);
        const float octave = 2.0f * Hz(s.midi);
        r.AddTone(tine, s.beat * beatSeconds, 0.2f, octave, octave);
        r.AddNote(s.beat + 0.75f, s.beats * 0.9f, s.midi, echo);
    }

    // Percussion: a soft kick on 1 and 3, a light rim on 2 and 4, a hat on every off-beat.
    Voice kick = MakeVoice(Waveform::kSine, 0.4f, 0.001f, 0.25f, 0.0f, 0.05f);
    Voice rim = MakeVoice(Waveform::kNoise, 0.08f, 0.001f, 0.08f, 0.0f, 0.03f);
    rim.lowPassHz = 5000.0f;
    rim.highPassHz = 800.0f;
    Voice rimTone = MakeVoice(Waveform::kTriangle, 0.06f, 0.001f, 0.05f, 0.0f, 0.02f);
    Voice hat = MakeVoice(Waveform::kNoise, 0.06f, 0.001f, 0.04f, 0.0f, 0.02f);
    hat.highPassHz = 6000.0f;
    for (int bar = 0; bar < kBars; ++bar) {
        const float b = kBeatsPerBar * static_cast<float>(bar);
        for (float k : {0.0f, 2.0f}) r.AddTone(kick, (b + k) * beatSeconds, 0.12f, 150.0f, 48.0f);
        for (float k : {1.0f, 3.0f}) {
            r.AddTone(rim, (b + k) * beatSeconds, 0.05f, 44100.0f, 44100.0f);
            r.AddTone(rimTone, (b + k) * beatSeconds, 0.03f, 330.0f, 300.0f);
        }
        for (float k : {0.5f, 1.5f, 2.5f, 3.5f}) {
            r.AddTone(hat, (b + k) * beatSeconds, 0.03f, 44100.0f, 44100.0f);
        }
    }
    return r;
}

}  // namespace

SoundRecipe AudioRecipe(AudioClipType type) {
    switch (type) {
        case AC_MAIN_MUSIC:
            return MainMusic();
        case AC_MATCH_1:
            return Match(1);
        case AC_MATCH_2:
            return Match(2);
        case AC_MATCH_3:
            return Match(3);
        case AC_MATCH_4:
            return Match(4);
        case AC_MATCH_5:
            return Match(5);
        case AC_TAKE_BLOCK:
            return TakeBlock();
        case AC_PUT_BLOCK:
            return PutBlock();
        case AC_BUTTON:
            return Button();
        case AC_LOSE_EFFECT:
            return LoseEffect();
        case AC_LOSE:
            return Lose();
        case AC_COOL:
            return Cool();
        case AC_GOOD:
            return Good();
        case AC_EXCELENT:
            return Excelent();
        case AC_COIN:
            return Coin();
        case AC_BONUS:
            return Bonus();
        case AC_POP:
            return Pop();
        case AC_TAP:
            return Tap();
        case AC_FANFARE:
            return Fanfare();
    }
    return SoundRecipe{};
}

std::vector<std::pair<AudioClipType, SoundRecipe>> AllAudioRecipes() {
    std::vector<std::pair<AudioClipType, SoundRecipe>> all;
    all.reserve(kAudioClipTypeCount);
    for (int i = 0; i < kAudioClipTypeCount; ++i) {
        const auto type = static_cast<AudioClipType>(i);
        all.emplace_back(type, AudioRecipe(type));
    }
    return all;
}

}  // namespace tf
