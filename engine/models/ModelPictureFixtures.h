#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D::Testing::ModelPictureFixtures {

// Changed copies of a glTF binary file whose picture is inside it, as
// TexturedModels::glbWithPicture writes it (a PNG in its binary chunk).

// Its picture's bytes replaced by as many that are no picture.
std::string withGarbledPicture(const std::string& glb);
// Its picture's header declaring `width` x `height` pixels.
std::string withDeclaredPictureSize(const std::string& glb, std::uint32_t width, std::uint32_t height);
// Its material's base colour `red`, `green`, `blue` (opaque) instead of
// white.
std::string withBaseColour(const std::string& glb, float red, float green, float blue);

}  // namespace Zorvane3D::Testing::ModelPictureFixtures
