#pragma once

#include <string>
#include <string_view>

namespace Zorvane3D {

// The Lua type of the object a document element makes when its game runs
// (a "Cube" makes a ZrvCube, a "Rectangle" a ZrvRectangle), also the type of
// the system object a schema command of the picker stands for (ZrvCamera).
inline std::string luaTypeOfElement(std::string_view element) { return "Zrv" + std::string(element); }

}  // namespace Zorvane3D
