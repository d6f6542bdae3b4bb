#pragma once

#include <string_view>

namespace Zorvane3D::SecretCompare {

// Whether `given` equals `secret`, in a time that depends on the secret's
// length only, never on how much of it `given` gets right. An empty secret
// matches nothing.
bool equal(std::string_view given, std::string_view secret);

}  // namespace Zorvane3D::SecretCompare
