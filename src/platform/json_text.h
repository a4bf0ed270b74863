#pragma once
// JSON text that comes from outside the program: the game's resources, the saved record, the
// settings file. Nesting past a small depth is refused while the text is parsed, before anything
// walks it, so a damaged or hostile file cannot exhaust the stack.
#include <string_view>

#include <nlohmann/json.hpp>

namespace tf {

// Deeper than any record the game reads (levels and the saved record nest three deep).
constexpr int kMaxJsonDepth = 32;

// The parsed text; throws nlohmann::json::exception when it is malformed or nests deeper than
// kMaxJsonDepth.
nlohmann::json ParseJsonText(std::string_view text);

}  // namespace tf
