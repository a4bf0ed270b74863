/*
 * Finds SVG sprites by name, loading each on first request and keeping it in a map that owns it.
 * Get hands out a plain pointer into that map, and SetDetail goes through Get so the sprite exists
 * before it is changed.
 */
#include "platform/sprites.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/float_text.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace tf {
namespace {

// The number in attribute NAME of the root <svg> element ("100", "100px"); 0 when absent.
float SvgAttribute(std::string_view svg, std::string_view name) {
    const size_t root = svg.find("<svg");
    if (root == std::string_view::npos) return 0;
    const size_t end = svg.find('>', root);
    // Cut off before the closing '>', so a width on a child element is not taken for the root's.
    std::string_view tag =
        svg.substr(root, end == std::string_view::npos ? svg.size() : end - root);
    // The leading space keeps "width" from matching inside "stroke-width".
    std::string key = " " + std::string(name) + "=\"";
    size_t at = tag.find(key);
    if (at == std::string_view::npos) return 0;
    at += key.size();
    return ReadFloat(tag.substr(at)).value_or(0.0f);
}

}  // namespace

SpriteRef Sprites::Get(std::string_view name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.get();
    const std::string relative = "sprites/" + std::string(name) + ".svg";
    auto file = resources_ ? resources_->Find(relative) : std::nullopt;
    if (!file) {
        Log::Error("<color=red>Missing sprite \"" + std::string(name) + "\" (" + relative +
                   ")</color>");
        // The null entry remembers the miss: later calls return null from the first lookup,
        // without another search or log line.
        sprites_.emplace(std::string(name), nullptr);
        return nullptr;
    }
    std::ifstream in(*file);
    std::stringstream text;
    text << in.rdbuf();
    auto sprite = std::make_unique<Sprite>();
    sprite->name = std::string(name);
    const float w = SvgAttribute(text.str(), "width"), h = SvgAttribute(text.str(), "height");
    // Unless both are positive, the sprite keeps its default size.
    if (w > 0 && h > 0) sprite->size = {w, h};
    // Taken before the move below empties the unique_ptr.
    SpriteRef ref = sprite.get();
    paths_.emplace(std::string(name), file->string());
    sprites_.emplace(std::string(name), std::move(sprite));
    return ref;
}

void Sprites::SetDetail(std::string_view name, float detail) {
    Get(name);
    // A missing sprite has a null entry and is skipped; a detail of 3 is stored as 1.
    if (auto it = sprites_.find(name); it != sprites_.end() && it->second)
        it->second->detail = std::clamp(detail, 0.1f, 1.0f);
}

std::string Sprites::PathOf(const Sprite& sprite) const {
    auto it = paths_.find(sprite.name);
    return it == paths_.end() ? std::string{} : it->second;
}

}  // namespace tf
