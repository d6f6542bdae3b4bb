#pragma once

#include <string>

namespace Zorvane3D {

// Generates the default scheme's shaders of a material whose layers just
// changed, and when they fail (a layer body using what only the user
// shader's own programs have) drops the material's layers, generates them
// again without, and each layer's shader says so on its block, naming the
// material and the compiler's first error. False when the layers were
// dropped.
bool keepLayersThatCompile(const std::string& materialName);

}  // namespace Zorvane3D
