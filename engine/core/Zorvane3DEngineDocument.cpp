// The main game document as the hosts see it: replaced from text, read back
// as text or DOM, its version, local assets and assets list, and the model
// lookups of the script generator.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ScriptParser.h"
#include "utils/storage/LocalAssetReferences.h"
#include "utils/storage/XmlUtils.h"

#include <cstring>
#include <sstream>

namespace Zorvane3D {

namespace {

// pugixml returns an empty string, not null, for a node without a name, so text nodes can be
// compared as well.
bool isModelElement(const pugi::xml_node& node) {
  return std::strcmp(node.name(), "Model") == 0 || std::strcmp(node.name(), "Character") == 0;
}

}  // namespace

bool Zorvane3DEngine::setXmlSourceString(std::string xml) {
  return sourceFiles && sourceFiles->updateSourceFile(std::move(xml));
}

std::string Zorvane3DEngine::getSourceXmlString(bool withIds, bool withGuids) {
  return sourceFiles ? sourceFiles->getMainSourceFileString(withIds, withGuids) : std::string();
}

pugi::xml_document* Zorvane3DEngine::getSourceXml() { return sourceFiles ? sourceFiles->getMainSourceFile() : nullptr; }

// A missing document or attribute counts as version 1. An attribute that is present is read as a
// number, so version="3" gives 3 and text without digits gives 0.
int Zorvane3DEngine::getSourceVersion() {
  const pugi::xml_document* document = getSourceXml();
  if (!document) return 1;
  const pugi::xml_attribute version = document->document_element().attribute("version");
  return version ? version.as_int(0) : 1;
}

bool Zorvane3DEngine::sourceHasLocalAssets() {
  const pugi::xml_document* document = getSourceXml();
  return document && LocalAssetReferences::anyIn(document->document_element());
}

std::string Zorvane3DEngine::getAssetsXmlString() {
  const pugi::xml_document* document = getSourceXml();
  if (!document) return {};
  // A schema of its own is built for each call, so the list is available without a script parser.
  CodeSchema schema(mRoot);
  const pugi::xml_document assets = schema.generateAssetsXml(*document);
  std::ostringstream text;
  assets.save(text, XmlUtils::indentFor(assets, "  "), pugi::format_indent, pugi::encoding_auto);
  return text.str();
}

// Runs before each cache lookup here. The epoch is the only sign that the stored handles are out
// of date, so a new cache of nodes has to be cleared here as well.
void Zorvane3DEngine::checkDocumentCaches() {
  const std::uint64_t epoch = sourceFiles ? sourceFiles->getStructureEpoch() : 0;
  if (epoch == modelCacheEpoch) return;
  // Node handles of an older structure may point at freed elements.
  modelCacheEpoch = epoch;
  modelNodeByName.clear();
  parentModelNodeCache.clear();
  animationExistsCache.clear();
}

pugi::xml_node Zorvane3DEngine::findModelByName(pugi::xml_node& start, const std::string& name) {
  checkDocumentCaches();
  if (const auto cached = modelNodeByName.find(name); cached != modelNodeByName.end()) return cached->second;
  const pugi::xml_node found = findModelByNameRecursive(start, name);
  // A miss is stored too, as an empty node, and spares the next search until the structure
  // changes.
  modelNodeByName.emplace(name, found);
  return found;
}

// Walks with its own stack instead of the call stack, so deep documents cannot exhaust it. The
// start node itself can be the match.
pugi::xml_node Zorvane3DEngine::findModelByNameRecursive(pugi::xml_node& node, const std::string& name) {
  std::vector<pugi::xml_node> pending{node};
  while (!pending.empty()) {
    const pugi::xml_node element = pending.back();
    pending.pop_back();
    if (isModelElement(element) && name == element.attribute("name").value()) return element;
    std::vector<pugi::xml_node> children(element.children().begin(), element.children().end());
    // Pushed in reverse so that the first child is popped first: for children A and B, all of A's
    // subtree is searched before B, and the first match in document order wins.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return {};
}

pugi::xml_node Zorvane3DEngine::getParentModelNode(pugi::xml_node& node) {
  checkDocumentCaches();
  // The address of the element identifies it, which holds only while the structure is unchanged;
  // hence the check above.
  const void* key = node.internal_object();
  if (const auto cached = parentModelNodeCache.find(key); cached != parentModelNodeCache.end()) return cached->second;
  pugi::xml_node model;
  if (scriptParser && scriptParser->schema) {
    CodeSchema& schema = *scriptParser->schema;
    // Starts at the parent, so a model is never its own answer, and the nearest enclosing model
    // wins.
    for (pugi::xml_node ancestor = node.parent(); ancestor; ancestor = ancestor.parent()) {
      const std::string name = ancestor.name();
      // Elements the schema does not know as commands are passed over and the climb goes on.
      if (!schema.isCommand(name)) continue;
      const std::string category = schema.getCommandCategory(name);
      if (category == "3D Models" || category == "2D Models") {
        model = ancestor;
        break;
      }
    }
  }
  parentModelNodeCache.emplace(key, model);
  return model;
}

}  // namespace Zorvane3D
