// A Plugin block refreshed from the user's cloud plugin of its name.
#include "editor/shell/Zorvane3DEditor.h"

#include "engine/document/ZrvSourceFiles.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/ai/XmlMerge.h"
#include "utils/storage/XmlParseFailure.h"
#include "utils/storage/XmlTreeWalk.h"

#include <pugixml.hpp>

namespace Zorvane3D {

namespace {

// The element again, by its GUID: a reload keeps GUIDs but numbers the ids
// afresh (deleting a block reloads the document), so by then the old id may
// name the next block.
pugi::xml_node findAgain(Zorvane3DEngine& engine, const std::string& guid) {
  pugi::xml_document* document = engine.getSourceXml();
  return document && !guid.empty() ? XmlMerge::findByGuid(document->first_child(), guid) : pugi::xml_node();
}

}  // namespace

void Zorvane3DEditor::inlinePluginIntoBlock(pugi::xml_node plugin, const std::string& pluginName) {
  if (!plugin) return;
  // Remembered by its GUID, never by handle: a reload, a project switch or
  // a deletion while the request or the sign-in runs must not leave a
  // dangling node.
  if (sourceFiles) sourceFiles->updateNodeGuid(plugin, false);
  const std::string guid = plugin.attribute("guidId").value();
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    withSignIn(
        [this, guid, pluginName] {
          if (const pugi::xml_node again = findAgain(*this, guid)) {
            inlinePluginIntoBlock(again, pluginName);
          }
        },
        false);
    return;
  }
  const std::uint64_t toast = showWorkToast("Updating plugin...");
  // A GUID can come back in another project (a copy of this one): the
  // block is looked for only in the project that asked.
  const std::uint64_t serial = projectSerial();
  ResourceLoader::getInstance().loadResourceByName(
      pluginName, "plugin",
      [this, guid, pluginName, serial, toast](bool ok, const std::string& content, const std::string& message) {
        endWorkToast(toast);
        if (!isStillOpen(serial)) return;
        if (!ok || content.empty()) {
          showErrorMessage("Failed to load plugin '" + pluginName + "': " + message);
          return;
        }
        pugi::xml_node target = findAgain(*this, guid);
        if (!target) return;
        pugi::xml_document fetched;
        const pugi::xml_parse_result parsed = fetched.load_buffer(content.data(), content.size(), pugi::parse_default);
        if (!parsed) {
          showErrorMessage("Failed to parse plugin XML: " + XmlParseFailure::of(parsed, content).message());
          return;
        }
        // The reload below is refused while an agent drives the input: the
        // tree is left as it is then, not changed and never shown.
        if (isAgentDrivenAction("load project")) return;
        replacePluginBlockChildren(target, fetched.document_element());
        if (replaceDocument(getSourceXmlString(false, true), true)) showToast("Plugin updated.", 3.0f);
      });
}

void Zorvane3DEditor::replacePluginBlockChildren(pugi::xml_node target, pugi::xml_node source) {
  if (!target) return;
  while (pugi::xml_node child = target.first_child()) {
    // Out of the store's indexes before the tree lets the nodes go.
    if (sourceFiles) sourceFiles->unregisterSubtree(child);
    XmlTreeWalk::removeSubtree(child);
  }
  if (!source) return;
  for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling()) {
    pugi::xml_node copy = target.append_copy(child);
    assignFreshIdsRecursive(copy);
    // Every block of one plugin is its own copy: none shares the plugin's
    // GUIDs with another.
    if (sourceFiles && copy.type() == pugi::node_element) sourceFiles->regenerateSubtreeGuids(copy);
  }
}

}  // namespace Zorvane3D
