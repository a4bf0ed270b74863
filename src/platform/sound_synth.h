#pragma once
// The engine's small synthesiser. Every sound the game plays is rendered at start-up from a
// recipe of notes, so no sound files ship with the game. Rendering is deterministic: the same
// recipe always gives the same samples, noise included.
#include <cstdint>
#include <vector>

namespace tf {

// Every clip is rendered mono at this rate.
inline constexpr int kSynthSampleRate = 44100;

// The longest clip a recipe can ask for; longer notes are cut here.
inline constexpr float kMaxClipSeconds = 60.0f;

enum class Waveform {
    kSine,
    kTriangle,
    kSquare,  // pulse; the width is Voice::duty
    kSaw,
    kNoise,  // random values joined by straight lines; the note's frequency is how often a new
             // value is drawn, so a low frequency gives a dull rumble and a high one a hiss
};

// Level over the life of one note. Decay and release fall exponentially, which is how struck
// and plucked things die away; the release always ends at silence.
struct Envelope {
    float attack = 0.005f;  // seconds from silence to full level (at least 1 ms, so no click)
    float decay = 0.1f;     // seconds for the fall from full level towards sustain (to -60 dB)
    float sustain = 1.0f;   // level, 0..1, held while the note is held
    float release = 0.05f;  // seconds from the note's end to silence
};

// The timbre of a note: everything but its timing and pitch.
struct Voice {
    Waveform wave = Waveform::kSine;
    float duty = 0.5f;  // kSquare: fraction of the cycle spent high
    Envelope envelope;
    float volume = 0.5f;  // linear gain of this note in the mix
    float vibratoHz = 0.0f;
    float vibratoSemitones = 0.0f;  // depth of the vibrato; 0 turns it off
    float lowPassHz = 0.0f;         // one-pole low-pass cut-off at the note's start; 0 turns it off
    float lowPassEndHz = 0.0f;      // cut-off reached at the note's end (0: stays at lowPassHz)
    float highPassHz = 0.0f;        // one-pole high-pass cut-off; 0 turns it off
    float detuneCents = 0.0f;       // added to the pitch; two slightly detuned copies sound wide
};

// One sounding note. Pitch and low-pass cut-off glide exponentially from their start values to
// their end values while the note is held, then stay there through the release.
struct Note {
    Voice voice;
    float start = 0.0f;     // seconds from the clip's start
    float duration = 0.1f;  // seconds held, then the release follows; never held is silent
    float startHz = 440.0f;
    float endHz = 440.0f;
};

// A whole sound: its notes and how the clip is cut from them.
struct SoundRecipe {
    std::vector<Note> notes;
    float bpm = 100.0f;  // tempo of AddNote's beats
    // Clip length in seconds; 0 means until the last note has died away. A looping clip wraps
    // the notes that ring past its end round to its start, so the loop joins seamlessly.
    float length = 0.0f;
    bool loop = false;
    float level = 0.7f;  // peak of the finished clip, as a fraction of full scale (at most 0.98)
    uint32_t noiseSeed = 0x2545F491u;

    // Adds a note timed in seconds with a pitch glide from startHz to endHz.
    void AddTone(const Voice& voice, float start, float duration, float startHz, float endHz);
    // Adds a note timed in beats of `bpm` at a MIDI pitch (69 is A 440 Hz, 60 is middle C).
    void AddNote(float beat, float lengthInBeats, int midiNote, const Voice& voice);
    float BeatSeconds() const;
    // Sets `length` to a whole number of beats, the usual length of a musical loop.
    void SetLengthInBeats(float beats);
};

// Frequency in Hz of a MIDI pitch, fractional pitches included.
float MidiToHz(float midiNote);

// Rendered samples, ready to hand to an audio player.
struct PcmClip {
    int sampleRate = kSynthSampleRate;
    std::vector<int16_t> samples;
    bool loop = false;
};

// Renders a recipe. The mix is scaled to the recipe's level through a soft limiter, so nothing
// clips; a one-shot clip gets short fades at both ends. A recipe without notes gives no samples.
PcmClip Synthesize(const SoundRecipe& recipe);

// The clip as a complete RIFF/WAVE file (16-bit mono PCM), for loaders that take a file image.
std::vector<uint8_t> EncodeWav(const PcmClip& clip);

}  // namespace tf
