#pragma once

#include "engine/script/ElementGeneratorTestFixture.h"
#include "engine/script/ScriptParser.h"

#include <string>

namespace Zorvane3D::Testing {

// The generators of the flow commands with the shipped schema, both
// counters at fixed values.
class FlowGeneratorTest : public ElementGeneratorTest {
 protected:
  FlowGeneratorTest();

  // The generator's own text for the first element of the document `xml`
  // (the element's `Quillmoor3D` root is added).
  ScriptResult scriptOf(const std::string& xml);
  // The element through the generator's command call, with its compile
  // check and repair.
  ScriptResult commandOf(const std::string& xml);
  // The whole document through the generator, in the coroutine form the
  // compiler writes.
  ScriptResult compiled(const std::string& xml);
};

}  // namespace Zorvane3D::Testing
