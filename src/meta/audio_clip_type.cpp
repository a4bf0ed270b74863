/*
 * Turns a clip type into its printable name, using the enum value as a table index.
 */
#include "meta/audio_clip_type.h"

namespace tf {

namespace {

// In enum order, as position alone ties a name to its value.
constexpr const char* kNames[kAudioClipTypeCount] = {
    "AC_MAIN_MUSIC", "AC_MATCH_1",    "AC_MATCH_2",   "AC_MATCH_3",  "AC_MATCH_4",
    "AC_MATCH_5",    "AC_TAKE_BLOCK", "AC_PUT_BLOCK", "AC_BUTTON",   "AC_LOSE_EFFECT",
    "AC_LOSE",       "AC_COOL",       "AC_GOOD",      "AC_EXCELENT", "AC_COIN",
    "AC_BONUS",      "AC_POP",        "AC_TAP",       "AC_FANFARE",
};

// AC_FANFARE is 18, so the count must be 19; a clip added after it has to take its place here.
static_assert(AC_FANFARE + 1 == kAudioClipTypeCount, "name table and enum must grow together");

}  // namespace

const char* AudioClipTypeName(AudioClipType type) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= kAudioClipTypeCount) return "AC_UNKNOWN";
    return kNames[index];
}

}  // namespace tf
