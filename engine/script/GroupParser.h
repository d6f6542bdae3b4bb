#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Group" element: a group that holds the objects nested in it, made as a ZrvGroup object.
class GroupParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
