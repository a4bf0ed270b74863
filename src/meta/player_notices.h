#pragma once
// A short notice to the player (a toast above every panel) from the screens that cannot reach
// the notice board themselves: the board lives with the services, above the map and the
// popups, and says how notices reach it when it is made.
#include <string>

namespace tf {

struct PlayerNotices {
    // Set with the notice board; nothing shows while there is none.
    static inline void (*post)(const std::string& text) = nullptr;

    static void Post(const std::string& text) {
        if (post) post(text);
    }
};

}  // namespace tf
