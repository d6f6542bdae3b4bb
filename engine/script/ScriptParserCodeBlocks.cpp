// The whole coroutine form of the program in one call (what the script
// compiler writes), and the per-element code-block form.
#include "engine/script/ScriptParser.h"

#include "engine/script/CommandBase.h"
#include "engine/script/LuaChunkCheck.h"
#include "engine/script/LuaLocalBudget.h"

#include <iterator>

namespace Zorvane3D {

ScriptResult ScriptParser::getScriptWithCodeBlocks(pugi::xml_document* document) {
  const std::lock_guard<std::mutex> lock(mutex);
  const GenerationScope scope(*this);
  ScriptResult result;
  // The names and locals left by the previous generation are dropped before this document's names
  // are registered, since both stores outlive the call. Clearing after collectAllGlobalNames would
  // throw away the names that the elements are resolved against.
  resetMainVaribles();
  localBudget().clear();
  pugi::xml_node root = document ? document->document_element() : pugi::xml_node();
  collectAllGlobalNames(root);
  // The steps of the frame-budgeted generation, run in one go.
  result.coroutineScript = coroutinePrelude(root);
  addLuaMainWithCoroutine(result, document);
  finalizeParsingResult(result);
  reportErrors(root, result);
  return result;
}

ScriptResult ScriptParser::getScriptWithCodeBlocksCheckedAside(pugi::xml_document* document) {
  // Ends the deferred checking on every way out of the block, an exception included. The block
  // closes before the second generation at the end of the function, so that one runs with its
  // checks in line.
  struct Deferring {
    LuaChunkCheck& check;
    explicit Deferring(LuaChunkCheck& check) : check(check) { check.beginDeferring(); }
    ~Deferring() { check.endDeferring(); }
  };
  {
    const Deferring deferring(*validator);
    ScriptResult result = getScriptWithCodeBlocks(document);
    if (validator->endDeferring()) {
      // reportErrors tells nothing of a pass that is checked aside, so the pass is reported here,
      // once endDeferring has confirmed that its checks succeeded.
      reportErrors(document ? document->document_element() : pugi::xml_node(), result);
      return result;
    }
  }
  return getScriptWithCodeBlocks(document);
}

ScriptResult ScriptParser::parseXmlCommandAsCodeBlock(pugi::xml_node& node) {
  const GenerationScope scope(*this);
  ScriptResult result;
  const std::string elementName = node.name();
  const auto found = commands.find(elementName);
  if (found == commands.end()) return result;
  try {
    ScriptResult element = found->second->getScript(elementName, node);
    if (element.script.empty()) return result;
    CodeBlock block;
    block.code = element.script.str();
    block.level = getNodeLevel(node);
    block.guid = node.attribute("guidId").value();
    // An empty guidId counts as a missing one: guidId="" with guid="old-2" gives old-2, while
    // guidId="g-1" wins over a guid beside it.
    if (block.guid.empty()) block.guid = node.attribute("guid").value();
    block.xmlId = node.attribute("id").as_int(-1);
    // The element's own block goes in front of the blocks its generator returned, so a parent
    // precedes what is nested in it.
    result.codeBlocks.push_back(std::move(block));
    result.codeBlocks.insert(result.codeBlocks.end(), std::make_move_iterator(element.codeBlocks.begin()),
                             std::make_move_iterator(element.codeBlocks.end()));
  } catch (const std::exception& error) {
    result.errors.emplace_back(node, error.what());
  }
  return result;
}

void ScriptParser::parseChildrensAsCodeBlocks(pugi::xml_node& node, ScriptResult& result, int pass) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    try {
      // A child may belong to more than one pass and then gives a block in each.
      if (belongsToPass(child, pass)) result += parseXmlCommandAsCodeBlock(child);
    } catch (const std::exception& error) {
      result.errors.emplace_back(child, error.what());
    }
  }
}

void ScriptParser::addLuaMainWithCodeBlocks(ScriptResult& result, pugi::xml_document* document) {
  pugi::xml_node root = document ? document->document_element() : pugi::xml_node();
  for (int pass = 0; pass < 3; ++pass) parseChildrensAsCodeBlocks(root, result, pass);
}

}  // namespace Zorvane3D
