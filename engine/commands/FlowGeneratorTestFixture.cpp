/*
 * Gives tests three ways to generate Lua: one generator's text, one checked command, or a whole
 * document.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include "utils/storage/Zorvane3DUtils.h"

namespace Zorvane3D::Testing {

FlowGeneratorTest::FlowGeneratorTest() : ElementGeneratorTest(true) {
  // Numbered names in expected text depend on this counter, so every test starts from the same
  // value.
  Zorvane3DUtils::id = 7;
  parser->resetCounter();
}

ScriptResult FlowGeneratorTest::scriptOf(const std::string& xml) {
  pugi::xml_node element = load("<Quillmoor3D>" + xml + "</Quillmoor3D>").first_child();
  // The scope must stay alive until getScript returns, because it is called directly here.
  const ScriptParser::GenerationScope scope(*parser);
  return parser->generator(element.name()).getScript(element.name(), element);
}

ScriptResult FlowGeneratorTest::commandOf(const std::string& xml) {
  pugi::xml_node element = load("<Quillmoor3D>" + xml + "</Quillmoor3D>").first_child();
  return parser->parseXmlCommand(element);
}

ScriptResult FlowGeneratorTest::compiled(const std::string& xml) {
  load(xml);
  return parser->getScriptWithCodeBlocks(&document);
}

}  // namespace Zorvane3D::Testing
