#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Message" element: a 2D message box, made as a ZrvMessage object.
class MessageParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
