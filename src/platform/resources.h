#pragma once
// Text resources by path: the resource P is the file P.json under the assets folder. Tests
// and tools put an overlay folder in front, so a tiny level or shape pool can stand in for
// the shipped one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tf {

class TextResources {
  public:
    explicit TextResources(std::vector<std::filesystem::path> folders)
        : folders_(std::move(folders)) {}
    // The text of resource PATH from the first folder that has it; nullopt when none has, or
    // when the path tries to leave the assets folders.
    std::optional<std::string> Load(std::string_view path) const;
    // The first folder holding the file RELATIVE (for sprites and fonts).
    std::optional<std::filesystem::path> Find(std::string_view relative) const;
    void AddOverlay(std::filesystem::path folder) {
        folders_.insert(folders_.begin(), std::move(folder));
    }
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

  private:
    std::vector<std::filesystem::path> folders_;
};

}  // namespace tf
