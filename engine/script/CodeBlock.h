#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// One independently runnable piece of a generated program.
struct CodeBlock {
  std::string code;
  // The level the element lies in; empty outside every level.
  std::string level;
  std::string guid;
  std::int32_t xmlId = -1;
};

}  // namespace Zorvane3D
