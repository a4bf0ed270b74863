/*
 * Holds compile-time constants, so a changed value takes effect only after a rebuild.
 */
#pragma once
// Fixed settings of the game.
#include <string_view>

namespace tf {

struct GameConfig {
    static constexpr int rebornHeartSecs = 60;
    static constexpr std::string_view admob_android_video_id =
        "ca-app-pub-3940256099942544/5224354917";
    static constexpr std::string_view admob_android_banner_id = "";
    static constexpr std::string_view admob_android_full_id = "";
    // Goes into the first-run record; it must be a code that the texts resource has, or Texts()
    // returns empty texts.
    static constexpr std::string_view default_language = "en";
    static constexpr int videoRewardCoin = 15;
    static constexpr int heartPrice = 50;
};

}  // namespace tf
