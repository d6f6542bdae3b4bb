#pragma once

#include "utils/desktop/IClip.h"

namespace Zorvane3D {

// The desktop clipboard through SDL2; needs SDL's video subsystem, and
// without it reads "" and writes nothing.
class DefaultClip : public IClip {
 public:
  void getText(std::string& text) const override;
  void setText(const std::string& text) override;
};

}  // namespace Zorvane3D
