#pragma once
// Naming the copies kept of something of the player's that could not be read (the saved
// record, the preferences file), so that a later damaged copy never replaces an earlier one.
#include <functional>
#include <optional>
#include <string>

namespace tf {

struct KeptAside {
    std::string name;
    bool alreadyKept = false;  // that name holds this very content already
};

// BASE.unreadable, then BASE.unreadable.1, .2, …: the first name that is free, or the one that
// already holds the same content, so one content is kept once and no copy is overwritten.
// `holds(name)` answers nullopt for a free name, else whether it holds the same content.
KeptAside KeepAsideName(const std::string& base,
                        const std::function<std::optional<bool>(const std::string&)>& holds);

}  // namespace tf
