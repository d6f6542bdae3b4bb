#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "SubModel" element: an object that shows one submesh of
// the model it stands in. Its Lua takes the enclosing object's file when the
// game runs, with that object's texture when the submodel has none and its
// transparency when it is translucent, before initialising and attaching.
class SubModelParser final : public ClassBaseParser {
 public:
  void emitInitAndAddToScene(ScriptResult& result) override;
};

}  // namespace Zorvane3D
