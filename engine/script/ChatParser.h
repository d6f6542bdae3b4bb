#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Chat" element: the multiplayer chat widget, made as a ZrvChat object.
class ChatParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
