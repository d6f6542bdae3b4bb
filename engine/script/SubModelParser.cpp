#include "engine/script/SubModelParser.h"

namespace Zorvane3D {

void SubModelParser::emitInitAndAddToScene(ScriptResult& result) {
  // The same for every submodel: what it copies is decided at run time from
  // the enclosing class table's object.
  result.script +=
      "if self.parent and self.parent.model and self.parent.model.fileName then\n"
      "model.fileName = self.parent.model.fileName\n"
      "if model.texture == '' or model.texture == nil then\n"
      "model.texture = self.parent.model.texture\n"
      "end\n"
      "if self.parent.model.alpha ~= nil and self.parent.model.alpha < 1 then\n"
      "model.alpha = self.parent.model.alpha\n"
      "end\n"
      "end\n"
      "model:init()\n"
      "model:addToScene(self.parentNode)\n";
}

}  // namespace Zorvane3D
