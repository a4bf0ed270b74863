/*
 * Tries base.unreadable, then base.unreadable.1, .2 and on, until holds returns nothing (the
 * result carries false) or true (it carries true).
 */
#include "platform/keep_aside.h"

namespace tf {

KeptAside KeepAsideName(const std::string& base,
                        const std::function<std::optional<bool>(const std::string&)>& holds) {
    for (int n = 0;; ++n) {
        std::string name = base + ".unreadable" + (n == 0 ? "" : "." + std::to_string(n));
        const std::optional<bool> same = holds(name);
        if (!same) return {std::move(name), false};
        if (*same) return {std::move(name), true};
    }
}

}  // namespace tf
