/*
 * Turns the text forms of level and shape data into enum values and records. ParseBlockString cuts
 * a shape string with Split and reads its sizes with ParseInt; unreadable sizes end the parse,
 * while damage inside the columns is noted and read past.
 */
#include "data/level_records.h"

#include <limits>

#include "platform/numbers.h"

namespace tf {
namespace {

// The last piece takes the rest of the text, separators included: "1,1,1,1,1,1" cut into five ends
// in "1,1". The pieces are views, so the text behind s must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep, size_t maxPieces) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < maxPieces) {
        const size_t at = s.find(sep);
        if (at == std::string_view::npos) break;
        out.push_back(s.substr(0, at));
        s = s.substr(at + 1);
    }
    out.push_back(s);
    return out;
}

bool ParseInt(std::string_view s, int& out) {
    const std::optional<int> value =
        ParseNumber(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (value) out = *value;
    return value.has_value();
}

}  // namespace

ElementType ConvertElementTypeStringToElementType(std::string_view text) {
    if (text == "blank") return ET_BLANK;
    if (text == "dirt") return ET_DIRT;
    if (text == "fill") return ET_FILL;
    return ET_BLANK;
}

TargetType ConvertTargetTypeStringToTargetType(std::string_view text) {
    if (text == "combo") return TGT_COMBO;
    if (text == "fruit") return TGT_FRUIT;
    if (text == "dirt") return TGT_DIRT;
    if (text == "double") return TGT_DOUBLE;
    if (text == "score") return TGT_SCORE;
    if (text == "ice") return TGT_ICE;
    if (text == "color") return TGT_COLOR;
    // An unknown word becomes a score goal, which the caller cannot tell from "score".
    return TGT_SCORE;
}

std::optional<BlockModule> ParseBlockString(std::string_view text, std::string* error) {
    // Notes are appended to what error already holds; a null error drops them.
    auto note = [&](const std::string& what) {
        if (error) *error += (error->empty() ? "" : "; ") + what;
    };
    const auto pieces = Split(text, '_', 3);
    if (pieces.size() < 3) {
        note("needs columns, shape size and square size separated by '_'");
        return std::nullopt;
    }
    BlockModule block;
    if (!ParseInt(pieces[1], block.shapeSize) || !ParseInt(pieces[2], block.squareSize)) {
        note("shape size and square size must be whole numbers");
        return std::nullopt;
    }
    const auto groups = Split(pieces[0], ',', 5);
    for (size_t k = 0; k < groups.size(); ++k) {
        std::string_view group = groups[k];
        // Split leaves surplus columns in the fifth piece, so only that one can still hold a
        // comma.
        if (k == 4 && group.find(',') != std::string_view::npos) {
            note("more than five columns; the rest is ignored");
            group = group.substr(0, group.find(','));
        }
        if (group.size() > 5) note("column " + std::to_string(k) + " is longer than five rows");
        for (size_t m = 0; m < group.size() && m < 5; ++m) {
            const char c = group[m];
            if (c < '0' || c > '9') {
                note("column " + std::to_string(k) + " has a character that is not a digit");
                // The skipped cell stays 0 and later rows keep their places: "1x1" fills rows 0
                // and 2.
                continue;
            }
            // Digits above 1 are stored as they are, though IsSquare counts only 1.
            block.blockGrid[k][m] = c - '0';
        }
    }
    return block;
}

}  // namespace tf
