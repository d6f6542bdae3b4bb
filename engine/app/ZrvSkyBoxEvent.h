#pragma once

#include "engine/app/ZrvEvent.h"

#include <array>
#include <string>
#include <utility>

namespace Zorvane3D {

// A sky box was created (type 22): its name and its six face textures.
class ZrvSkyBoxEvent : public ZrvEvent {
 public:
  using TextureNames = std::array<std::string, 6>;

  ZrvSkyBoxEvent(ZrvEventEnum type, std::string skyBoxName, TextureNames textureNames)
      : ZrvEvent(type), skyBoxName(std::move(skyBoxName)), textureNames(std::move(textureNames)) {}

  std::string getSkyBoxName() const { return skyBoxName; }
  TextureNames getTextureNames() const { return textureNames; }

 private:
  std::string skyBoxName;
  TextureNames textureNames;
};

}  // namespace Zorvane3D
