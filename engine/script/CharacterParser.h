#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Charictar" element: a character, made as a ZrvCharictar
// object (the element and its Lua type keep that spelling).
class CharacterParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
