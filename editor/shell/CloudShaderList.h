#pragma once

#include <string>

namespace Zorvane3D::CloudShaderList {

// Finds, in the service's reply to the shader list, the id of the first
// shader named `name` ignoring ASCII case. `id` stays empty when nothing
// matches (also when the reply has no "resources" array): the shader is new.
// False, with the reason in `error`, when the reply is not JSON or the
// matching entry's "id" is not a string.
bool findShaderId(const std::string& listJson, const std::string& name, std::string& id, std::string& error);

}  // namespace Zorvane3D::CloudShaderList
