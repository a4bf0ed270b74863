#pragma once
// The game's sound clips, keyed by the values the clip table and the saved scenes use.

namespace tf {

// Stored and compared as integers, so the values are fixed.
enum AudioClipType : int {
    AC_MAIN_MUSIC = 0,
    AC_MATCH_1,
    AC_MATCH_2,
    AC_MATCH_3,
    AC_MATCH_4,
    AC_MATCH_5,
    AC_TAKE_BLOCK,
    AC_PUT_BLOCK,
    AC_BUTTON,
    AC_LOSE_EFFECT,
    AC_LOSE,
    AC_COOL,
    AC_GOOD,
    AC_EXCELENT,
    AC_COIN,
    AC_BONUS,
    AC_POP,
    // Added after the first table: a button's answer to a tap, and the win popup's arrival.
    AC_TAP,
    AC_FANFARE,
};

inline constexpr int kAudioClipTypeCount = 19;

// The member's name as written in the enum ("AC_POP"), for the play log and the state dump;
// "AC_UNKNOWN" for a value outside the enum.
const char* AudioClipTypeName(AudioClipType type);

}  // namespace tf
