// The game's script faults in the editor: kept from every generation's
// report and from the running game's errors, forgotten and checked again
// for each element the properties panel edits, shown by the block tree and
// the panel, and said once in a toast.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/ScriptFaults.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/ToastNotification.h"
#include "engine/input/ImGuiCapture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/FunctionNameCheck.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ZrvScriptErrors.h"
#include "utils/storage/XmlTreeWalk.h"

#include <limits>
#include <string_view>
#include <unordered_set>

namespace Zorvane3D {

namespace {

constexpr float kToastSeconds = 5.0f;

// The document ids of `scope` and the elements within it.
std::unordered_set<std::int64_t> blockIdsWithin(pugi::xml_node scope) {
  std::unordered_set<std::int64_t> ids;
  XmlTreeWalk::preOrder(scope, [&](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    if (const pugi::xml_attribute id = element.attribute("id")) ids.insert(id.as_llong(-1));
    return XmlTreeWalk::Step::Into;
  });
  return ids;
}

}  // namespace

void Zorvane3DEditor::setupScriptFaults() {
  scriptFaults = std::make_shared<ScriptFaults>();
  Block::scriptFaults = scriptFaults;
  if (scriptParser) {
    scriptParser->setErrorsListener([faults = scriptFaults](pugi::xml_node scope,
                                                            const std::vector<ScriptError>& errors) {
      faults->replaceWithin(scope, errors);
    });
  }
  // Each error of the running game once (the report says repeats once):
  // the block it came from is marked.
  getScriptErrors().setListener([this](const ZrvScriptErrors::Report& report) {
    const pugi::xml_node element = elementOfBlock(report.blockId);
    if (element && report.failure) {
      scriptFaults->addFailure(element, report.message);
    } else if (element) {
      scriptFaults->addRunFault(element, report.message);
    } else {
      scriptFaults->addUnplaced(report.context.empty() ? "Script" : report.context, report.message);
    }
  });
  // A block whose errors the engine forgets (edited, its object built
  // again or mended, however: an agent's edit and an undo reload the game
  // without passing the properties panel) loses its mark until the error
  // comes back.
  getScriptErrors().setForgetListener([this](const std::unordered_set<std::int64_t>& ids) {
    for (const std::int64_t id : ids) {
      if (const pugi::xml_node element = elementOfBlock(id)) scriptFaults->forgetRunFault(element);
    }
  });
  // A reload (Stop, an agent's or an undo's whole document) ends the run:
  // its objects are built again and say again what still fails.
  getScriptErrors().setRunEndListener([faults = scriptFaults] { faults->clearFailures(); });
  if (!allUI) return;
  AttributesEditor& properties = *allUI->attributesEditor;
  properties.setScriptFaults(scriptFaults);
  properties.setElementEditedCallback([this](pugi::xml_node& command) {
    // Mended, maybe: what its code raised or its object failed to build
    // before is judged again from now on. Forgotten before the edit reaches
    // the game, so a rebuild the edit makes at once is heard.
    getScriptErrors().forgetBlocks(blockIdsWithin(command));
    const std::string guid = command.attribute("guidId").value();
    if (!guid.empty()) elementsToCheck.insert(guid);
  });
}

pugi::xml_node Zorvane3DEditor::elementOfBlock(std::int64_t blockId) const {
  if (blockId < 0 || blockId > std::numeric_limits<int>::max() || !sourceFiles) return {};
  return sourceFiles->getXmlNodeById(static_cast<int>(blockId));
}

void Zorvane3DEditor::updateScriptFaults() {
  // While a field is being typed in, nothing is checked or said: the value
  // counts once the field is left (Enter, a click elsewhere), not every
  // half-typed number on the way, and a large element is generated once.
  if (!scriptFaults || ImGuiCapture::textFieldFocused()) return;
  // A field that went without being left (its block deselected while
  // typed in) holds the game's failures no longer.
  getScriptErrors().releaseHeldFailures();
  checkEditedElements();
  const std::vector<ScriptFaults::Fault> unsaid = scriptFaults->takeUnsaid();
  if (unsaid.empty()) return;
  std::string text = unsaid.front().elementName + ": " + unsaid.front().saidWithAttribute();
  if (unsaid.size() > 1) text += " (and " + std::to_string(unsaid.size() - 1) + " more)";
  // Not cut short by the next one: each error is read whole.
  if (allUI) allUI->toastNotification->showError(text, kToastSeconds);
}

void Zorvane3DEditor::checkEditedElements() {
  // A generation in progress reports on the whole document itself, and
  // one element generated between its slices would disturb it.
  if (elementsToCheck.empty() || !scriptParser || !sourceFiles || scriptParser->isParsingInProgress()) return;
  const std::unordered_set<std::string> guids = std::move(elementsToCheck);
  elementsToCheck.clear();
  bool functionEdited = false;
  for (const std::string& guid : guids) {
    // Generating the element alone runs its compile check, whose report
    // replaces the faults of the element and its descendants.
    pugi::xml_node element = sourceFiles->getXmlNodeByGuid(guid);
    if (!element) continue;
    functionEdited = functionEdited || std::string_view(element.name()) == "Function";
    scriptParser->parseSingleNode(element);
  }
  if (functionEdited) checkFunctionCallers();
}

void Zorvane3DEditor::checkFunctionCallers() {
  // A Function renamed leaves the blocks that name its old name calling
  // nothing, and may mend those that named the new one: each caller whose
  // mark would change is checked again, the others are left as they are, so
  // a name typed key by key says a caller's missing function once.
  pugi::xml_node root = sourceFiles->getMainSourceFile() ? sourceFiles->getMainSourceFile()->document_element()
                                                          : pugi::xml_node();
  if (!root || !scriptParser->schema) return;
  FunctionNameCheck check(*scriptParser->schema, root);
  std::vector<pugi::xml_node> callers;
  XmlTreeWalk::preOrder(root, [&](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    if (!check.namesAFunction(element)) return XmlTreeWalk::Step::Into;
    const std::vector<ScriptError> errors = check.errorsOf(element);
    const ScriptFaults::Fault* fault = scriptFaults->find(element);
    const bool markedSo = fault && !errors.empty() && fault->attribute == errors.front().attribute &&
                          fault->message == errors.front().message;
    const bool markedByName = fault && FunctionNameCheck::isItsMessage(fault->message);
    if (errors.empty() ? markedByName : !markedSo) callers.push_back(element);
    return XmlTreeWalk::Step::Into;
  });
  for (pugi::xml_node& caller : callers) scriptParser->parseSingleNode(caller);
}

}  // namespace Zorvane3D
