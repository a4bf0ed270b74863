#pragma once
// The sprite library: every SVG in assets/sprites, known by name with its natural size.
// Pixels are made by the renderer backend, once per sprite and size.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/draw.h"

namespace tf {

class TextResources;

class Sprites {
  public:
    explicit Sprites(const TextResources* resources) : resources_(resources) {}
    // The sprite NAME (assets/sprites/NAME.svg); null with a logged error when it is missing.
    SpriteRef Get(std::string_view name);
    // Sets the rasterising detail of a sprite (see Sprite::detail).
    void SetDetail(std::string_view name, float detail);
    // The file behind a sprite, for the backend.
    std::string PathOf(const Sprite& sprite) const;

  private:
    const TextResources* resources_;
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
    std::map<std::string, std::string, std::less<>> paths_;
};

}  // namespace tf
