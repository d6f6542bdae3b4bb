#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "TextInput" element: a 2D text input, made as a ZrvTextInput object.
class TextInputParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
