/*
 * Reads a resource's text by adding .json to its name and loading the first match in folder order,
 * after refusing paths that could climb out.
 */
#include "platform/resources.h"

#include <fstream>
#include <sstream>

namespace tf {
namespace {

// Resource paths come from game data ("LevelMap/Level_12"); they stay inside the assets.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    // Whole components are compared: "a/../b" is refused, "a..b" passes.
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}

}  // namespace

std::optional<std::filesystem::path> TextResources::Find(std::string_view relative) const {
    if (!SafeRelative(relative)) return std::nullopt;
    for (const auto& folder : folders_) {
        // With an error code, an unreadable folder counts as a miss instead of throwing.
        std::error_code ec;
        auto file = folder / std::filesystem::path(relative);
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::optional<std::string> TextResources::Load(std::string_view path) const {
    auto file = Find(std::string(path) + ".json");
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    // An empty file only sets failbit on text, so Load returns an empty string, not nullopt.
    text << in.rdbuf();
    return text.str();
}

}  // namespace tf
