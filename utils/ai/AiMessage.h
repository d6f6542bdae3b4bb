#pragma once

#include <string>

namespace Zorvane3D {

// One entry of a conversation as it is sent to a provider.
struct AiMessage {
  std::string role;  // "user" or "assistant"
  std::string text;
};

}  // namespace Zorvane3D
