#pragma once

#include <string>

namespace Zorvane3D {

// A clipboard back end for text. Failures are silent: reading gives "".
class IClip {
 public:
  virtual ~IClip() = default;
  virtual void getText(std::string& text) const = 0;
  virtual void setText(const std::string& text) = 0;
};

}  // namespace Zorvane3D
