#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

// The bytes of a companion file by its name, or none to refuse it.
using ModelCompanions = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

}  // namespace Zorvane3D
